// An .m4v of H.264 and AAC whose chunk offset table (stco) is damaged: every job either writes what the readable
// part holds, each picture once with sound as long as its pictures, or fails saying the file is damaged
// (AVERROR_INVALIDDATA, which the windows show as a file that could not be read), leaving no file. Outputs are
// read with the ffmpeg and ffprobe programs.

#include "mediacore/FaultTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/error.h>
}

using faulttest::damagedCopy;

namespace {

// 3 s of numbered pictures, 25 a second (H.264 with B-pictures, a key picture every 12), with AAC, as the ffmpeg
// program writes an .m4v: its index after the media, one chunk offset table per track.
std::string numberedM4v() {
    return MediaFixtures::make("damaged_chunks_numbered.m4v",
                               PictureNumbers::videoSource("25", 3) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -c:v libx264 "
                                   "-preset ultrafast -bf 2 -g 12 -pix_fmt yuv420p -c:a aac");
}

uint32_t word(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<unsigned char>(bytes[at + 3]);
}

void putWord(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
}

// Calls `damage` with where each chunk offset table's entry count stands (after the box's name: version and flags,
// then the count, then the 32-bit offsets); `track` 0 is the first track's table (the pictures'), -1 every table.
// False when the file has none.
bool damageTables(std::string& bytes, int track, const std::function<void(size_t countAt, uint32_t count)>& damage) {
    int seen = 0;
    bool any = false;
    for (size_t at = bytes.find("stco"); at != std::string::npos && at + 12 <= bytes.size();
         at = bytes.find("stco", at + 4), ++seen) {
        if (track >= 0 && seen != track)
            continue;
        const uint32_t count = word(bytes, at + 8);
        if (at + 12 + 4 * size_t(count) > bytes.size())
            return false;
        damage(at + 8, count);
        any = true;
    }
    return any;
}

// Every offset of the table(s), or those of its second half, set by `offset` (entry, the file's size).
std::function<bool(std::string&)> offsets(int track, std::function<uint32_t(uint32_t, size_t)> offset,
                                          bool secondHalf = false) {
    return [=](std::string& bytes) {
        return damageTables(bytes, track, [&](size_t countAt, uint32_t count) {
            for (uint32_t i = secondHalf ? count / 2 : 0; i < count; ++i)
                putWord(bytes, countAt + 4 + 4 * size_t(i), offset(i, bytes.size()));
        });
    };
}

// A job of the engine on `input`, run in this process: Start's result, or the setter's failure.
struct Job {
    std::string name;
    std::string extension;
    std::function<int(const std::string& input, const std::string& output, const std::string& clean)> run;
};

int convert(const std::string& input, const std::string& output, int64_t start = 0, int64_t stop = 0,
            const char* vcodec = nullptr, const char* acodec = nullptr, int64_t limit = 0) {
    CONVERT_HANDLE job = apiMediaConvertCreate();
    int rc = apiMediaConvertSetInputMedia(job, input.c_str());
    if (rc > 0 && (start > 0 || stop > 0))
        rc = apiMediaConvertSetCutTime(job, start, stop);
    if (rc > 0 && vcodec)
        rc = apiMediaConvertSetVcodec(job, vcodec);
    if (rc > 0 && acodec)
        rc = apiMediaConvertSetAcodec(job, acodec);
    if (rc > 0 && limit > 0)
        rc = apiMediaConvertSetLimitFileSize(job, limit);
    if (rc > 0)
        rc = apiMediaConvertSetOutputPath(job, output.c_str());
    if (rc > 0)
        rc = faulttest::convertGuarded(job);
    apiMediaConvertClose(job);
    return rc;
}

// The windows add each clip and start; a clip refused when added makes Start fail with the refusal's code.
int join(const std::string& output, const std::vector<std::string>& inputs, bool copy) {
    JOIN_HANDLE job = apiMediaJoinCreate();
    for (const std::string& input : inputs)
        apiMediaJoinAddMediaClip(job, input.c_str(), 0, 0);
    int rc = 1;
    if (copy)
        rc = std::min(apiMediaJoinSetVideoCodec(job, "copy"), apiMediaJoinSetAudioCodec(job, "copy"));
    if (rc > 0)
        rc = apiMediaJoinSetOutputPath(job, output.c_str());
    if (rc > 0)
        rc = faulttest::joinGuarded(job);
    apiMediaJoinClose(job);
    return rc;
}

const std::vector<Job>& jobs() {
    static const std::vector<Job> all = {
        {"keep original", "m4v", [](auto& in, auto& out, auto&) { return convert(in, out); }},
        {"cut", "m4v", [](auto& in, auto& out, auto&) { return convert(in, out, 500000, 2000000); }},
        {"encoded", "mp4", [](auto& in, auto& out, auto&) { return convert(in, out, 0, 0, "H264", "AAC"); }},
        {"split piece", "m4v", [](auto& in, auto& out, auto&) { return convert(in, out, 1500000, 3000000); }},
        {"split by size", "m4v", [](auto& in, auto& out, auto&) { return convert(in, out, 0, 0, 0, 0, 60000); }},
        {"copy join", "m4v",
         [](auto& in, auto& out, auto& clean) {
             return join(out, {in, clean}, true);
         }},
        {"encoded join", "mp4",
         [](auto& in, auto& out, auto& clean) {
             return join(out, {in, clean}, false);
         }},
    };
    return all;
}

} // namespace

