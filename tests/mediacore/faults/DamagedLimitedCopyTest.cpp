// A copy under a size limit of a file that lost pictures to damage says where it stopped after the pictures it
// holds, not at the first picture the source itself lacks: a caller chaining pieces starts the next one there. A cut
// under a size limit of a file whose sound in the range does not decode keeps its pictures and leaves the sound out,
// as the job without a limit does.

#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/FaultTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 0.04;

// 6 s of numbered MPEG-2 pictures (B-frames, a key picture every 12) with MP2 sound in a program stream, the start
// codes of the pictures in its second quarter of bytes damaged: those pictures are lost, the rest read.
std::string programStreamWithLostPictures() {
    const std::string clean =
        MediaFixtures::make("limited_numbered.mpg", PictureNumbers::videoSource("25", 6) +
                                                        " -f lavfi -i sine=duration=6 -c:v mpeg2video -b:v 1M -g 12 "
                                                        "-bf 2 -c:a mp2 -f vob");
    return faulttest::damagedCopy(clean, "limited_numbered_lost.mpg", [](std::string& bytes) {
        int damaged = 0;
        const std::string picture("\0\0\1\0", 4);
        for (size_t at = bytes.find(picture, bytes.size() / 4); at != std::string::npos && at < bytes.size() / 2;
             at = bytes.find(picture, at + 4), ++damaged)
            bytes[at + 2] = 7;
        return damaged > 0;
    });
}

struct Piece {
    std::vector<int> numbers;
    int64_t limitedEndUs = 0;
};

Piece copyPiece(const std::string& source, int64_t startUs, int64_t limit, const std::string& file) {
    Piece piece;
    enginetest::Job job;
    EXPECT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0);
    if (startUs > 0) {
        EXPECT_GT(apiMediaConvertSetCutTime(job.h, startUs, 6'000'000), 0);
    }
    EXPECT_GT(apiMediaConvertSetVcodec(job.h, "copy"), 0);
    EXPECT_GT(apiMediaConvertSetAcodec(job.h, "copy"), 0);
    EXPECT_GT(apiMediaConvertSetLimitFileSize(job.h, limit), 0);
    EXPECT_GT(apiMediaConvertSetOutputPath(job.h, file.c_str()), 0);
    EXPECT_GT(apiMediaConvertStart(job.h), 0) << file;
    piece.numbers = PictureNumbers::read(file);
    piece.limitedEndUs = apiMediaConvertGetLimitedEnd(job.h);
    return piece;
}

// `seconds` of numbered pictures with E-AC-3 in a transport stream whose every second sound frame says stream
// type 3, which no decoder takes: the frames between are decoded against them and give nothing either, but for the
// last one where their count is odd (as it is in 4 s and in 12 s).
std::string eac3WithReservedFrames(int seconds = 4) {
    const std::string length = std::to_string(seconds);
    const std::string clean = MediaFixtures::make(
        "limited_eac3_" + length + "s.ts", PictureNumbers::videoSource("25", seconds) +
                                               " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + length +
                                               " -c:v libx264 -preset ultrafast -c:a eac3 -b:a 192k");
    return faulttest::damagedCopy(clean, "limited_eac3_" + length + "s_reserved.ts", [](std::string& bytes) {
        // Each PID's payload bytes (after the PES headers) by where they lie in the file.
        std::map<int, std::vector<size_t>> payloads;
        const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
        for (size_t p = 0; p + 188 <= bytes.size(); p += 188) {
            const int adaptation = (byte(p + 3) >> 4) & 3;
            if (byte(p) != 0x47 || !(adaptation & 1))
                continue;
            size_t at = p + 4 + (adaptation == 3 ? 1 + byte(p + 4) : 0);
            if ((byte(p + 1) & 0x40) && at + 9 < p + 188 && bytes.compare(at, 3, std::string("\0\0\1", 3)) == 0)
                at += 9 + byte(at + 8);
            std::vector<size_t>& payload = payloads[((byte(p + 1) & 0x1f) << 8) | byte(p + 2)];
            for (; at < p + 188; ++at)
                payload.push_back(at);
        }
        int marked = 0;
        for (const auto& [pid, at] : payloads) {
            const auto data = [&](size_t i) { return byte(at[i]); };
            // E-AC-3 frames one after another: the sync word, then the stream type (2 bits) and the frame's size.
            for (size_t i = 0, frame = 0; i + 4 < at.size() && data(i) == 0x0B && data(i + 1) == 0x77; ++frame) {
                const size_t size = 2 * ((((data(i + 2) & 7) << 8) | data(i + 3)) + 1);
                if (frame % 2 == 1) {
                    bytes[at[i + 2]] = static_cast<char>(data(i + 2) | 0xC0);
                    ++marked;
                }
                i += size;
            }
        }
        return marked > 50;
    });
}

} // namespace

