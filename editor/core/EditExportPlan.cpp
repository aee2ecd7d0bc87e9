/*
 * Turns a settings snapshot and the panels' contributions into the ordered job steps of an editor
 * export. ranges() derives the source ranges from the trim, and refusal() rejects settings that
 * leave nothing to write. steps() then chooses one of three shapes: one conversion, one copy join
 * of source ranges, or per-range conversions into a piece folder followed by a join of those
 * pieces. Each conversion's closure applies, in order, the output choices, the cut and every
 * contribution, stopping at the first code <= 0. progress() maps one step's percent onto the whole
 * run.
 */
#include "EditExportPlan.h"

#include "LeadingNumber.h"
#include "ProfileValueParser.h"
#include "ShellLog.h"
#include "join/CopyJoinCheck.h"
#include "libMediaCore.h"
#include "write/CodecCatalog.h"
#include "write/CodecFrameSizes.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <string>

namespace {

// A part of an inverted trim shorter than a hundredth of a second (the finest a time field shows) holds no picture
// worth writing: it is left out.
constexpr qint64 kShortestPieceUs = 10000;

using Title = OutputSelection::Title;

// The titles array is indexed by the Title enum's value.
const std::optional<QString>& titleOf(const EditExportSettings& settings, Title title) {
    return settings.titles[size_t(title)];
}

bool chosen(const EditExportSettings& settings, Title title) {
    return OutputSelection::isChosen(titleOf(settings, title));
}

// Callers test chosen() first, because the optional is dereferenced. A title that trims to nothing
// gives an empty string.
QString trimmedTitle(const EditExportSettings& settings, Title title) {
    return ProfileValueParser::new_startAndendnospaceString(*titleOf(settings, title)).value_or(QString());
}

// Brings any angle, negative ones included, into 0..359: -90 gives ((-90 % 360) + 360) % 360 =
// 270, so a quarter turn either way leaves 90 after % 180.
int normalisedQuarterTurn(int degrees) {
    return ((degrees % 360) + 360) % 360;
}

// Pieces are numbered from 1: index 0 with extension mp4 gives piece1.mp4 in the folder.
QString piecePath(const QString& folder, int index, const QString& extension) {
    return QDir(folder).filePath(QStringLiteral("piece%1.%2").arg(index + 1).arg(extension));
}

JobStep conversion(const EditExportSettings& settings, const std::vector<ExportContribution>& contributions,
                   const EditExportPlan::Range& range) {
    JobStep step;
    step.kind = MediaJob::Kind::Conversion;
    step.inputPath = settings.sourcePath;
    // The closure copies the settings, the contributions and the range, so the step does not
    // depend on the caller's objects.
    step.configure = [settings, contributions, range](MediaJob& job) {
        int code = EditExportPlan::applyOutputChoices(job, settings);
        if (code <= 0)
            return code;
        // A stop of 0 is the whole-file range {0, 0}, so no cut call is made.
        if (range.stopUs != 0) {
            code = apiMediaConvertSetCutTime(job.handle(), range.startUs, range.stopUs);
            if (code <= 0)
                return code;
        }
        for (const ExportContribution& contribution : contributions) {
            if (!contribution)
                continue;
            code = contribution(job);
            if (code <= 0)
                return code;
        }
        return 1;
    };
    return step;
}

// Sets both streams of a join to "copy": the first failing code, or 1.
int copyBothStreams(MediaJob& job) {
    // Only a negative result stops here; a zero from either setter counts as success.
    const int audio = apiMediaJoinSetAudioCodec(job.handle(), "copy");
    if (audio < 0)
        return audio;
    const int video = apiMediaJoinSetVideoCodec(job.handle(), "copy");
    if (video < 0)
        return video;
    return 1;
}

} // namespace

std::vector<ExportContribution> EditExportContributions::ordered() const {
    return {geometry, effects, subtitles, watermarks, music};
}

