/*
 * Keeps the selected clip's trim range consistent across three places: the two rows of four time
 * fields (start and stop, hours to hundredths), the trim range slider, and the clip's own start
 * and stop in microseconds. Edits arrive from a typed field, a field's arrow stepper, the two
 * playhead buttons or a drag on the slider. Each edit writes the clip's range, moves the slider's
 * handles or the preview's playhead, and refreshes the length label; all but a drag in progress
 * also refeed the list so the clip's row follows. The last field clicked is remembered so that its
 * row's stepper knows which field to write and how far it may count. The editor is the delegate of
 * every field and of the slider, and on destruction lets go of the slider if it still names this
 * editor.
 */
#include "ClipTrimEditor.h"

#include "ArrowStepper.h"
#include "ClipPreviewBar.h"
#include "ClipTimes.h"
#include "ControlFont.h"
#include "HelpClass.h"
#include "JoinnerCell.h"
#include "LQCutProgressView.h"
#include "LQTextField.h"
#include "ResourceBundle.h"
#include "ShownTime.h"
#include "SimpleData.h"
#include "ViewFrame.h"

#include <QLabel>

#include <algorithm>

namespace {

// An 11-point black label on a clear background, always centred vertically; the caller picks only
// the horizontal alignment.
QLabel* makeText(QWidget* parent, const ViewRect& frame, const QString& text, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    ViewFrame::setFrame(label, frame);
    label->setFont(ControlFont::system(11));
    label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setText(text);
    return label;
}

} // namespace

// Lays out one row in the host's frame: the start label and its box at the left edge, the stop box
// 155 points in from the right so its 151-point width ends 4 points short of it, and the length
// label and its value at fixed x 211 and 277.
ClipTrimEditor::ClipTrimEditor(Variant variant, ClipSelection clips, ClipPreviewBar& bar,
                               LQCutProgressView* cutProgressView, QWidget* host, QObject* parent)
    : QObject(parent), _variant(variant), _clips(std::move(clips)), _bar(bar), _cutProgressView(cutProgressView) {
    const ViewRect back = ViewFrame::frame(host);
    const double w = back.width;
    const double h = back.height;
    // Joiner rows use taller text (16 points) than the batch cutter (12); every label and field is
    // centred vertically on this height.
    const double textHeight = variant == Variant::Joiner ? 16 : 12;
    const QString localized[] = {ResourceBundle::localizedStringForKey(QStringLiteral("StartFieldLabelstringValue")),
                                 ResourceBundle::localizedStringForKey(QStringLiteral("stopFieldLabelstringValue"))};
    makeText(host, {0, (h - textHeight) / 2, 40, textHeight}, localized[0], Qt::AlignLeft);
    makeText(host, {w - 195, (h - textHeight) / 2, 40, textHeight}, localized[1], Qt::AlignLeft);

    // Builds one 151 x 26 box: four fields at x 5, 35, 70 and 105 with colons between them, stored
    // into `group` as hours, minutes, seconds, hundredths, and an arrow stepper at its right end,
    // returned so the caller can give it its action.
    auto box = [&](double x, Group& group) {
        auto* frame = new QLabel(host);
        ViewFrame::setFrame(frame, {x, (h - 26) / 2, 151, 26});
        frame->setPixmap(
            QPixmap::fromImage(ResourceBundle::imageWithfileName(QStringLiteral("Resources/trim_textfield.png")))
                .scaled(151, 26));
        const double y = (26 - textHeight) / 2;
        for (double sx : {30.0, 65.0, 100.0})
            makeText(frame, {sx, y, 10, textHeight}, QStringLiteral(":"), Qt::AlignHCenter);
        const double xs[] = {5, 35, 70, 105};
        for (size_t i = 0; i < 4; ++i) {
            auto* field = new LQTextField(ViewRect{xs[i], y, 30, textHeight}, frame);
            field->setStringValue(QStringLiteral("00"));
            // The hours field is as wide as two digits, and its stepper stops at 99: a third digit would not show
            // (the other fields keep a typed value's size, 75 minutes counting 75).
            if (i == 0)
                field->setMaxLength(2);
            field->setAlignment(Qt::AlignCenter);
            field->setFont(ControlFont::system(11));
            field->setFrame(false);
            // No colour of its own: the palette greys its digits while it is disabled (no clip).
            field->setStyleSheet(QStringLiteral("background: transparent;"));
            // Editing ends in controlTextShouldEndEditing and a click goes to
            // actionMouseDownForTextFieldBlock, which is how a stepper learns which field it
            // serves.
            field->setDelegate(this);
            field->setMouseDelegate(this);
            group[i] = field;
        }
        auto* stepper = new ArrowStepper(ViewRect{131, 0, 20, 26}, frame);
        stepper->setToolTip(ResourceBundle::localizedStringForKey(QStringLiteral("clipStepperTooltip")));
        return stepper;
    };
    _startStepper = box(40, _start);
    _stopStepper = box(w - 155, _stop);
    _startStepper->setAction([this](ArrowStepper* s) { touchUpStartStepper(s); });
    _stopStepper->setAction([this](ArrowStepper* s) { touchUpStopStepper(s); });

    makeText(host, {211, (h - textHeight) / 2, 64, textHeight},
             ResourceBundle::localizedStringForKey(QStringLiteral("cutDurationLabelstringValue")), Qt::AlignHCenter);
    _cutDurationValueLabel =
        makeText(host, {277, (h - textHeight) / 2, 80, textHeight}, QStringLiteral("00:00:00"), Qt::AlignLeft);
    // From here on the slider's presses, seeks, drags and releases come to the handlers at the end
    // of this file.
    _cutProgressView->setDelegate(this);
}

