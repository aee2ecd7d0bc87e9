// Files whose codecs their own kind of container holds, written back into that kind with nothing set: an editing
// intermediate's DNxHD in MXF, a DVD's MPEG-2 and AC-3 in a .vob, an .m4v (MP4 by another name), H.264 with Opus in
// Matroska. A whole copy keeps every packet; a range and a copy join of ranges keep the source's container and
// codecs, and exactly the ranges' pictures.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using enginetest::convert;

namespace {
std::string tone(int hz) {
    return " -f lavfi -i sine=frequency=" + std::to_string(hz) + ":sample_rate=48000:duration=2 ";
}

struct Source {
    std::string path;
    const char* format; // the format ffprobe names for the source and for every output
    const char* extension;
    bool joinCopies; // a copy join of ranges is copied (MPEG-2's groups of pictures cannot be cut so: encoded)
};

std::vector<Source> sources() {
    const std::string numbered = PictureNumbers::videoSource("25", 2);
    return {
        {MediaFixtures::make("own_h264_opus.mkv",
                             numbered + tone(440) +
                                 "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a libopus"),
         "matroska,webm", ".mkv", true},
        // DNxHR takes pictures from 256x120 on; 1080-line DNxHD is the same codec to a container.
        {MediaFixtures::make("own_dnxhr_pcm.mxf", PictureNumbers::videoSource("25", 2, 384, 192) + tone(440) +
                                                      "-c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p -c:a pcm_s16le"),
         "mxf", ".mxf", true},
        {MediaFixtures::make("own_dvd_ac3_lpcm.vob",
                             PictureNumbers::videoSource("25", 2, 720, 576) + tone(440) + tone(880) +
                                 "-map 0 -map 1 -map 2 -c:v mpeg2video -aspect 16:9 -g 12 -b:v 4M -c:a:0 ac3 "
                                 "-c:a:1 pcm_s16be -f dvd"),
         "mpeg", ".vob", false},
        {MediaFixtures::make("own_ipod.m4v", numbered + tone(440) +
                                                 "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac "
                                                 "-f ipod"),
         "mov,mp4,m4a,3gp,3g2,mj2", ".m4v", true},
    };
}

// The codec names of the file's streams of one type, in order.
std::vector<std::string> codecs(const FfprobeResult& file, const std::string& type) {
    std::vector<std::string> names;
    for (const FfprobeStream& stream : file.streams)
        if (stream.codecType == type)
            names.push_back(stream.codecName);
    return names;
}

// The checksums of the first sound stream's packets, as ffprobe reads them.
std::set<std::string> soundPackets(const std::string& path) {
    const std::vector<std::string> hashes = ffprobePacketHashes(path, "a:0");
    return std::set<std::string>(hashes.begin(), hashes.end());
}

// Numbers of the pictures in [from, to) seconds at 25 fps, the ranges one after the other.
std::vector<int> picturesOf(const std::vector<std::pair<double, double>>& ranges) {
    std::vector<int> numbers;
    for (const auto& [from, to] : ranges) {
        const std::vector<int> run = PictureNumbers::range(int(std::lround(from * 25)), int(std::lround(to * 25)) - 1);
        numbers.insert(numbers.end(), run.begin(), run.end());
    }
    return numbers;
}
} // namespace

// Before: the .mkv's join failed writing its pieces (Opus in .mov), the .mxf's copy was MPEG-2 ("mxf cannot store
// dnxhd") and its join failed, the .vob was written as an SVCD (MPEG-2 encoded again, AC-3 as MP2), and the .m4v's
// ranges and joins were encoded whole ("the output is not MP4, MOV or Matroska").
TEST(OwnFormCopy, WholeCopiesRangesAndCopyJoinsKeepTheSourcesContainerAndCodecs) {
    struct Job {
        const char* name;
        std::vector<std::pair<double, double>> ranges; // empty: the whole file
        bool join;
    };
    const Job jobs[] = {
        {"copy", {}, false},
        {"range", {{0.6, 1.6}}, false},
        {"joined", {{0, 0.4}, {0.8, 2.0}}, true},
    };
    for (const Source& source : sources()) {
        ASSERT_FALSE(source.path.empty());
        const FfprobeResult in = ffprobe(source.path);
        ASSERT_EQ(in.formatName, source.format) << source.path;
        for (const Job& job : jobs) {
            SCOPED_TRACE(source.path + ", " + job.name);
            const std::string output = MediaFixtures::freshDir("own-form") + "/" + job.name + source.extension;
            bool written = false;
            if (job.join) {
                written = jointest::copyJoin(source.path, job.ranges, output);
            } else {
                written = convert(source.path, output, [&](CONVERT_HANDLE h) {
                              if (!job.ranges.empty())
                                  apiMediaConvertSetCutTime(h, std::llround(job.ranges[0].first * 1e6),
                                                            std::llround(job.ranges[0].second * 1e6));
                          }) > 0;
            }
            EXPECT_TRUE(written);
            if (!written)
                continue;
            const FfprobeResult out = ffprobe(output);
            ASSERT_TRUE(out.ok);
            EXPECT_EQ(out.formatName, in.formatName);
            EXPECT_EQ(codecs(out, "video"), codecs(in, "video"));
            ASSERT_NE(out.firstAudio(), nullptr);
            EXPECT_EQ(out.firstAudio()->codecName, in.firstAudio()->codecName);
            // Copied sound is the source's own packets (before, an .m4v's ranges were encoded whole).
            if (!job.join || source.joinCopies) {
                const std::set<std::string> theirs = soundPackets(source.path), ours = soundPackets(output);
                EXPECT_FALSE(ours.empty());
                EXPECT_TRUE(std::includes(theirs.begin(), theirs.end(), ours.begin(), ours.end()))
                    << "the sound was encoded instead of copied";
            }
            const std::vector<int> numbers = PictureNumbers::read(output);
            const std::vector<int> want = job.ranges.empty() ? picturesOf({{0, 2.0}}) : picturesOf(job.ranges);
            EXPECT_EQ(numbers, want) << PictureNumbers::describe(numbers);
            EXPECT_NEAR(out.duration, double(want.size()) / 25, 0.1);
            EXPECT_TRUE(ffmpegDecodesCleanly(output));
        }
    }
}
