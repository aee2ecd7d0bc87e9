// Cuts and joins of AVI files as old cameras and encoders wrote them keep each picture of their range once, at its
// time, for as long as the source shows it: MPEG-4 with B-pictures (whose packets time only the B-pictures, and whose
// clock ticks whole frames), and Cinepak whose pictures come every 0.33 to 0.47 s at a declared 15 a second.
#include "mediacore/JoinTestSupport.h"

#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"
#include "support/SoundLeadClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace jointest;

namespace {

// 4 s at 25 pictures a second, as DivX and Xvid files are: the decoder times picture k at 0.04 (k + 1).
std::string xvidAvi() {
    return MediaFixtures::make("numbered_xvid.avi", PictureNumbers::videoSource("25", 4) + NumberedClips::sound() +
                                                        "-c:v mpeg4 -vtag XVID -bf 2 -q:v 4 -g 50 -c:a libmp3lame");
}

// 4 s at 25 pictures a second with two B-pictures between references, as x264 writes .avi files: packets carry
// decoding times only, and the decoder times picture k at 0.04 (k + 2).
std::string h264Avi() {
    return MediaFixtures::make("numbered_h264b.avi", PictureNumbers::videoSource("25", 4) + NumberedClips::sound() +
                                                         "-c:v libx264 -preset veryfast -bf 2 -g 50 -pix_fmt yuv420p "
                                                         "-c:a libmp3lame");
}

// 8 s at a declared 15 a second with only every 5th, 6th and 7th picture kept (21 pictures), the frames between
// dropped as a capture that could not keep up drops them.
std::string sparseAvi() {
    return MediaFixtures::make(
        "numbered_sparse.avi",
        NumberedClips::videoThen("select='eq(mod(n\\,18)\\,0)+eq(mod(n\\,18)\\,5)+eq(mod(n\\,18)\\,11)'", "15", 8) +
            " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=8 "
            "-c:v cinepak -fps_mode passthrough -c:a pcm_s16le");
}

using Range = std::pair<double, double>; // seconds on the file's timeline; a stop of 0: to the file's end

std::vector<int> wanted(const std::string& clip, const std::vector<Range>& ranges) {
    return NumberedClips::picturesOfRanges(clip, ranges);
}

} // namespace

