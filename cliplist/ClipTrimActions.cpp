#include "ClipTrimActions.h"

#include "Alert.h"
#include "ClipPreviewBar.h"
#include "ClipRangeWords.h"
#include "ClipTimes.h"
#include "ClipTrimEditor.h"
#include "ControlFont.h"
#include "LQCutProgressView.h"
#include "LQProgressSlider.h"
#include "MOQButton.h"
#include "ResourceBundle.h"
#include "ShownTime.h"
#include "SimpleData.h"
#include "ViewFrame.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

ClipTrimActions::ClipTrimActions(ClipSelection clips, ClipPreviewBar& bar, ClipTrimEditor& editor,
                                 LQCutProgressView* cutProgressView, QWidget* host, QObject* parent)
    : QObject(parent), _clips(std::move(clips)), _bar(bar), _editor(editor), _cutProgressView(cutProgressView) {
    auto localized = [](const char* key) { return ResourceBundle::localizedStringForKey(QString::fromLatin1(key)); };
    _selectTimeBtn = new QRadioButton(localized("KeepRangeRadioTitle"), host);
    _unSelectTimeBtn = new QRadioButton(localized("RemoveRangeRadioTitle"), host);
    ViewFrame::setFrame(_selectTimeBtn, ViewRect{0, 4, 150, 22});
    ViewFrame::setFrame(_unSelectTimeBtn, ViewRect{150, 4, 150, 22});
    auto* group = new QButtonGroup(host);
    group->addButton(_selectTimeBtn);
    group->addButton(_unSelectTimeBtn);
    _selectTimeBtn->setChecked(true);
    _resetCutterBtn = new QPushButton(localized("ResetBtnTitle"), host);
    _applytoallBtn = new QPushButton(localized("ApplytoallBtnTitle"), host);
    ViewFrame::setFrame(_resetCutterBtn, ViewRect{310, 2, 100, 26});
    ViewFrame::setFrame(_applytoallBtn, ViewRect{418, 2, 122, 26});
    for (QAbstractButton* b :
         std::initializer_list<QAbstractButton*>{_selectTimeBtn, _unSelectTimeBtn, _resetCutterBtn, _applytoallBtn}) {
        b->setFont(ControlFont::system(12));
        b->setFocusPolicy(Qt::NoFocus);
    }
    for (QRadioButton* b : {_selectTimeBtn, _unSelectTimeBtn})
        b->setStyleSheet(QStringLiteral("color: black;"));
    connect(_selectTimeBtn, &QRadioButton::clicked, this, [this] { selectCurrentTimeRadioAction(); });
    connect(_unSelectTimeBtn, &QRadioButton::clicked, this, [this] { unSelectCurrentTimeRadioAction(); });
    connect(_resetCutterBtn, &QPushButton::clicked, this, [this] { resetCutterAction(); });
    connect(_applytoallBtn, &QPushButton::clicked, this, [this] { applytoallAction(); });
    _volumeSlider = _bar.volumeSlider();
    _volumeSlider->setDelegate(this);
}

ClipTrimActions::~ClipTrimActions() {
    // The preview bar may have gone first: only the slider, if it is still there, is touched.
    if (_volumeSlider && _volumeSlider->delegate() == this)
        _volumeSlider->setDelegate(nullptr);
}

void ClipTrimActions::showInverted(bool inverted) {
    _selectTimeBtn->setChecked(!inverted);
    _unSelectTimeBtn->setChecked(inverted);
    _cutProgressView->setIsFanxuan(inverted);
}

void ClipTrimActions::setTrimControlsEnabled(bool enabled) {
    _editor.setFieldsEnabled(enabled);
    for (QWidget* w : std::initializer_list<QWidget*>{_bar.startCutTimeBtn(), _bar.stopCutTimeBtn(), _resetCutterBtn,
                                                      _applytoallBtn, _bar.cutCoverBtn(), _bar.cutcoverStyleBtn()})
        w->setEnabled(enabled);
}

void ClipTrimActions::showNoClip() {
    // A clip added next starts kept whole; the radios do not keep showing a cleared clip's choice.
    showInverted(false);
    _cutProgressView->setProgress(0);
    _cutProgressView->setLowerValueUpperValue(0, 1);
    _bar.resetLabels();
    _editor.resetDisplay();
}

