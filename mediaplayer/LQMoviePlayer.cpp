/*
 * Player facade that ties a decoding thread, a picture presenter, a sound output and a set of
 * edits to one media file. Every seek, stop, refresh or flush starts a new generation: the serial
 * goes up, the picture queue and sample buffer are cleared, the audio output is flushed and the
 * presenter is reset. The decoding worker is then told the new serial. The playhead's clock takes
 * its time from the audio output when one exists, and the output is opened asynchronously while
 * playback starts without it. Edits are kept in `_edits`; every change is forwarded to the worker,
 * and sound changes also set the output's mute.
 */
#include "LQMoviePlayer.h"

#include "AudioOutput.h"
#include "Dispatch.h"
#include "FramePresenter.h"
#include "MoviePlayerView.h"
#include "PictureConverter.h"
#include "PlaybackWorker.h"
#include "SoundOutputOpening.h"
#include "WorkerRetirement.h"
#include "read/Demuxer.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>

namespace {
// How long Snapshot waits for the picture of a seek still being decoded.
constexpr int kSnapshotWaitMs = 2000;
} // namespace

LQMoviePlayer::LQMoviePlayer() {
    _view = new MoviePlayerView;
    // The box is kept so that a worker created later starts with it.
    _view->onResize = [this](QSize box) {
        _displayBox = box;
        if (_worker)
            _worker->setDisplayBox(box);
    };
}

LQMoviePlayer::LQMoviePlayer(const QString& path, const ViewRect& frame) : LQMoviePlayer() {
    initWithString(path, frame);
}

LQMoviePlayer::LQMoviePlayer(const QString& path, const ViewRect& frame, const KnownMedia& known) : LQMoviePlayer() {
    initWithString(path, frame, known);
}

LQMoviePlayer::~LQMoviePlayer() {
    // The thread first. It may push into the queue until it is gone; the queue's wake-up reaches the presenter
    // only through a guard, checked on the main thread.
    retireWorker();
    _audio.reset();
    _soundOpening.reset();
    _presenter.reset();
    if (_view)
        delete _view.data();
}

// Returns this for chaining. Once media is open, or the player is closed, only the frame rectangle
// changes.
LQMoviePlayer* LQMoviePlayer::initWithString(const QString& path, const ViewRect& frame) {
    _view->setFrameRect(frame);
    if (_hasMedia || _closed)
        return this;
    // The header alone where it tells the length and the streams: the decoding thread opens the file in full.
    auto probe = std::make_unique<mediacore::Demuxer>();
    if (probe->openHeader(path.toStdString()) < 0)
        return this; // no media: every call is ignored
    const KnownMedia known{probe->durationUs(), probe->firstVideoStream() >= 0, probe->audioStreams()};
    // A probe that opened only the header is dropped. A full one is handed to the first worker,
    // which then need not open the file again.
    if (!probe->headerOnly())
        _probe = std::move(probe);
    open(path, known);
    return this;
}

LQMoviePlayer* LQMoviePlayer::initWithString(const QString& path, const ViewRect& frame, const KnownMedia& known) {
    _view->setFrameRect(frame);
    if (!_hasMedia && !_closed)
        open(path, known);
    return this;
}

void LQMoviePlayer::open(const QString& path, const KnownMedia& known) {
    _path = path;
    _hasMedia = true;
    // A negative or unknown duration becomes 0, so later clamps to [0, duration] stay valid.
    _durationUs = std::max<int64_t>(0, known.durationUs);
    _hasVideo = known.hasVideo;
    _audioStreams = known.audioStreams;

    _presenter = std::make_unique<FramePresenter>(*_pictures, _clock, _hasVideo);
    _presenter->onShow = [this](const DecodedPicture& picture) { show(picture); };
    _presenter->onEnd = [this] { reachedEnd(); };
    // From the decoding thread, also one still ending after the player is gone.
    _pictures->setOnPushed([presenter = QPointer<FramePresenter>(_presenter.get())] {
        Dispatch::main([presenter] {
            if (presenter)
                presenter->wakeUp();
        });
    });
    // A picture taken from the queue frees room, so the decoding thread is woken to decode more.
    _pictures->setOnPopped([this] {
        if (_worker)
            _worker->wake();
    });
    // Also for a file without sound: its background music plays through the output.
    _soundPending = true;
    _soundOpening = SoundOutputOpening::start(_sound, [guard = QPointer<LQMoviePlayer>(this)] {
        if (guard)
            guard->soundOutputOpened();
    });
    // Without an output the master clock gives nothing, and the playhead runs on the wall clock.
    _clock.setMaster([this]() -> std::optional<int64_t> { return _audio ? _audio->positionUs() : std::nullopt; });
    // With video, the presenter waits for the first picture of this generation.
    newGeneration(_hasVideo);
    ensureWorker();
}

