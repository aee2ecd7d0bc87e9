// Recordings damaged the way transfers and interrupted writers leave them: a transport stream with a zeroed stretch,
// an AVI whose index was never written. Each shape is made by the test from a small numbered clip; outputs are
// checked with the ffprobe and ffmpeg programs.

#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/FaultTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using enginetest::convert;

namespace {

// 4 s of 100 numbered pictures (H.264, a key frame every second) and a tone (AAC) in a transport stream of a constant
// 3 Mbit/s, padded as broadcast streams are: about 1.5 MB.
std::string constantRateTransportStream() {
    return MediaFixtures::make("recording_numbered_cbr3m_g25.ts", PictureNumbers::videoSource("25", 4) +
                                                                      NumberedClips::sound() +
                                                                      "-c:v libx264 -preset ultrafast -g 25 -c:a aac "
                                                                      "-muxrate 3000000");
}

bool contains(const std::vector<int>& numbers, int number) {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// Moves every time in the transport stream `bytes` from its byte `from` on `ticks` (90 kHz) later: each PES header's
// PTS and DTS and each adaptation field's PCR, as a recorder whose clock jumps writes them; the times moved.
int moveTransportTimes(std::string& bytes, size_t from, uint64_t ticks) {
    const auto byte = [&](size_t at) { return static_cast<uint64_t>(static_cast<unsigned char>(bytes[at])); };
    const auto move = [&](size_t at) {
        uint64_t ts = ((byte(at) >> 1) & 7) << 30 | byte(at + 1) << 22 | (byte(at + 2) >> 1) << 15 | byte(at + 3) << 7 |
                      byte(at + 4) >> 1;
        ts = (ts + ticks) & ((1ULL << 33) - 1);
        bytes[at] = static_cast<char>((byte(at) & 0xf0) | ((ts >> 30) & 7) << 1 | 1);
        bytes[at + 1] = static_cast<char>((ts >> 22) & 0xff);
        bytes[at + 2] = static_cast<char>(((ts >> 15) & 0x7f) << 1 | 1);
        bytes[at + 3] = static_cast<char>((ts >> 7) & 0xff);
        bytes[at + 4] = static_cast<char>((ts & 0x7f) << 1 | 1);
    };
    int moved = 0;
    for (size_t p = from - from % 188; p + 188 <= bytes.size(); p += 188) {
        if (byte(p) != 0x47)
            continue;
        const uint64_t adaptation = (byte(p + 3) >> 4) & 3;
        size_t payload = p + 4;
        if (adaptation & 2) {
            // The PCR's 33-bit base, in 90 kHz ticks, then 6 reserved bits and a 9-bit extension.
            if (byte(p + 4) > 0 && (byte(p + 5) & 0x10)) {
                uint64_t base =
                    byte(p + 6) << 25 | byte(p + 7) << 17 | byte(p + 8) << 9 | byte(p + 9) << 1 | byte(p + 10) >> 7;
                base = (base + ticks) & ((1ULL << 33) - 1);
                for (int i = 0; i < 4; ++i)
                    bytes[p + 6 + i] = static_cast<char>((base >> (25 - 8 * i)) & 0xff);
                bytes[p + 10] = static_cast<char>((base & 1) << 7 | (byte(p + 10) & 0x7f));
                ++moved;
            }
            payload = p + 5 + byte(p + 4);
        }
        if (!(byte(p + 1) & 0x40) || !(adaptation & 1) || payload + 19 > p + 188 ||
            bytes.compare(payload, 3, std::string("\0\0\1", 3)) != 0)
            continue;
        const uint64_t flags = byte(payload + 7) >> 6;
        if (flags & 2)
            move(payload + 9);
        if (flags == 3)
            move(payload + 14);
        moved += flags & 2 ? 1 : 0;
    }
    return moved;
}

// Each 188-byte packet of a transport stream written twice in a row, one in `oneIn` of them (picked by a seeded
// generator), as a faulty transfer doubles them; the number doubled.
int doublePackets(std::string& bytes, int oneIn) {
    std::mt19937 random(20261213);
    std::string doubled;
    int count = 0;
    for (size_t at = 0; at + 188 <= bytes.size(); at += 188) {
        doubled.append(bytes, at, 188);
        if (random() % oneIn == 0) {
            doubled.append(bytes, at, 188);
            ++count;
        }
    }
    bytes = doubled;
    return count;
}

} // namespace

// A transport stream with one packet in 20 doubled is copied (both codecs "copy") into a transport stream that holds
// the pictures the ffmpeg program decodes from the damaged file (before: "write packet failed: Invalid argument", a
// doubled packet of sound stepping back in time).
TEST(DamagedRecording, TransportStreamWithDoubledPacketsIsCopied) {
    const std::string source =
        faulttest::damagedCopy(constantRateTransportStream(), "recording_doubled_packets.ts",
                               [](std::string& bytes) { return doublePackets(bytes, 20) > 100; });
    ASSERT_FALSE(source.empty());
    const std::string dir = MediaFixtures::freshDir("recording-doubled");
    const std::string copied = dir + "/copied.ts";
    ASSERT_GT(convert(source, copied,
                      [](CONVERT_HANDLE h) {
                          apiMediaConvertSetVcodec(h, "copy");
                          apiMediaConvertSetAcodec(h, "copy");
                      }),
              0);
    const std::vector<int> got = PictureNumbers::read(copied);
    EXPECT_EQ(got, PictureNumbers::read(source)) << PictureNumbers::describe(got);
    EXPECT_TRUE(contains(got, 0) && contains(got, 99)) << PictureNumbers::describe(got);
    EXPECT_NEAR(ffprobe(copied).duration, 4.0, 0.2);
}

// A tenth of a transport stream zeroed from a third in: more than the 64 KB the reader looks through for the next
// packet, where it gives up with "Resource temporarily unavailable". A conversion and a join read on past the damage
// and keep the pictures on both sides of it (before, both were refused with that message).
TEST(DamagedRecording, TransportStreamWithAZeroedStretchIsReadOnPastIt) {
    const std::string source =
        faulttest::damagedCopy(constantRateTransportStream(), "recording_zeroed_tenth.ts", [](std::string& bytes) {
            const size_t tenth = bytes.size() / 10;
            bytes.replace(bytes.size() / 3, tenth, std::string(tenth, '\0'));
            return tenth > 65536;
        });
    ASSERT_FALSE(source.empty());
    const std::vector<int> theirs = PictureNumbers::read(source);
    ASSERT_TRUE(contains(theirs, 99)) << PictureNumbers::describe(theirs);
    const std::string dir = MediaFixtures::freshDir("recording-zeroed");

    const std::string converted = dir + "/converted.mp4";
    {
        enginetest::Job job;
        ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0);
        ASSERT_GT(apiMediaConvertSetOutputPath(job.h, converted.c_str()), 0);
        ASSERT_GT(faulttest::convertGuarded(job.h), 0);
    }
    const std::vector<int> got = PictureNumbers::read(converted);
    EXPECT_TRUE(contains(got, 0) && contains(got, 20) && contains(got, 99)) << PictureNumbers::describe(got);
    EXPECT_NEAR(ffprobe(converted).duration, 4.0, 0.2);

