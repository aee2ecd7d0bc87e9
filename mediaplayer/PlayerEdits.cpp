/*
 * Each setter writes one edit into the engine's conversion settings and then bumps the picture or
 * sound version, so the decoding thread can tell which edits a frame or sample was made with. Most
 * inputs go through the conversion job's EditChecks first, and a refused edit leaves the settings
 * and versions as they were. The subtitle record is kept apart from the settings, so its font,
 * position and colours survive removing the subtitle. The update helpers change one field of that
 * record and pass it back through setSubtitle. The main volume is kept as two factors whose
 * product is stored.
 */
#include "PlayerEdits.h"

#include "stages/EditChecks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

PlayerEdits::PlayerEdits() {
    // The update helpers start from this record, so until setSubtitle gives one, their changes go
    // out with position -1.
    _subtitle.position = -1;
}

bool PlayerEdits::setRotateAngle(int degrees) {
    if (degrees % 90 != 0)
        return false;
    // Normalises any multiple of 90 into 0..270, negatives included: -90 gives -90 % 360 = -90,
    // then +360 = 270; 450 gives 90.
    _settings.rotateAngle = ((degrees % 360) + 360) % 360;
    pictureChanged();
    return true;
}

void PlayerEdits::setHFlip(int on) {
    _settings.hFlip = on != 0;
    pictureChanged();
}

void PlayerEdits::setVFlip(int on) {
    _settings.vFlip = on != 0;
    pictureChanged();
}

void PlayerEdits::setBCS(int brightness, int contrast, int saturation) {
    mediacore::EditChecks::colour(brightness, contrast, saturation);
    _settings.brightness = brightness;
    _settings.contrast = contrast;
    _settings.saturation = saturation;
    pictureChanged();
}

void PlayerEdits::clearImageEffect() {
    _settings.effects.clear();
    pictureChanged();
}

bool PlayerEdits::addImageEffect(int effectId) {
    if (mediacore::EditChecks::effect(effectId) < 0)
        return false;
    _settings.effects.push_back(effectId);
    pictureChanged();
    return true;
}

bool PlayerEdits::setSubtitle(const SUBTITLE_PARAM& subtitle) {
    using mediacore::EditChecks;
    // Both text fields must end in a NUL inside their arrays before anything reads them as
    // strings; otherwise nothing changes.
    if (!EditChecks::terminated(subtitle.path, sizeof subtitle.path) ||
        !EditChecks::terminated(subtitle.szFontFile, sizeof subtitle.szFontFile))
        return false;
    // The check runs on a copy, so a refusal leaves the stored record and the settings untouched.
    SUBTITLE_PARAM checked = subtitle;
    // An empty path removes the subtitle; the rest of the record waits for the next one.
    if (checked.path[0] != '\0' && EditChecks::subtitle(checked) < 0)
        return false;
    _subtitle = checked;
    // A removal still stores the whole record, which keeps the font and colours for the next
    // subtitle, and it still counts as a picture change.
    if (_subtitle.path[0] == '\0')
        _settings.subtitle.reset();
    else
        _settings.subtitle = _subtitle;
    pictureChanged();
    return true;
}

bool PlayerEdits::updateSubtitleFontFile(const char* path) {
    SUBTITLE_PARAM next = _subtitle;
    // A font path that cannot be stored refuses at once; otherwise the result is whatever
    // setSubtitle decides for the whole record.
    if (!MediaRecordSetText(next.szFontFile, sizeof next.szFontFile, path))
        return false;
    return setSubtitle(next);
}

void PlayerEdits::updateSubtitlePos(int position) {
    SUBTITLE_PARAM next = _subtitle;
    next.position = position;
    // setSubtitle's result is dropped: a refused record leaves the previous one in force.
    setSubtitle(next);
}

void PlayerEdits::updateSubtitleFontClr(uint32_t colour, int shadow, uint32_t shadowColour) {
    SUBTITLE_PARAM next = _subtitle;
    next.fontclr = colour;
    next.shadow = shadow;
    next.shadowclr = shadowColour;
    setSubtitle(next);
}