void LQMoviePlayer::soundOutputOpened() {
    _soundPending = false;
    // The opening is cleared by closePlayer() and by dropAudio(), so an answer that arrives after
    // either is ignored.
    if (!_soundOpening)
        return; // closed meanwhile
    _audio = _soundOpening->take();
    if (!_audio) {
        _soundOpening.reset(); // no sound server
        return;
    }
    _audio->onFailure = [guard = QPointer<LQMoviePlayer>(this)] {
        // Not from inside the output's own call: dropping the output deletes it.
        Dispatch::main([guard] {
            if (guard)
                guard->dropAudio();
        });
    };
    // Consumed sound frees buffer room; the wake is posted to the player's thread and skipped if
    // the player is gone.
    _sound->setOnConsumed([guard = QPointer<LQMoviePlayer>(this)] {
        if (!guard)
            return;
        QMetaObject::invokeMethod(
            guard.data(),
            [guard] {
                if (guard && guard->_worker)
                    guard->_worker->wake();
            },
            Qt::QueuedConnection);
    });
    _audio->setGain(_edits.silent() ? 0.0 : 1.0);
    // The output takes no sound until a flush names the serial, so it is flushed to the current
    // one.
    _audio->flush(_serial);
    // Played on the wall clock until now, the playhead goes on from the sound heard.
    if (_presenter->playing())
        _audio->play();
}

QWidget* LQMoviePlayer::view() const {
    return _view.data();
}

void LQMoviePlayer::setFrame(const ViewRect& frame) {
    if (_view)
        _view->setFrameRect(frame);
}

// Example: serial 4 becomes 5. The queues and the server's sound of serial 4 are dropped, and the
// caller passes 5 to the worker's seek, refresh or start. The picture version is recorded so that
// play() can tell that edits changed later.
uint64_t LQMoviePlayer::newGeneration(bool awaitResult) {
    ++_serial;
    _pictures->clear();
    _sound->clear();
    if (_audio)
        _audio->flush(_serial);
    _queuedPictureVersion = _edits.pictureVersion();
    if (_presenter)
        _presenter->reset(_serial, awaitResult);
    return _serial;
}

void LQMoviePlayer::ensureWorker() {
    if (_worker || !usable())
        return;
    PlaybackWorker::SoundFormat soundFormat;
    // The format is asked of the opening each time, so a worker started before the output answers
    // still gets it. Without an opening, no sound format is passed.
    if (_soundOpening)
        soundFormat = [opening = _soundOpening] { return opening->format(); };
    // The probe is moved, so only the first worker can use it.
    _worker = std::make_unique<PlaybackWorker>(_path.toStdString(), std::move(_probe), *_pictures, *_sound,
                                               std::move(soundFormat));
    _worker->setDisplayBox(_displayBox);
    _worker->setEdits(_edits.settings(), _edits.pictureVersion(), _edits.soundVersion());
    _worker->setPlaying(_presenter && _presenter->playing());
    _worker->start(_clock.positionUs(), _serial);
}

void LQMoviePlayer::retireWorker() {
    if (!_worker)
        return;
    // The shared queue and buffer are handed over with the worker, kept alive alongside it.
    WorkerRetirement::retire(
        std::move(_worker),
        std::make_shared<std::pair<std::shared_ptr<VideoFrameQueue>, std::shared_ptr<AudioSampleBuffer>>>(_pictures,
                                                                                                          _sound));
}

void LQMoviePlayer::releaseDecoding() {
    retireWorker();
    if (_audio)
        _audio->pause();
    // Pictures and sound still queued belong to the thread just ended; the shown picture stays.
    newGeneration(false);
}

