// A size limit that stops the reading once the range's last picture has been read: the pictures the encoder still
// holds are all written, and the run holds the whole range. Its stated end must then be the range's, not the end of
// its last picture: a file's last picture can state a millisecond (an .mp4 written from pictures at irregular
// steps), and a next piece starting there, inside that picture, held it again.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using enginetest::Job;

namespace {

struct Chain {
    std::vector<int> numbers; // the pictures of every piece, in order
    size_t probed = 0;        // the pictures of every piece, as the ffprobe program counts them
    bool failed = false;
};

// Pieces of [startUs, stopUs) under `limit` bytes, each from the one before's stated end, as a split by size chains
// them.
Chain chainPieces(const std::string& source, int64_t startUs, int64_t stopUs, int64_t limit, const std::string& dir) {
    Chain chain;
    for (int piece = 0; piece < 6; ++piece) {
        const std::string file = dir + "/piece" + std::to_string(piece) + ".mp4";
        Job job;
        if (apiMediaConvertSetInputMedia(job.h, source.c_str()) <= 0 ||
            apiMediaConvertSetCutTime(job.h, startUs, stopUs) <= 0 ||
            apiMediaConvertSetLimitFileSize(job.h, limit) <= 0 ||
            apiMediaConvertSetOutputPath(job.h, file.c_str()) <= 0 || apiMediaConvertStart(job.h) <= 0) {
            chain.failed = true;
            return chain;
        }
        EXPECT_LE(static_cast<int64_t>(fs::file_size(file)), limit) << "piece " << piece;
        const std::vector<int> numbers = PictureNumbers::read(file);
        chain.numbers.insert(chain.numbers.end(), numbers.begin(), numbers.end());
        chain.probed += ffprobePacketTimes(file, "v:0").size();
        const int64_t end = apiMediaConvertGetLimitedEnd(job.h);
        fs::remove(file);
        if (end <= 0)
            return chain;
        if (end <= startUs) {
            chain.failed = true;
            return chain;
        }
        startUs = end;
    }
    chain.failed = true; // more pieces than the range can need
    return chain;
}

} // namespace

// The limits just below the smallest under which the range is one piece: there, what the limit judges the encoder
// still to hold first passes the limit at the last packet read. The pictures before the last 0.4 s carry noise, so
// that the clean ones the encoder holds at the end take far less than that judgement (the average of those written
// so far), and all of them fit once the reading has stopped. The run keeps to one processor, so that the pictures
// the encoder holds (one more a thread) do not go with the machine's cores.
TEST(LimitedLastPicture, PieceThatHoldsTheLastPictureEndsWhereTheRangeEnds) {
    std::string args = PictureNumbers::videoSource("25", 3);
    // Inside the closing quote: steps of 0.055 and 0.025 s, which leave the last picture a length of 1 ms in the .mp4.
    args.insert(args.size() - 1,
                ",settb=1/1000,setpts='(N*0.04+0.015*mod(N\\,2))/TB',noise=alls=40:allf=t:enable='lt(t\\,2.6)'");
    const std::string clip = MediaFixtures::make(
        "numbered_h264_3s_noisy_irregular_short_last.mp4",
        args + " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -c:v libx264 -preset ultrafast "
               "-pix_fmt yuv420p -g 25 -c:a aac -fps_mode passthrough -shortest");
    ASSERT_FALSE(clip.empty());
    ASSERT_EQ(PictureNumbers::read(clip), PictureNumbers::range(0, 74));
    const FfprobeResult source = ffprobe(clip);
    ASSERT_TRUE(source.ok && source.firstVideo());
    const std::vector<double> times = ffprobePacketTimes(clip, "v:0");
    ASSERT_EQ(times.size(), 75u);
    ASSERT_LT(source.firstVideo()->duration + 0.002, source.duration) << "the last picture must end before the file";

    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    struct Restore {
        const cpu_set_t& set;
        ~Restore() { sched_setaffinity(0, sizeof set, &set); }
    } restore{allowed};

    const int first = 50;
    const int64_t startUs = std::llround(times[first] * 1e6);
    const int64_t stopUs = std::llround(source.duration * 1e6);
    const std::vector<int> wanted = PictureNumbers::range(first, 74);
    const std::string dir = MediaFixtures::freshDir("limited-last-picture");
    const std::string probe = dir + "/probe.mp4";
    ASSERT_GT(
        enginetest::convert(clip, probe, [&](CONVERT_HANDLE h) { apiMediaConvertSetCutTime(h, startUs, stopUs); }), 0);
    ASSERT_EQ(PictureNumbers::read(probe), wanted);
    const int64_t wholeBytes = static_cast<int64_t>(fs::file_size(probe));
    fs::remove(probe);

    auto onePiece = [&](int64_t limit) {
        Job job;
        const bool whole = apiMediaConvertSetInputMedia(job.h, clip.c_str()) > 0 &&
                           apiMediaConvertSetCutTime(job.h, startUs, stopUs) > 0 &&
                           apiMediaConvertSetLimitFileSize(job.h, limit) > 0 &&
                           apiMediaConvertSetOutputPath(job.h, probe.c_str()) > 0 && apiMediaConvertStart(job.h) > 0 &&
                           apiMediaConvertGetLimitedEnd(job.h) == 0;
        fs::remove(probe);
        return whole;
    };
    int64_t low = 0, high = 8 * wholeBytes + 65536; // under low more than one piece, under high one
    ASSERT_TRUE(onePiece(high));
    while (high - low > 1) {
        const int64_t middle = low + (high - low) / 2;
        (onePiece(middle) ? high : low) = middle;
    }
    for (int64_t below = 1; below <= 64; below += 9) {
        const int64_t limit = high - below;
        SCOPED_TRACE("limit " + std::to_string(limit) + ", one piece from " + std::to_string(high));
        const Chain chain = chainPieces(clip, startUs, stopUs, limit, dir);
        ASSERT_FALSE(chain.failed);
        EXPECT_EQ(chain.numbers, wanted) << PictureNumbers::describe(chain.numbers);
        EXPECT_EQ(chain.probed, wanted.size());
    }
}
