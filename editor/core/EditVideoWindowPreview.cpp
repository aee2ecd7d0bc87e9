// The editor window's preview player (set-up, play and pause, the follow timer, the seek slider), its still
// frames, closing and the Start action.
#include "EditVideoWindowController.h"

#include "CropRotateEditor.h"
#include "Dispatch.h"
#include "EditExportRun.h"
#include "EffectEditor.h"
#include "HelpClass.h"
#include "JobFailureMessage.h"
#include "LQCutProgressView.h"
#include "LQMoviePlayer.h"
#include "LQProgressSlider.h"
#include "MOQButton.h"
#include "MOQImageView.h"
#include "MusicEditor.h"
#include "NSProgressView.h"
#include "PreviewPlayer.h"
#include "ResourceBundle.h"
#include "ShellLog.h"
#include "SubtitleEditor.h"
#include "TrimPanel.h"
#include "ViewFrame.h"
#include "WatermarkEditor.h"
#include "WatermarkJobSink.h"
#include "WatermarkRecordBuilder.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

QImage image(const QString& name) {
    return ResourceBundle::imageWithfileName(name);
}

} // namespace

const QStringList& EditVideoWindowController::coverStyleCodes() {
    static const QStringList codes{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("bmp")};
    return codes;
}

void EditVideoWindowController::chooseCoverStyle(int row) {
    // The pop-up shows translated titles; the format is taken from the row, never from the title's text.
    if (row >= 0 && row < coverStyleCodes().size())
        setCoverStyle(coverStyleCodes().at(row));
}

double EditVideoWindowController::duration() const {
    return PreviewPlayer::duration(_lqPlayer.get());
}

double EditVideoWindowController::currentTime() const {
    return PreviewPlayer::currentTime(_lqPlayer.get());
}

void EditVideoWindowController::seekTo(double seconds) {
    if (_lqPlayer)
        _lqPlayer->seekTime(MediaTime::withSeconds(seconds, 1000000000));
}

void EditVideoWindowController::takeDownPlayer() {
    removeTimer();
    _isPlaying = false;
    PreviewPlayer::takeDown(_lqPlayer);
}

void EditVideoWindowController::initPlayer() {
    // The overlays ride on the old player's view: take them off before it goes.
    if (_watermarks && _watermarks->watermarkView() && _lqPlayer &&
        _watermarks->watermarkView()->parentWidget() == _lqPlayer->view())
        _watermarks->watermarkView()->setParent(nullptr);
    takeDownPlayer();
    setPlayButtonLook(false);
    if (!_filePath.isEmpty() && _fileData) {
        QWidget* host = _toolItemType == ToolItemTypeMusic ? static_cast<QWidget*>(_musicRightPlayerView)
                                                           : static_cast<QWidget*>(_playerView);
        _lqPlayer = PreviewPlayer::open(*_fileData, ViewFrame::bounds(host));
        _lqPlayer->seekTime(MediaTime::make(1, 30));
        QPointer<EditVideoWindowController> self(this);
        _lqPlayer->setPlayerDidEndBlock([self] {
            if (self)
                self->playerDidEnd();
        });
        WatermarkEditor::preparePlayer(*_lqPlayer);
        QWidget* view = _lqPlayer->view();
        view->setParent(host);
        ViewFrame::setFrame(view, ViewFrame::bounds(host));
        view->show();
    }
    // The bar under the player starts again: the seek slider at 0, the trim bar over the whole file, kept.
    if (!_progressSlider) {
        _progressSlider = new LQProgressSlider(ViewRect{120, (36 - 17) / 2.0, 100, 17}, _playerBottomView);
        _progressSlider->setDelegate(this);
        _cutProgressView = new LQCutProgressView(ViewRect{120, (36 - 30) / 2.0, 100, 30}, _playerBottomView);
        _cutProgressView->setDelegate(_trimPanel);
    }
    _progressSlider->setProgress(0);
    _cutProgressView->setIsFanxuan(false);
    _cutProgressView->setLowerValueUpperValue(0, 1);
    _cutProgressView->setProgress(0);
    const bool trim = _trimView && !_trimView->isHidden();
    _progressSlider->setVisible(!trim);
    _cutProgressView->setVisible(trim);
    _currentTimeLabel->setText(HelpClass::returnTimeToStr(0));
    _totalTimeLabel->setText(HelpClass::returnTimeToStr(float(duration())));
}

