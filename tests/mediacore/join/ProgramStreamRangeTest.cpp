// Ranges of MPEG program streams with B-frames, cut and joined. A seek in such a file lands on the tail of a
// picture cut in half, which carries the next picture's time; every range starting after a seek must still hold
// the pictures that start in it, wherever the landing falls.
#include "mediacore/JoinTestSupport.h"

#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace jointest;

namespace {
using Ranges = std::vector<std::pair<double, double>>;

struct Source {
    const char* what;
    const char* name;
    const char* codecs; // the ffmpeg program's output arguments
};

// 4 s of 352x288 numbered pictures, 25 a second, with 44.1 kHz sound.
std::string make(const Source& source) {
    return MediaFixtures::make(source.name,
                               PictureNumbers::videoSource("25", 4, 348, 288) + NumberedClips::sound() + source.codecs);
}

// The pictures the ranges hold, range after range.
std::vector<int> picturesOf(const std::vector<double>& starts, const Ranges& ranges) {
    std::vector<int> numbers;
    for (const auto& [from, to] : ranges) {
        const std::vector<int> held = NumberedClips::picturesIn(starts, from, to);
        numbers.insert(numbers.end(), held.begin(), held.end());
    }
    return numbers;
}

std::vector<int> copyJoined(const std::string& clip, const Ranges& ranges, const std::string& output) {
    return copyJoin(clip, ranges, output) ? PictureNumbers::read(output) : std::vector<int>{};
}

std::vector<int> cut(const std::string& clip, double from, double to, const std::string& output) {
    const int rc = enginetest::convert(clip, output, [&](CONVERT_HANDLE h) {
        apiMediaConvertSetCutTime(h, std::llround(from * 1e6), std::llround(to * 1e6));
    });
    return rc > 0 ? PictureNumbers::read(output) : std::vector<int>{};
}
} // namespace

// MPEG-1 from the ffmpeg program's mpeg muxer, key every 15 pictures, and MPEG-2 as a DVD's program stream, key
// every 12. A range from a group's start (1.20 s) read after a seek held the pictures from 3 before it on.
TEST(ProgramStreamRange, RangesAfterASeekHoldThePicturesThatStartInThem) {
    const Source sources[] = {
        {"MPEG-1 + MP2 .mpg", "ps_mpeg1.mpg", " -c:v mpeg1video -bf 2 -g 15 -c:a mp2 -f mpeg"},
        {"MPEG-2 + MP2 .vob", "ps_mpeg2.vob", " -c:v mpeg2video -bf 2 -g 12 -c:a mp2 -f vob"},
    };
    for (const Source& source : sources) {
        const std::string clip = make(source);
        ASSERT_FALSE(clip.empty()) << source.what;
        const std::vector<double> starts = NumberedClips::pictureStarts(clip);
        ASSERT_EQ(starts.size(), 100u) << source.what;
        for (const double from : {1.00, 1.20, 1.44, 2.00, 2.40}) {
            SCOPED_TRACE(std::string(source.what) + ", from " + std::to_string(from));
            const std::string dir = MediaFixtures::freshDir("ps-range");
            const Ranges kept = {{from, 3.0}};
            const Ranges removed = {{0, from - 0.5}, {from, 4.0}};
            const Ranges two = {{0.4, 0.8}, {from, from + 0.6}};
            const std::vector<int> got[] = {cut(clip, from, 3.0, dir + "/cut.mpg"),
                                            copyJoined(clip, removed, dir + "/removed.mpg"),
                                            copyJoined(clip, two, dir + "/two.mpg")};
            const std::vector<int> want[] = {picturesOf(starts, kept), picturesOf(starts, removed),
                                             picturesOf(starts, two)};
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(got[i], want[i])
                    << PictureNumbers::describe(got[i]) << " for " << PictureNumbers::describe(want[i]);
        }
    }
}

// Small pictures, a dozen or more to a packet of the file: the reader states the time of the first picture starting
// in a packet and works out the others' (a B-picture is given its decoding time), so after a seek every picture up
// to the next packet's first (or to the file's end) is timed from the tail of a picture cut in half, two pictures
// early. A cut from inside the last groups of pictures held 31-49 for 29-49, 35-49 for 34-49 and 49 alone for 48-49
// (the splitter's equal parts and the second piece of a size split lost a picture so).
TEST(ProgramStreamRange, RangesWherePicturesShareAPacketHoldThePicturesThatStartInThem) {
    const std::string clip =
        MediaFixtures::make("ps_mpeg1_small.mpg", PictureNumbers::videoSource("25", 2) +
                                                      " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 "
                                                      "-c:v mpeg1video -bf 2 -g 15 -q:v 4 -c:a mp2 -f mpeg");
    ASSERT_FALSE(clip.empty());
    const std::vector<double> starts = NumberedClips::pictureStarts(clip);
    ASSERT_EQ(starts.size(), 50u);
    for (const double from : {0.70, 1.16, 1.33, 1.35, 1.80, 1.93}) {
        SCOPED_TRACE("from " + std::to_string(from));
        const std::vector<int> got = cut(clip, from, 2.1, MediaFixtures::freshDir("ps-small") + "/cut.mpg");
        const std::vector<int> want = picturesOf(starts, {{from, 2.1}});
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(got, want) << PictureNumbers::describe(got) << " for " << PictureNumbers::describe(want);
    }
}