void PlayerEdits::clearWatermask() {
    _settings.imageWatermarks.clear();
    _settings.videoWatermarks.clear();
    _settings.textWatermarks.clear();
    pictureChanged();
}

// The picture the boxes are measured on is not known here (it depends on the rotation when the graph is built):
// boxes are checked for shape only, and the engine clips or leaves out what lies outside the picture.
int PlayerEdits::addImageWatermask(const IMAGE_WATERMARK_PARAM& watermark) {
    IMAGE_WATERMARK_PARAM checked = watermark;
    // A negative result means refused, and 0 is returned with nothing added; what is stored is the
    // copy after the check has seen it.
    if (mediacore::EditChecks::imageWatermark(checked, 0, 0) < 0)
        return 0;
    _settings.imageWatermarks.push_back(checked);
    pictureChanged();
    return 1;
}

int PlayerEdits::addVideoWatermask(const VIDEO_WATERMARK_PARAM& watermark) {
    VIDEO_WATERMARK_PARAM checked = watermark;
    if (mediacore::EditChecks::videoWatermark(checked, 0, 0) < 0)
        return 0;
    _settings.videoWatermarks.push_back(checked);
    pictureChanged();
    return 1;
}

int PlayerEdits::addTextWatermask(const TEXT_WATERMARK_PARAM& watermark) {
    TEXT_WATERMARK_PARAM checked = watermark;
    if (mediacore::EditChecks::textWatermark(checked) < 0)
        return 0;
    _settings.textWatermarks.push_back(checked);
    pictureChanged();
    return 1;
}

void PlayerEdits::setDrawTextCallback(DRAW_TEXT_CALLBACK callback) {
    // Swapping the callback counts as a picture change, since frames drawn with the old one are
    // out of date.
    _settings.drawText = callback;
    pictureChanged();
}

void PlayerEdits::clearDubbingMusic() {
    _settings.music.clear();
    soundChanged();
}

int PlayerEdits::addDubbingMusic(const char* path, int64_t musicStartUs, int64_t musicEndUs, int64_t timelineStartUs,
                                 int64_t timelineEndUs, int64_t fadeInUs, int64_t fadeOutUs, double volume) {
    // Only a null path is caught here; everything else about the record is left to
    // EditChecks::music below.
    if (path == nullptr)
        return 0;
    mediacore::ConvertSettings::Music music;
    music.path = path;
    music.musicStartUs = musicStartUs;
    music.musicEndUs = musicEndUs;
    music.timelineStartUs = timelineStartUs;
    music.timelineEndUs = timelineEndUs;
    music.fadeInUs = fadeInUs;
    music.fadeOutUs = fadeOutUs;
    music.volume = volume;
    if (mediacore::EditChecks::music(music) < 0)
        return 0;
    _settings.music.push_back(std::move(music));
    soundChanged();
    return 1;
}

void PlayerEdits::setMainAudioVolume(double volume) {
    // NaN or infinity falls back to 1.0 rather than reaching clamp; otherwise 1.5 becomes 1.0 and
    // -0.2 becomes 0.
    _mainLevel = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 1.0;
    mainVolumeChanged();
}

void PlayerEdits::setMainGain(double gain) {
    // Same rule with a ceiling of 2: a gain of 3 becomes 2, and NaN becomes 1.0.
    _mainGain = std::isfinite(gain) ? std::clamp(gain, 0.0, 2.0) : 1.0;
    mainVolumeChanged();
}

void PlayerEdits::mainVolumeChanged() {
    // Both factors are kept so each setter can change one without losing the other: level 0.5 with
    // gain 1.6 stores 0.8.
    _settings.mainAudioVolume = _mainLevel * _mainGain;
    soundChanged();
}

void PlayerEdits::disableMainAudio(bool disabled) {
    _settings.mainAudioDisabled = disabled;
    soundChanged();
}

void PlayerEdits::setAudioIndex(int streamIndex) {
    // The index is not checked here; -1 asks for the first audio stream.
    _settings.audioStreamIndex = streamIndex;
    soundChanged();
}