    // The join runs in a process of its own, stopped if it runs away.
    const std::string joined = dir + "/joined.mp4";
    const faulttest::IsolatedRun run = faulttest::runIsolated({"join", joined, source, jointest::wideThirty()},
                                                              MediaFixtures::freshDir("recording-tmp"));
    ASSERT_TRUE(run.ended) << run.log;
    ASSERT_GE(run.start, 0) << run.log;
    EXPECT_GT(faulttest::countedFrames(joined), faulttest::countedFrames(converted));
}

// An H.264 (B-frames) + MP3 .avi cut off before its idx1 index, as an interrupted recording leaves it: copy cuts
// (both codecs "copy") hold the pictures the same cuts of the whole file hold, every picture of the range among them.
// The reader of such a file seeks to any picture, not to a key frame: before, 1.39-3.76 s lost pictures 35-47 and
// 0.03-0.98 s was refused with "nothing decodable".
TEST(DamagedRecording, AviWithoutItsIndexIsCopiedOverEachRange) {
    const std::string whole = MediaFixtures::make("recording_numbered_bframes.avi",
                                                  PictureNumbers::videoSource("25", 4) + NumberedClips::sound() +
                                                      "-c:v libx264 -preset ultrafast -bf 2 -g 48 -c:a libmp3lame");
    const std::string source = faulttest::damagedCopy(whole, "recording_without_idx1.avi", [](std::string& bytes) {
        const size_t at = bytes.rfind("idx1");
        if (at == std::string::npos)
            return false;
        bytes.resize(at);
        return true;
    });
    ASSERT_FALSE(source.empty());
    const std::string dir = MediaFixtures::freshDir("recording-without-idx1");
    const std::vector<double> starts = NumberedClips::pictureStarts(whole);
    const struct { int64_t startUs, stopUs; } ranges[] = {{1390000, 3760000}, {30000, 980000}};
    for (const auto& range : ranges) {
        const std::string name = std::to_string(range.startUs) + "-" + std::to_string(range.stopUs);
        const auto copy = [&range](CONVERT_HANDLE h) {
            apiMediaConvertSetCutTime(h, range.startUs, range.stopUs);
            apiMediaConvertSetVcodec(h, "copy");
            apiMediaConvertSetAcodec(h, "copy");
        };
        const std::string fromWhole = dir + "/whole_" + name + ".avi";
        ASSERT_GT(convert(whole, fromWhole, copy), 0) << name;
        const std::string fromDamaged = dir + "/damaged_" + name + ".avi";
        ASSERT_GT(convert(source, fromDamaged, copy), 0) << name;
        const std::vector<int> got = PictureNumbers::read(fromDamaged);
        EXPECT_EQ(got, PictureNumbers::read(fromWhole)) << name << ": " << PictureNumbers::describe(got);
        for (int number : NumberedClips::picturesIn(starts, range.startUs / 1e6, range.stopUs / 1e6))
            EXPECT_TRUE(contains(got, number)) << name << ": " << number << " of " << PictureNumbers::describe(got);
    }
}