ClipTrimEditor::~ClipTrimEditor() {
    // Clears the slider's delegate only while it still names this editor, so a delegate set since
    // is left in place.
    if (_cutProgressView && _cutProgressView->delegate() == this)
        _cutProgressView->setDelegate(nullptr);
}

// ---- Showing ----

void ClipTrimEditor::fill(const Group& group, float seconds) {
    // Each field gets its part as at least two digits, using ClipTimes::split: 65.5 s fills 00,
    // 01, 05, 50.
    const ClipTimes::Fields f = ClipTimes::split(seconds);
    group[0]->setStringValue(ClipTimes::twoDigits(f.hours));
    group[1]->setStringValue(ClipTimes::twoDigits(f.minutes));
    group[2]->setStringValue(ClipTimes::twoDigits(f.seconds));
    group[3]->setStringValue(ClipTimes::twoDigits(f.hundredths));
}

void ClipTrimEditor::fillStart(float seconds) {
    fill(_start, seconds);
}

void ClipTrimEditor::fillStop(float seconds) {
    fill(_stop, seconds);
}

qint64 ClipTrimEditor::sumOf(const Group& g) const {
    // Reads the row back as microseconds; fields are not held to their units, so 00:75:00.00
    // counts 4,500 s.
    return ClipTimes::sum(g[0]->stringValue(), g[1]->stringValue(), g[2]->stringValue(), g[3]->stringValue());
}

void ClipTrimEditor::showRangeLength() {
    const std::shared_ptr<SimpleData> clip = _clips.selectedClip();
    // What the clip's job writes, as its row says it: with the range removed, the length kept around it.
    if (clip && clip->isTrimFanxuan()) {
        // With the range removed, the length shown is what JoinnerCell computes for the row, not
        // stop minus start.
        _cutDurationValueLabel->setText(HelpClass::returnTimeToStr(JoinnerCell::trimmedSeconds(*clip)));
        return;
    }
    if (!clip) {
        _cutDurationValueLabel->setText(ShownTime::text(0));
        return;
    }
    // The difference of the two ends as their fields show them, so 15.00 to 19.00 reads 4.00; an end typed past the
    // file's end counts at the file's end, where the clip's job ends the range (its row says the same).
    double start = double(clip->cutTimeRange_start()) / 1000000.0;
    double stop = double(clip->cutTimeRange_stop()) / 1000000.0;
    // A missing source or a file length of 0 leaves both ends as stored; otherwise the start is
    // held inside the file and the stop is only cut down to the file's end.
    if (const double total = clip->sourceData() ? double(clip->sourceData()->duration()) : 0.0; total > 0) {
        start = std::clamp(start, 0.0, total);
        stop = std::min(stop, total);
    }
    // Example: start 15 s and stop 30 s on a 20 s file give the length from 15 to 20 s.
    _cutDurationValueLabel->setText(ShownTime::durationText(start, stop));
}

void ClipTrimEditor::showRange(float startSeconds, float stopSeconds) {
    fillStart(startSeconds);
    fillStop(stopSeconds);
    showRangeLength();
}

void ClipTrimEditor::resetDisplay() {
    // Sets both rows to 00 and the length to zero without touching any clip.
    for (const Group* g : {&_start, &_stop})
        for (LQTextField* field : *g)
            field->setStringValue(ClipTimes::twoDigits(0));
    _cutDurationValueLabel->setText(HelpClass::returnTimeToStr(0));
}

