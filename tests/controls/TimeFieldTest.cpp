#include "Dispatch.h"
#include "LQTextField.h"
#include "LQTextFieldDelegate.h"
#include "NSTextFieldDelegate.h"
#include "WidgetHost.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <set>

namespace {

// The three bool flags choose what each delegate callback answers, and the int counters record how
// often each one ran, so a test can change an answer between steps and then check the counts.
class FieldOwner : public LQTextFieldDelegate, public NSTextFieldDelegate {
public:
    bool takesPress = true;
    bool acceptEnd = true;
    bool acceptBegin = true;
    int presses = 0;
    int begins = 0;
    int ends = 0;
    int changes = 0;
    LQTextField* picked = nullptr;

    // The answer is takesPress for every Method asked about, so clearing that flag makes the field
    // treat this owner as not handling presses at all.
    bool respondsTo(LQTextFieldDelegate::Method) const override { return takesPress; }
    void actionMouseDownForTextFieldBlock(LQTextField* field) override {
        ++presses;
        picked = field;
    }
    bool controlTextShouldBeginEditing(LQTextField*) override {
        ++begins;
        return acceptBegin;
    }
    bool controlTextShouldEndEditing(LQTextField*) override {
        ++ends;
        return acceptEnd;
    }
    void controlTextDidChange(LQTextField*) override { ++changes; }
};

TEST(LQTextField, StartsDisabledAndReportsPressesOnlyWhenEnabled) {
    WidgetHost host;
    auto* hours = new LQTextField(ViewRect{10, 10, 40, 22}, host.window());
    hours->show();
    FieldOwner owner;
    hours->setMouseDelegate(&owner);
    // A new field is disabled, so this click must not reach the delegate and presses stays 0.
    EXPECT_FALSE(hours->isEnabled());
    WidgetHost::click(hours, 20, 11);
    EXPECT_EQ(owner.presses, 0);
    hours->setEnabled(true);
    hours->setStringValue("07");
    // The caret is put at 0 so that a caret placed at the press point (x 30) would look different
    // from the full selection expected next.
    hours->setCursorPosition(0);
    WidgetHost::click(hours, 30, 11);
    EXPECT_EQ(owner.presses, 1);
    EXPECT_EQ(owner.picked, hours);
    EXPECT_EQ(hours->selectedText(), "07")
        << "the field's own press handling (a caret where the press was) does not run: the press picks the field";
    // Typing replaces the selected "07"; a caret alone would have given "0307" or similar.
    QTest::keyClicks(hours, "03");
    EXPECT_EQ(hours->stringValue(), "03") << "a value typed after a press replaces the field's";
    // From here the delegate declines presses, so presses must stay at 1 while the field still
    // selects its text.
    owner.takesPress = false;
    hours->setCursorPosition(0);
    WidgetHost::click(hours, 30, 11);
    EXPECT_EQ(owner.presses, 1);
    EXPECT_EQ(hours->selectedText(), "03") << "a press no one answers picks the field too";
    hours->setMouseDelegate(nullptr);
    hours->setCursorPosition(2);
    WidgetHost::click(hours, 30, 11);
    EXPECT_EQ(hours->selectedText(), "03") << "so does a press on a field without a mouse delegate";
    // Read-only is the one case where a press leaves nothing selected.
    hours->setReadOnly(true);
    hours->setCursorPosition(2);
    WidgetHost::click(hours, 30, 11);
    EXPECT_EQ(hours->selectedText(), "") << "a read-only field picks nothing";
}

TEST(LQTextField, ValueMethods) {
    LQTextField field;
    struct Case {
        const char* text;
        float floatValue;
        long long integerValue;
    };
    // Reading takes the leading number and ignores what follows ("3s" gives 3), skips leading
    // spaces, gives 0 when there is no number, and integerValue drops the fraction toward zero
    // (12.5 gives 12, -2.25 gives -2).
    for (const Case& c : {Case{"12.5", 12.5f, 12}, Case{"07", 7, 7}, Case{"3s", 3, 3}, Case{"x", 0, 0}, Case{"", 0, 0},
                          Case{" -2.25", -2.25f, -2}}) {
        field.setStringValue(c.text);
        EXPECT_FLOAT_EQ(field.floatValue(), c.floatValue) << c.text;
        EXPECT_EQ(field.integerValue(), c.integerValue) << c.text;
    }
    field.setFloatValue(1.5f);
    EXPECT_EQ(field.stringValue(), "1.5");
    field.setIntegerValue(42);
    EXPECT_EQ(field.stringValue(), "42");
}

TEST(LQTextField, EditingAsksToBeginAndToEnd) {
    WidgetHost host;
    auto* minutes = new LQTextField(ViewRect{10, 10, 40, 22}, host.window());
    auto* other = new LQTextField(ViewRect{60, 10, 40, 22}, host.window());
    for (LQTextField* f : {minutes, other}) {
        f->setEnabled(true);
        f->show();
    }
    FieldOwner owner;
    minutes->setDelegate(&owner);
    host.window()->activateWindow();
    minutes->setFocus();
    minutes->setStringValue("10");
    // Only typed edits call controlTextDidChange, so setting the value from code leaves changes at
    // 0.
    EXPECT_EQ(owner.changes, 0) << "values set from code are no edits";

    // With beginning refused, the key press is swallowed and the field keeps "10".
    owner.acceptBegin = false;
    QTest::keyClick(minutes, Qt::Key_5);
    EXPECT_EQ(minutes->stringValue(), "10") << "a refused beginning drops the key";
    owner.acceptBegin = true;
    QTest::keyClick(minutes, Qt::Key_5);
    EXPECT_TRUE(minutes->isEditing());
    EXPECT_EQ(owner.changes, 1);

    owner.acceptEnd = false;
    QTest::keyClick(minutes, Qt::Key_Return);
    EXPECT_TRUE(minutes->isEditing()) << "a refused end keeps the field in editing";
    other->setFocus();
    // runUntil keeps the event loop running for up to 2000 ms until focus is back on minutes; a
    // refused end pulls focus back from other.
    ASSERT_TRUE(Dispatch::runUntil([&] { return QApplication::focusWidget() == minutes; }, 2000))
        << "the focus comes back to the rejected field";
    owner.acceptEnd = true;
    QTest::keyClick(minutes, Qt::Key_Return);
    EXPECT_FALSE(minutes->isEditing());
    // At least three end checks happen: the refused Return, the refused loss of focus, and the
    // accepted Return. Returning focus may add more, so the check is a lower bound.
    EXPECT_GE(owner.ends, 3);
}

} // namespace
