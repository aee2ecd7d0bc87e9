/*
 * Keeps the output format a window family has chosen as nine optional titles (the extension, four
 * video and four audio settings), mirrors them in user defaults under keys that differ by family,
 * and writes them into each clip's target data. Applying a profile file fills the titles from the
 * profile's default entries, refreshes every clip, then stores the titles and a "category/name"
 * profile key. A settings change arrives as one change bit, which rereads the matching stored
 * title and refreshes only the matching target fields. A clip marked as the default format
 * overrides the titles in memory without storing them, until a stored reread replaces them.
 * refreshTarget turns each title into a number or text and falls back to the clip's source value
 * when the title gives nothing usable.
 */
#include "OutputSelection.h"

#include "LeadingNumber.h"
#include "OutputCustomValues.h"
#include "OutputProfile.h"
#include "ProfileRoot.h"
#include "SettingChangeMask.h"
#include "SimpleData.h"
#include "UserDefaults.h"

#include <QFileInfo>

// A stored resolution or bit-rate title equal to this means the size or rate comes from
// OutputCustomValues instead of the title text.
const QString OutputSelection::kCustomTitle = QStringLiteral("Custom");

namespace {

// Left untouched when an audio-category profile is applied, so those titles keep whatever they
// held before.
constexpr std::array<OutputProfile::Parameter, 4> kVideoParameters = {
    OutputProfile::VideoCodec, OutputProfile::FrameSize, OutputProfile::FrameRate, OutputProfile::VideoBitRate};
constexpr std::array<OutputProfile::Parameter, 4> kAudioParameters = {
    OutputProfile::AudioCodec, OutputProfile::Channels, OutputProfile::SampleRate, OutputProfile::AudioBitRate};

// Profile parameters and titles share their order after the extension.
OutputSelection::Title titleOf(OutputProfile::Parameter parameter) {
    // The first profile parameter becomes title 1, because ExtName holds title 0.
    return static_cast<OutputSelection::Title>(parameter + 1);
}

// An absent key gives nullopt rather than a string, so a reread can return a title to the
// not-chosen state.
std::optional<QString> storedTitle(const QString& key) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (!defaults.hasKey(key))
        return std::nullopt;
    return defaults.stringForKey(key);
}

// A missing or whitespace-only title falls back to the clip's source value; a chosen one is used
// trimmed.
QString chosenOr(const std::optional<QString>& title, const QString& source) {
    return OutputSelection::isChosen(title) ? title->trimmed() : source;
}

// Zero or below counts as no value, so the source value is kept.
int positiveOr(int value, int source) {
    return value > 0 ? value : source;
}

} // namespace

OutputSelection::OutputSelection(Family family) : _family(family) {}

// Both families share the stems and differ only in the suffix: Resolution gives
// "resolutionSelectTitle" in the joiner and "resolution_SelectTitle" in the editor. A title
// outside the nine stems makes at() throw.
QString OutputSelection::storedKey(Family family, Title title) {
    static const std::array<const char*, TitleCount> stems = {
        "extName", "vcodec", "resolution", "framerate", "bitate", "acodec", "achannel", "asamplerate", "abitate"};
    const QString stem = QString::fromLatin1(stems.at(title));
    return family == Family::Joiner ? stem + QStringLiteral("SelectTitle") : stem + QStringLiteral("_SelectTitle");
}

QString OutputSelection::profileKey(Family family) {
    return family == Family::Joiner ? QStringLiteral("joinProfileSelect") : QStringLiteral("editProfile_Select");
}

QString OutputSelection::storedProfile() const {
    return UserDefaults::standardUserDefaults().stringForKey(profileKey(_family));
}

bool OutputSelection::isChosen(const std::optional<QString>& title) {
    return title.has_value() && !title->trimmed().isEmpty();
}