void EditVideoWindowController::setPlayButtonLook(bool playing) {
    // The trim panel's play button shows pause while the preview plays, whatever started it.
    if (_trimPanel && _trimPanel->playTrimBtn())
        _trimPanel->playTrimBtn()->setSelected(playing);
    MOQButton* button = playOrpauseBtn();
    if (!button)
        return;
    const QString name = playing ? QStringLiteral("Cut/btnPause") : QStringLiteral("Cut/btnPlay");
    button->setOnBackgroundImage(image(name + "_On.png"));
    button->setDownBackgroundImage(image(name + "_Down.png"));
    button->setNormalBackgroundImage(image(name + "_Normal.png"));
    button->setContentTitle(QString());
    button->update();
}

void EditVideoWindowController::play() {
    if (!_lqPlayer)
        return;
    _isPlaying = true;
    const int stream = selectedAudioStreamIndex();
    if (stream >= 0)
        _lqPlayer->SetAudioIndex(stream);
    if (_music) {
        _music->stopMusicPreviewForPlay();
        _music->addDubbingWithPlayer();
    }
    if (_watermarks) {
        _watermarks->refreshPlayerWaterMark(false);
        if (_watermarks->watermarkView())
            _watermarks->watermarkView()->hide();
    }
    addTimer();
    _lqPlayer->DisableMainAudio(_music && _music->removesOriginalSound());
    _lqPlayer->play();
    if (_music)
        _music->mainPreviewPlaying(true);
    setPlayButtonLook(true);
    if (_watermarks) {
        _watermarks->enableWaterChildView(false);
        _watermarks->waterEnAbeld(false);
        _watermarks->enableTransparencySlider(!isRunning());
    }
}

void EditVideoWindowController::pause() {
    if (!_lqPlayer)
        return;
    _isPlaying = false;
    _lqPlayer->pause();
    if (_music)
        _music->mainPreviewPlaying(false);
    if (_watermarks) {
        const bool editable = !isRunning();
        if (_toolItemType == ToolItemTypeWatermark) {
            _watermarks->refreshPlayerWaterMark(true);
            if (_watermarks->watermarkView())
                _watermarks->watermarkView()->show();
        }
        _watermarks->enableWaterChildView(editable && !_watermarks->waterMarkList().isEmpty());
        _watermarks->waterEnAbeld(editable);
    }
    setPlayButtonLook(false);
    removeTimer();
}

void EditVideoWindowController::action_playPauseBtn(MOQButton*) {
    if (_isPlaying)
        pause();
    else
        play();
}

void EditVideoWindowController::changePlayerSlider() {
    if (!_lqPlayer)
        return;
    const double c = currentTime();
    const double d = duration();
    if (d <= c && c > 0)
        removeTimer();
    if (_isPlaying) {
        const double end = sectionEnd();
        if (end >= 0 && c >= end) {
            playerDidEnd();
            return;
        }
        // The last tick before the section's end would overrun it by up to a tick: a timer of its own ends it
        // on time.
        if (end >= 0 && end - c < 0.2 && _sectionEndTimer && !_sectionEndTimer->isActive())
            _sectionEndTimer->start(std::max(1, int(std::ceil((end - c) * 1000))));
    }
    const float p = d > 0 ? float(c / d) : 0.0f;
    if (_trimView && _trimView->isHidden())
        _progressSlider->setProgress(p);
    else
        _cutProgressView->setProgress(p);
    if (_music && _toolItemType == ToolItemTypeMusic)
        _music->mainPreviewProgress(p);
    _currentTimeLabel->setText(HelpClass::returnTimeToStr(float(c)));
    _totalTimeLabel->setText(HelpClass::returnTimeToStr(float(d)));
}

double EditVideoWindowController::sectionEnd() const {
    // The trim mode's preview of a kept section ends with the section; a deleted one previews the whole file.
    if (!_trimView || _trimView->isHidden() || !_cutProgressView || _cutProgressView->isFanxuan())
        return -1;
    const double stop = cutTimeRange_stop() / 1e6;
    return stop > 0 && stop < duration() ? stop : -1;
}

void EditVideoWindowController::playerDidEnd() {
    if (_sectionEndTimer)
        _sectionEndTimer->stop();
    pause();
    if (_lqPlayer)
        _lqPlayer->stop();
    applyZeroStopRule();
    // Back to the range's start: the picture, the time and both knobs (the trim bar's and the seek slider's, one
    // of them hidden until the mode changes) show it, where the time and the trim bar stayed at the end.
    const double start = cutTimeRange_start() / 1e6;
    trimSeek(start);
    const double d = duration();
    if (d > 0)
        _cutProgressView->setProgress(float(start / d));
    if (_music)
        _music->mainPreviewEnded();
}

