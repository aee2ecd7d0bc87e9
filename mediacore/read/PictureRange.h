#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mediacore {

class Demuxer;

// The one rule for a range's ends and points, whichever tool cuts: times are on the file's timeline (0 = the
// file's start, as the tools show it), and a picture belongs to the range its start time falls in, [start, stop).
// A point on a picture's start starts the later piece with it; ranges that meet share no picture and lose none.
class PictureRange {
public:
    // Whether a picture starting at `pictureStart` belongs to [start, stop) (any one clock; stop INT64_MAX: to the
    // end).
    static bool holds(int64_t pictureStart, int64_t start, int64_t stop) {
        return pictureStart >= start && pictureStart < stop;
    }

    using Range = std::pair<int64_t, int64_t>; // [start, stop) in µs on the file's timeline

    // A picture shown this long or longer is a held one (a slideshow's, or the last before a damaged sample table's
    // jump of hours, which the table stretches over the jump), not one of a moving picture's.
    static constexpr int64_t kHeldPictureUs = 1'000'000;
    // How long a picture starting at `pts` and lasting `duration` is shown in a range that ends at `stop` (one clock,
    // on which `held` is kHeldPictureUs): a held picture that starts before the stop ends there, so that a cut lasts
    // its range; an ordinary picture is kept whole, as the range holds it.
    static int64_t shownLength(int64_t pts, int64_t duration, int64_t stop, int64_t held) {
        return pts < stop && duration > stop - pts && duration > held ? stop - pts : duration;
    }

    // A range's edge (µs on the file's timeline) in the ticks of one of the file's streams: the first tick at or
    // after it, so that a picture starts in [start, stop) exactly when its tick lies in [edge(start), edge(stop)),
    // however coarse the clock (an AVI's ticks are whole frames). A time read off a tick (rounded to the µs) comes
    // back onto that tick.
    static int64_t edgeTicks(const Demuxer& demuxer, int stream, int64_t timeUs);

    // For each range, whether a picture of the file's first video stream starts in it (read from the packets'
    // times, nothing decoded). Ranges of a file without video all hold something. Empty when the file cannot be
    // read here, or when its pictures do not all carry their time (only decoding tells then).
    static std::vector<bool> picturesIn(const std::string& path, const std::vector<Range>& ranges);

    // Each range brought to the pictures it holds: from the first picture starting at or after its start to the
    // first starting at or after its stop, or to the end of the last picture when none does. A range that starts
    // before the file's first picture, where the sound leads the pictures by a picture or more, keeps that sound:
    // it starts at its start (or the sound's), and its pictures keep their place after it. A range that holds no
    // picture, and every range of a file without video, stays as it is. An end that lies where pictures are missing
    // (a camera's file that skips pictures) stays where it is, and one inside the picture before them goes to that
    // picture's end: the gap is time, and moved to the next picture it would be lost or given to another range.
    // Empty as picturesIn().
    static std::vector<Range> aligned(const std::string& path, const std::vector<Range>& ranges);

private:
    struct Edge {
        int64_t first = INT64_MAX;    // the first start at or after the time, in stream ticks; INT64_MAX: none
        int64_t lastEnd = 0;          // when none: where the last picture ends, in stream ticks
        int rc = 0;                   // a negative AVERROR when the file could not be read
        bool pictureBefore = false;   // a picture starts before the time
        int64_t gapStart = INT64_MAX; // pictures are missing after the one before the time: where it ends (ticks)
    };
    static Edge edgeAt(Demuxer& demuxer, int stream, int64_t timeUs);
    // How far before a time the reader looks for the key picture of the time's group before reading from the file's
    // start: beyond any group of pictures a recording uses.
    static constexpr int64_t kLongestStepBackUs = 64'000'000;
    // Where a range starting at startUs, before the file's first picture (at pictureUs), starts: where the sound
    // begins in it when that is a picture's length or more before the picture, else the picture.
    static int64_t leadingSoundStartUs(const Demuxer& demuxer, int videoStream, int64_t startUs, int64_t pictureUs);
};

} // namespace mediacore
