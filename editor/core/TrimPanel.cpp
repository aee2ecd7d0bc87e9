/*
 * Builds the trim controls (start and stop time rows with steppers, a keep/delete pop-up and four
 * buttons) and keeps the chosen cut range in microseconds in _cutTimeRange_start and
 * _cutTimeRange_stop. The host supplies the duration, the current time, the trim bar, and the
 * player's seek, play, pause and alert actions. The range changes from four sources: the buttons,
 * typed fields checked when editing ends, steppers bound to the last clicked field, and drags on
 * the trim bar. Each source updates the stored range and, where a bar exists, its handles, while
 * TrimTimeRules splits, parses and checks the times. initTrimView must run before enableEdit.
 */
#include "TrimPanel.h"

#include "ControlFont.h"
#include "LQCutProgressView.h"
#include "LQTextField.h"
#include "LabelField.h"
#include "MOQButton.h"
#include "MOQImageView.h"
#include "ResourceBundle.h"
#include "TrimHost.h"
#include "ViewFrame.h"

#include <QAccessible>
#include <QComboBox>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

QString localized(const QString& key) {
    return ResourceBundle::localizedStringForKey(key);
}

// A 13-point black label at a fixed frame inside parent; callers here ignore the returned pointer.
LabelField* caption(QWidget* parent, const ViewRect& frame, const QString& text, Qt::Alignment alignment) {
    auto* label = new LabelField(parent);
    label->setStringValue(text);
    label->setFont(ControlFont::system(13));
    label->setTextColor(Qt::black);
    label->setAlignment(alignment);
    ViewFrame::setFrame(label, frame);
    return label;
}

// One row of four fields with ":" between them and a stepper at its right end.
QSpinBox* timeRow(QWidget* row, std::array<LQTextField*, 4>& fields, TrimPanel* owner) {
    // Field x positions leave room for the ":" captions at 30, 65 and 100; for example, field 1
    // runs from 35 to 65, where the next colon begins.
    const double xs[] = {5, 35, 70, 105};
    const double stepperWidth = 20, rowWidth = ViewFrame::frame(row).width;
    for (int i = 0; i < 4; ++i) {
        // The last field stops where the stepper begins.
        const double width = i < 3 ? 30 : std::min(30.0, rowWidth - stepperWidth - xs[i]);
        auto* field = new LQTextField(ViewRect{xs[i], 3, width, 20}, row);
        field->setStringValue(QStringLiteral("00"));
        field->setAlignment(Qt::AlignCenter);
        field->setFont(ControlFont::system(13));
        field->setFrame(false);
        // No colour of its own: the palette greys its digits while it is disabled (no file).
        field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
        // The panel is both delegates of every field, so its text-field callbacks below receive
        // these fields.
        field->setDelegate(owner);
        field->setMouseDelegate(owner);
        fields[size_t(i)] = field;
    }
    for (double x : {30.0, 65.0, 100.0})
        caption(row, ViewRect{x, 3, 10, 20}, QStringLiteral(":"), Qt::AlignCenter);

    auto* stepper = new QSpinBox(row);
    stepper->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // The starting range is 0 to 59 with wrap-around; bindStepper later narrows it to the clicked
    // field's own maximum.
    stepper->setRange(0, 59);
    stepper->setWrapping(true);
    // Transparent text hides the spin box's own number and leaves only its arrows, because the
    // value is shown in the bound field; NoFocus keeps the focus on that field when the arrows are
    // clicked.
    stepper->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
    stepper->setFocusPolicy(Qt::NoFocus);
    ViewFrame::setFrame(stepper, ViewRect{rowWidth - stepperWidth, 0, stepperWidth, 26});
    return stepper;
}