// ---- The seek slider and the trim bar's playhead ----

void EditVideoWindowController::actionMouseDownForProgressSliderBlock(LQProgressSlider*, float) {
    // A press holds the picture still; _isPlaying remembers whether to go on at the release.
    if (_lqPlayer)
        _lqPlayer->pause();
    removeTimer();
}

void EditVideoWindowController::actionProgressForProgressSliderBlock(LQProgressSlider*, float progress) {
    seekWhileDragging(progress);
}

void EditVideoWindowController::actionMouseUpForProgressSliderBlock(LQProgressSlider*, float) {
    if (_isPlaying && _lqPlayer) {
        // The same rule as play: the file's own sound stays off while "Remove Original music" is ticked.
        _lqPlayer->DisableMainAudio(_music && _music->removesOriginalSound());
        _lqPlayer->play();
        addTimer();
    }
}

void EditVideoWindowController::seekWhileDragging(float progress) {
    if (!_lqPlayer)
        return;
    const float t = float(progress * duration());
    _lqPlayer->seekTime(MediaTime::withSeconds(t, 600));
    _currentTimeLabel->setText(HelpClass::returnTimeToStr(t));
    // The trim bar's knob, hidden in this mode, shows the same place when the trim mode comes back.
    _cutProgressView->setProgress(progress);
}

void EditVideoWindowController::watermarkHoldPreview() {
    actionMouseDownForProgressSliderBlock(nullptr, 0);
}

void EditVideoWindowController::watermarkResumePreview() {
    actionMouseUpForProgressSliderBlock(nullptr, 0);
}

// ---- What the trim panel asks of the preview ----

void EditVideoWindowController::trimSeek(double seconds) {
    seekTo(seconds);
    _currentTimeLabel->setText(HelpClass::returnTimeToStr(float(seconds)));
    const double d = duration();
    if (d > 0)
        _progressSlider->setProgress(float(seconds / d));
}

void EditVideoWindowController::trimPlay() {
    _isPlaying = false;
    play();
}

void EditVideoWindowController::trimHoldPlayer() {
    if (_lqPlayer)
        _lqPlayer->pause();
    removeTimer();
}

void EditVideoWindowController::trimPlayPause() {
    if (_lqPlayer)
        _lqPlayer->pause();
    action_playPauseBtn(playOrpauseBtn());
}

LQCutProgressView* EditVideoWindowController::trimBar() const {
    return _fileData ? _cutProgressView : nullptr;
}

void EditVideoWindowController::trimAlert(const QString& key) {
    showSimpleAlert(ResourceBundle::localizedStringForKey(key), 2);
}

// ---- Still frames, closing, export ----

QString EditVideoWindowController::actionCarameraBtn() {
    if (!_fileData || !_lqPlayer)
        return {};
    const int w = int(_videoSize.width);
    const int h = int(_videoSize.height);
    LQMoviePlayer* player = _lqPlayer.get();
    return saveSnapshot(w, h, [player](int* width, int* height, unsigned char* buffer) {
        if (player->Snapshot(width, height, buffer) != 1)
            *width = *height = 0; // nothing shown: nothing is written
    });
}

void EditVideoWindowController::stopPlayers() {
    // Closing stops and lets go of the preview whether it plays or not, and of the music preview.
    takeDownPlayer();
    if (_music)
        _music->stopPlayers();
}

void EditVideoWindowController::musicStopPreview() {
    pause();
    if (_lqPlayer)
        _lqPlayer->stop();
}

double EditVideoWindowController::effectMainAudioLevel() const {
    return _music ? _music->dubbing().originalSoundLevel : 1.0;
}

void EditVideoWindowController::musicSaveStillFrame() {
    const qsizetype row = coverStyleCodes().indexOf(_music->coverStyle());
    chooseCoverStyle(row >= 0 ? int(row) : 0);
    actionCarameraBtn();
}

EditExportSettings EditVideoWindowController::exportSettings() {
    EditExportSettings settings;
    settings.takeFile(*_fileData, _audiochanelPopBtn->currentIndex());
    settings.readStoredOutputChoices();
    settings.outputFolder = outputPath();
    settings.keepAspectRatio = _keepAspectratio;
    settings.totalRotation = _crop->playerRotateAngle() + _fileData->sourceData()->angle();
    settings.croppedSize = _crop->exportSettings().croppedSize();
    _trimPanel->takeTrim(settings);
    return settings;
}