std::vector<EditExportPlan::Range> EditExportPlan::ranges(const EditExportSettings& settings) {
    // For a kept trim, a stop of 0 means the whole file. A stop not after the start gives no
    // range, which refusal() reports.
    if (!settings.trimInverted) {
        if (settings.cutStopUs == 0)
            return {Range{0, 0}};
        if (settings.cutStopUs <= settings.cutStartUs)
            return {};
        return {Range{settings.cutStartUs, settings.cutStopUs}};
    }
    // The file without the range: what lies before it and what lies after it (a stop of 0 removes up to the end).
    const qint64 removedStop = settings.cutStopUs == 0 ? settings.durationUs : settings.cutStopUs;
    if (settings.cutStopUs != 0 && removedStop <= settings.cutStartUs)
        return {};
    std::vector<Range> parts;
    // Parts under 10 000 µs are dropped. A start of 5 ms with nothing after the range leaves an
    // empty list, and the export is refused.
    if (settings.cutStartUs >= kShortestPieceUs)
        parts.push_back({0, settings.cutStartUs});
    if (settings.durationUs - removedStop >= kShortestPieceUs)
        parts.push_back({removedStop, settings.durationUs});
    return parts;
}

std::optional<QString> EditExportPlan::refusal(const EditExportSettings& settings) {
    // Tested before ranges() so that a reversed range gets its own key, not the whole-file one.
    if (settings.cutStopUs != 0 && settings.cutStopUs <= settings.cutStartUs)
        return QStringLiteral("TrimEndNotAfterStartMessage");
    if (ranges(settings).empty())
        return QStringLiteral("TrimRemovesWholeFileMessage");
    return std::nullopt;
}

bool EditExportPlan::onlyCuts(const EditExportSettings& settings,
                              const std::vector<ExportContribution>& contributions) {
    for (int title = 0; title < OutputSelection::TitleCount; ++title) {
        // Any chosen title other than the extension name forces conversion. The container is
        // judged by the suffix comparison below.
        if (title != OutputSelection::ExtName && chosen(settings, Title(title)))
            return false;
    }
    // Compared case-insensitively, so a source ending ".MP4" matches the extension mp4.
    if (QFileInfo(settings.sourcePath).suffix().compare(settings.extension, Qt::CaseInsensitive) != 0)
        return false;
    if (settings.otherAudioTrack)
        return false;
    return std::none_of(contributions.begin(), contributions.end(),
                        [](const ExportContribution& contribution) { return bool(contribution); });
}

std::optional<QSize> EditExportPlan::frameSize(const EditExportSettings& settings) {
    if (settings.keepAspectRatio || !chosen(settings, OutputSelection::Resolution))
        return std::nullopt;
    const QString title = titleOf(settings, OutputSelection::Resolution)->trimmed();
    int width = 0, height = 0;
    if (title == OutputSelection::kCustomTitle) {
        width = settings.customWidth > 0 ? settings.customWidth : settings.targetWidth;
        height = settings.customHeight > 0 ? settings.customHeight : settings.targetHeight;
    } else {
        // A title such as "1280x720" splits on 'x'. A title without 'x' has one part, and that
        // part is read as both width and height.
        const QStringList parts = title.split(QLatin1Char('x'));
        width = LeadingNumber::integer(parts.first());
        height = LeadingNumber::integer(parts.last());
    }
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // At 90 or 270 degrees the sides swap, so 1280x720 turned 270 is sent as 720x1280.
    if (normalisedQuarterTurn(settings.totalRotation) % 180 == 90)
        std::swap(width, height);
    return QSize(width, height);
}