// The E-AC-3 .ts encoded, whole or cut at 1-3 s, with and without a size limit: where nothing of its sound in the
// range decodes, the pictures are kept and the sound is left out (named by apiMediaConvertGetLeftOutSound), as a
// whole convert leaves out a track nothing of which decodes; the whole file keeps the one frame that decodes (its
// last), as the ffmpeg program does. Before, the cut failed "nothing decodable in the range for the audio", with or
// without a limit (the file's last frame decoded, past the range), and so did the whole file under a limit of half
// of it, where without a limit it was written: a limit only shortens what the job writes.
TEST(DamagedLimitedCopy, UndecodableSoundInTheRangeIsLeftOut) {
    const std::string source = eac3WithReservedFrames();
    ASSERT_FALSE(source.empty());
    const double sourceSound = faulttest::decodedSoundSeconds(source);
    ASSERT_LT(sourceSound, 0.1);
    ASSERT_GT(sourceSound, 0.0) << "the last frame no longer decodes";
    const int64_t size = static_cast<int64_t>(fs::file_size(source));
    const struct {
        const char* name;
        int64_t startUs, stopUs; // 0, 0: the whole file
        int64_t limit;           // 0: none
        bool endsEarly;          // the limit ends the file before the range does
        bool keepsSound;         // the frame that decodes lies in the range
    } cases[] = {
        {"cut", 1'000'000, 3'000'000, 0, false, false},
        {"cut_limited", 1'000'000, 3'000'000, size / 5, true, false},
        {"whole", 0, 0, 0, false, true},
        {"whole_limited_half", 0, 0, size / 2, true, false},
        {"whole_limited_above", 0, 0, size * 2, false, true},
    };
    const std::string dir = MediaFixtures::freshDir("limited-eac3");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enginetest::Job job;
        const std::string out = dir + "/" + c.name + ".mp4";
        ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0);
        if (c.stopUs > 0) {
            ASSERT_GT(apiMediaConvertSetCutTime(job.h, c.startUs, c.stopUs), 0);
        }
        ASSERT_GT(apiMediaConvertSetVcodec(job.h, "H264"), 0);
        ASSERT_GT(apiMediaConvertSetAcodec(job.h, "AAC"), 0);
        if (c.limit > 0) {
            ASSERT_GT(apiMediaConvertSetLimitFileSize(job.h, c.limit), 0);
        }
        ASSERT_GT(apiMediaConvertSetOutputPath(job.h, out.c_str()), 0);
        std::atomic<bool> ended{false};
        std::vector<int> progress;
        std::thread watch([&] {
            while (!ended.load())
                if (const int now = apiMediaConvertGetProgress(job.h); progress.empty() || now != progress.back())
                    progress.push_back(now);
        });
        const int rc = faulttest::convertGuarded(job.h);
        ended.store(true);
        watch.join();
        progress.push_back(apiMediaConvertGetProgress(job.h));
        EXPECT_GT(rc, 0) << out;
        if (rc <= 0)
            continue;
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << ::testing::PrintToString(progress);
        EXPECT_EQ(progress.back(), 100);

        // The pictures of the range, from its first on without a gap; all of them unless the limit ended the file.
        const int first = static_cast<int>(c.startUs / 40'000);
        const int last = c.stopUs > 0 ? static_cast<int>(c.stopUs / 40'000) - 1 : 99;
        const std::vector<int> got = PictureNumbers::read(out);
        ASSERT_FALSE(got.empty());
        const int held = static_cast<int>(got.size());
        EXPECT_EQ(got, PictureNumbers::range(first, first + held - 1)) << PictureNumbers::describe(got);
        if (c.endsEarly) {
            EXPECT_LT(got.back(), last) << PictureNumbers::describe(got);
            EXPECT_GT(apiMediaConvertGetLimitedEnd(job.h), c.startUs);
        } else {
            EXPECT_EQ(got.back(), last) << PictureNumbers::describe(got);
            EXPECT_EQ(apiMediaConvertGetLimitedEnd(job.h), 0);
        }
        const FfprobeResult probe = ffprobe(out);
        EXPECT_NEAR(probe.duration, held * kFrame, 2 * kFrame) << out;
        if (c.keepsSound) {
            EXPECT_EQ(probe.count("audio"), 1) << out;
            // The frame's 1536 samples in whole AAC frames of 1024.
            const double kept = faulttest::decodedSoundSeconds(out);
            EXPECT_GE(kept, sourceSound) << out;
            EXPECT_LE(kept, sourceSound + 2 * 1024 / 48000.0) << out;
            EXPECT_EQ(apiMediaConvertGetLeftOutSound(job.h), -1);
        } else {
            EXPECT_EQ(probe.count("audio"), 0) << out;
            EXPECT_EQ(apiMediaConvertGetLeftOutSound(job.h), 1);
        }
        EXPECT_LE(fs::file_size(out), static_cast<uintmax_t>(c.limit > 0 ? c.limit : INT64_MAX));
    }
}

