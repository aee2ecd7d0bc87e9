// XDCAM-like MXF files (MPEG-2 4:2:2 with PCM sound) damaged in their metadata: each job writes what the essence
// holds, its pictures once and in order, or fails saying the file is damaged. Jobs run in a process of their own
// (engine_job_runner); outputs are read with the ffmpeg and ffprobe programs.

#include "mediacore/FaultTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/error.h>
}

using faulttest::damagedCopy;
using faulttest::IsolatedRun;
using faulttest::runIsolated;

namespace {

// `seconds` of numbered pictures, 25 a second, MPEG-2 4:2:2 (a key picture every 12, B-pictures) with PCM, in MXF.
std::string numberedMxf(int seconds = 3) {
    const std::string length = std::to_string(seconds);
    return MediaFixtures::make(seconds == 3 ? "damaged_mxf_numbered.mxf" : "damaged_mxf_numbered_" + length + "s.mxf",
                               PictureNumbers::videoSource("25", seconds) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + length +
                                   " -pix_fmt yuv422p -c:v mpeg2video -b:v 2M -g 12 -bf 2 -c:a pcm_s16le -f mxf");
}

std::string bigEndian(uint64_t value, int size) {
    std::string bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[size - 1 - i] = static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

uint64_t readBigEndian(const std::string& bytes, size_t at, int size) {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The length of the KLV whose key starts at `at` (BER: one byte, or 0x80 + n and n bytes) and where its value starts;
// false past the end.
bool klvLength(const std::string& bytes, size_t at, uint64_t& length, size_t& valueAt) {
    if (at + 17 > bytes.size())
        return false;
    const auto first = static_cast<unsigned char>(bytes[at + 16]);
    const int count = first & 0x80 ? first & 0x7f : 0;
    if (at + 17 + count > bytes.size())
        return false;
    length = count ? readBigEndian(bytes, at + 17, count) : first;
    valueAt = at + 17 + count;
    return true;
}

// Sets the stream offset of a random half of the entries of every index table segment's IndexEntryArray (local tag
// 0x3f0a: entry count, entry length, then per entry a temporal offset, key-frame offset and flags of a byte each and
// the 8-byte stream offset) to a random value below `below` (0: any 64-bit value); the number of offsets changed.
int randomiseIndexOffsets(std::string& bytes, uint64_t below, uint64_t seed) {
    const std::string segmentKey("\x06\x0e\x2b\x34\x02\x53\x01\x01\x0d\x01\x02\x01\x01\x10\x01\x00", 16);
    std::mt19937_64 random(seed);
    int changed = 0;
    for (size_t at = bytes.find(segmentKey); at != std::string::npos; at = bytes.find(segmentKey, at + 16)) {
        uint64_t length = 0;
        size_t item = 0;
        if (!klvLength(bytes, at, length, item) || item + length > bytes.size())
            continue;
        for (const size_t end = item + length; item + 4 <= end; item += 4 + readBigEndian(bytes, item + 2, 2)) {
            if (readBigEndian(bytes, item, 2) != 0x3f0a)
                continue;
            const uint64_t count = readBigEndian(bytes, item + 4, 4), entryLength = readBigEndian(bytes, item + 8, 4);
            std::vector<uint64_t> entries(count);
            std::iota(entries.begin(), entries.end(), 0);
            std::shuffle(entries.begin(), entries.end(), random);
            for (size_t i = 0; i < count / 2; ++i) {
                const uint64_t value = below ? random() % below : random();
                bytes.replace(item + 12 + entries[i] * entryLength + 3, 8, bigEndian(value, 8));
                ++changed;
            }
        }
    }
    return changed;
}

// Every item with local tag `tag` and 8 bytes of value `from` (a rational: numerator, denominator) set to `to`; the
// number of items changed.
int setRationals(std::string& bytes, uint16_t tag, const std::string& from, const std::string& to) {
    const std::string item = bigEndian(tag, 2) + bigEndian(8, 2) + from;
    int changed = 0;
    for (size_t at = bytes.find(item); at != std::string::npos; at = bytes.find(item, at + item.size())) {
        bytes.replace(at + 4, 8, to);
        ++changed;
    }
    return changed;
}

double soundSeconds(const std::string& path) {
    const FfprobeResult probe = ffprobe(path);
    return probe.firstAudio() ? probe.firstAudio()->duration : 0.0;
}

} // namespace

// Every edit rate of the file (its tracks', its index's and its picture descriptor's) says 2147483647/1 where it
// said 25/1: the pictures are read at the rate their MPEG-2 headers state, 25 a second. The file probed as 40 ms
// and 0 fps, Keep Original held 1 picture of 75 and cuts were refused "past the end (40000 µs)".
TEST(DamagedMxf, EditRatesNoPictureTrackHasAreReadAtThePicturesRate) {
    const std::string clean = numberedMxf();
    const std::string twentyFive = bigEndian(25, 4) + bigEndian(1, 4),
                      absurd = bigEndian(0x7fffffff, 4) + bigEndian(1, 4);
    const std::string source = damagedCopy(clean, "damaged_mxf_edit_rate.mxf", [&](std::string& bytes) {
        // EditRate of the tracks, IndexEditRate, the descriptor's SampleRate.
        const int tracks = setRationals(bytes, 0x4b01, twentyFive, absurd);
        const int index = setRationals(bytes, 0x3f0b, twentyFive, absurd);
        const int descriptor = setRationals(bytes, 0x3001, twentyFive, absurd);
        return tracks > 0 && index > 0 && descriptor > 0;
    });
    ASSERT_FALSE(source.empty());
    const std::string dir = MediaFixtures::freshDir("damaged-mxf-rate");
    const std::string temporary = MediaFixtures::freshDir("damaged-mxf-rate-tmp");
    const IsolatedRun probe = runIsolated({"probe", source}, temporary);
    ASSERT_TRUE(probe.ended) << probe.log;
    int64_t durationUs = 0;
    std::istringstream(probe.out) >> durationUs;
    EXPECT_NEAR(durationUs / 1e6, 3.0, 0.05) << probe.out;
    const struct {
        std::vector<std::string> job;
        int first, last;
    } cases[] = {
        {{"convert", source, dir + "/kept.mxf"}, 0, 74},
        {{"convert", source, dir + "/cut.mxf", "1000000", "2000000"}, 25, 49},
        {{"convert", source, dir + "/encoded.mp4"}, 0, 74},
    };
    for (const auto& c : cases) {
        const std::string& output = c.job[2];
        SCOPED_TRACE(output);
        const IsolatedRun run = runIsolated(c.job, temporary);
        ASSERT_TRUE(run.ended) << run.log;
        ASSERT_GT(run.start, 0) << run.log;
        const std::vector<int> numbers = PictureNumbers::read(output);
        EXPECT_EQ(numbers, PictureNumbers::range(c.first, c.last)) << PictureNumbers::describe(numbers);
        EXPECT_NEAR(soundSeconds(output), (c.last - c.first + 1) / 25.0, 0.05);
        EXPECT_NEAR(ffprobe(output).duration, (c.last - c.first + 1) / 25.0, 0.05);
    }
}

// Half the stream offsets of the index table set to random values, within the file's size or anywhere: the MXF
// reader sought by them and counted the edit unit it read by them, so cuts held other pictures (an encoded cut of
// 0.33-0.77 s of a 1 s file held picture 0 alone, 9-19 belong there; one of 1.16-2.40 s of a 3 s file held 1-15
// for 29-59). Every job of the damaged file gives what the same job of the undamaged file gives: where the index
// contradicts the essence, the essence is followed.
TEST(DamagedMxf, IndexOffsetsThatMissTheEssenceAreNotFollowed) {
    const struct {
        int seconds;
        std::vector<std::string> job; // the job's arguments after input and output (range, codecs)
        std::string extension;
        int first, last; // the pictures the job holds; -1: those of the undamaged file's job (a copy ends on a
                         // picture the range needs, past the range)
    } cases[] = {
        {1, {"330000", "770000", "H264", "AAC"}, "mp4", 9, 19},
        {1, {"330000", "770000"}, "mxf", 9, 19},
        {1, {"330000", "770000", "copy", "copy"}, "mov", -1, -1},
        {3, {"1160000", "2400000", "H264", "AAC"}, "mp4", 29, 59},
        {3, {"1160000", "2400000"}, "mxf", 29, 59},
        {3, {"1160000", "2400000", "copy", "copy"}, "mov", -1, -1},
        {3, {"0", "0", "H264", "AAC"}, "mp4", 0, 74},
    };
    const std::string dir = MediaFixtures::freshDir("damaged-mxf-index");
    const std::string temporary = MediaFixtures::freshDir("damaged-mxf-index-tmp");
    int made = 0;
    for (const uint64_t anywhere : {0, 1}) {
        for (const auto& c : cases) {
            const std::string clean = numberedMxf(c.seconds);
            const uint64_t size = std::filesystem::file_size(clean);
            const std::string name =
                "damaged_mxf_index_" + std::to_string(c.seconds) + (anywhere ? "_any" : "") + ".mxf";
            const std::string source = damagedCopy(clean, name, [&](std::string& bytes) {
                return randomiseIndexOffsets(bytes, anywhere ? 0 : size, 53 + c.seconds) > 0;
            });
            ASSERT_FALSE(source.empty());
            const auto run = [&](const std::string& input, const std::string& output) {
                std::vector<std::string> job = {"convert", input, output};
                job.insert(job.end(), c.job.begin(), c.job.end());
                const IsolatedRun ran = runIsolated(job, temporary);
                EXPECT_TRUE(ran.ended && ran.start > 0) << ran.log;
                return PictureNumbers::read(output);
            };
            const std::string output = dir + "/" + std::to_string(++made) + "." + c.extension;
            SCOPED_TRACE(source + " " + c.job[0] + "-" + c.job[1] + (c.job.size() > 2 ? " " + c.job[2] : "") + " ." +
                         c.extension);
            const std::vector<int> numbers = run(source, output);
            const std::string cleanOutput = dir + "/clean" + std::to_string(&c - cases) + "." + c.extension;
            if (c.first < 0 && !std::filesystem::exists(cleanOutput))
                run(clean, cleanOutput);
            const std::vector<int> expected =
                c.first >= 0 ? PictureNumbers::range(c.first, c.last) : PictureNumbers::read(cleanOutput);
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(numbers, expected) << PictureNumbers::describe(numbers) << " for "
                                         << PictureNumbers::describe(expected);
            if (c.first >= 0) {
                EXPECT_NEAR(soundSeconds(output), (c.last - c.first + 1) / 25.0, 0.05);
            }
        }
    }
}

// The middle picture's or sound's essence KLV states a length of 16 MB (its three BER length bytes all ones), past
// the file's end: its packet swallowed the rest of the file, so a convert kept the pictures before it, or the rest of
// the file as sound (an encoded convert of a 3 s file lasted 89.1 s with 43 pictures, Keep Original 1.72 s), and
// only a join noticed. The KLV is read as long as the essence shows it is, up to the next KLV's key: every job
// holds every picture once and sound as long as its pictures.
TEST(DamagedMxf, EssenceLengthPastTheFileIsReadToTheNextKey) {
    const std::string clean = numberedMxf();
    const std::string dir = MediaFixtures::freshDir("damaged-mxf-length");
    const std::string temporary = MediaFixtures::freshDir("damaged-mxf-length-tmp");
    const struct {
        std::vector<std::string> job; // "{in}", "{out}" and "{clean}" stand for the files
        std::string extension;
        std::vector<int> pictures; // empty: those of the same job on the undamaged file
    } cases[] = {
        {{"convert", "{in}", "{out}", "0", "0", "H264", "AAC"}, "mp4", PictureNumbers::range(0, 74)},
        {{"convert", "{in}", "{out}"}, "mxf", PictureNumbers::range(0, 74)},
        {{"convert", "{in}", "{out}", "0", "0", "copy", "copy"}, "mov", PictureNumbers::range(0, 74)},
        {{"convert", "{in}", "{out}", "1000000", "2000000", "H264", "AAC"}, "mp4", PictureNumbers::range(25, 49)},
        {{"convert", "{in}", "{out}", "1000000", "2000000", "copy", "copy"}, "mov", {}},
        {{"join", "{out}", "{in}", "{clean}"}, "mp4", {}},
    };
    // Item type 0x15: picture, 0x16: sound (byte 12 of a generic container element's key).
    for (const int item : {0x15, 0x16}) {
        const std::string source =
            damagedCopy(clean, "damaged_mxf_length_" + std::to_string(item) + ".mxf", [&](std::string& bytes) {
                const std::string prefix("\x06\x0e\x2b\x34\x01\x02\x01\x01\x0d\x01\x03\x01", 12);
                std::vector<size_t> elements;
                for (size_t at = bytes.find(prefix); at != std::string::npos; at = bytes.find(prefix, at + 16))
                    if (at + 17 < bytes.size() && static_cast<unsigned char>(bytes[at + 12]) == item)
                        elements.push_back(at);
                if (elements.empty())
                    return false;
                const size_t at = elements[elements.size() / 2];
                const int lengthBytes = static_cast<unsigned char>(bytes[at + 16]) & 0x7f;
                if (!(bytes[at + 16] & 0x80) || lengthBytes == 0)
                    return false;
                bytes.replace(at + 17, lengthBytes, std::string(lengthBytes, '\xff'));
                return true;
            });
        ASSERT_FALSE(source.empty());
        for (const auto& c : cases) {
            const auto run = [&](const std::string& input, const std::string& output) {
                std::vector<std::string> job;
                for (const std::string& argument : c.job)
                    job.push_back(argument == "{in}"      ? input
                                  : argument == "{out}"   ? output
                                  : argument == "{clean}" ? clean
                                                          : argument);
                const IsolatedRun ran = runIsolated(job, temporary);
                EXPECT_TRUE(ran.ended && ran.start > 0) << ran.log;
            };
            const size_t number = &c - cases;
            const std::string output =
                dir + "/" + std::to_string(item) + "_" + std::to_string(number) + "." + c.extension;
            SCOPED_TRACE(output);
            run(source, output);
            std::vector<int> expected = c.pictures;
            double expectedSeconds = expected.size() / 25.0;
            if (expected.empty()) {
                const std::string cleanOutput = dir + "/clean_" + std::to_string(number) + "." + c.extension;
                if (!std::filesystem::exists(cleanOutput))
                    run(clean, cleanOutput);
                expected = PictureNumbers::read(cleanOutput);
                expectedSeconds = ffprobe(cleanOutput).duration;
                ASSERT_FALSE(expected.empty());
            }
            const std::vector<int> numbers = PictureNumbers::read(output);
            EXPECT_EQ(numbers, expected) << PictureNumbers::describe(numbers) << " for "
                                         << PictureNumbers::describe(expected);
            EXPECT_NEAR(ffprobe(output).duration, expectedSeconds, 0.05);
            EXPECT_NEAR(faulttest::decodedSoundSeconds(output), std::min(expectedSeconds, numbers.size() / 25.0), 0.05);
        }
    }
}

// A DNxHR file (2 s, 25 pictures a second, PCM) whose picture 20 is cut short: its essence KLV shortened with its
// bytes, its bytes removed under the length it states, or the file cut off inside it. The MXF writer takes DNxHD
// pictures of one size only and refused the short one with EPERM, so Keep Original and the copy join failed saying
// the folder could not be written to. Each either writes the readable pictures once with sound as long as they are,
// or fails saying the file is damaged, leaving no file.
TEST(DamagedMxf, DnxhdPictureCutShortIsWrittenAsReadOrCalledDamaged) {
    const std::string clean = MediaFixtures::make(
        "damaged_mxf_dnxhr.mxf", PictureNumbers::videoSource("25", 2, 384, 192) +
                                     " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -pix_fmt yuv422p "
                                     "-c:v dnxhd -profile:v dnxhr_lb -c:a pcm_s16le -f mxf");
    ASSERT_EQ(PictureNumbers::read(clean), PictureNumbers::range(0, 49));
    constexpr int kDamaged = 20;
    constexpr size_t kCut = 3000;
    std::vector<int> allButDamaged = PictureNumbers::range(0, kDamaged - 1);
    const std::vector<int> after = PictureNumbers::range(kDamaged + 1, 49);
    allButDamaged.insert(allButDamaged.end(), after.begin(), after.end());
    // Each edit gets picture kDamaged's essence KLV: where its key starts, where its value starts, its length.
    using Edit = std::function<void(std::string&, size_t, size_t, uint64_t)>;
    const struct {
        std::string name;
        Edit edit;
        std::vector<int> readable; // the pictures a job that writes the readable part holds
    } sources[] = {
        {"shortened",
         [](std::string& bytes, size_t at, size_t valueAt, uint64_t length) {
             bytes.erase(valueAt + length - kCut, kCut);
             const int lengthBytes = static_cast<int>(valueAt - at - 17);
             bytes.replace(at + 17, lengthBytes, bigEndian(length - kCut, lengthBytes));
         },
         allButDamaged},
        {"bytes_removed",
         [](std::string& bytes, size_t, size_t valueAt, uint64_t length) {
             bytes.erase(valueAt + length - kCut, kCut);
         },
         allButDamaged},
        {"truncated",
         [](std::string& bytes, size_t, size_t valueAt, uint64_t length) { bytes.resize(valueAt + length / 2); },
         PictureNumbers::range(0, kDamaged - 1)},
    };
    const auto damage = [](const Edit& edit) {
        return [edit](std::string& bytes) {
            const std::string prefix("\x06\x0e\x2b\x34\x01\x02\x01\x01\x0d\x01\x03\x01", 12);
            int seen = 0;
            for (size_t at = bytes.find(prefix); at != std::string::npos; at = bytes.find(prefix, at + 16)) {
                uint64_t length = 0;
                size_t valueAt = 0;
                if (static_cast<unsigned char>(bytes[at + 12]) != 0x15 || seen++ != kDamaged)
                    continue;
                if (!klvLength(bytes, at, length, valueAt) || valueAt + length > bytes.size() || length <= kCut)
                    return false;
                edit(bytes, at, valueAt, length);
                return true;
            }
            return false;
        };
    };
    const std::string temporary = MediaFixtures::freshDir("damaged-mxf-dnxhd-tmp");
    for (const auto& source : sources) {
        const std::string damaged =
            damagedCopy(clean, "damaged_mxf_dnxhr_" + source.name + ".mxf", damage(source.edit));
        ASSERT_FALSE(damaged.empty()) << source.name;
        const std::string dir = MediaFixtures::freshDir("damaged-mxf-dnxhd");
        std::vector<int> joined = source.readable;
        const std::vector<int> whole = PictureNumbers::range(0, 49);
        joined.insert(joined.end(), whole.begin(), whole.end());
        const struct {
            std::vector<std::string> job;
            std::vector<int> readable;
        } jobs[] = {
            {{"convert", damaged, dir + "/kept.mxf"}, source.readable},
            {{"copyjoin", dir + "/joined.mxf", "0", "0", damaged, clean}, joined},
        };
        for (const auto& job : jobs) {
            const std::string& output = job.job[0] == "convert" ? job.job[2] : job.job[1];
            SCOPED_TRACE(source.name + " " + job.job[0]);
            const IsolatedRun run = runIsolated(job.job, temporary);
            ASSERT_TRUE(run.ended) << run.log;
            if (run.start <= 0) {
                EXPECT_EQ(run.start, AVERROR_INVALIDDATA) << run.log;
                EXPECT_FALSE(std::filesystem::exists(output));
                continue;
            }
            const std::vector<int> numbers = PictureNumbers::read(output);
            EXPECT_EQ(numbers, job.readable) << PictureNumbers::describe(numbers);
            const double seconds = numbers.size() / 25.0;
            EXPECT_NEAR(ffprobe(output).duration, seconds, 0.05);
            EXPECT_NEAR(faulttest::decodedSoundSeconds(output), seconds, 0.05);
        }
    }
}
