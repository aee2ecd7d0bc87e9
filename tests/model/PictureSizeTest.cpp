/*
 * Checks PictureSize: how a rotation angle turns width and height upright with their text form,
 * and how fitted() scales a picture into a box keeping its shape.
 */
#include "PictureSize.h"

#include <gtest/gtest.h>

TEST(PictureSize, AQuarterTurnSwapsTheSidesAndAFitKeepsTheShape) {
    struct Turn {
        int width, height, angle;
        QSize upright;
        const char* text;
    };
    const Turn turns[] = {
        {1280, 720, 0, {1280, 720}, "1280x720"},
        {1280, 720, 90, {720, 1280}, "720x1280"},
        {1280, 720, 180, {1280, 720}, "1280x720"},
        {1280, 720, 270, {720, 1280}, "720x1280"},
        {1280, 720, -90, {720, 1280}, "720x1280"},
        {1280, 720, 450, {720, 1280}, "720x1280"},
        {0, 0, 90, {0, 0}, "no picture"}, // a sound file
        {0, 0, 0, {0, 0}, "no picture"},
    };
    for (const Turn& t : turns) {
        EXPECT_EQ(PictureSize::upright(t.width, t.height, t.angle), t.upright) << t.angle;
        EXPECT_EQ(PictureSize::uprightText(t.width, t.height, t.angle), t.text) << t.angle;
    }
    struct Fit {
        QSize picture, box, fitted;
    };
    const Fit fits[] = {
        {{720, 1280}, {285, 180}, {101, 180}}, {{1920, 1080}, {285, 180}, {285, 160}},
        {{800, 600}, {285, 180}, {240, 180}},  {{285, 180}, {285, 180}, {285, 180}},
        {{1, 5000}, {285, 180}, {1, 180}},     {{0, 0}, {285, 180}, {285, 180}},
    };
    for (const Fit& f : fits)
        EXPECT_EQ(PictureSize::fitted(f.picture, f.box), f.fitted) << f.picture.width() << "x" << f.picture.height();
}