// The E-AC-3 .ts of 12 s cut at 1-2 s, its reads past the middle of the file failing (as a failing disk's would):
// the cut keeps its 25 pictures, without sound, as it does where every read succeeds. Its sound past the range
// decodes no frame to end its reading with: a second of it read past the range ends it. Before, the cut read on
// through the rest of the file, the job lasting as long as the reading of the whole file (a 600 s file cut at
// 30-32 s read all its 500 MB) and failing on the failed read.
TEST(DamagedLimitedCopy, UndecodableSoundEndsTheReadingAfterTheRange) {
    const std::string source = eac3WithReservedFrames(12);
    ASSERT_FALSE(source.empty());
    const std::string dir = MediaFixtures::freshDir("limited-eac3-reading");
    const std::string input = fs::canonical(source).string();
    // The shim comes before the sanitizer runtime in a sanitizer build; that is all it needs.
    const std::string shim =
        "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD=" + MediaFixtures::quote(READ_FAULT_SHIM) +
        " CLIPWRIGHT_FAULT_FILE=" + MediaFixtures::quote(input) +
        " CLIPWRIGHT_FAULT_OFFSET=" + std::to_string(fs::file_size(input) / 2) + " CLIPWRIGHT_FAULT_MODE=eio";
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "reads past the middle failing" : "every read succeeding");
        const std::string out = dir + (failing ? "/failing.mp4" : "/intact.mp4");
        const faulttest::IsolatedRun run = faulttest::runIsolated(
            {"convert", input, out, "1000000", "2000000", "H264", "AAC"}, dir, failing ? shim : std::string());
        ASSERT_TRUE(run.ended) << run.log;
        EXPECT_GT(run.start, 0) << run.log;
        const std::vector<int> got = PictureNumbers::read(out);
        EXPECT_EQ(got, PictureNumbers::range(25, 49)) << PictureNumbers::describe(got);
        EXPECT_EQ(ffprobe(out).count("audio"), 0) << out;
    }
}

