#include "WatermarkEditRules.h"

#include <gtest/gtest.h>

#include <cmath>

using Time = WatermarkEditRules::Time;

TEST(WatermarkEditRules, TimeParts) {
    struct Case {
        float t;
        int h, m, s, c;
    } cases[] = {{3725.5f, 1, 2, 5, 50}, {1.15f, 0, 0, 1, 15},  {3.07f, 0, 0, 3, 7},
                 {0, 0, 0, 0, 0},        {61.25f, 0, 1, 1, 25}, {-2.0f, 0, 0, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.t);
        const auto p = WatermarkEditRules::parts(k.t);
        EXPECT_EQ(p.hours, k.h);
        EXPECT_EQ(p.minutes, k.m);
        EXPECT_EQ(p.seconds, k.s);
        EXPECT_EQ(p.hundredths, k.c);
    }
    EXPECT_FLOAT_EQ(WatermarkEditRules::seconds({0, 3, 0, 50}), 180.5f);
    // Every time typed reads back as typed.
    for (int hundredths = 0; hundredths < 2 * 360000; hundredths += 7) {
        const WatermarkEditRules::Parts typed{hundredths / 360000, hundredths / 6000 % 60, hundredths / 100 % 60,
                                              hundredths % 100};
        const auto shown = WatermarkEditRules::parts(WatermarkEditRules::seconds(typed));
        ASSERT_EQ(shown.hundredths + 100 * (shown.seconds + 60 * (shown.minutes + 60 * shown.hours)), hundredths);
    }
}

TEST(WatermarkEditRules, DisplayTimes) {
    WaterParam w;
    w.setDuration(10);
    // A start of exactly the video's length is taken; the duration then becomes 0.
    EXPECT_TRUE(WatermarkEditRules::applyTime(w, Time::Start, 20, 20).isEmpty());
    EXPECT_FLOAT_EQ(w.startTime(), 20);
    EXPECT_FLOAT_EQ(w.duration(), 0);
    // Beyond the video: refused, nothing stored.
    EXPECT_EQ(WatermarkEditRules::applyTime(w, Time::Start, 20.01f, 20), "watermarkStartBeyondVideo");
    EXPECT_FLOAT_EQ(w.startTime(), 20);
    w.setStartTime(5);
    EXPECT_TRUE(WatermarkEditRules::applyTime(w, Time::Duration, 15, 20).isEmpty());
    EXPECT_FLOAT_EQ(w.duration(), 15);
    // One hundredth past the video's end is refused and not stored.
    EXPECT_EQ(WatermarkEditRules::applyTime(w, Time::Duration, 15.01f, 20), "watermarkDurationBeyondVideo");
    EXPECT_FLOAT_EQ(w.duration(), 15);
    EXPECT_EQ(WatermarkEditRules::applyTime(w, Time::Duration, -1, 20), "watermarkTimeNegative");
    // Without a player every time within reason is taken.
    EXPECT_TRUE(WatermarkEditRules::applyTime(w, Time::Duration, 500, std::nan("")).isEmpty());
}

TEST(WatermarkEditRules, ClipRangeOfAVideoWatermark) {
    WaterParam w;
    w.setFileDuration(6);
    w.setFileEndTime(6);
    EXPECT_TRUE(WatermarkEditRules::applyTime(w, Time::ClipStart, 2, 20).isEmpty());
    EXPECT_TRUE(WatermarkEditRules::applyTime(w, Time::ClipEnd, 4.5f, 20).isEmpty());
    EXPECT_EQ(WatermarkEditRules::applyTime(w, Time::ClipEnd, 6.5f, 20), "watermarkClipBeyondFile");
    EXPECT_EQ(WatermarkEditRules::applyTime(w, Time::ClipEnd, 2, 20), "watermarkClipEndBeforeStart");
    EXPECT_EQ(WatermarkEditRules::applyTime(w, Time::ClipEnd, 1, 20), "watermarkClipEndBeforeStart");
    EXPECT_EQ(WatermarkEditRules::applyTime(w, Time::ClipStart, 4.5f, 20), "watermarkClipStartAfterEnd");
    EXPECT_EQ(WatermarkEditRules::applyTime(w, Time::ClipStart, 7, 20), "watermarkClipBeyondFile");
    EXPECT_FLOAT_EQ(w.fileStartTime(), 2);
    EXPECT_FLOAT_EQ(w.fileEndTime(), 4.5f);
}

TEST(WatermarkEditRules, SizeInsideTheOverlay) {
    const ViewSize overlay{400, 300};
    struct Case {
        ViewRect box;
        bool width;
        double value;
        double aspect;
        ViewRect expected;
    };
    const Case cases[] = {
        {{350, 10, 40, 40}, true, 100, 0, {300, 10, 100, 40}},  // moved left to keep its right side in
        {{10, 10, 40, 40}, false, 500, 0, {10, 0, 40, 300}},    // as high as the picture, from its bottom
        {{10, 250, 40, 40}, false, 100, 0, {10, 200, 40, 100}}, // moved down to keep its top in
        // Keeping a 2:1 aspect: the other side follows, and the box moves rather than losing its shape.
        {{100, 0, 80, 40}, true, 200, 2, {100, 0, 200, 100}},
        {{300, 280, 80, 40}, true, 200, 2, {200, 200, 200, 100}},
        {{10, 10, 80, 40}, false, 60, 2, {10, 10, 120, 60}},
        // Too big for the picture: both sides limited together (the width by the picture's, the height too).
        {{100, 0, 80, 40}, true, 1000, 2, {0, 0, 400, 200}},
        {{100, 0, 40, 80}, true, 600, 0.5, {100, 0, 150, 300}},
        {{100, 0, 40, 80}, false, 900, 0.5, {100, 0, 150, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.width ? "width " : "height ") << c.value << ", aspect " << c.aspect);
        const ViewRect r = WatermarkEditRules::sized(c.box, c.width, c.value, overlay, c.aspect);
        EXPECT_DOUBLE_EQ(r.x, c.expected.x);
        EXPECT_DOUBLE_EQ(r.y, c.expected.y);
        EXPECT_DOUBLE_EQ(r.width, c.expected.width);
        EXPECT_DOUBLE_EQ(r.height, c.expected.height);
        if (c.aspect > 0) {
            EXPECT_DOUBLE_EQ(r.width / r.height, c.aspect);
        }
    }
    EXPECT_TRUE(WatermarkEditRules::checkAlph(50).isEmpty());
    EXPECT_EQ(WatermarkEditRules::checkAlph(101), "watermarkAlphOutOfRange");
    EXPECT_EQ(WatermarkEditRules::checkAlph(-1), "watermarkAlphOutOfRange");
}