// A Cinepak + PCM .avi (15 pictures a second, a key picture every 12) whose idx1 index cannot be used: cut off, its
// entries zeroed, or out of reach past a movi list stating more bytes than the file holds. The reader then marks
// every picture a key picture; each picture's own strips say which are (intra strips only), so a copy cut starts
// on a real one and holds what the same cut of the whole file holds, its sound as long. Before, the copy cut of
// 2.8-5.2 s started on picture 42, which draws on the pictures before it: 2-7 48-77 for 36-77.
TEST(DamagedRecording, CinepakAviWithoutAUsableIndexIsCopiedFromAKeyPicture) {
    const std::string whole = MediaFixtures::make(
        "recording_cinepak.avi", PictureNumbers::videoSource("15", 8) +
                                     " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=8 -c:v cinepak "
                                     "-c:a pcm_s16le");
    ASSERT_FALSE(whole.empty());
    const struct {
        const char* name;
        bool (*damage)(std::string&);
    } cases[] = {{"cut_before_idx1",
                  [](std::string& bytes) {
                      const size_t at = bytes.rfind("idx1");
                      bytes.resize(at == std::string::npos ? 0 : at);
                      return at != std::string::npos;
                  }},
                 {"idx1_zeroed",
                  [](std::string& bytes) {
                      const size_t at = bytes.rfind("idx1");
                      if (at == std::string::npos)
                          return false;
                      bytes.replace(at + 8, bytes.size() - at - 8, std::string(bytes.size() - at - 8, '\0'));
                      return true;
                  }},
                 {"movi_size_wrong", [](std::string& bytes) {
                      const size_t at = bytes.find("movi");
                      if (at == std::string::npos || at < 4)
                          return false;
                      bytes.replace(at - 4, 4, std::string("\x00\xff\xff\x7f", 4));
                      return true;
                  }}};
    const std::string dir = MediaFixtures::freshDir("recording-cinepak");
    const auto copy = [](CONVERT_HANDLE h) {
        apiMediaConvertSetCutTime(h, 2800000, 5200000);
        apiMediaConvertSetVcodec(h, "copy");
        apiMediaConvertSetAcodec(h, "copy");
    };
    const std::string fromWhole = dir + "/whole.avi";
    ASSERT_GT(convert(whole, fromWhole, copy), 0);
    const std::vector<int> expected = PictureNumbers::read(fromWhole);
    ASSERT_FALSE(expected.empty());
    for (int number = 42; number <= 77; ++number)
        ASSERT_EQ(std::count(expected.begin(), expected.end(), number), 1) << number;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source =
            faulttest::damagedCopy(whole, std::string("recording_cinepak_") + c.name + ".avi", c.damage);
        ASSERT_FALSE(source.empty());
        ASSERT_EQ(PictureNumbers::read(source), PictureNumbers::range(0, 119));
        const std::string out = dir + "/" + c.name + ".avi";
        ASSERT_GT(convert(source, out, copy), 0);
        const std::vector<int> got = PictureNumbers::read(out);
        EXPECT_EQ(got, expected) << PictureNumbers::describe(got);
        EXPECT_NEAR(faulttest::decodedSoundSeconds(out), faulttest::decodedSoundSeconds(fromWhole), 0.05);
    }
}