void LQMoviePlayer::play() {
    if (!usable() || _presenter->playing())
        return;
    // After stop() there is no worker: a new generation starts one at the clock's position.
    if (!_worker) {
        newGeneration(_hasVideo);
        ensureWorker();
    } else if (_queuedPictureVersion != _edits.pictureVersion() && _shown && _shown->decoded) {
        // Edits changed while paused without a Refresh: the pictures decoded ahead show the old ones.
        Refresh();
    }
    if (_worker)
        _worker->setPlaying(true);
    // The presenter starts before the output, so the output's first position is read by a running
    // presenter.
    _presenter->play();
    if (_audio)
        _audio->play();
}

void LQMoviePlayer::pause() {
    if (!usable())
        return;
    _presenter->pause();
    if (_worker)
        _worker->setPlaying(false);
    if (_audio)
        _audio->pause();
}

void LQMoviePlayer::stop() {
    if (!usable())
        return;
    // Pausing first stops the presenter and the output before the worker is retired. A later
    // play() builds a new worker at the clock's position.
    pause();
    releaseDecoding();
}

void LQMoviePlayer::closePlayer() {
    if (!usable())
        return;
    stop();
    _audio.reset();
    _soundOpening.reset();
    _soundPending = false;
    // From here on, initWithString() no longer opens media.
    _closed = true;
}

void LQMoviePlayer::seekTime(MediaTime time) {
    if (!usable() || !time.isValid())
        return;
    // Example: -5 s becomes 0, and a time past the end becomes the duration.
    const int64_t target = std::clamp<int64_t>(time.microseconds(), 0, _durationUs);
    _clock.pause();
    _clock.setPosition(target);
    const uint64_t serial = newGeneration(_hasVideo);
    if (_worker)
        _worker->seek(target, serial);
    else
        ensureWorker();
}

MediaTime LQMoviePlayer::currentTime() const {
    if (!usable())
        return MediaTime::withMicroseconds(0);
    return MediaTime::withMicroseconds(std::clamp<int64_t>(_clock.positionUs(), 0, _durationUs));
}

MediaTime LQMoviePlayer::duration() const {
    return MediaTime::withMicroseconds(_hasMedia ? _durationUs : 0);
}

int LQMoviePlayer::playerStatus() const {
    if (!usable())
        return NoMedia;
    return _presenter->playing() ? Playing : Paused;
}

void LQMoviePlayer::setPlayerDidEndBlock(std::function<void()> block) {
    _didEnd = std::move(block);
}

const PlaybackStatistics& LQMoviePlayer::statistics() const {
    // With no presenter, an empty static set of statistics is returned.
    static const PlaybackStatistics none;
    return _presenter ? _presenter->statistics() : none;
}

int64_t LQMoviePlayer::soundAheadUs() const {
    return _sound->bufferedUs(_serial);
}

bool LQMoviePlayer::isSeeking() const {
    return usable() && _presenter->awaitingResult();
}

void LQMoviePlayer::show(const DecodedPicture& picture) {
    // The last picture is kept even when its image is empty, because Snapshot() and Refresh() use
    // its decoded and edited frames.
    _shown = picture;
    if (_view && !picture.image.isNull())
        _view->setPicture(picture.image);
}

void LQMoviePlayer::reachedEnd() {
    if (_audio)
        _audio->pause();
    _clock.setPosition(_durationUs);
    // Posted, so the block may stop, seek or even drop this player.
    Dispatch::main([guard = QPointer<LQMoviePlayer>(this)] {
        if (!guard || !guard->_didEnd)
            return;
        // The block is copied first, so it may replace `_didEnd` or delete the player while it
        // runs.
        std::function<void()> block = guard->_didEnd;
        block();
    });
}

void LQMoviePlayer::dropAudio() {
    if (!_audio)
        return;
    _audio.reset();
    _soundOpening.reset(); // a later decoding thread decodes no sound
    if (_worker)
        _worker->dropAudio();
}