QString EditExportPlan::outputExtension(const EditExportSettings& settings) {
    // The picture comes from the chosen frame size, else the crop, else the source's stored size
    // turned by the rotation.
    QSize picture = frameSize(settings).value_or(settings.croppedSize);
    if (picture.isEmpty()) {
        picture = QSize(settings.sourceWidth, settings.sourceHeight);
        if (normalisedQuarterTurn(settings.totalRotation) % 180 == 90)
            picture.transpose();
    }
    // The source's own form is written under the extension of what it holds (a Video CD's .dat as .mpg).
    const QString extension =
        QString::fromStdString(mediacore::CodecCatalog::keptExtension(settings.extension.toStdString()));
    // An empty picture means no size is known: the frame-size check is skipped and the extension
    // kept.
    if (picture.isEmpty() ||
        mediacore::CodecFrameSizes::holds(("output." + extension).toStdString(), picture.width(), picture.height()))
        return extension;
    qCInfo(lcShell).noquote() << QStringLiteral("no codec of .%1 takes a %2x%3 picture: the output is a .mov")
                                     .arg(extension)
                                     .arg(picture.width())
                                     .arg(picture.height());
    return QStringLiteral("mov");
}

int EditExportPlan::applyOutputChoices(MediaJob& job, const EditExportSettings& settings) {
    void* h = job.handle();
    int code = 1;
    // check keeps only the first code <= 0. Every later setter still runs, but its result no
    // longer changes code.
    const auto check = [&code](int result) {
        if (code > 0 && result <= 0)
            code = result;
    };
    if (chosen(settings, OutputSelection::VideoCodec))
        check(apiMediaConvertSetVcodec(h, trimmedTitle(settings, OutputSelection::VideoCodec).toUtf8().constData()));
    if (const std::optional<QSize> size = frameSize(settings))
        check(apiMediaConvertSetVideoFrameSize(h, size->width(), size->height()));
    if (chosen(settings, OutputSelection::VideoBitRate)) {
        // A bit rate is read as the title's leading number in kbps. A value not above 0 makes no
        // call.
        const int kbps = LeadingNumber::integer(*titleOf(settings, OutputSelection::VideoBitRate));
        if (kbps > 0)
            check(apiMediaConvertSetVideoBitrate(h, kbps));
    }
    if (chosen(settings, OutputSelection::FrameRate)) {
        const double fps = LeadingNumber::decimal(*titleOf(settings, OutputSelection::FrameRate));
        if (fps > 0)
            check(apiMediaConvertSetVideoFps(h, fps));
    }
    if (chosen(settings, OutputSelection::AudioCodec))
        check(apiMediaConvertSetAcodec(h, trimmedTitle(settings, OutputSelection::AudioCodec).toUtf8().constData()));
    if (chosen(settings, OutputSelection::AudioBitRate)) {
        const int kbps = LeadingNumber::integer(*titleOf(settings, OutputSelection::AudioBitRate));
        if (kbps > 0)
            check(apiMediaConvertSetAudioBitrate(h, kbps));
    }
    const int channels =
        chosen(settings, OutputSelection::Channels)
            ? LeadingNumber::integer(*titleOf(settings, OutputSelection::Channels)) // "2(Stereo)" reads 2
            : 0;
    const int sampleRate = chosen(settings, OutputSelection::SampleRate)
                               ? LeadingNumber::integer(*titleOf(settings, OutputSelection::SampleRate))
                               : 0;
    // One call carries both values and is made when either is set; an unset or negative one is
    // sent as 0.
    if (channels > 0 || sampleRate > 0)
        check(apiMediaConvertSetAudioEncodeContext(h, std::max(channels, 0), std::max(sampleRate, 0)));
    if (settings.audioStreamIndex)
        check(apiMediaConvertSetAudioIndex(h, *settings.audioStreamIndex));
    return code;
}