void ClipTrimActions::setInverted(bool inverted) {
    const std::shared_ptr<SimpleData> clip = _clips.selectedClip();
    if (_clips.isEmpty() || !clip) {
        // Nothing to change: the radios keep showing what they showed.
        showInverted(_cutProgressView->isFanxuan());
        return;
    }
    showInverted(inverted);
    if (clip->isTrimFanxuan() == inverted)
        return;
    clip->setIsTrimFanxuan(inverted);
    _clips.refeed();           // the row's trimmed length follows what the clip's job now writes
    _editor.showRangeLength(); // and so does the length under the preview
}

void ClipTrimActions::selectCurrentTimeRadioAction() {
    setInverted(false);
}

void ClipTrimActions::unSelectCurrentTimeRadioAction() {
    setInverted(true);
}

void ClipTrimActions::resetCutterAction() {
    const std::shared_ptr<SimpleData> clip = _clips.selectedClip();
    if (_clips.isEmpty() || !clip)
        return;
    const float duration = clip->sourceData()->duration();
    clip->setCutTimeRange_stop(ClipTimes::microseconds(double(duration)));
    clip->setCutTimeRange_start(0);
    clip->setIsTrimFanxuan(false);
    _cutProgressView->setLowerValueUpperValue(0, 1.0f);
    _editor.fillStart(0);
    _editor.fillStop(duration);
    showInverted(false);
    _clips.refeed();
    // The preview stays where it is; the length, the playhead mark and the position label say what now holds (a
    // range typed past the clip's end had sent the preview to its end).
    _editor.showRangeLength();
    _bar.changePlayerSlider();
}

void ClipTrimActions::applytoallAction() {
    const std::shared_ptr<SimpleData> selected = _clips.selectedClip();
    if (_clips.isEmpty() || !selected)
        return;
    const float ds = selected->sourceData()->duration();
    const float lower = _cutProgressView->lowerValue();
    const float upper = _cutProgressView->upperValue();
    // The range as set, in the arithmetic appliedRange uses for a clip it fits unchanged.
    const qint64 setStart = ClipTimes::microseconds(double(ds * lower));
    const qint64 setStop = ClipTimes::microseconds(double(ds * upper));
    QStringList fitted;
    for (const std::shared_ptr<SimpleData>& clip : *_clips.fileList()) {
        if (clip == selected)
            continue;
        const auto [start, stop] = ClipTimes::appliedRange(ds, lower, upper, clip->sourceData()->duration());
        clip->setCutTimeRange_start(start);
        clip->setCutTimeRange_stop(stop);
        clip->setIsTrimFanxuan(selected->isTrimFanxuan());
        if (start != setStart || stop != setStop)
            fitted << ClipRangeWords::fittedLine(*clip, start, stop);
    }
    _clips.refeed();
    // A range moved or shortened to fit a file is not the range the user set on it: say so, file by file.
    if (fitted.isEmpty())
        return;
    QWidget* window = _applytoallBtn->window();
    AlertRequest request;
    request.style = AlertRequest::Style::Informational;
    request.messageText = window->windowTitle();
    request.informativeText =
        ResourceBundle::localizedStringForKey(QStringLiteral("ApplyToAllFittedMessage"))
            .arg(ShownTime::text(double(setStart) / 1000000.0), ShownTime::text(double(setStop) / 1000000.0)) +
        QLatin1Char('\n') + fitted.join(QLatin1Char('\n'));
    request.buttons = {ResourceBundle::localizedStringForKey(QStringLiteral("OKBtnTitle"))};
    Alert::run(request, window);
}

void ClipTrimActions::actionMouseDownForProgressSliderBlock(LQProgressSlider*, float) {
    // Taking the press lets a click move the thumb, which then reports as a drag.
}

void ClipTrimActions::actionProgressForProgressSliderBlock(LQProgressSlider*, float progress) {
    const std::shared_ptr<SimpleData> clip = _clips.selectedClip();
    if (!clip)
        return;
    clip->setVolume(double(progress) * 2.0);
    _bar.setPlayerVolume(clip->volume());
}

void ClipTrimActions::actionMouseUpForProgressSliderBlock(LQProgressSlider*, float progress) {
    _bar.setPlayerVolume(double(progress) * 2.0);
}
