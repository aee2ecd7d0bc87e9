/*
 * Tests the trim panel against a host that reports a 60 s preview and logs, in order, every player
 * request and every alert key it receives, so each test can check what the panel asked of its
 * window. PanelBench builds the usual starting state: the panel laid out inside a 240 x 520 view,
 * the bar's reports routed to the panel, editing on, and a 10–20 s range set both as microseconds
 * on the panel and as fractions on the bar. The tests then drive the mark buttons, typed fields,
 * steppers, the keep-or-delete choice and the bar's mouse reports. They check the four-field text
 * rows, the stored range, the bar's handles and progress, and the host's call log. A last pair
 * checks teardown when the host owns the panel, and that times typed in hundredths read back
 * exactly as typed.
 */
#include "TrimPanel.h"

#include "EditExportSettings.h"
#include "LQCutProgressView.h"
#include "LQTextField.h"
#include "MOQButton.h"
#include "MOQImageView.h"
#include "ShellTestEnvironment.h"
#include "TrimHost.h"
#include "TrimTimeRules.h"
#include "ViewFrame.h"
#include "WindowShots.h"

#include <QComboBox>
#include <QPointer>
#include <QSpinBox>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A window stand-in: a 60 s preview whose calls are recorded.
class RecordingHost : public TrimHost {
public:
    // Length in seconds. The panel turns times into bar fractions against it, so 30 s becomes 0.5
    // and 45 s becomes 0.75.
    double duration = 60;
    // The playhead time the mark-in and mark-out buttons take as the new start or end.
    double current = 0;
    // Read back through trimIsPlaying. Setting it true makes a press on the bar log a pause and
    // the release log a play again.
    bool playing = false;
    // Every player request as text, in the order made, so a whole sequence can be compared with
    // one QStringList.
    QStringList calls;
    QStringList alerts;
    // The progress bar the panel reaches through trimBar. Tests read its handles and progress
    // after each action.
    std::unique_ptr<LQCutProgressView> bar = std::make_unique<LQCutProgressView>(ViewRect{0, 0, 400, 30});

    double trimDuration() const override { return duration; }
    double trimCurrentTime() const override { return current; }
    // The seconds go through QString::arg, so 30 logs "seek 30" and a value a hair off 10 logs
    // more digits, which is why one test parses the number back.
    void trimSeek(double seconds) override { calls << QStringLiteral("seek %1").arg(seconds); }
    bool trimIsPlaying() const override { return playing; }
    void trimPlay() override { calls << "play"; }
    void trimPause() override { calls << "pause"; }
    void trimHoldPlayer() override { calls << "hold"; }
    void trimPlayPause() override { calls << "playPause"; }
    LQCutProgressView* trimBar() const override { return bar.get(); }
    void trimAlert(const QString& key) override { alerts << key; }
};

// A fresh panel set to a 10 s to 20 s range of the 60 s preview, with editing enabled and the bar
// delegating to it.
struct PanelBench {
    ShellTestEnvironment environment;
    RecordingHost host;
    QWidget left;
    TrimPanel panel{host};

    PanelBench() {
        // The panel takes its own frame from this view's frame, so the size must be set before
        // initTrimView.
        ViewFrame::setFrame(&left, ViewRect{0, 0, 240, 520});
        panel.initTrimView(&left);
        // Without this delegate the bar's drag and seek reports would never reach the panel.
        host.bar->setDelegate(&panel);
        panel.enableEdit(true);
        // The range is in microseconds: 10e6 to 20e6 is 10 s to 20 s.
        panel.setCutTimeRange(10e6, 20e6);
        // The bar is set separately, as fractions of 60 s, so its handles agree with the range:
        // 10/60 and 20/60.
        host.bar->setLowerValueUpperValue(10.0f / 60, 20.0f / 60);
    }
    QStringList startTexts() const { return texts(panel.startFields()); }
    QStringList stopTexts() const { return texts(panel.stopFields()); }
    // The four fields of one row are hours, minutes, seconds and hundredths, in that order.
    static QStringList texts(const std::array<LQTextField*, 4>& fields) {
        QStringList out;
        for (LQTextField* field : fields)
            out << field->stringValue();
        return out;
    }
    // This only sets the text. A test must still call controlTextShouldEndEditing for the panel to
    // check and take the value.
    static void type(const std::array<LQTextField*, 4>& fields, const QStringList& values) {
        for (int i = 0; i < 4; ++i)
            fields[size_t(i)]->setStringValue(values[i]);
    }
};

} // namespace