TEST(AviPictures, JoinsHoldEachPictureOfTheirRangesOnce) {
    struct Case {
        const char* what;
        std::string clip;
        std::vector<Range> ranges;
        bool copy; // asked for "copy": a range of these files is cut by encoding instead
        const char* output;
    };
    const Case cases[] = {
        {"a range removed from an MPEG-4 .avi", xvidAvi(), {{0, 1.04}, {2.06, 0}}, true, "removed.avi"},
        {"another range removed from an MPEG-4 .avi", xvidAvi(), {{0, 1.00}, {2.50, 0}}, true, "removed.avi"},
        {"an MPEG-4 .avi joined to itself whole", xvidAvi(), {{0, 0}, {0, 0}}, false, "whole.avi"},
        {"an MPEG-4 .avi to its end joined to itself", xvidAvi(), {{0, 4.0}, {0, 4.0}}, false, "whole.mp4"},
        {"a range of a sparse .avi", sparseAvi(), {{2.0, 5.0}}, false, "range.avi"},
        {"a range removed from a sparse .avi", sparseAvi(), {{0, 2.0}, {5.0, 0}}, true, "removed.avi"},
        // The first part ends 0.016 s into picture 10, the second starts 0.016 s into picture 34.
        {"a range removed from an H.264 .avi with B-pictures",
         h264Avi(),
         {{0, 0.496}, {1.456, 0}},
         true,
         "removed.avi"},
        {"a sparse .avi joined to itself whole", sparseAvi(), {{0, 0}, {0, 0}}, false, "whole.avi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.clip.empty());
        const double duration = ffprobe(c.clip).duration;
        const std::string output = MediaFixtures::freshDir("avi-join") + "/" + c.output;
        Join join;
        for (const auto& [from, to] : c.ranges) {
            const bool whole = from == 0 && to == 0;
            ASSERT_NE(join.add(c.clip, from, whole ? 0 : to > 0 ? to : duration), nullptr);
        }
        if (c.copy) {
            ASSERT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
            ASSERT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
        }
        ASSERT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
        ASSERT_GE(apiMediaJoinStart(join.h), 0);
        const std::vector<int> got = PictureNumbers::read(output);
        const std::vector<int> want = wanted(c.clip, c.ranges);
        EXPECT_EQ(got, want) << PictureNumbers::describe(got) << " for " << PictureNumbers::describe(want);
    }
}

TEST(AviPictures, CutsHoldEachPictureOfTheirRangeOnceForAsLongAsItShows) {
    struct Case {
        const char* what;
        std::string clip;
        Range range;
        const char* output;
        const char* videoCodec; // nullptr: the source's
    };
    const Case cases[] = {
        // The ends fall 0.4 into pictures 20 and 70: on a clock of whole frames they round onto those pictures.
        {"an MPEG-4 .avi cut inside pictures", xvidAvi(), {0.856, 2.856}, "cut.avi", nullptr},
        {"an MPEG-4 .avi cut on pictures' starts", xvidAvi(), {1.04, 3.00}, "cut.avi", nullptr},
        {"a sparse .avi cut into .avi", sparseAvi(), {2.0, 5.0}, "cut.avi", nullptr},
        {"a sparse .avi cut from inside a picture", sparseAvi(), {0.5, 5.0}, "cut.avi", nullptr},
        {"a sparse .avi cut into H.264 .mp4", sparseAvi(), {2.0, 5.0}, "cut.mp4", "H264"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.clip.empty());
        const std::string output = MediaFixtures::freshDir("avi-cut") + "/" + c.output;
        ASSERT_GT(enginetest::convert(c.clip, output,
                                      [&](CONVERT_HANDLE h) {
                                          apiMediaConvertSetCutTime(h, std::llround(c.range.first * 1e6),
                                                                    std::llround(c.range.second * 1e6));
                                          if (c.videoCodec)
                                              apiMediaConvertSetVcodec(h, c.videoCodec);
                                      }),
                  0);
        const std::vector<int> got = PictureNumbers::read(output);
        const std::vector<int> want = wanted(c.clip, {c.range});
        EXPECT_EQ(got, want) << PictureNumbers::describe(got) << " for " << PictureNumbers::describe(want);
        if (c.videoCodec) {
            // The last picture shows until the range's end, as the source shows it, not for a frame of the rate.
            const FfprobeResult out = ffprobe(output);
            ASSERT_NE(out.firstVideo(), nullptr);
            EXPECT_NEAR(out.firstVideo()->duration, c.range.second - c.range.first, 0.01);
        }
    }
}

// A copy can start only at a key picture, so it may hold a few pictures before its range, from the key picture on;
// of the range it holds every picture once, in order, with nothing between them (the decoder shows a reordered
// picture a few packets after it is decoded: an end tested on decoding times alone loses pictures at the start,
// which an edit list hides as the key picture's lead, and shows others out of place).
TEST(AviPictures, ACopyCutHoldsEveryPictureStartingInItsRange) {
    struct Case {
        const char* what;
        std::string clip;
        Range range;
        const char* output;
    };
    const Case cases[] = {
        {"an H.264 .avi with B-pictures copied into .mov", h264Avi(), {1.37, 2.81}, "cut.mov"},
        {"an H.264 .avi with B-pictures copied into .mkv", h264Avi(), {1.37, 2.81}, "cut.mkv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.clip.empty());
        const std::string output = MediaFixtures::freshDir("avi-copy-cut") + "/" + c.output;
        ASSERT_GT(enginetest::convert(c.clip, output,
                                      [&](CONVERT_HANDLE h) {
                                          apiMediaConvertSetCutTime(h, std::llround(c.range.first * 1e6),
                                                                    std::llround(c.range.second * 1e6));
                                          apiMediaConvertSetVcodec(h, "copy");
                                          apiMediaConvertSetAcodec(h, "copy");
                                      }),
                  0);
        const std::vector<int> got = PictureNumbers::read(output);
        const std::vector<int> want = wanted(c.clip, {c.range});
        ASSERT_FALSE(want.empty());
        const auto first = std::find(got.begin(), got.end(), want.front());
        ASSERT_NE(first, got.end()) << PictureNumbers::describe(got) << " for " << PictureNumbers::describe(want);
        EXPECT_TRUE(got.end() - first >= static_cast<std::ptrdiff_t>(want.size()) &&
                    std::equal(want.begin(), want.end(), first))
            << PictureNumbers::describe(got) << " for " << PictureNumbers::describe(want);
        // Before the range: the pictures from the key picture the copy starts at, in order.
        const std::vector<int> before(got.begin(), first);
        EXPECT_EQ(before, PictureNumbers::range(want.front() - static_cast<int>(before.size()), want.front() - 1))
            << PictureNumbers::describe(got);
    }
}

// An AVI keeps no start time per stream: the decoder's delay of B-pictures plays the source's sound two frames
// before its first picture. An encoded .avi that starts with the source's start keeps that lead (its video waits
// behind empty chunks, frames a reader passes over) and all the sound over its ranges, not the sound cut to where
// its pictures start.
TEST(AviPictures, EncodedOutputsFromTheStartKeepTheSoundBeforeTheFirstPicture) {
    const std::string clip = h264Avi();
    ASSERT_FALSE(clip.empty());
    const std::vector<double> sourceTimes = PictureNumbers::times(clip);
    ASSERT_FALSE(sourceTimes.empty());
    const double lead = sourceTimes.front() - ffprobePacketTimes(clip, "a:0").front();
    ASSERT_NEAR(lead, 0.08, 0.001);
    const double frame = 0.04, soundPacket = 1152.0 / 44100;
    enum class Path { Cut, WholeEncoded, Removed };
    struct Case {
        const char* what;
        Path path;
        std::vector<Range> ranges;
    };
    const Case cases[] = {
        {"a cut from the start", Path::Cut, {{0, 1.5}}},
        {"the whole file with its codec named", Path::WholeEncoded, {{0, 0}}},
        {"a range removed", Path::Removed, {{0, 0.496}, {1.456, 0}}},
    };
    const double duration = ffprobe(clip).duration;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string output = MediaFixtures::freshDir("avi-lead") + "/out.avi";
        if (c.path == Path::Removed) {
            Join join;
            for (const auto& [from, to] : c.ranges)
                ASSERT_NE(join.add(clip, from, to > 0 ? to : duration), nullptr);
            ASSERT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
            ASSERT_GE(apiMediaJoinStart(join.h), 0);
        } else {
            ASSERT_GT(enginetest::convert(clip, output,
                                          [&](CONVERT_HANDLE h) {
                                              if (c.path == Path::Cut)
                                                  apiMediaConvertSetCutTime(h, 0,
                                                                            std::llround(c.ranges[0].second * 1e6));
                                              else
                                                  apiMediaConvertSetVcodec(h, "H264");
                                          }),
                      0);
        }
        const std::vector<int> got = PictureNumbers::read(output);
        const std::vector<int> want = wanted(clip, c.ranges);
        EXPECT_EQ(got, want) << PictureNumbers::describe(got) << " for " << PictureNumbers::describe(want);
        const std::vector<double> shown = PictureNumbers::times(output);
        const std::vector<double> sound = ffprobePacketTimes(output, "a:0");
        ASSERT_FALSE(shown.empty());
        ASSERT_FALSE(sound.empty());
        EXPECT_NEAR(shown.front() - sound.front(), lead, frame / 2);
        // The tone sounds 4 s from the source's start.
        double held = 0;
        for (const auto& [from, to] : c.ranges)
            held += std::min(to > 0 ? to : duration, 4.0) - from;
        EXPECT_NEAR(SoundLeadClip::audibleSeconds(output), held, 0.03 + 2 * soundPacket * double(c.ranges.size()));
    }
}