int LQMoviePlayer::Snapshot(int* width, int* height, unsigned char* buffer) {
    if (!width || !height || !buffer || *width <= 0 || *height <= 0 || !usable())
        return 0;
    // Waits up to kSnapshotWaitMs for a pending seek's picture, so the snapshot shows the sought
    // frame.
    _presenter->settle(kSnapshotWaitMs);
    if (!_shown || !_shown->edited)
        return 0;
    const AVFrame* frame = _shown->edited.get();
    const QSize natural = PictureConverter::fittedSize(frame, QSize());
    int w = *width, h = *height;
    // A buffer of another shape gets the picture fitted inside it rather than stretched.
    const QSize fitted = PictureConverter::fittedSize(frame, QSize(w, h));
    const double askedAspect = double(w) / h;
    const double aspect = double(natural.width()) / natural.height();
    // A shape mismatch of less than one pixel on the shorter side is ignored. Example: 640x480
    // asked for a 1920x1080 picture gives |1.333 - 1.778| x 480 ≈ 213, so the size is fitted;
    // 640x360 gives 0, so it is kept.
    if (std::abs(askedAspect - aspect) * std::min(w, h) > 1.0) {
        w = std::min(w, fitted.width());
        h = std::min(h, fitted.height());
    }
    PictureConverter converter(PictureConverter::Quality::Still);
    // Rows are written w*4 bytes apart. w and h never exceed the asked size, so the caller's
    // buffer of width x height x 4 bytes is enough.
    if (converter.toBgra(frame, w, h, buffer, w * 4) < 0)
        return 0;
    *width = w;
    *height = h;
    return 1;
}

void LQMoviePlayer::SetVolume(double gain) {
    if (!usable())
        return;
    // A non-finite gain becomes 1.0, and others are clamped: 3.5 gives 2.0 and -1 gives 0.
    _volume = std::isfinite(gain) ? std::clamp(gain, 0.0, 2.0) : 1.0;
    // The file's own sound only: the music under it keeps its level, as the export writes it.
    _edits.setMainGain(_volume);
    soundChanged();
}

void LQMoviePlayer::editsChanged() {
    // Without a worker, ensureWorker() passes the same settings and versions when it starts one.
    if (_worker)
        _worker->setEdits(_edits.settings(), _edits.pictureVersion(), _edits.soundVersion());
}

void LQMoviePlayer::soundChanged() {
    editsChanged();
    // The volume is in the sound edits; the output only mutes at once what has nothing to play.
    if (_audio)
        _audio->setGain(_edits.silent() ? 0.0 : 1.0);
}

bool LQMoviePlayer::pictureEdit(const std::function<bool()>& change) {
    // A change that reports false leaves the worker untold and returns false.
    if (!usable() || !change())
        return false;
    editsChanged();
    return true;
}

bool LQMoviePlayer::soundEdit(const std::function<bool()>& change) {
    if (!usable() || !change())
        return false;
    soundChanged();
    return true;
}

void LQMoviePlayer::SetRotateAngle(int degrees) {
    pictureEdit([&] { return _edits.setRotateAngle(degrees); });
}

void LQMoviePlayer::SetHFlip(int on) {
    pictureEdit([&] {
        _edits.setHFlip(on);
        return true;
    });
}

void LQMoviePlayer::SetVFlip(int on) {
    pictureEdit([&] {
        _edits.setVFlip(on);
        return true;
    });
}

void LQMoviePlayer::SetBCS(int brightness, int contrast, int saturation) {
    pictureEdit([&] {
        _edits.setBCS(brightness, contrast, saturation);
        return true;
    });
}

void LQMoviePlayer::ClearImageEffect() {
    pictureEdit([&] {
        _edits.clearImageEffect();
        return true;
    });
}

void LQMoviePlayer::AddImageEffect(int effectId) {
    pictureEdit([&] { return _edits.addImageEffect(effectId); });
}

void LQMoviePlayer::SetSubtitle(SUBTITLE_PARAM subtitle) {
    pictureEdit([&] { return _edits.setSubtitle(subtitle); });
}

void LQMoviePlayer::UpdateSubtitleFontFile(const char* path) {
    pictureEdit([&] { return _edits.updateSubtitleFontFile(path); });
}

void LQMoviePlayer::UpdateSubtitlePos(int position) {
    pictureEdit([&] {
        _edits.updateSubtitlePos(position);
        return true;
    });
}