// A cyan text button that turns grey when disabled, with corners rounded by 5 points.
MOQButton* textButton(QWidget* parent, const ViewRect& frame, const QString& title) {
    auto* button = new MOQButton(frame, parent);
    button->setContentTitle(title);
    button->setContentColor(Qt::black);
    button->setBordered(false);
    button->setBackGroundColor(QColor(90, 216, 238));
    button->setDisAblebackGroundColor(QColor(221, 221, 221));
    button->setCornerRadius(5);
    button->setSelected(false);
    return button;
}

} // namespace

// Only a reference to the host is kept, so the host must outlive every callback that uses it.
TrimPanel::TrimPanel(TrimHost& host, QObject* parent) : QObject(parent), _host(host) {}

// The host may be partly destroyed already (the panel is often its child): it is not called here. The window
// clears the trim bar's delegate itself.
TrimPanel::~TrimPanel() = default;

// Every widget sits inside a view inset by 5 points, and each y is h minus a constant; with a
// 300-point host, h is 290 and the start row is at y 198.
void TrimPanel::initTrimView(QWidget* host) {
    const ViewRect L = ViewFrame::frame(host);
    _trimView = new MOQImageView(ViewRect{5, 5, L.width - 10, L.height - 10}, host);
    const double w = L.width - 10, h = L.height - 10;

    const QImage rowImage = ResourceBundle::imageWithfileName(QStringLiteral("Resources/trim_textfield.png"));
    // The rows keep 1 point from the panel's right edge; on a narrow panel they move left over the captions' free
    // space rather than lose their steppers.
    const double rowX = std::min(75.0, w - 151 - 1);
    auto* startRow = new MOQImageView(ViewRect{rowX, h - 92, 151, 26}, _trimView);
    auto* stopRow = new MOQImageView(ViewRect{rowX, h - 127, 151, 26}, _trimView);
    for (MOQImageView* row : {startRow, stopRow})
        row->setImage(rowImage);
    // The caption width follows rowX: with w 220, rowX is 68 and the caption is 62 wide, ending 1
    // point before the row.
    caption(_trimView, ViewRect{5, h - 95, std::min(80.0, rowX - 6), 26},
            localized(QStringLiteral("StarttimeLabelstringValue")), Qt::AlignLeft | Qt::AlignVCenter);
    caption(_trimView, ViewRect{5, h - 130, std::min(80.0, rowX - 6), 26},
            localized(QStringLiteral("EndtimeLabelstringValue")), Qt::AlignLeft | Qt::AlignVCenter);
    _startStepper = timeRow(startRow, _startFields, this);
    _stopStepper = timeRow(stopRow, _stopFields, this);
    // The _bindingStepper guard drops the valueChanged signals emitted while bindStepper loads a
    // field, so binding never writes into the range.
    connect(_startStepper, &QSpinBox::valueChanged, this, [this] {
        if (!_bindingStepper)
            touchUpStartStepper();
    });
    connect(_stopStepper, &QSpinBox::valueChanged, this, [this] {
        if (!_bindingStepper)
            touchUpStopStepper();
    });

    caption(_trimView, ViewRect{5, h - 170, 80, 20}, localized(QStringLiteral("Preference:")),
            Qt::AlignLeft | Qt::AlignVCenter);
    _preferenceBtn = new QComboBox(_trimView);
    ViewFrame::setFrame(_preferenceBtn, ViewRect{5, h - 210, 215, 31});
    // Index 0 is keep and index 1 is delete when both titles localize; an empty title is left out
    // of the list.
    for (const QString& key :
         {QStringLiteral("KeeptheselectedsectionstringValue"), QStringLiteral("DeletetheselectedsectionstringValue")}) {
        const QString title = localized(key);
        if (!title.isEmpty())
            _preferenceBtn->addItem(title);
    }
    _preferenceBtn->setAccessibleName(QString());
    // activated fires only on a user's choice, not on setCurrentIndex, so setTrimInverted and the
    // reset button do not reach actionPreferencesBtn.
    connect(_preferenceBtn, &QComboBox::activated, this, [this](int index) { actionPreferencesBtn(index); });

    const double y = h - 271;
    _setStartTrimBtn = textButton(_trimView, ViewRect{10, y, 40, 30}, QStringLiteral("【"));
    _setStopTrimBtn = textButton(_trimView, ViewRect{65, y, 40, 30}, QStringLiteral("】"));
    _playTrimBtn = new MOQButton(ViewRect{120, y, 30, 30}, _trimView);
    _playTrimBtn->setNormalImage(ResourceBundle::imageWithfileName(QStringLiteral("Cut/btnPlay_Normal.png")));
    _playTrimBtn->setSelectedImage(ResourceBundle::imageWithfileName(QStringLiteral("Cut/btnPause_Normal.png")));
    _playTrimBtn->setContentTitle(QString());
    _playTrimBtn->setToolTip(localized(QStringLiteral("playPauseToolTip")));
    // Reset keeps 10 points from the play button and 5 from the panel's edge, narrowing on a narrow panel.
    const double resetX = std::max(w - 70, 160.0);
    _resetTrimBtn = textButton(_trimView, ViewRect{resetX, y, std::min(60.0, w - 5 - resetX), 30},
                               localized(QStringLiteral("ResetBtnTitle")));
    // All four buttons act on mouse down through setMouseDownAction.
    _setStartTrimBtn->setMouseDownAction([this](MOQButton*) { setStartTrimBtnTouchUp(); });
    _setStopTrimBtn->setMouseDownAction([this](MOQButton*) { setStopTrimBtnTouchUp(); });
    _playTrimBtn->setMouseDownAction([this](MOQButton*) { playTrimBtnTouchUp(); });
    _resetTrimBtn->setMouseDownAction([this](MOQButton*) { resetTrimBtnTouchUp(); });
    // The buttons and fields start disabled until enableEdit(true); the steppers and the pop-up
    // are not disabled here.
    for (MOQButton* button : {_setStartTrimBtn, _setStopTrimBtn, _playTrimBtn, _resetTrimBtn})
        button->setEnabled(false);
    for (LQTextField* field : _startFields)
        field->setEnabled(false);
    for (LQTextField* field : _stopFields)
        field->setEnabled(false);
    _trimView->hide();
}