// Built by hand without enableEdit, to see the state before any file is loaded.
TEST(TrimPanel, IsBuiltHiddenWithItsControlsOffUntilAFileIsLoaded) {
    ShellTestEnvironment environment;
    RecordingHost host;
    QWidget left;
    ViewFrame::setFrame(&left, ViewRect{0, 0, 240, 520});
    TrimPanel panel(host);
    panel.initTrimView(&left);
    EXPECT_TRUE(panel.trimView()->isHidden());
    const ViewRect frame = ViewFrame::frame(panel.trimView());
    // The trim view is inset 5 on each side of its 240 x 520 parent: 240 − 10 = 230 wide and 520 −
    // 10 = 510 high.
    EXPECT_EQ(frame.x, 5);
    EXPECT_EQ(frame.width, 230);
    EXPECT_EQ(frame.height, 510);
    for (MOQButton* b : {panel.setStartTrimBtn(), panel.setStopTrimBtn(), panel.playTrimBtn(), panel.resetTrimBtn()})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(panel.preferenceBtn()->count(), 2);
    EXPECT_EQ(panel.preferenceBtn()->itemText(0), QStringLiteral("Keep the selected section"));
    EXPECT_EQ(panel.resetTrimBtn()->contentTitle(), QStringLiteral("Reset"));
    // The reset button is placed from the view's own size: 70 in from its right edge and 271 below
    // its height.
    EXPECT_EQ(ViewFrame::frame(panel.resetTrimBtn()).x, 230 - 70);
    EXPECT_EQ(ViewFrame::frame(panel.resetTrimBtn()).y, 510 - 271);
    for (LQTextField* f : panel.startFields())
        EXPECT_EQ(f->stringValue(), QStringLiteral("00"));

    // Editing is enabled and the views shown only so the saved picture shows live controls.
    panel.enableEdit(true);
    panel.trimView()->show();
    left.show();
    WindowShots::save(&left, QStringLiteral("editor-trim-panel"));
}

TEST(TrimPanel, MarkInPastTheEndResetsTheEndAndMarkOutBeforeTheStartIsTaken) {
    PanelBench b;
    // Mark-in at 30 s, which lies past the current 20 s end.
    b.host.current = 30;
    b.panel.setStartTrimBtnTouchUp();
    EXPECT_EQ(b.startTexts(), QStringList({"00", "00", "30", "00"}));
    // The end jumps to the whole length: 60 s reads as one minute.
    EXPECT_EQ(b.stopTexts(), QStringList({"00", "01", "00", "00"})) << "the end shows the whole length";
    EXPECT_DOUBLE_EQ(b.panel.cutTimeRange_stop(), 60e6);
    // 30 / 60 gives the lower handle 0.5, and the upper handle goes to 1.0 with the reset end.
    EXPECT_FLOAT_EQ(b.host.bar->lowerValue(), 0.5f);
    EXPECT_FLOAT_EQ(b.host.bar->upperValue(), 1.0f);
    EXPECT_FLOAT_EQ(b.host.bar->progress(), 0.5f);
    EXPECT_TRUE(b.host.calls.isEmpty()) << "mark-in does not move the player";

    // Mark-out at 12 s, before the 30 s start, is taken without a refusal.
    b.host.current = 12;
    b.panel.setStopTrimBtnTouchUp();
    EXPECT_EQ(b.stopTexts(), QStringList({"00", "00", "12", "00"}));
    EXPECT_DOUBLE_EQ(b.panel.cutTimeRange_stop(), 12e6);

    // Start then refuses to export this range: the copy keeps the end before the start.
    EditExportSettings settings;
    // takeTrim copies the range as stored, even though the end lies before the start.
    b.panel.takeTrim(settings);
    EXPECT_EQ(settings.cutStartUs, 30000000);
    EXPECT_EQ(settings.cutStopUs, 12000000);

    // Reset goes back to the whole file, 0 to 60e6 µs, with the lower handle at 0.
    b.panel.resetTrimBtnTouchUp();
    EXPECT_EQ(b.startTexts(), QStringList({"00", "00", "00", "00"}));
    EXPECT_DOUBLE_EQ(b.panel.cutTimeRange_start(), 0);
    EXPECT_DOUBLE_EQ(b.panel.cutTimeRange_stop(), 60e6);
    EXPECT_FLOAT_EQ(b.host.bar->lowerValue(), 0.0f);
}

