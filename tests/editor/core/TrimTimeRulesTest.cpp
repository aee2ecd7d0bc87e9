/*
 * Table-driven checks of the widget-free time rules behind the trim panel. split turns seconds
 * into hours, minutes, seconds and hundredths strings, and parse reads such strings back.
 * startRefusal and endRefusal choose the alert key for a typed row. markIn, stepperClick,
 * stepperMaximum and drag give the range an action produces, as seconds, microseconds and bar
 * fractions.
 */
#include "TrimTimeRules.h"

#include <gtest/gtest.h>

#include <optional>

using Fields = TrimTimeRules::Fields;

TEST(TrimTimeRules, SplitShowsHoursMinutesSecondsAndTruncatedHundredthsAndTypedHundredthsAsTyped) {
    struct Case {
        float seconds;
        Fields expected;
    };
    const Case cases[] = {
        {0.0f, {"00", "00", "00", "00"}},
        {61.5f, {"00", "01", "01", "50"}},
        {3725.25f, {"01", "02", "05", "25"}},
        {59.999f, {"00", "00", "59", "99"}},    // truncated, never rounded up to a minute
        {360000.0f, {"100", "00", "00", "00"}}, // hours are not limited to 99
        {10.07f, {"00", "00", "10", "07"}},     // single precision: 10.07 is a little below, shown as typed
        {3.02f, {"00", "00", "03", "02"}},
        {3.019f, {"00", "00", "03", "01"}}, // a picture's time: cut down
        {3599.99f, {"00", "59", "59", "99"}},
    };
    // Each case prints its seconds on failure, so the failing row of the table is clear.
    for (const Case& c : cases)
        EXPECT_EQ(TrimTimeRules::split(c.seconds), c.expected) << c.seconds;
}

TEST(TrimTimeRules, ParseReadsLeadingDigitsOfEachField) {
    struct Case {
        Fields fields;
        double expected;
    };
    // For example, 01:02:05.25 parses to 3600 + 120 + 5 + 0.25 = 3725.25 s.
    const Case cases[] = {
        {{"00", "00", "00", "00"}, 0}, {{"01", "02", "05", "25"}, 3725.25},
        {{"", "x", "7s", "5"}, 7.05},                                    // no digits count as 0; "5" hundredths is 0.05
        {{" 1", "0", "0", "0"}, 3600}, {{"00", "90", "00", "00"}, 5400}, // no bound on a typed part
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TrimTimeRules::parse(c.fields), c.expected);
}

TEST(TrimTimeRules, TypedTimesAreRefusedWithTheRightReason) {
    struct Case {
        bool startRow;
        double start, end, duration;
        std::optional<QString> expected;
    };
    // The file length in seconds. Only the end rule uses it.
    const double D = 60;
    const Case cases[] = {
        {true, 10, 20, D, std::nullopt},
        {true, 20, 20, D, TrimTimeRules::kStartNotBeforeEnd}, // equal is refused
        {true, 30, 20, D, TrimTimeRules::kStartNotBeforeEnd},
        {false, 10, 20, D, std::nullopt},
        {false, 10, 70, D, std::nullopt}, // an end past the file is taken when after the start
        {false, 20, 20, D, TrimTimeRules::kEndNotAfterStart},
        {false, 30, 20, D, TrimTimeRules::kEndNotAfterStart},
        {false, 80, 70, D, TrimTimeRules::kEndBeyondFile},
        {false, 70, 70, D, TrimTimeRules::kEndBeyondFile},
    };
    // startRow picks the rule: the start rule sees only start and end, while the end rule also
    // gets the duration.
    for (const Case& c : cases) {
        const std::optional<QString> refusal = c.startRow ? TrimTimeRules::startRefusal(c.start, c.end)
                                                          : TrimTimeRules::endRefusal(c.start, c.end, c.duration);
        EXPECT_EQ(refusal, c.expected) << c.startRow << " " << c.start << " " << c.end;
    }
}

TEST(TrimTimeRules, MarkInMovesTheEndToTheFileEndOnlyWhenItPassesASetEnd) {
    struct Case {
        float t;
        double stopUs;
        double expectedStopUs;
        bool endReset;
    };
    const Case cases[] = {
        {10, 20e6, 20e6, false},
        {20, 20e6, 20e6, false}, // at the end: not beyond it
        {30, 20e6, 60e6, true},
        {30, 0, 0, false}, // no end set: only the start moves
    };
    for (const Case& c : cases) {
        // For t = 30 with a 20 s end, the end moves to the 60 s file end and lower becomes 30 / 60
        // = 0.5. With stopUs 0, no end is set and it stays 0.
        const TrimTimeRules::MarkIn mark = TrimTimeRules::markIn(c.t, 60, c.stopUs);
        EXPECT_DOUBLE_EQ(mark.startUs, double(c.t) * 1e6);
        EXPECT_DOUBLE_EQ(mark.stopUs, c.expectedStopUs) << c.t;
        EXPECT_EQ(mark.endReset, c.endReset) << c.t;
        EXPECT_FLOAT_EQ(mark.lower, c.t / 60.0f);
    }
}

TEST(TrimTimeRules, StepperWritesOnlyWhenTheEndLiesAfterTheStartAndDragsGiveTheRange) {
    const TrimTimeRules::StepperClick ok =
        TrimTimeRules::stepperClick({"00", "00", "10", "00"}, {"00", "00", "20", "50"});
    EXPECT_TRUE(ok.writesField);
    EXPECT_DOUBLE_EQ(ok.startUs, 10e6);
    EXPECT_DOUBLE_EQ(ok.stopUs, 20.5e6);
    const TrimTimeRules::StepperClick refused =
        TrimTimeRules::stepperClick({"00", "00", "30", "00"}, {"00", "00", "20", "00"});
    EXPECT_FALSE(refused.writesField);
    EXPECT_DOUBLE_EQ(refused.startUs, 30e6) << "the fields are still parsed into the range";
    // Field index 3, hundredths, steps up to 99. Index 1, minutes, steps up to 59.
    EXPECT_EQ(TrimTimeRules::stepperMaximum(3), 99);
    EXPECT_EQ(TrimTimeRules::stepperMaximum(1), 59);

    // Fractions of 60 s: 0.25 gives 15 s and 0.5 gives 30 s, also returned in microseconds.
    const TrimTimeRules::Drag drag = TrimTimeRules::drag(0.25f, 0.5f, 60);
    EXPECT_FLOAT_EQ(drag.start, 15);
    EXPECT_FLOAT_EQ(drag.end, 30);
    EXPECT_DOUBLE_EQ(drag.startUs, 15e6);
    EXPECT_DOUBLE_EQ(drag.stopUs, 30e6);
}