double TrimPanel::duration() const {
    return _host.trimDuration();
}

// TrimTimeRules::split turns the seconds into exactly four texts, one for each field of the row.
void TrimPanel::show(const std::array<LQTextField*, 4>& fields, float seconds) {
    const TrimTimeRules::Fields parts = TrimTimeRules::split(seconds);
    for (size_t i = 0; i < 4; ++i)
        fields[i]->setStringValue(parts[i]);
}

TrimTimeRules::Fields TrimPanel::texts(const std::array<LQTextField*, 4>& fields) {
    return {fields[0]->stringValue(), fields[1]->stringValue(), fields[2]->stringValue(), fields[3]->stringValue()};
}

// A stop of 0 means to the end of the file and becomes the duration in microseconds after passing
// through float; a 12.5 s file gives 12,500,000. Only the fields change here, not the trim bar.
void TrimPanel::setCutTimeRange(double startUs, double stopUs) {
    if (stopUs == 0)
        stopUs = double(float(duration())) * 1000000.0;
    _cutTimeRange_start = startUs;
    _cutTimeRange_stop = stopUs;
    show(_startFields, float(startUs / 1000000.0));
    show(_stopFields, float(stopUs / 1000000.0));
}

// The fields are rewritten from the stored range, so a stop still at 0 shows the full duration
// without storing it.
void TrimPanel::showTakenRange() {
    show(_startFields, float(_cutTimeRange_start / 1000000.0));
    show(_stopFields, float((_cutTimeRange_stop != 0 ? _cutTimeRange_stop : duration() * 1000000.0) / 1000000.0));
}