TEST(TrimPanel, TypedTimesAreCheckedAndMoveTheirHandle) {
    PanelBench b;
    // A typed start of 25 s is at or after the 20 s end, so the start row must be refused.
    PanelBench::type(b.panel.startFields(), {"00", "00", "25", "00"});
    // A refused value ends the edit with the value taken before it shown again.
    EXPECT_TRUE(b.panel.controlTextShouldEndEditing(b.panel.startFields()[2]));
    EXPECT_EQ(b.host.alerts, QStringList{"TrimStartNotBeforeEndMessage"});
    EXPECT_DOUBLE_EQ(b.panel.cutTimeRange_start(), 10e6) << "a refused value is not taken";
    // The seconds field is rewritten with the 10 s start that is still held.
    EXPECT_EQ(b.panel.startFields()[2]->stringValue(), QStringLiteral("10"));

    PanelBench::type(b.panel.startFields(), {"00", "00", "15", "00"});
    EXPECT_TRUE(b.panel.controlTextShouldEndEditing(b.panel.startFields()[2]));
    EXPECT_DOUBLE_EQ(b.panel.cutTimeRange_start(), 15e6);
    // An accepted 15 s start moves the lower handle to 15 / 60 = 0.25.
    EXPECT_FLOAT_EQ(b.host.bar->lowerValue(), 0.25f);

    // An end equal to the 15 s start is refused as well, even though the edit ends on the hours
    // field of the stop row.
    PanelBench::type(b.panel.stopFields(), {"00", "00", "15", "00"});
    EXPECT_TRUE(b.panel.controlTextShouldEndEditing(b.panel.stopFields()[0]));
    EXPECT_EQ(b.host.alerts.last(), QStringLiteral("TrimEndNotAfterStartMessage"));
    EXPECT_EQ(b.panel.stopFields()[2]->stringValue(), QStringLiteral("20"));
    PanelBench::type(b.panel.stopFields(), {"00", "00", "45", "00"});
    EXPECT_TRUE(b.panel.controlTextShouldEndEditing(b.panel.stopFields()[0]));
    EXPECT_DOUBLE_EQ(b.panel.cutTimeRange_stop(), 45e6);
    // 45 / 60 gives 0.75 for the upper handle.
    EXPECT_FLOAT_EQ(b.host.bar->upperValue(), 0.75f);
    EXPECT_TRUE(b.host.calls.isEmpty()) << "typing moves neither the player nor the playhead";
}

