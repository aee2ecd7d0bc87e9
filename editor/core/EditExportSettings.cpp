/*
 * Fills the export snapshot from a loaded file's record and from the editor's stored output
 * choices, and derives the output's base name. takeFile takes the source, duration, audio track
 * and target fields. readStoredOutputChoices takes the titles and the custom frame size.
 */
#include "EditExportSettings.h"

#include "AudioStreamInfo.h"
#include "FileData.h"
#include "OutputCustomValues.h"

#include <QFileInfo>

QString EditExportSettings::baseName() const {
    // The record's name is preferred; without one, the path's last component is used.
    const QString name = QFileInfo(sourceName.isEmpty() ? sourcePath : sourceName).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a name that starts with its only dot whole: ".clip" stays ".clip", while
    // "a.b.mp4" gives "a.b".
    return dot > 0 ? name.left(dot) : name;
}

void EditExportSettings::readStoredOutputChoices() {
    OutputSelection selection(OutputSelection::Family::Editor);
    selection.readStoredTitles();
    for (int title = 0; title < OutputSelection::TitleCount; ++title)
        titles[size_t(title)] = selection.title(OutputSelection::Title(title));
    customWidth = OutputCustomValues::width();
    customHeight = OutputCustomValues::height();
}

std::optional<int> EditExportSettings::audioStreamIndexFor(const AudioStreamInfoList& streams, int selectedItem) {
    // No selection (-1), an item past the list or a null entry gives none.
    if (selectedItem < 0 || selectedItem >= streams.size() || !streams[selectedItem])
        return std::nullopt;
    return streams[selectedItem]->index();
}

void EditExportSettings::takeFile(const SimpleData& file, int selectedAudioItem) {
    sourcePath = file.path();
    sourceName = file.name();
    const FileData& source = *file.sourceData();
    const FileData& target = *file.targetData();
    // Seconds become microseconds, truncated: 12.3456789 s gives 12345678 µs.
    durationUs = qint64(double(source.duration()) * 1000000.0);
    sourceWidth = source.width();
    sourceHeight = source.height();
    audioStreamIndex = audioStreamIndexFor(*file.audioStreamInfos(), selectedAudioItem);
    // True only when a track is chosen and the file lists more than one audio stream.
    otherAudioTrack = audioStreamIndex && file.audioStreamInfos()->size() > 1;
    // A target that has not been given its format yet writes the source's (an output always has an extension).
    extension = !target.extension().isEmpty() ? target.extension() : source.extension();
    // When neither the target nor the source has an extension, mp4 is used so the output is never
    // left without one.
    if (extension.isEmpty())
        extension = QStringLiteral("mp4");
    // A target dimension of 0 or less falls back to the source's, each dimension on its own.
    targetWidth = target.width() > 0 ? target.width() : source.width();
    targetHeight = target.height() > 0 ? target.height() : source.height();
}