// Clearing _edittingField means a stepper click writes into no field until a field is clicked
// again.
void TrimPanel::resetFields() {
    for (LQTextField* field : _startFields)
        field->setStringValue(QStringLiteral("00"));
    for (LQTextField* field : _stopFields)
        field->setStringValue(QStringLiteral("00"));
    _cutTimeRange_start = 0;
    _cutTimeRange_stop = 0;
    _edittingField = nullptr;
}

// Only the pop-up's row changes here; the trim bar's own inverted flag is left as it is.
void TrimPanel::setTrimInverted(bool inverted) {
    if (_preferenceBtn)
        _preferenceBtn->setCurrentIndex(inverted ? 1 : 0);
}

// The trim bar's flag decides whenever a bar exists; the pop-up is read only when there is no bar.
bool TrimPanel::isTrimInverted() const {
    if (LQCutProgressView* bar = _host.trimBar())
        return bar->isFanxuan();
    return _preferenceBtn && _preferenceBtn->currentIndex() == 1;
}

// The steppers and the pop-up are used without null checks, so this requires initTrimView to have
// run first.
void TrimPanel::enableEdit(bool enabled) {
    for (MOQButton* button : {_setStartTrimBtn, _setStopTrimBtn, _playTrimBtn, _resetTrimBtn})
        button->setEnabled(enabled);
    for (LQTextField* field : _startFields)
        field->setEnabled(enabled);
    for (LQTextField* field : _stopFields)
        field->setEnabled(enabled);
    _startStepper->setEnabled(enabled);
    _stopStepper->setEnabled(enabled);
    _preferenceBtn->setEnabled(enabled);
}

// Both rows are parsed again rather than taken from the stored range, so the export gets what the
// fields show; a stop of 0 is not expanded here.
void TrimPanel::takeTrim(EditExportSettings& settings) {
    _cutTimeRange_start = TrimTimeRules::parse(texts(_startFields)) * 1000000.0;
    _cutTimeRange_stop = TrimTimeRules::parse(texts(_stopFields)) * 1000000.0;
    settings.cutStartUs = qint64(_cutTimeRange_start);
    settings.cutStopUs = qint64(_cutTimeRange_stop);
    settings.trimInverted = isTrimInverted();
}

// Marks the start at the player's current time without seeking; changeCureentTime below does the
// same but also seeks.
void TrimPanel::setStartTrimBtnTouchUp() {
    changeStart(float(_host.trimCurrentTime()), false);
}

void TrimPanel::changeCureentTime(float seconds) {
    changeStart(seconds, true);
}

// TrimTimeRules::markIn decides the new range and whether the end must move; when endReset is set,
// the stop fields show the full duration and the upper handle goes to 1. The bar's playhead then
// jumps to the new lower mark.
void TrimPanel::changeStart(float t, bool seek) {
    const double d = duration();
    const TrimTimeRules::MarkIn mark = TrimTimeRules::markIn(t, d, _cutTimeRange_stop);
    show(_startFields, t);
    _cutTimeRange_start = mark.startUs;
    _cutTimeRange_stop = mark.stopUs;
    LQCutProgressView* bar = _host.trimBar();
    if (mark.endReset) {
        show(_stopFields, float(d));
        if (bar)
            bar->setLowerValueUpperValue(mark.lower, 1.0f);
    } else if (bar) {
        bar->setLowerValue(mark.lower);
    }
    if (seek)
        _host.trimSeek(t);
    if (bar)
        bar->setProgress(mark.lower);
}

// The upper handle is a fraction of the duration: at 30 s of a 120 s file it goes to 0.25.
void TrimPanel::setStopTrimBtnTouchUp() {
    const float t = float(_host.trimCurrentTime());
    if (LQCutProgressView* bar = _host.trimBar())
        bar->setUpperValue(t / float(duration()));
    show(_stopFields, t);
    _cutTimeRange_stop = double(t) * 1000000.0;
}

