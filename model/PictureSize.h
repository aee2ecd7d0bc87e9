#pragma once

#include <QSize>
#include <QString>

// A video's picture as it is shown: the stream's width and height turned by its display rotation (a quarter turn
// swaps them), so a phone's portrait clip stored 1280 x 720 with a rotation of 90 is 720 x 1280. The player, the
// snapshots and the jobs all show the picture upright; every size or thumbnail a window shows goes through here.
class PictureSize {
public:
    // `angle` in degrees, clockwise, any multiple of 90 (negative and past a full turn too).
    static QSize upright(int width, int height, int angle);
    // "720x1280"; the localised "no picture" for a file without one (a sound file reads as 0 x 0).
    static QString uprightText(int width, int height, int angle);
    // The largest size of `picture`'s shape within `box` (at least 1 x 1); an empty picture fills the box.
    static QSize fitted(const QSize& picture, const QSize& box);
};