// Before: the first piece held pictures past the stretch the damage took (to picture 114), yet said it ended where
// that stretch began (2.61 s, picture 64), so a next piece from there held 21 of its pictures again.
TEST(DamagedLimitedCopy, NextPieceStartsAfterThePicturesHeld) {
    const std::string source = programStreamWithLostPictures();
    ASSERT_FALSE(source.empty());
    const std::vector<int> readable = PictureNumbers::read(source);
    ASSERT_GT(readable.size(), 60u);
    ASSERT_LT(readable.size(), 150u) << "the damage took no picture";
    const std::string dir = MediaFixtures::freshDir("limited-lost");
    const int64_t limit = static_cast<int64_t>(fs::file_size(source)) * 9 / 10;
    const Piece first = copyPiece(source, 0, limit, dir + "/first.mpg");
    ASSERT_FALSE(first.numbers.empty());
    ASSERT_GT(first.limitedEndUs, 0) << "the limit did not end the first piece";
    // The first piece holds pictures past the lost ones.
    const int lastHeld = *std::max_element(first.numbers.begin(), first.numbers.end());
    const auto gap = std::adjacent_find(readable.begin(), readable.end(), [](int a, int b) { return b != a + 1; });
    ASSERT_NE(gap, readable.end());
    ASSERT_GT(lastHeld, *gap + 1) << PictureNumbers::describe(first.numbers);

    // The limited end is on the file's timeline, which starts a little before the first picture.
    const FfprobeResult probe = ffprobe(source);
    const std::vector<double> times = ffprobePacketTimes(source, "v:0");
    ASSERT_FALSE(times.empty());
    const double firstPicture = *std::min_element(times.begin(), times.end()) - probe.startTime;
    const int firstAfter = static_cast<int>(std::lround((first.limitedEndUs / 1e6 - firstPicture) / kFrame));
    // The end lies past the pictures the piece holds: a picture that B-frames before it refer to is written before
    // them, so the last group may leave one or two held past the end, no more.
    const auto past = std::count_if(first.numbers.begin(), first.numbers.end(), [&](int n) { return n >= firstAfter; });
    EXPECT_LE(past, 2) << "said " << first.limitedEndUs << " µs for " << PictureNumbers::describe(first.numbers);
    EXPECT_LE(firstAfter, lastHeld + 1);
    // ... and every picture the source gives before it is in the piece: a next piece starting there loses none.
    std::vector<int> before, kept;
    std::copy_if(readable.begin(), readable.end(), std::back_inserter(before), [&](int n) { return n < firstAfter; });
    std::copy_if(first.numbers.begin(), first.numbers.end(), std::back_inserter(kept),
                 [&](int n) { return n >= 0 && n < firstAfter; });
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    before.erase(std::remove(before.begin(), before.end(), -1), before.end());
    std::sort(before.begin(), before.end());
    before.erase(std::unique(before.begin(), before.end()), before.end());
    EXPECT_EQ(kept, before) << PictureNumbers::describe(first.numbers);
}

namespace {

// 6 s of numbered WMV pictures (a key picture every second) with WMA sound in ASF, its third data packet swapped
// with the one two thirds in: each carries pictures and sound of its own time, so a few packets of about 4 s
// stand among those of 0.3 s and the other way round.
std::string asfWithSwappedPackets() {
    const std::string clean = MediaFixtures::make("limited_numbered.wmv", PictureNumbers::videoSource("25", 6) +
                                                                              " -f lavfi -i sine=duration=6 -c:v wmv2 "
                                                                              "-b:v 500k -g 25 -c:a wmav2");
    return faulttest::damagedCopy(clean, "limited_numbered_swapped.wmv", [](std::string& bytes) {
        const size_t count = faulttest::asfPackets(bytes).count;
        return count >= 12 && faulttest::swapAsfPackets(bytes, 2, count * 2 / 3);
    });
}

} // namespace

// An ASF file with two packets swapped: a copy keeps its pictures in 6 s, and a copy under a size limit says where
// it stopped just after the pictures it holds. Before, the packets of 4 s among those of 0.3 s moved every picture
// after them 3.8 s on: the whole copy stated 13.9 s, and a piece holding pictures 0-48 said it ended at 5.9 s, so a
// next piece from there lost the 100 pictures between.
TEST(DamagedLimitedCopy, SwappedAsfPacketsMoveNothingElse) {
    const std::string source = asfWithSwappedPackets();
    ASSERT_FALSE(source.empty());
    const std::string dir = MediaFixtures::freshDir("limited-asf-swapped");
    const Piece whole = copyPiece(source, 0, static_cast<int64_t>(fs::file_size(source)) * 2, dir + "/whole.wmv");
    EXPECT_EQ(whole.numbers.size(), 150u) << PictureNumbers::describe(whole.numbers);
    EXPECT_NEAR(ffprobe(dir + "/whole.wmv").duration, 6.0, 0.2);

    const Piece first = copyPiece(source, 0, static_cast<int64_t>(fs::file_size(source)) * 4 / 10, dir + "/first.wmv");
    ASSERT_GT(first.limitedEndUs, 0) << "the limit did not end the first piece";
    ASSERT_GT(first.numbers.size(), 25u);
    ASSERT_LT(first.numbers.size(), 100u);
    // The piece holds the pictures in file order up to the last one held; it ends within a few frames after the
    // time of that many pictures.
    const double heldSeconds = static_cast<double>(first.numbers.size()) * kFrame;
    EXPECT_NEAR(first.limitedEndUs / 1e6, heldSeconds, 4 * kFrame) << PictureNumbers::describe(first.numbers);
}