void TrimPanel::playTrimBtnTouchUp() {
    _host.trimPlayPause();
}

// The stop is stored as the full duration in microseconds rather than 0, and the bar leaves
// inverted mode with both handles at the ends.
void TrimPanel::resetTrimBtnTouchUp() {
    for (LQTextField* field : _startFields)
        field->setStringValue(QStringLiteral("00"));
    const double d = duration();
    show(_stopFields, float(d));
    // Reset starts the trim afresh: the whole file, kept. "Delete" left chosen with the whole file selected would
    // refuse the next export, whichever mode it is started from.
    if (_preferenceBtn)
        _preferenceBtn->setCurrentIndex(0);
    if (LQCutProgressView* bar = _host.trimBar()) {
        bar->setIsFanxuan(false);
        bar->setLowerValueUpperValue(0, 1);
    }
    _cutTimeRange_start = 0;
    _cutTimeRange_stop = d * 1000000.0;
}

void TrimPanel::touchUpStartStepper() {
    touchUpStepper(_startStepper, true);
}

void TrimPanel::touchUpStopStepper() {
    touchUpStepper(_stopStepper, false);
}

// TrimTimeRules::stepperClick first derives the range again from both rows. Only when it allows a
// write and a field has been clicked does the value go into that field as two digits (7 becomes
// "07"), after which start picks which end is parsed again.
void TrimPanel::touchUpStepper(QSpinBox* stepper, bool start) {
    const TrimTimeRules::StepperClick click = TrimTimeRules::stepperClick(texts(_startFields), texts(_stopFields));
    _cutTimeRange_start = click.startUs;
    _cutTimeRange_stop = click.stopUs;
    if (!click.writesField || !_edittingField)
        return;
    _edittingField->setStringValue(QString::asprintf("%02ld", long(stepper->value())));
    if (start)
        _cutTimeRange_start = TrimTimeRules::parse(texts(_startFields)) * 1000000.0;
    else
        _cutTimeRange_stop = TrimTimeRules::parse(texts(_stopFields)) * 1000000.0;
}

// The pop-up is matched to index, playback starts, and the bar's handles are set again to their
// own values under the new flag. Delete mode seeks to 0; keep mode seeks to the lower handle, so a
// lower value of 0.25 in a 120 s file seeks to 30 s.
void TrimPanel::actionPreferencesBtn(int index) {
    if (_preferenceBtn && _preferenceBtn->currentIndex() != index)
        _preferenceBtn->setCurrentIndex(index);
    _host.trimPlay();
    LQCutProgressView* bar = _host.trimBar();
    if (!bar)
        return;
    const bool inverted = index != 0;
    bar->setIsFanxuan(inverted);
    bar->setLowerValueUpperValue(bar->lowerValue(), bar->upperValue());
    if (inverted) {
        bar->setProgress(0);
        _host.trimSeek(0);
    } else {
        bar->setProgress(bar->lowerValue());
        _host.trimSeek(duration() * double(bar->lowerValue()));
    }
}

// Returns the field's position 0 to 3 in the row, or -1 when the field is not in that array.
int TrimPanel::fieldIndex(const std::array<LQTextField*, 4>& fields, LQTextField* field) const {
    for (int i = 0; i < 4; ++i) {
        if (fields[size_t(i)] == field)
            return i;
    }
    return -1;
}

