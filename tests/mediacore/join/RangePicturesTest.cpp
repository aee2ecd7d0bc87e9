// Copy joins of ranges keep each picture whose start time lies in a range, once, on clips that start their video
// after 0 or whose range ends fall inside a picture: a kept range and the same range removed add up to the clip.
#include "mediacore/JoinTestSupport.h"

#include "read/PictureRange.h"

#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace jointest;

namespace {
struct Source {
    const char* what;
    const char* name;
    std::string args; // the ffmpeg program's arguments that write it
};

// 25 pictures a second, 8 s, a key frame only every 250 pictures unless asked otherwise.
std::string numbered(const std::string& videoCodec, const std::string& before = "") {
    return before + PictureNumbers::videoSource("25", 8) +
           " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=8 " + videoCodec + " -c:a aac -b:a 64k";
}

const std::string kH264 = "-c:v libx264 -preset veryfast -pix_fmt yuv420p";
const std::string kHevc = "-c:v libx265 -preset ultrafast -x265-params log-level=error";

const Source kSources[] = {
    {"H.264 .mp4 from 0", "range_h264.mp4", numbered(kH264)},
    {"H.264 .mkv (video from 0.021 s)", "range_h264.mkv", numbered(kH264)},
    {"HEVC .mkv (video from 0.021 s)", "range_hevc.mkv", numbered(kHevc)},
    {"H.264 .mkv, video 0.3 s after the sound", "range_late.mkv", numbered(kH264, "-itsoffset 0.3 ")},
    {"H.264 .mp4, video 0.3 s after the sound", "range_late.mp4", numbered(kH264, "-itsoffset 0.3 ")},
    {"MJPEG .mkv, every picture a key frame", "range_mjpeg.mkv", numbered("-c:v mjpeg -q:v 3")},
};

double fileStart(const std::string& path) {
    return ffprobe(path).startTime;
}

// The numbers of the pictures whose start time on the file's timeline lies in [from, to), or outside it.
std::vector<int> picturesOf(const std::string& path, double from, double to, bool inside) {
    const std::vector<int> numbers = PictureNumbers::read(path);
    const std::vector<double> times = PictureNumbers::times(path);
    const double origin = fileStart(path);
    std::vector<int> chosen;
    for (size_t i = 0; i < numbers.size() && i < times.size(); ++i) {
        const double t = times[i] - origin;
        if ((t >= from - 1e-6 && t < to - 1e-6) == inside)
            chosen.push_back(numbers[i]);
    }
    return chosen;
}

std::vector<int> joined(const std::string& clip, const std::vector<std::pair<double, double>>& ranges,
                        const std::string& output) {
    return copyJoin(clip, ranges, output) ? PictureNumbers::read(output) : std::vector<int>{};
}
} // namespace

TEST(RangePictures, KeptAndRemovedRangesAddUpToTheClip) {
    const std::pair<double, double> ranges[] = {{1.0, 4.07}, {2.00, 5.02}};
    for (const Source& source : kSources) {
        const std::string clip = MediaFixtures::make(source.name, source.args);
        ASSERT_FALSE(clip.empty()) << source.what;
        const double duration = ffprobe(clip).duration;
        for (const auto& [from, to] : ranges) {
            SCOPED_TRACE(std::string(source.what) + ", " + std::to_string(from) + "-" + std::to_string(to));
            const std::string dir = MediaFixtures::freshDir("range-pictures");
            const std::string ext = std::string(source.name).substr(std::string(source.name).rfind('.'));
            const std::vector<int> kept = joined(clip, {{from, to}}, dir + "/kept" + ext);
            const std::vector<int> removed = joined(clip, {{0, from}, {to, duration}}, dir + "/removed" + ext);
            const std::vector<int> wantKept = picturesOf(clip, from, to, true);
            const std::vector<int> wantRemoved = picturesOf(clip, from, to, false);
            EXPECT_EQ(kept, wantKept) << PictureNumbers::describe(kept) << " for "
                                      << PictureNumbers::describe(wantKept);
            EXPECT_EQ(removed, wantRemoved)
                << PictureNumbers::describe(removed) << " for " << PictureNumbers::describe(wantRemoved);
        }
    }
}