EditExportContributions EditVideoWindowController::exportContributions() const {
    // A panel that changes nothing adds no part: an export with no part at all can delete a section by copying.
    EditExportContributions parts;
    if (const CropRotateSettings crop = _crop->exportSettings(); !crop.changesNothing())
        parts.geometry = crop.contribution();
    if (_watermarks && !_watermarks->waterMarkList().isEmpty()) {
        // The watermarks as they are now, whole (times and ticks included): later edits reach the next export.
        WaterMarkList list;
        for (const std::shared_ptr<WaterParam>& mark : _watermarks->waterMarkList()) {
            std::shared_ptr<WaterParam> copy = mark->copy();
            copy->setSelected(mark->selected());
            copy->setIsVideo(mark->isVideo());
            copy->setKeepaspectRatio(mark->keepaspectRatio());
            copy->setFileDuration(mark->fileDuration());
            copy->setFileStartTime(mark->fileStartTime());
            copy->setFileEndTime(mark->fileEndTime());
            copy->setStartTime(mark->startTime());
            copy->setDuration(mark->duration());
            list.append(copy);
        }
        const WatermarkGeometry geometry = _watermarks->geometry();
        QPointer<EditVideoWindowController> self(const_cast<EditVideoWindowController*>(this));
        parts.watermarks = [list, geometry, self](MediaJob& job) {
            WatermarkJobSink sink(static_cast<CONVERT_HANDLE>(job.handle()));
            const WatermarkRecordBuilder::Sent sent = WatermarkRecordBuilder::send(list, -1, false, geometry, sink);
            if (sent.refusalKeys.isEmpty())
                return 1;
            // On the job's worker thread: the key reaches the window on its own thread, ahead of the failure.
            Dispatch::main([self, key = sent.refusalKeys.first()] {
                if (self)
                    self->_failureKey = key;
            });
            return -1;
        };
    }
    if (_effects && _effects->settings().changesPicture())
        parts.effects = _effects->exportContribution();
    if (_subtitles && !_subtitles->settings().subtitlePath.isEmpty())
        parts.subtitles = _subtitles->exportContribution();
    if (_music && _music->dubbing().changesSound()) {
        // Music that cannot be added has its own message rather than the engine's code.
        QPointer<EditVideoWindowController> self(const_cast<EditVideoWindowController*>(this));
        parts.music = [music = _music->exportContribution(), self](MediaJob& job) {
            const int code = music(job);
            if (code <= 0) {
                Dispatch::main([self] {
                    if (self)
                        self->_failureKey = QStringLiteral("showmessageTime7");
                });
            }
            return code;
        };
    }
    return parts;
}

void EditVideoWindowController::exportFailed(int code) {
    // A part of the export that knows what went wrong says so; anything else says what the engine's code means.
    const QString key = std::exchange(_failureKey, QString());
    const QString sentence = JobFailureMessage::forAlert(code);
    showSimpleAlert(key.isEmpty() ? sentence : ResourceBundle::localizedStringForKey(key), 2);
}

void EditVideoWindowController::startExportAction(MOQButton*) {
    if (isRunning()) {
        cancelRun();
        _exportProgressView->setProgress(0);
        return;
    }
    if (!_fileData) {
        showSimpleAlert(ResourceBundle::localizedStringForKey(QStringLiteral("StartWithoutFileMessage")), 2);
        return;
    }
    if (_isPlaying)
        pause();
    _exportProgressView->setProgress(0);
    _failureKey.clear();
    QPointer<EditVideoWindowController> self(this);
    auto finish = [self](bool) {
        if (self)
            self->_exportProgressView->setProgress(0);
    };
    _exportStarting = true;
    bool started = false;
    if (buildExportSteps) {
        std::vector<JobStep> steps = buildExportSteps();
        started = !steps.empty() && startRun(std::move(steps), finish);
    } else {
        std::vector<ExportContribution> parts = exportContributions().ordered();
        // The effect panel's volume multiplies the level of the file's own sound that the music's part sets.
        if (_effects && _effects->settings().changesLevel(effectMainAudioLevel()))
            parts.push_back(_effects->volumeContribution());
        started = _exportRun->start(exportSettings(), parts, finish);
    }
    _exportStarting = false;
    if (!started || !isRunning())
        enableEdit(true); // a run that did not start, or ended while it was set up, leaves the window usable
}

void EditVideoWindowController::jobProgress(int step, double percent) {
    _exportProgressView->setProgress(_exportRun && _exportRun->isRunning() ? _exportRun->progress(step, percent)
                                                                           : float(percent / 100.0));
}