// Fields outside both rows end editing freely. The start is checked against the end, and the end
// against the start and the duration. The method always returns true, so editing ends whether or
// not the time was refused.
bool TrimPanel::controlTextShouldEndEditing(LQTextField* field) {
    const bool startRow = fieldIndex(_startFields, field) >= 0;
    const bool stopRow = fieldIndex(_stopFields, field) >= 0;
    if (!startRow && !stopRow)
        return true;
    const double s = TrimTimeRules::parseSingle(texts(_startFields));
    const double e = TrimTimeRules::parseSingle(texts(_stopFields));
    const double d = duration();
    const std::optional<QString> refusal =
        startRow ? TrimTimeRules::startRefusal(s, e) : TrimTimeRules::endRefusal(s, e, d);
    if (refusal) {
        // A refused time goes back to the one last taken, so the field, the handles and an export agree; the
        // edit then ends, and the keys typed after the alert go where the focus went.
        if (_refusing)
            return true;
        _refusing = true;
        _host.trimAlert(*refusal);
        _refusing = false;
        showTakenRange();
        return true;
    }
    LQCutProgressView* bar = _host.trimBar();
    if (startRow) {
        _cutTimeRange_start = s * 1000000.0;
        if (bar && d > 0)
            bar->setLowerValue(float(s / d));
    } else {
        _cutTimeRange_stop = e * 1000000.0;
        if (bar && d > 0)
            bar->setUpperValue(float(e / d));
    }
    // A typed "2" shows as the others do, "02".
    showTakenRange();
    return true;
}

// The row that does not hold the field gives -1, so max yields the field's position 0 to 3 for
// stepperMaximum.
void TrimPanel::bindStepper(QSpinBox* stepper, LQTextField* field) {
    const int index = std::max(fieldIndex(_startFields, field), fieldIndex(_stopFields, field));
    _bindingStepper = true;
    stepper->setRange(0, TrimTimeRules::stepperMaximum(index));
    stepper->setValue(int(field->integerValue()));
    _bindingStepper = false;
}

// The clicked field becomes the one the steppers write to, and its value is loaded into its own
// row's stepper.
void TrimPanel::actionMouseDownForTextFieldBlock(LQTextField* field) {
    if (fieldIndex(_startFields, field) >= 0) {
        _edittingField = field;
        bindStepper(_startStepper, field);
    } else if (fieldIndex(_stopFields, field) >= 0) {
        _edittingField = field;
        bindStepper(_stopStepper, field);
    } else {
        return;
    }
    field->setFocus();
}

// Only the host's own trim bar counts; pressing on it pauses playback if it is running.
void TrimPanel::actionMouseDownForCutProgressViewBlock(LQCutProgressView* sender, float) {
    if (sender != _host.trimBar())
        return;
    if (_host.trimIsPlaying())
        _host.trimPause();
}

void TrimPanel::actionSeekToTimeForCutProgressViewBlock(LQCutProgressView* sender, float progress) {
    if (sender != _host.trimBar())
        return;
    // The time passes through float: a progress of 0.5 in a 90 s file seeks to 45 s.
    _host.trimSeek(double(float(duration() * double(progress))));
}

// On release during playback the player is held, seeks, and plays again, so playback resumes at
// the release point; when paused it only seeks.
void TrimPanel::actionMouseUpForCutProgressViewBlock(LQCutProgressView* sender, float progress) {
    if (sender != _host.trimBar())
        return;
    const double t = duration() * double(progress);
    if (_host.trimIsPlaying()) {
        _host.trimHoldPlayer();
        _host.trimSeek(t);
        _host.trimPlay();
    } else {
        _host.trimSeek(t);
    }
}

// TrimTimeRules::drag rebuilds both ends of the range from the handle fractions on every move.
// Handle 1 is the start and handle 2 the end, and only the moved handle seeks and rewrites its
// row.
void TrimPanel::actionMouseMovedForCutProgressViewBlock(LQCutProgressView* sender, float lower, float upper,
                                                        long long handle) {
    if (sender != _host.trimBar())
        return;
    const TrimTimeRules::Drag drag = TrimTimeRules::drag(lower, upper, duration());
    _cutTimeRange_start = drag.startUs;
    _cutTimeRange_stop = drag.stopUs;
    if (handle == 1) {
        _host.trimSeek(drag.start);
        show(_startFields, drag.start);
    } else if (handle == 2) {
        _host.trimSeek(drag.end);
        show(_stopFields, drag.end);
    }
}