// Chunk tables no picture can be read through: an entry count of 2^31 - 1 (the reader refused the header for want
// of memory), the pictures' offsets past the file's end or at random bytes within it, every offset random. Jobs
// failed with the memory alert, split by size with the full-disk alert (EFBIG), the copy join with "the clips
// differ" (an unknown pixel format), joins of a file with no picture readable with "nothing to write", and the
// encoded join succeeded with 3 s of black pictures the job made up. Every job now fails saying the file is
// damaged.
TEST(DamagedChunkTable, TableNoPictureCanBeReadThroughFailsEveryJobAsDamaged) {
    const std::string clean = numberedM4v();
    ASSERT_EQ(PictureNumbers::read(clean), PictureNumbers::range(0, 74));
    std::mt19937 random(61);
    const struct {
        std::string name;
        std::function<bool(std::string&)> damage;
    } sources[] = {
        {"count",
         [](std::string& bytes) {
             return damageTables(bytes, 0, [&](size_t at, uint32_t) { putWord(bytes, at, 0x7fffffff); });
         }},
        {"past_end", offsets(0, [](uint32_t i, size_t size) { return uint32_t(size + 1000 + 5000 * i); })},
        {"inside", offsets(0, [&](uint32_t, size_t size) { return uint32_t(random() % size); })},
        {"random", offsets(-1, [&](uint32_t, size_t) { return uint32_t(random()); })},
    };
    for (const auto& source : sources) {
        const std::string damaged = damagedCopy(clean, "damaged_chunks_" + source.name + ".m4v", source.damage);
        ASSERT_FALSE(damaged.empty()) << source.name;
        const std::string dir = MediaFixtures::freshDir("damaged-chunks-unreadable");
        for (const Job& job : jobs()) {
            SCOPED_TRACE(source.name + ": " + job.name);
            const std::string output = dir + "/" + std::to_string(&job - jobs().data()) + "." + job.extension;
            EXPECT_EQ(job.run(damaged, output, clean), AVERROR_INVALIDDATA);
            EXPECT_FALSE(std::filesystem::exists(output));
        }
    }
}

// The second half of the pictures' chunk offsets (or of every track's) past the file's end: the pictures end at
// the first of them, as the ffmpeg program reads the file. With the sound whole, Keep Original wrote 1.56 s of
// pictures under 3 s of sound, and a join held the last readable picture 1.44 s over it. Every job holds the
// readable pictures once, its sound ends with them and its header states their length.
TEST(DamagedChunkTable, PicturesPastTheFilesEndEndItsSoundToo) {
    const std::string clean = numberedM4v();
    const auto pastEnd = [](uint32_t i, size_t size) { return uint32_t(size + 1000 + 5000 * i); };
    const struct {
        std::string name;
        std::function<bool(std::string&)> damage;
    } sources[] = {
        {"pictures_half_past_end", offsets(0, pastEnd, true)},
        {"tracks_half_past_end", offsets(-1, pastEnd, true)},
    };
    for (const auto& source : sources) {
        const std::string damaged = damagedCopy(clean, "damaged_chunks_" + source.name + ".m4v", source.damage);
        ASSERT_FALSE(damaged.empty()) << source.name;
        const std::vector<int> readable = PictureNumbers::read(damaged);
        ASSERT_GT(readable.size(), 25u) << PictureNumbers::describe(readable);
        ASSERT_LT(readable.size(), 60u) << PictureNumbers::describe(readable);
        std::vector<int> joined = readable;
        for (int n = 0; n < 75; ++n)
            joined.push_back(n);
        const std::string dir = MediaFixtures::freshDir("damaged-chunks-readable");
        for (const Job& job : jobs()) {
            if (job.name != "keep original" && job.name != "encoded" && job.name.find("join") == std::string::npos)
                continue;
            SCOPED_TRACE(source.name + ": " + job.name);
            const std::string output = dir + "/" + std::to_string(&job - jobs().data()) + "." + job.extension;
            ASSERT_GT(job.run(damaged, output, clean), 0);
            const std::vector<int> numbers = PictureNumbers::read(output);
            const bool joins = job.name.find("join") != std::string::npos;
            EXPECT_EQ(numbers, joins ? joined : readable) << PictureNumbers::describe(numbers);
            // Where the last picture ends: a picture shown after one whose chunk is lost keeps its time.
            const std::vector<double> times = PictureNumbers::times(output);
            ASSERT_FALSE(times.empty());
            const double pictures = times.back() + 1 / 25.0;
            EXPECT_NEAR(ffprobe(output).duration, pictures, 0.05);
            // The sound ends with the last picture whose chunk is readable; the pictures reordered after it are
            // shown a few hundredths of a second longer.
            const double sound = faulttest::decodedSoundSeconds(output);
            EXPECT_LE(sound, pictures + 0.05);
            EXPECT_GE(sound, pictures - 0.2);
        }
    }
}