void ClipTrimEditor::setFieldsEnabled(bool enabled) {
    for (const Group* g : {&_start, &_stop})
        for (LQTextField* field : *g)
            field->setEnabled(enabled);
}

// ---- Fields and steppers ----

int ClipTrimEditor::unitOf(const Group& group, const LQTextField* field) {
    // The field's position in the row, 0 for hours to 3 for hundredths, or -1 when it is in the
    // other row or neither; the index doubles as the ClipTimes::Unit.
    for (int i = 0; i < 4; ++i)
        if (group[size_t(i)] == field)
            return i;
    return -1;
}

void ClipTrimEditor::actionMouseDownForTextFieldBlock(LQTextField* field) {
    const bool inStart = unitOf(_start, field) >= 0;
    const int unit = inStart ? unitOf(_start, field) : unitOf(_stop, field);
    if (unit < 0)
        return;
    // Remembered for stepped(), which writes a stepper's value only into this field, and only when
    // it sits in that stepper's row.
    _edittingField = field;
    ArrowStepper* stepper = inStart ? _startStepper : _stopStepper;
    // The stepper takes this field's limit (59 for minutes and seconds, 99 otherwise) and starts
    // from the field's current value.
    stepper->setMaxValue(ClipTimes::stepperMaximum(ClipTimes::Unit(unit)));
    stepper->setIntegerValue(field->integerValue());
}

bool ClipTrimEditor::controlTextShouldEndEditing(LQTextField* field) {
    const bool inStart = unitOf(_start, field) >= 0;
    // A field outside both rows ends editing without touching the clip.
    if (!inStart && unitOf(_stop, field) < 0)
        return true;
    // A typed value keeps its size (75 minutes stay 75); the stepper shows it within its range.
    _edittingField = field;
    // Typed text reads as its leading integer, so "7x" counts 7 and is written back as 07 when the
    // range is not empty.
    const long long value = ClipTimes::integerValue(field->stringValue());
    (inStart ? _startStepper : _stopStepper)->setIntegerValue(value);
    stepped(inStart, value);
    return true;
}

void ClipTrimEditor::touchUpStartStepper(ArrowStepper* stepper) {
    stepped(true, stepper->integerValue());
}

void ClipTrimEditor::touchUpStopStepper(ArrowStepper* stepper) {
    stepped(false, stepper->integerValue());
}

// Both rows are stored as the clip's range first, so an edit typed in either row counts even when
// no field is rewritten; only then does the value go into the remembered field, after which that
// row is summed again.
void ClipTrimEditor::stepped(bool startGroup, long long value) {
    const std::shared_ptr<SimpleData> clip = _clips.selectedClip();
    if (_clips.isEmpty() || !clip)
        return;
    clip->setCutTimeRange_start(sumOf(_start));
    clip->setCutTimeRange_stop(sumOf(_stop));
    // Checked on the range as it stands before this value is written into a field.
    if (clip->cutTimeRange_start() < clip->cutTimeRange_stop()) {
        // A stepper writes into the last clicked field of its own group only.
        const Group& own = startGroup ? _start : _stop;
        if (_edittingField && unitOf(own, _edittingField) >= 0)
            _edittingField->setStringValue(ClipTimes::twoDigits(value));
        if (startGroup)
            clip->setCutTimeRange_start(sumOf(_start));
        else
            clip->setCutTimeRange_stop(sumOf(_stop));
    }
    // The slider's handles are fractions of the file's length; a file of length 0 gets the whole
    // bar, 0 to 1.
    const double total = double(clip->sourceData()->duration()) * 1000000.0;
    const float lower = total > 0 ? float(double(clip->cutTimeRange_start()) / total) : 0.0f;
    const float upper = total > 0 ? float(double(clip->cutTimeRange_stop()) / total) : 1.0f;
    const float start = float(double(clip->cutTimeRange_start()) / 1000000.0);
    // The preview jumps to the range's start even when the stop was the end edited.
    _bar.seekTo(start);
    const double d = _bar.duration();
    // The preview stops at the clip's end whatever start was typed; the playhead mark goes no further.
    _cutProgressView->setProgress(d > 0 ? float(std::clamp(double(start) / d, 0.0, 1.0)) : 0.0f);
    _cutProgressView->setLowerValueUpperValue(lower, upper);
    showRangeLength();
    _clips.refeed();
}

// ---- From the playhead ----