// A clicked field becomes the one being edited, and its row's stepper takes that field's range and
// value.
TEST(TrimPanel, AClickedFieldTakesItsStepperWhichWritesOnlyWhileTheRangeIsValid) {
    PanelBench b;
    LQTextField* hundredths = b.panel.stopFields()[3];
    hundredths->setStringValue(QStringLiteral("40"));
    b.panel.actionMouseDownForTextFieldBlock(hundredths);
    EXPECT_EQ(b.panel.edittingField(), hundredths);
    // The hundredths field allows 0 to 99.
    EXPECT_EQ(b.panel.stopStepper()->maximum(), 99);
    EXPECT_EQ(b.panel.stopStepper()->value(), 40);
    b.panel.stopStepper()->stepUp();
    EXPECT_EQ(hundredths->stringValue(), QStringLiteral("41"));
    // 20 s plus 41 hundredths: the stepper's write is parsed straight into the range as 20.41 s.
    EXPECT_DOUBLE_EQ(b.panel.cutTimeRange_stop(), 20.41e6);

    LQTextField* seconds = b.panel.startFields()[2];
    b.panel.actionMouseDownForTextFieldBlock(seconds);
    // A seconds field allows 0 to 59.
    EXPECT_EQ(b.panel.startStepper()->maximum(), 59);
    EXPECT_EQ(b.panel.startStepper()->value(), 10);
    // An end before the start: the stepper's value goes nowhere, the fields are only read again.
    PanelBench::type(b.panel.stopFields(), {"00", "00", "05", "00"});
    b.panel.startStepper()->stepUp();
    // With the end at 5 s before the 10 s start, the step up is not written and the field keeps
    // "10".
    EXPECT_EQ(seconds->stringValue(), QStringLiteral("10"));
    // The fields are still parsed, so the typed 5 s end reaches the range even though nothing was
    // written.
    EXPECT_DOUBLE_EQ(b.panel.cutTimeRange_stop(), 5e6);
}

TEST(TrimPanel, KeepOrDeleteSetsTheBarAndRestartsThePreviewWhereTheChoiceBegins) {
    PanelBench b;
    // Choice 1 switches the bar to isFanxuan and the export to trimInverted. The preview plays
    // again from the file's start.
    b.panel.actionPreferencesBtn(1);
    EXPECT_TRUE(b.host.bar->isFanxuan());
    EXPECT_EQ(b.host.calls, QStringList({"play", "seek 0"}));
    EXPECT_FLOAT_EQ(b.host.bar->progress(), 0.0f);
    EditExportSettings settings;
    b.panel.takeTrim(settings);
    EXPECT_TRUE(settings.trimInverted);
    EXPECT_EQ(settings.cutStartUs, 10000000);
    EXPECT_EQ(settings.cutStopUs, 20000000);

    b.host.calls.clear();
    // Choice 0 restarts the preview at the start of the kept section, 10 s.
    b.panel.actionPreferencesBtn(0);
    EXPECT_FALSE(b.host.bar->isFanxuan());
    ASSERT_EQ(b.host.calls.size(), 2);
    EXPECT_EQ(b.host.calls[0], QStringLiteral("play"));
    // mid(5) skips "seek " and the time is compared loosely, since it need not come out exactly
    // 10.
    EXPECT_NEAR(b.host.calls[1].mid(5).toDouble(), 10.0, 1e-4);
    // The bar's progress is put on the lower handle, where the preview restarts.
    EXPECT_FLOAT_EQ(b.host.bar->progress(), b.host.bar->lowerValue());
}

TEST(TrimPanel, TheBarsReportsSeekPauseAndResumeAndAHandleDragShowsItsEnd) {
    PanelBench b;
    // Handle 2 is the end: it is dragged to 0.5, or 30 s. The lower value 0.25 still updates the
    // stored start to 15 s.
    b.panel.actionMouseMovedForCutProgressViewBlock(b.host.bar.get(), 0.25f, 0.5f, 2);
    EXPECT_EQ(b.stopTexts(), QStringList({"00", "00", "30", "00"}));
    EXPECT_EQ(b.startTexts(), QStringList({"00", "00", "10", "00"})) << "only the dragged end's fields";
    EXPECT_DOUBLE_EQ(b.panel.cutTimeRange_start(), 15e6);
    EXPECT_DOUBLE_EQ(b.panel.cutTimeRange_stop(), 30e6);
    // A drag seeks the player to the end that was dragged, 30 s.
    EXPECT_EQ(b.host.calls, QStringList{"seek 30"});

    b.host.calls.clear();
    b.host.playing = true;
    // A press while playing pauses and holds the player. The release at 0.5 seeks to 30 s and
    // plays again.
    b.panel.actionMouseDownForCutProgressViewBlock(b.host.bar.get(), 0.5f);
    b.panel.actionMouseUpForCutProgressViewBlock(b.host.bar.get(), 0.5f);
    EXPECT_EQ(b.host.calls, QStringList({"pause", "hold", "seek 30", "play"}));

    b.host.calls.clear();
    b.host.playing = false;
    // 0.75 of 60 s gives a seek to 45 s.
    b.panel.actionSeekToTimeForCutProgressViewBlock(b.host.bar.get(), 0.75f);
    LQCutProgressView other(ViewRect{0, 0, 100, 20});
    // Reports from a bar other than host.bar are ignored, whether they are seeks or drags.
    b.panel.actionSeekToTimeForCutProgressViewBlock(&other, 0.1f);
    b.panel.actionMouseMovedForCutProgressViewBlock(&other, 0.1f, 0.2f, 1);
    EXPECT_EQ(b.host.calls, QStringList{"seek 45"}) << "another slider's reports are not the trim bar's";
}