// Removing a range as the editor does with the source's own streams: each part around it converted on its own with
// the range (nothing else set), the parts then joined by copy. A part holding no key frame is encoded with the
// copied part's stream settings, so the two still join by copy.
TEST(RangePictures, PartsWrittenAloneJoinByCopyWithoutTheRange) {
    struct Case {
        const char* what;
        std::string clip;
        double from, to;
    };
    const Case cases[] = {
        {"the part after the range holds no key frame",
         MediaFixtures::make("range_one_key.mp4",
                             PictureNumbers::videoSource("25", 8) +
                                 " -c:v libx264 -preset veryfast -pix_fmt yuv420p -sc_threshold 0"),
         1.00, 4.07},
        {"a slideshow",
         MediaFixtures::make("range_slides.mp4", PictureNumbers::videoSource("0.2", 40) +
                                                     " -c:v libx264 -preset veryfast -pix_fmt yuv420p"),
         3.0, 12.0},
        {"a clip cut by copy, whose edit list hides the pictures before its start",
         MediaFixtures::make(
             "range_edit_list_from_2.5.mp4",
             "-ss 2.5 -i " +
                 MediaFixtures::quote(MediaFixtures::make(
                     "range_two_second_keys.mp4",
                     numbered("-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 50 -sc_threshold 0"))) +
                 " -c copy"),
         1.00, 2.07},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.clip.empty());
        const std::string dir = MediaFixtures::freshDir("range-parts");
        const std::string parts[] = {dir + "/part1.mp4", dir + "/part2.mp4"};
        const std::pair<double, double> ranges[] = {{0, c.from}, {c.to, ffprobe(c.clip).duration}};
        for (int i = 0; i < 2; ++i)
            ASSERT_GT(enginetest::convert(c.clip, parts[i],
                                          [&](CONVERT_HANDLE h) {
                                              apiMediaConvertSetCutTime(h, std::llround(ranges[i].first * 1e6),
                                                                        std::llround(ranges[i].second * 1e6));
                                          }),
                      0);
        Join join;
        ASSERT_NE(join.add(parts[0]), nullptr);
        ASSERT_NE(join.add(parts[1]), nullptr);
        const std::string output = dir + "/joined.mp4";
        ASSERT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
        ASSERT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
        ASSERT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
        ASSERT_GE(apiMediaJoinStart(join.h), 0);
        const std::vector<int> got = PictureNumbers::read(output);
        const std::vector<int> want = picturesOf(c.clip, c.from, c.to, false);
        EXPECT_EQ(got, want) << PictureNumbers::describe(got) << " for " << PictureNumbers::describe(want);
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}

TEST(RangePictures, APointInsideAPictureMovesToTheNextPictureStartAfterASeek) {
    // Key frames every second: a time past the first lands the reader on a later one, and with reordered pictures
    // the packets right after it carry no decoding time.
    const std::string clip = MediaFixtures::make("range_hevc_keys.mkv", numbered(kHevc + " -g 25"));
    ASSERT_FALSE(clip.empty());
    const std::vector<double> times = PictureNumbers::times(clip);
    ASSERT_GE(times.size(), 200u);
    const double origin = fileStart(clip);
    const auto us = [&](size_t picture, double after) {
        return int64_t(std::llround((times[picture] - origin + after) * 1e6));
    };
    for (size_t picture = 20; picture < 60; ++picture) {
        const std::vector<mediacore::PictureRange::Range> ranges = {{us(picture, 0.01), us(picture + 5, 0.01)}};
        const auto aligned = mediacore::PictureRange::aligned(clip, ranges);
        ASSERT_EQ(aligned.size(), 1u);
        EXPECT_NEAR(double(aligned[0].first), double(us(picture + 1, 0)), 1000.0) << "inside picture " << picture;
        EXPECT_NEAR(double(aligned[0].second), double(us(picture + 6, 0)), 1000.0) << "inside picture " << picture;
    }
}