void OutputSelection::setViewChildesPf(const QString& profilePath, const QString& category, const ProfileRoot& root,
                                       const ClipList& clips) {
    // A path that is not an existing file falls back to the root's default profile. For the
    // keep-original profile nothing is read, and the settings titles are cleared so every clip
    // keeps its source values.
    const QString path = QFileInfo(profilePath).isFile() ? profilePath : root.defaultProfilePath();
    const bool keepOriginal = root.isKeepOriginalPath(path);
    const bool audioCategory = category == ProfileRoot::kAudioCategory;
    // Any clip's format stops taking precedence once a profile is applied.
    _clipFormat = ClipFormat::None;
    const OutputProfile profile = keepOriginal ? OutputProfile() : OutputProfile::read(path, audioCategory);

    if (!audioCategory) {
        for (const OutputProfile::Parameter parameter : kVideoParameters)
            _titles[titleOf(parameter)] = keepOriginal ? std::nullopt : profile.entry(parameter).defaultValue;
    }
    if (keepOriginal) {
        for (const OutputProfile::Parameter parameter : kAudioParameters)
            _titles[titleOf(parameter)] = std::nullopt;
    } else {
        _titles[ExtName] = profile.extName;
        for (const OutputProfile::Parameter parameter : kAudioParameters)
            _titles[titleOf(parameter)] = profile.entry(parameter).defaultValue;
    }

    // Audio categories leave the clips' video target fields as they were.
    const int fields = audioCategory ? (TargetAllFields & ~TargetVideoFields) : TargetAllFields;
    for (const std::shared_ptr<SimpleData>& clip : clips)
        refreshTarget(*clip, fields);
    storeTitles();
    const QString name = QFileInfo(path).completeBaseName();
    // The file's base name under its category, e.g. "Web/HD" for HD.xml in category Web. An empty
    // base name stores an empty string.
    UserDefaults::standardUserDefaults().setString(name.isEmpty() ? QString() : category + QLatin1Char('/') + name,
                                                   profileKey(_family));
}

// An empty name clears everything, so every target falls back to the source. If the same profile
// is already stored, the stored titles are reread, keeping settings changed since. Otherwise the
// profile is applied afresh; that path returns early because setViewChildesPf already refreshes
// the clips.
void OutputSelection::restoreProfile(const QString& profilePath, const QString& category, const QString& name,
                                     const ProfileRoot& root, const ClipList& clips) {
    if (name.isEmpty()) {
        clear();
    } else if (storedProfile() == category + QLatin1Char('/') + name) {
        readStoredTitles();
    } else {
        clear();
        setViewChildesPf(profilePath, category, root, clips);
        return;
    }
    for (const std::shared_ptr<SimpleData>& clip : clips)
        refreshTarget(*clip, TargetAllFields);
}

// Unchecking the marked clip moves the state to Kept, so the titles still hold that clip's values
// until forgetClipFormat or a profile call rereads them. Unchecking in any other state changes
// nothing.
void OutputSelection::setdefaultFormat(const SimpleData& clip) {
    if (!clip.defaultFormat()) {
        if (_clipFormat == ClipFormat::Marked)
            _clipFormat = ClipFormat::Kept;
        return;
    }
    _clipFormat = ClipFormat::Marked;
    const FileData& source = *clip.sourceData();
    // A null codec string becomes nullopt, so refreshTarget uses the source codec for it.
    const auto text = [](const QString& value) -> std::optional<QString> {
        return value.isNull() ? std::nullopt : std::optional<QString>(value);
    };
    _titles[VideoCodec] = text(source.metadata_vcodec());
    // Width 1920 and height 1080 give "1920x1080". The "%.f" format rounds the frame rate, so
    // 29.97 is held as "30". ExtName is not changed.
    _titles[Resolution] = QStringLiteral("%1x%2").arg(source.width()).arg(source.height());
    _titles[VideoBitRate] = QString::number(source.bitrate());
    _titles[FrameRate] = QString::asprintf("%.f", source.fps());
    _titles[AudioCodec] = text(source.a_codec());
    _titles[AudioBitRate] = QString::number(source.a_bitrate());
    _titles[Channels] = QString::number(source.a_channel());
    _titles[SampleRate] = QString::number(source.a_samplerate());
}

void OutputSelection::reread(Title title) {
    _titles[title] = storedTitle(storedKey(title));
}