namespace {

// A window that owns its panel the usual way: as a child, destroyed after the window's own parts.
class OwningHost : public QObject, public RecordingHost {
public:
    // The panel is made a QObject child of the host, so QObject's destructor deletes it. That runs
    // after the body of ~OwningHost, after its members and after the RecordingHost part, with the
    // bar, are gone.
    OwningHost() {
        ViewFrame::setFrame(&left, ViewRect{0, 0, 240, 520});
        panel = new TrimPanel(*this, this);
        panel->initTrimView(&left);
        bar->setDelegate(panel);
    }
    // The delegate is cleared in the destructor body, before any member or base is destroyed.
    ~OwningHost() override { bar->setDelegate(nullptr); }
    QWidget left;
    TrimPanel* panel = nullptr;
};

} // namespace

TEST(TrimPanel, APanelOwnedByItsHostGoesWithItWithoutCallingIt) {
    ShellTestEnvironment environment;
    auto host = std::make_unique<OwningHost>();
    host->panel->enableEdit(true);
    // A QPointer turns null once the QObject it tracks is deleted, which shows the panel went with
    // its host.
    QPointer<TrimPanel> panel(host->panel);
    host.reset(); // the panel is deleted after the host's own members: it must not call the host then
    EXPECT_TRUE(panel.isNull());
}

// The window shows the range again from the times it keeps (after a choice of keep or delete, at Start); a time
// typed in hundredths is kept in single precision a hair below them, and must still read, and be cut, as typed.
TEST(TrimPanel, ATypedTimeShownAgainIsTheTimeTyped) {
    // A 1 s start, so every typed end in the loop lies after it and is accepted.
    PanelBench b;
    PanelBench::type(b.panel.startFields(), {"00", "00", "01", "00"});
    ASSERT_TRUE(b.panel.controlTextShouldEndEditing(b.panel.startFields()[2]));
    // Each end has nonzero or near-whole hundredths, which single precision stores slightly below
    // the typed value.
    for (const QStringList& typed : {QStringList{"00", "00", "03", "02"}, QStringList{"00", "00", "10", "07"},
                                     QStringList{"00", "00", "45", "99"}}) {
        PanelBench::type(b.panel.stopFields(), typed);
        ASSERT_TRUE(b.panel.controlTextShouldEndEditing(b.panel.stopFields()[3]));
        // Sets the range from its own stored times, the way the window shows it again, so the rows
        // are rebuilt from stored values.
        b.panel.setCutTimeRange(b.panel.cutTimeRange_start(), b.panel.cutTimeRange_stop());
        EXPECT_EQ(b.stopTexts(), typed);
        EditExportSettings settings;
        b.panel.takeTrim(settings);
        // The exported end must match the parsed typed time to within 1 µs.
        EXPECT_NEAR(double(settings.cutStopUs), TrimTimeRules::parse({typed[0], typed[1], typed[2], typed[3]}) * 1e6,
                    1.0);
    }
}