void LQMoviePlayer::UpdateSubtitleFontClr(uint32_t colour, int shadow, uint32_t shadowColour) {
    pictureEdit([&] {
        _edits.updateSubtitleFontClr(colour, shadow, shadowColour);
        return true;
    });
}

void LQMoviePlayer::ClearWatermask() {
    pictureEdit([&] {
        _edits.clearWatermask();
        return true;
    });
}

int LQMoviePlayer::AddImageWatermask(IMAGE_WATERMARK_PARAM watermark) {
    // Returns 1 only when the edit itself returned 1.
    return pictureEdit([&] { return _edits.addImageWatermask(watermark) == 1; }) ? 1 : 0;
}

int LQMoviePlayer::AddVideoWatermask(VIDEO_WATERMARK_PARAM watermark) {
    return pictureEdit([&] { return _edits.addVideoWatermask(watermark) == 1; }) ? 1 : 0;
}

int LQMoviePlayer::AddTextWatermask(TEXT_WATERMARK_PARAM watermark) {
    return pictureEdit([&] { return _edits.addTextWatermask(watermark) == 1; }) ? 1 : 0;
}

void LQMoviePlayer::SetDrawTextCallback(DRAW_TEXT_CALLBACK callback) {
    pictureEdit([&] {
        _edits.setDrawTextCallback(callback);
        return true;
    });
}

void LQMoviePlayer::SetLoadImageCallback(LOAD_IMAGE_CALLBACK callback) {
    // Only stored: the worker is not told, so it takes effect when the edits are next sent.
    if (usable())
        _edits.setLoadImageCallback(callback);
}

void LQMoviePlayer::ClearDubbingMusic() {
    soundEdit([&] {
        _edits.clearDubbingMusic();
        return true;
    });
}

int LQMoviePlayer::AddDubbingMusic(const char* path, MediaTime start, MediaTime end, MediaTime timelineStart,
                                   MediaTime timelineEnd, MediaTime fadeIn, MediaTime fadeOut, double factor) {
    return soundEdit([&] {
        return _edits.addDubbingMusic(path, start.microseconds(), end.microseconds(), timelineStart.microseconds(),
                                      timelineEnd.microseconds(), fadeIn.microseconds(), fadeOut.microseconds(),
                                      factor) == 1;
    })
               ? 1
               : 0;
}

void LQMoviePlayer::SetMainAudioVolume(double volume) {
    soundEdit([&] {
        _edits.setMainAudioVolume(volume);
        return true;
    });
}

void LQMoviePlayer::DisableMainAudio(bool disabled) {
    soundEdit([&] {
        _edits.disableMainAudio(disabled);
        return true;
    });
}

int LQMoviePlayer::chosenAudioStream(int streamIndex) const {
    // Example: with streams {1, 3}, 3 gives 3, 7 gives 1, and with no streams the result is -1.
    // Comparing chosen tracks means an index that falls back to the current track is not treated
    // as a track change.
    if (std::find(_audioStreams.begin(), _audioStreams.end(), streamIndex) != _audioStreams.end())
        return streamIndex;
    return _audioStreams.empty() ? -1 : _audioStreams.front();
}

void LQMoviePlayer::SetAudioIndex(int streamIndex) {
    if (!usable())
        return;
    const bool otherTrack = chosenAudioStream(streamIndex) != chosenAudioStream(_edits.settings().audioStreamIndex);
    _edits.setAudioIndex(streamIndex);
    soundChanged();
    // Another track starts with a new decoder: bring it in step at the playhead.
    if (otherTrack && _worker && _audio)
        seekTime(currentTime());
}

void LQMoviePlayer::Refresh() {
    if (!usable() || _presenter->playing())
        return;
    // A seek on its way: its picture is the one to show with the new edits, not the one shown before it.
    if (!_worker || !_shown || !_shown->decoded || _presenter->awaitingResult()) {
        seekTime(currentTime());
        return;
    }
    // The shown decoded frame is edited again under a new serial, and the presenter waits for its
    // result.
    const uint64_t serial = newGeneration(true);
    _worker->refresh(_shown->decoded, _shown->ptsUs, serial);
}