// Without a stored "Custom" choice, the custom size is discarded and the stored title drives the
// frame size through refreshTarget.
void OutputSelection::applyResolutionChange(const ClipList& clips) {
    if (storedTitle(storedKey(Resolution)) != kCustomTitle) {
        OutputCustomValues::removeFrameSize();
        reread(Resolution);
        for (const std::shared_ptr<SimpleData>& clip : clips)
            refreshTarget(*clip, TargetFrameSize);
        return;
    }
    const int customWidth = OutputCustomValues::width();
    const int customHeight = OutputCustomValues::height();
    // The stored choice stays "Custom"; the held title names the size, ending with the last clip's.
    _titles[Resolution] = QStringLiteral("%1x%2").arg(customWidth).arg(customHeight);
    // Custom values are written straight into the targets, bypassing refreshTarget. A custom width
    // of 0 with height 720 on a 1920x1080 clip gives 1920x720.
    for (const std::shared_ptr<SimpleData>& clip : clips) {
        FileData& target = *clip->targetData();
        target.setWidth(positiveOr(customWidth, target.width()));
        target.setHeight(positiveOr(customHeight, target.height()));
        _titles[Resolution] = QStringLiteral("%1x%2").arg(target.width()).arg(target.height());
    }
}

// Bits other than the eight handled settings are ignored. customBitRate is false on the defaults
// path, so the stored bit-rate titles are reread there instead of the custom rate.
void OutputSelection::applyChange(int changeBit, const ClipList& clips, bool customBitRate) {
    int fields = 0;
    switch (changeBit) {
    case SettingChangeVideoCodec:
        reread(VideoCodec);
        fields = TargetVideoCodec;
        break;
    case SettingChangeResolution:
        applyResolutionChange(clips);
        return;
    case SettingChangeFrameRate:
        reread(FrameRate);
        fields = TargetFps;
        break;
    case SettingChangeVideoBitRate:
        // A custom rate of 4000 gives "4000 kbps", and refreshTarget takes its leading 4000.
        if (customBitRate && _family == Family::Joiner && storedTitle(storedKey(VideoBitRate)) == kCustomTitle) {
            _titles[VideoBitRate] = QStringLiteral("%1 kbps").arg(OutputCustomValues::bitRate());
        } else {
            // Both bit-rate titles are reread for either bit-rate change, but only the field for
            // this change is refreshed.
            reread(VideoBitRate);
            reread(AudioBitRate);
        }
        fields = TargetBitrate;
        break;
    case SettingChangeAudioCodec:
        reread(AudioCodec);
        fields = TargetAudioCodec;
        break;
    case SettingChangeChannels:
        reread(Channels);
        fields = TargetChannels;
        break;
    case SettingChangeSampleRate:
        reread(SampleRate);
        fields = TargetSampleRate;
        break;
    case SettingChangeAudioBitRate:
        reread(VideoBitRate);
        reread(AudioBitRate);
        fields = TargetAudioBitrate;
        break;
    default:
        return;
    }
    for (const std::shared_ptr<SimpleData>& clip : clips)
        refreshTarget(*clip, fields);
}

void OutputSelection::applySettingChange(int changeBit, const ClipList& clips) {
    applyChange(changeBit, clips, true);
}

// The loop doubles the bit from the video codec bit through the audio bit-rate bit, and
// applyChange ignores any bit between them that it does not handle.
void OutputSelection::applySettingDefaults(const ClipList& clips) {
    for (int bit = SettingChangeVideoCodec; bit <= SettingChangeAudioBitRate; bit <<= 1)
        applyChange(bit, clips, false);
}

// Only when a clip's format is in effect (Marked or Kept) are the stored titles brought back.
void OutputSelection::forgetClipFormat() {
    if (_clipFormat != ClipFormat::None)
        readStoredTitles();
}

// The stored profile key is removed too, so restoreProfile will not find a match and will apply
// its profile afresh.
void OutputSelection::clear() {
    _clipFormat = ClipFormat::None;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    for (int t = 0; t < TitleCount; ++t) {
        _titles[t] = std::nullopt;
        defaults.removeObjectForKey(storedKey(static_cast<Title>(t)));
    }
    defaults.removeObjectForKey(profileKey(_family));
}