// A transport stream whose PCR, PTS and DTS jump 3 hours ahead from its middle byte on (about 2 s in) lasts its 4 s:
// the probe says so (before: 10,804 s, the file holding bytes enough for that to be believed), and cuts of ranges
// before, across and after the jump, copied or encoded, hold the pictures that start in them (before, a copy found
// none after the jump: the seek went to the range's time on the file's clock, which lies past the jump).
TEST(DamagedRecording, TransportStreamWhoseClockJumpsHoursAheadIsCutOnItsContent) {
    const std::string clean = constantRateTransportStream();
    const std::string source = faulttest::damagedCopy(clean, "recording_clock_jumps_3h.ts", [](std::string& bytes) {
        return moveTransportTimes(bytes, bytes.size() / 2, 3ULL * 3600 * 90000) > 50;
    });
    ASSERT_FALSE(source.empty());
    ASSERT_GT(ffprobe(source).duration, 10000.0);
    {
        enginetest::Job job;
        ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0);
        EXPECT_NEAR(static_cast<double>(apiMediaConvertGetDuration(job.h)), 4e6, 2e5);
    }
    const std::string dir = MediaFixtures::freshDir("recording-clock-jump");
    const std::vector<double> starts = NumberedClips::pictureStarts(clean);
    const struct { int64_t startUs, stopUs; } ranges[] = {{480000, 1520000}, {1480000, 2520000}, {2480000, 3520000}};
    for (const auto& range : ranges) {
        const std::vector<int> wanted = NumberedClips::picturesIn(starts, range.startUs / 1e6, range.stopUs / 1e6);
        for (const char* codec : {"copy", ""}) {
            const std::string name = std::to_string(range.startUs) + "_" + codec;
            const std::string cut = dir + "/cut_" + name + ".ts";
            ASSERT_GT(convert(source, cut,
                              [&range, codec](CONVERT_HANDLE h) {
                                  apiMediaConvertSetCutTime(h, range.startUs, range.stopUs);
                                  if (*codec) {
                                      apiMediaConvertSetVcodec(h, codec);
                                      apiMediaConvertSetAcodec(h, codec);
                                  }
                              }),
                      0)
                << name;
            const std::vector<int> got = PictureNumbers::read(cut);
            if (*codec) {
                // A copy starts on the key frame before the range (one a second): no picture from further back.
                for (int number : wanted)
                    EXPECT_TRUE(contains(got, number))
                        << name << ": " << number << " of " << PictureNumbers::describe(got);
                ASSERT_FALSE(got.empty()) << name;
                EXPECT_GE(got.front(), wanted.front() / 25 * 25) << name << ": " << PictureNumbers::describe(got);
            } else {
                EXPECT_EQ(got, wanted) << name << ": " << PictureNumbers::describe(got);
            }
        }
    }
}

// An FLV of 10 s (H.264 + AAC) whose tags from the file's middle byte on are stamped 4,000 ms early: its clock steps
// back about 5 s in, and times 1-5 s stand twice in the file. The pictures after the step follow those before it, and
// so does the sound: an encoded cut of 2-5 s holds the 75 pictures that start in it and their 3 s of sound (before:
// 5.97 s, the sound of both sides of the step), and the whole file converts to its 250 pictures and 10 s of sound.
TEST(DamagedRecording, FlvWhoseClockStepsBackIsCutWithItsSoundOnce) {
    const std::string clean = MediaFixtures::make("recording_numbered_10s.flv",
                                                  PictureNumbers::videoSource("25", 10) +
                                                      " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=10 "
                                                      "-c:v libx264 -preset ultrafast -c:a aac");
    const std::string source = faulttest::damagedCopy(clean, "recording_steps_back_4s.flv", [](std::string& bytes) {
        // The tag that holds the middle byte is the first restamped: its time, and every later tag's from it on.
        uint32_t middleMs = 0;
        for (size_t at = 13; at + 11 <= bytes.size() && middleMs == 0;) {
            const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
            const size_t size = (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3);
            if (at + 11 + size > bytes.size() / 2)
                middleMs = (byte(at + 7) << 24) | (byte(at + 4) << 16) | (byte(at + 5) << 8) | byte(at + 6);
            at += 11 + size + 4;
        }
        return middleMs > 4000 && faulttest::restampFlvTags(
                                      bytes, [middleMs](uint32_t ms) { return ms >= middleMs ? ms - 4000 : ms; }) > 50;
    });
    ASSERT_FALSE(source.empty());
    const std::string dir = MediaFixtures::freshDir("recording-steps-back");
    const struct {
        int64_t startUs, stopUs;
        int first, last;
    } cuts[] = {{2000000, 5000000, 50, 124}, {0, 0, 0, 249}};
    for (const auto& c : cuts) {
        const std::string cut = dir + "/cut_" + std::to_string(c.startUs) + ".mp4";
        ASSERT_GT(convert(source, cut,
                          [&c](CONVERT_HANDLE h) {
                              if (c.stopUs > 0)
                                  apiMediaConvertSetCutTime(h, c.startUs, c.stopUs);
                          }),
                  0);
        const std::vector<int> got = PictureNumbers::read(cut);
        EXPECT_EQ(got, PictureNumbers::range(c.first, c.last)) << PictureNumbers::describe(got);
        const FfprobeResult probe = ffprobe(cut);
        ASSERT_TRUE(probe.firstAudio());
        EXPECT_NEAR(probe.firstAudio()->duration, (c.last - c.first + 1) / 25.0, 0.1) << c.startUs;
    }
}