void ClipTrimEditor::setStartTrimBtnTouchUp() {
    changeCureentTime(float(_bar.currentTime()));
}

void ClipTrimEditor::changeCureentTime(float t) {
    const std::shared_ptr<SimpleData> clip = _clips.selectedClip();
    if (!clip)
        return;
    const float d = float(_bar.duration());
    // The player's duration, not the file's, sets the handle's fraction; with no duration the
    // handle goes to 0.
    const float fraction = d > 0 ? t / d : 0.0f;
    fillStart(t);
    clip->setCutTimeRange_start(ClipTimes::microseconds(double(t)));
    // A new start past a set stop moves the stop to the player's end: stop 5 s and playhead 8 s on
    // a 10 s clip give 8 to 10 s. A stop of 0 is left alone.
    if (clip->cutTimeRange_start() > clip->cutTimeRange_stop() && clip->cutTimeRange_stop() != 0) {
        _cutProgressView->setLowerValueUpperValue(fraction, 1.0f);
        fillStop(d);
        clip->setCutTimeRange_stop(ClipTimes::microseconds(double(d)));
    } else {
        _cutProgressView->setLowerValue(fraction);
    }
    _cutProgressView->setProgress(fraction);
    showRangeLength();
    _clips.refeed();
}

void ClipTrimEditor::setStopTrimBtnTouchUp() {
    const std::shared_ptr<SimpleData> clip = _clips.selectedClip();
    if (!clip)
        return;
    const float t = float(_bar.currentTime());
    const float d = float(_bar.duration());
    const float fraction = d > 0 ? t / d : 0.0f;
    // A stop taken before the start resets the start, its fields and its handle to 0, so start 8 s
    // and playhead 5 s give 0 to 5 s.
    if (float(double(clip->cutTimeRange_start()) / 1000000.0) > t) {
        clip->setCutTimeRange_start(0);
        _cutProgressView->setLowerValue(0);
        for (LQTextField* field : _start)
            field->setStringValue(ClipTimes::twoDigits(0));
    }
    _cutProgressView->setUpperValue(fraction);
    fillStop(t);
    clip->setCutTimeRange_stop(ClipTimes::microseconds(double(t)));
    // Only the batch cutter moves the playhead mark to the new stop.
    if (_variant == Variant::BatchCutter)
        _cutProgressView->setProgress(fraction);
    showRangeLength();
    _clips.refeed();
}

// ---- The trim range slider ----

void ClipTrimEditor::actionMouseDownForCutProgressViewBlock(LQCutProgressView* bar, float) {
    // Pressing the slider pauses a playing preview before any handle moves.
    if (bar != _cutProgressView)
        return;
    if (_bar.isPlaying())
        _bar.pause();
}

void ClipTrimEditor::actionSeekToTimeForCutProgressViewBlock(LQCutProgressView* bar, float progress) {
    if (bar != _cutProgressView)
        return;
    // The fraction is of the player's duration.
    _bar.seekTo(_bar.duration() * double(progress));
}

void ClipTrimEditor::actionMouseMovedForCutProgressViewBlock(LQCutProgressView* bar, float lower, float upper,
                                                             long long handle) {
    const std::shared_ptr<SimpleData> clip = _clips.selectedClip();
    if (bar != _cutProgressView || !clip)
        return;
    const float d = float(_bar.duration());
    // Both ends are rewritten from the handles on every move, in the player's time; only the
    // handle being dragged (1 start, 2 stop) seeks the preview and refills its row. The list is
    // not refed during the drag.
    const float s = lower * d;
    const float e = upper * d;
    clip->setCutTimeRange_start(ClipTimes::microseconds(double(s)));
    clip->setCutTimeRange_stop(ClipTimes::microseconds(double(e)));
    if (handle == 1) {
        _bar.seekTo(s);
        fillStart(s);
    } else if (handle == 2) {
        _bar.seekTo(e);
        fillStop(e);
    }
    showRangeLength();
}

void ClipTrimEditor::actionMouseUpForCutProgressViewBlock(LQCutProgressView* bar, float progress) {
    if (bar != _cutProgressView)
        return;
    const double at = _bar.duration() * double(progress);
    // A playing preview pauses around the seek and then plays on from the new time; otherwise the
    // preview only seeks.
    if (_bar.isPlaying()) {
        _bar.pause();
        _bar.seekTo(at);
        _bar.play();
    } else {
        _bar.seekTo(at);
    }
    // The clip's row catches up here, once per release, unless the list is empty.
    if (!_clips.isEmpty())
        _clips.refeed();
}