void OutputSelection::readStoredTitles() {
    _clipFormat = ClipFormat::None;
    for (int t = 0; t < TitleCount; ++t)
        reread(static_cast<Title>(t));
}

// A blank title removes its key rather than storing whitespace, so a later reread yields nullopt.
void OutputSelection::storeTitles() const {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    for (int t = 0; t < TitleCount; ++t) {
        const QString key = storedKey(static_cast<Title>(t));
        if (isChosen(_titles[t]))
            defaults.setString(*_titles[t], key);
        else
            defaults.removeObjectForKey(key);
    }
}

// fields is a mask of Target bits; only the named fields of the target are overwritten.
void OutputSelection::refreshTarget(SimpleData& clip, int fields) const {
    FileData& target = *clip.targetData();
    const FileData& source = *clip.sourceData();
    if (fields & TargetVideoCodec)
        target.setMetadata_vcodec(chosenOr(_titles[VideoCodec], source.metadata_vcodec()));
    if (fields & TargetFrameSize) {
        // "1280x720"; a lone number gives the same width and height. Sizes are made even for 4:2:0 encoders.
        const QString size = _titles[Resolution].value_or(QString());
        // The width is the text before the first 'x' and the height the text after the last, so
        // "1280x720" gives 1280 and 720.
        const qsizetype first = size.indexOf(QLatin1Char('x'));
        const qsizetype last = size.lastIndexOf(QLatin1Char('x'));
        const int width = LeadingNumber::integer(first < 0 ? QStringView(size) : QStringView(size).first(first));
        const int height = LeadingNumber::integer(last < 0 ? QStringView(size) : QStringView(size).sliced(last + 1));
        target.setWidth(positiveOr(OutputCustomValues::sanitizeFrameDimension(width), source.width()));
        target.setHeight(positiveOr(OutputCustomValues::sanitizeFrameDimension(height), source.height()));
    }
    if (fields & TargetFps) {
        // A rate of zero or below keeps the source frame rate.
        const double fps = LeadingNumber::decimal(_titles[FrameRate].value_or(QString()));
        target.setFps(fps > 0 ? fps : source.fps());
    }
    if (fields & TargetBitrate)
        target.setBitrate(
            positiveOr(LeadingNumber::integer(_titles[VideoBitRate].value_or(QString())), source.bitrate()));
    if (fields & TargetExtension)
        target.setExtension(chosenOr(_titles[ExtName], source.extension()));
    if (fields & TargetAudioCodec)
        target.setA_codec(chosenOr(_titles[AudioCodec], source.a_codec()));
    if (fields & TargetChannels) {
        // Text from "(Stereo)" onward is cut, so "2 (Stereo)" is parsed from "2 " and gives 2.
        QString channels = _titles[Channels].value_or(QString());
        const qsizetype stereo = channels.indexOf(QLatin1String("(Stereo)"));
        if (stereo >= 0)
            channels.truncate(stereo);
        target.setA_channel(positiveOr(LeadingNumber::integer(channels), source.a_channel()));
    }
    if (fields & TargetSampleRate)
        target.setA_samplerate(
            positiveOr(LeadingNumber::integer(_titles[SampleRate].value_or(QString())), source.a_samplerate()));
    if (fields & TargetAudioBitrate)
        target.setA_bitrate(
            positiveOr(LeadingNumber::integer(_titles[AudioBitRate].value_or(QString())), source.a_bitrate()));
}

// The settings dialog widens to 480 when a custom size is stored, or in the joiner a custom bit
// rate; otherwise it is 360.
int OutputSelection::settingDialogWidth() const {
    const bool customSize = storedTitle(storedKey(Resolution)) == kCustomTitle;
    const bool customRate = _family == Family::Joiner && storedTitle(storedKey(VideoBitRate)) == kCustomTitle;
    return customSize || customRate ? 480 : 360;
}