std::vector<JobStep> EditExportPlan::steps(const EditExportSettings& settings,
                                           const std::vector<ExportContribution>& contributions,
                                           const QString& pieceFolder) {
    if (refusal(settings))
        return {};
    const std::vector<Range> parts = ranges(settings);
    const QString extension = outputExtension(settings);
    const JobStep::Output finalOutput{
        JobStep::Output::Naming::Unique, settings.outputFolder, settings.baseName(), extension, {}};
    std::vector<JobStep> steps;
    // A single part, from a kept trim or from an inverted trim with one side too short, is
    // converted straight to the final output without a piece folder.
    if (parts.size() == 1) {
        JobStep step = conversion(settings, contributions, parts.front());
        step.output = finalOutput;
        steps.push_back(std::move(step));
        return steps;
    }

    if (onlyCuts(settings, contributions)) {
        // The engine cuts each range exactly and copies what it can, as a batch cut does; pieces the window made
        // itself could start on a picture a decoder cannot start from, or differ from each other.
        JobStep join;
        join.kind = MediaJob::Kind::Join;
        // The closure holds the source path as UTF-8 bytes, because the engine takes a char
        // pointer.
        join.configure = [source = settings.sourcePath.toUtf8(), parts](MediaJob& job) {
            for (const Range& part : parts) {
                // A refused range fails the join's start with the engine's reason.
                if (apiMediaJoinAddMediaClip(job.handle(), source.constData(), part.startUs, part.stopUs) == nullptr)
                    qCInfo(lcShell).noquote() << QStringLiteral("part not added: %1 %2-%3")
                                                     .arg(QString::fromUtf8(source))
                                                     .arg(part.startUs)
                                                     .arg(part.stopUs);
            }
            return copyBothStreams(job);
        };
        join.output = finalOutput;
        steps.push_back(std::move(join));
        return steps;
    }

    QList<QByteArray> pieces;
    // Each part becomes a conversion written to its exact path in the piece folder, and the paths
    // are kept in order for the join.
    for (size_t i = 0; i < parts.size(); ++i) {
        JobStep step = conversion(settings, contributions, parts[i]);
        const QString path = piecePath(pieceFolder, int(i), extension);
        step.output = {JobStep::Output::Naming::Exact, {}, {}, {}, path};
        pieces.append(path.toUtf8());
        steps.push_back(std::move(step));
    }
    JobStep join;
    join.kind = MediaJob::Kind::Join;
    join.configure = [pieces](MediaJob& job) {
        std::vector<std::string> paths;
        for (const QByteArray& piece : pieces) {
            // 0, 0 adds a piece whole. A piece that cannot be added fails the join's setup with 0.
            JOIN_CLIP_HANDLE clip = apiMediaJoinAddMediaClip(job.handle(), piece.constData(), 0, 0);
            if (clip == nullptr)
                return 0;
            // The sound an encoder primes a piece with comes before the piece's start: left out behind the piece
            // before, so that the piece's pictures follow that piece's without a pause.
            if (const int code = apiMediaJoinSetClipConvertedPiece(job.handle(), clip); code <= 0)
                return code;
            paths.push_back(piece.toStdString());
        }
        // The pieces exist by now. Pieces whose streams differ (one copied from the source, one encoded) cannot
        // be copied into one stream: they are joined by encoding, which keeps the first piece's codecs.
        std::string reason;
        // joinsByCopy compares the written pieces and fills reason when they differ. In that case
        // no codec is set on the join, and it encodes.
        if (mediacore::CopyJoinCheck::joinsByCopy(paths, reason))
            return copyBothStreams(job);
        qCInfo(lcShell).noquote()
            << QStringLiteral("the pieces are joined by encoding: %1").arg(QString::fromStdString(reason));
        return 1;
    };
    join.output = finalOutput;
    steps.push_back(std::move(join));
    return steps;
}

float EditExportPlan::progress(int step, int count, double percent) {
    if (count <= 0)
        return 0;
    // Each step gets an equal share: step 1 of 4 at 50 % gives (1 + 0.5) / 4 = 0.375. Both percent
    // and the total are clamped, so a step index at or past count still reads at most 1.
    const double fraction = (double(step) + std::clamp(percent, 0.0, 100.0) / 100.0) / double(count);
    return float(std::clamp(fraction, 0.0, 1.0));
}