// A transport stream's seek lands by bytes near the time, often inside a group of pictures: an MPEG-2 P-picture
// sent three pictures ahead of its place lies before the landing and starts after the time. The ranges the easy
// cutter and the splitter align still start on the first picture starting at or after their start, and a range to
// the file's end ends where its last picture does.
TEST(RangePictures, TransportStreamRangesAlignOnThePictureAfterTheirEnds) {
    struct Case {
        const char* what;
        std::string clip;
    };
    const Case cases[] = {
        {"DVB-like MPEG-2 .ts, clock wrapping", NumberedClips::dvbTransport()},
        {"HDV-like MPEG-2 .m2t, pixels 4:3", NumberedClips::hdvTransport()},
        {"AVCHD-like H.264 1080i .mts", NumberedClips::avchdTransport()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.clip.empty());
        const std::vector<double> starts = NumberedClips::pictureStarts(c.clip);
        ASSERT_EQ(PictureNumbers::read(c.clip), PictureNumbers::range(0, 99));
        ASSERT_EQ(starts.size(), 100u);
        const auto us = [](double seconds) { return int64_t(std::llround(seconds * 1e6)); };
        std::vector<mediacore::PictureRange::Range> ranges;
        for (size_t picture = 1; picture + 6 < starts.size(); ++picture)
            ranges.emplace_back(us(starts[picture] + 0.015), us(starts[picture + 5] + 0.015));
        const double lastEnd = starts.back() + (starts.back() - starts[starts.size() - 2]);
        ranges.emplace_back(us(starts[50] + 0.015), us(lastEnd + 0.01));
        const auto aligned = mediacore::PictureRange::aligned(c.clip, ranges);
        ASSERT_EQ(aligned.size(), ranges.size());
        for (size_t picture = 1; picture + 6 < starts.size(); ++picture) {
            EXPECT_NEAR(double(aligned[picture - 1].first), double(us(starts[picture + 1])), 1000.0)
                << "from inside picture " << picture;
            EXPECT_NEAR(double(aligned[picture - 1].second), double(us(starts[picture + 6])), 1000.0)
                << "to inside picture " << picture + 5;
        }
        EXPECT_NEAR(double(aligned.back().first), double(us(starts[51])), 1000.0);
        EXPECT_NEAR(double(aligned.back().second), double(us(lastEnd)), 1000.0) << "to the end";
    }
}

// H.264 4:2:2 10-bit at 1280x720 and 25 pictures a second is a shape QuickTime also knows as AVC-Intra: the pieces
// a copy join cuts its ranges into, and a cut written as .mov, still hold the source's pictures.
TEST(RangePictures, TenBit422At720pCopiesThroughQuickTime) {
    const std::string clip = MediaFixtures::make(
        "range_h264_422_10bit_720p.mkv",
        NumberedClips::videoThen("scale=1280:720:flags=neighbor") +
            " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 -c:v libx264 -preset ultrafast "
            "-pix_fmt yuv422p10le -g 50 -c:a aac -b:a 64k");
    ASSERT_FALSE(clip.empty());
    ASSERT_EQ(PictureNumbers::read(clip), PictureNumbers::range(0, 99));
    const double duration = ffprobe(clip).duration;
    std::vector<int> around = PictureNumbers::range(0, 24);
    for (int n = 65; n <= 99; ++n)
        around.push_back(n);
    struct Case {
        const char* output;
        std::vector<std::pair<double, double>> ranges; // joined by copy; one range alone is converted
        std::vector<int> pictures;
    };
    const Case cases[] = {
        {"removed.mkv", {{0, 1.0}, {2.6, duration}}, around},
        {"removed.mov", {{0, 1.0}, {2.6, duration}}, around},
        {"cut.mov", {{1.0, 3.0}}, PictureNumbers::range(25, 74)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string output = MediaFixtures::freshDir("range-422") + "/" + c.output;
        std::vector<int> got;
        if (c.ranges.size() > 1) {
            got = joined(clip, c.ranges, output);
        } else {
            const auto [from, to] = c.ranges.front();
            EXPECT_GT(enginetest::convert(clip, output,
                                          [&](CONVERT_HANDLE h) {
                                              apiMediaConvertSetCutTime(h, std::llround(from * 1e6),
                                                                        std::llround(to * 1e6));
                                          }),
                      0);
            got = PictureNumbers::read(output);
        }
        EXPECT_EQ(got, c.pictures) << PictureNumbers::describe(got);
        const std::string stream = captureOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                                 "stream=profile,pix_fmt -of csv=p=0 " +
                                                 MediaFixtures::quote(output) + " 2>/dev/null");
        EXPECT_EQ(stream, "High 4:2:2,yuv422p10le\n");
    }
}
