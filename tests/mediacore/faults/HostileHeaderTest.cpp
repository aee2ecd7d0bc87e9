// Sources whose headers or timestamps hold absurd values: FLV tags of the wrong type that add streams while the file
// is read, Ogg granules near 2^62, a sound header stating 1 Hz or no channels. Jobs run in a process of their own
// (engine_job_runner), so one that crashes, trips a sanitizer or never ends fails its test alone; outputs are
// checked with the ffprobe program.

#include "base/SourceDamage.h"
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/FaultTestSupport.h"

#include "support/DamagedDvd.h"
#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using faulttest::countedFrames;
using faulttest::damagedCopy;
using faulttest::IsolatedRun;
using faulttest::runIsolated;

namespace {

void putLittleEndian(std::string& bytes, size_t at, uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// What engine_job_runner's probe printed: the duration (µs), then one "codec:rate:channels" an audio stream.
struct Probe {
    int64_t durationUs = -1;
    std::vector<std::string> sounds;
};

Probe parseProbe(const IsolatedRun& run) {
    Probe probe;
    std::istringstream words(run.out);
    words >> probe.durationUs;
    for (std::string sound; words >> sound;)
        probe.sounds.push_back(sound);
    return probe;
}

double soundSeconds(const std::string& path) {
    const FfprobeResult probe = ffprobe(path);
    return probe.firstAudio() ? probe.firstAudio()->duration : 0.0;
}

// 4 s of H.264 and AAC in FLV whose tags 120 to 124 have their audio and video types swapped: reading them, the
// demuxer adds a video and an audio stream (an MP3 one) that the opened file did not have.
std::string flvWithSwappedTags() {
    const std::string clean = MediaFixtures::make(
        "header_flv_clean.flv", "-f lavfi -i testsrc2=size=176x144:rate=25:duration=4 -f lavfi -i sine=duration=4 "
                                "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac");
    return damagedCopy(clean, "header_flv_swapped.flv", [](std::string& bytes) {
        // A 9-byte header and the first tag-size field; a tag is its type, a 24-bit data size, 7 more bytes of
        // header, the data and a 4-byte size.
        size_t at = 13;
        int swapped = 0;
        for (int tag = 0; at + 11 <= bytes.size(); ++tag) {
            const size_t size = static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
                                static_cast<size_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
                                static_cast<unsigned char>(bytes[at + 3]);
            if (tag >= 120 && tag <= 124 && (bytes[at] == 8 || bytes[at] == 9)) {
                bytes[at] = static_cast<char>(bytes[at] == 8 ? 9 : 8);
                ++swapped;
            }
            at += 11 + size + 4;
        }
        return swapped == 5;
    });
}

// The CRC of an Ogg page (polynomial 0x04c11db7, not reflected), its CRC field taken as 0.
uint32_t oggCrc(const std::string& page) {
    uint32_t crc = 0;
    for (const char c : page) {
        crc ^= static_cast<uint32_t>(static_cast<unsigned char>(c)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// 4 s of Theora (100 pictures) and Vorbis in Ogg whose last page of pictures that is not the stream's end states
// `granule`, its CRC made anew.
std::string oggWithGranule(int64_t granule) {
    const std::string clean = MediaFixtures::make(
        "header_ogg_clean.ogg", "-f lavfi -i testsrc2=size=176x144:rate=25:duration=4 -f lavfi -i sine=duration=4 "
                                "-c:v libtheora -c:a libvorbis");
    return damagedCopy(clean, "header_ogg_granule_" + std::to_string(granule) + ".ogg", [&](std::string& bytes) {
        // A page: "OggS", version, flags (4: the stream's last), granule (8), serial (4), sequence (4), CRC (4),
        // the segment count and table, the data. The first page is the pictures' header.
        const auto serialOf = [&](size_t page) { return bytes.substr(page + 14, 4); };
        const std::string pictures = serialOf(0);
        size_t last = std::string::npos;
        for (size_t page = 0; page + 27 <= bytes.size() && bytes.compare(page, 4, "OggS") == 0;) {
            const size_t segments = static_cast<unsigned char>(bytes[page + 26]);
            size_t size = 27 + segments;
            for (size_t i = 0; i < segments; ++i)
                size += static_cast<unsigned char>(bytes[page + 27 + i]);
            if (serialOf(page) == pictures && !(bytes[page + 5] & 4))
                last = page;
            page += size;
            if (page < bytes.size() && bytes.compare(page, 4, "OggS") != 0)
                return false;
        }
        if (last == std::string::npos)
            return false;
        const size_t segments = static_cast<unsigned char>(bytes[last + 26]);
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments; ++i)
            size += static_cast<unsigned char>(bytes[last + 27 + i]);
        putLittleEndian(bytes, last + 6, static_cast<uint64_t>(granule), 8);
        putLittleEndian(bytes, last + 22, 0, 4);
        putLittleEndian(bytes, last + 22, oggCrc(bytes.substr(last, size)), 4);
        return true;
    });
}

} // namespace

// An FLV whose damaged tags add streams while it is read: the streams listed are those the file opened with (one
// AAC sound, as ffprobe lists), read without going past the table of their bit rates, and a conversion keeps its
// pictures.
TEST(HostileHeader, StreamsAddedWhileReadingAreNotListed) {
    const std::string source = flvWithSwappedTags();
    ASSERT_FALSE(source.empty()) << "no FLV tags to swap";
    const std::string dir = MediaFixtures::freshDir("header-flv");
    const std::string temporary = MediaFixtures::freshDir("header-flv-tmp");
    const IsolatedRun probeRun = runIsolated({"probe", source}, temporary);
    ASSERT_TRUE(probeRun.ended) << "the probe crashed or never ended\n" << probeRun.log;
    const Probe probe = parseProbe(probeRun);
    EXPECT_EQ(probe.sounds, (std::vector<std::string>{"aac:44100:1"})) << probeRun.out;
    EXPECT_NEAR(probe.durationUs / 1e6, 4.0, 0.1);

    const std::string out = dir + "/converted.mp4";
    const IsolatedRun run = runIsolated({"convert", source, out}, temporary);
    ASSERT_TRUE(run.ended) << "the conversion crashed or never ended\n" << run.log;
    EXPECT_GT(run.start, 0) << run.log;
    EXPECT_GE(countedFrames(out), 95);
    EXPECT_EQ(ffprobe(out).count("audio"), 1);
}

// An Ogg whose last page of pictures states a granule of 2^62 or -5 (10^17 ticks, past what µs can count): its
// pictures are placed where they follow, so the file probes as its 4 s, and a conversion writes what the ffmpeg
// program reads, all 100 pictures and 4 s of sound, instead of overflowing.
TEST(HostileHeader, OggGranuleNearTwoToTheSixtySecondIsPlacedInLine) {
    const std::string dir = MediaFixtures::freshDir("header-ogg");
    const std::string temporary = MediaFixtures::freshDir("header-ogg-tmp");
    for (const int64_t granule : {int64_t{1} << 62, int64_t{-5}}) {
        const std::string source = oggWithGranule(granule);
        ASSERT_FALSE(source.empty()) << "no Ogg page to damage";
        ASSERT_EQ(countedFrames(source), 100);
        const IsolatedRun probeRun = runIsolated({"probe", source}, temporary);
        ASSERT_TRUE(probeRun.ended) << granule << ": the probe crashed or never ended\n" << probeRun.log;
        EXPECT_NEAR(parseProbe(probeRun).durationUs / 1e6, 4.0, 0.1) << granule;
        for (const char* extension : {"mkv", "mp4"}) {
            const std::string out = dir + "/" + std::to_string(granule) + "." + extension;
            const IsolatedRun run = runIsolated({"convert", source, out}, temporary);
            ASSERT_TRUE(run.ended) << out << ": the conversion crashed or never ended\n" << run.log;
            EXPECT_GT(run.start, 0) << out << "\n" << run.log;
            EXPECT_EQ(countedFrames(out), 100) << out;
            // Matroska states no stream's duration.
            if (std::string(extension) == "mp4") {
                EXPECT_NEAR(soundSeconds(out), 4.0, 0.1) << out;
            }
            EXPECT_NEAR(ffprobe(out).duration, 4.0, 0.1) << out;
        }
    }
}

// An Ogg whose page holding the sound's comment and set-up headers fails its checksum: the reader passes over the
// page and leaves the Vorbis stream without its set-up, from which nothing decodes and which no writer takes. A copy
// into .mkv failed "write header failed: Operation not permitted", one into .ogv and an encoded conversion with
// FFmpeg's "Invalid data found"; each now fails saying the sound's set-up is missing, and leaves no file.
TEST(HostileHeader, OggSoundWhoseSetUpIsLostIsNamed) {
    const std::string clean =
        MediaFixtures::make("header_ogg_setup_clean.ogv",
                            "-f lavfi -i testsrc2=size=176x144:rate=25:duration=2 -f lavfi -i sine=duration=2 "
                            "-c:v libtheora -q:v 7 -c:a libvorbis");
    const std::string source = damagedCopy(clean, "header_ogg_setup_lost.ogv", [](std::string& bytes) {
        // The page whose body opens with the comment header (3, "vorbis"); its set-up follows on the same page. The
        // CRC is bytes 22-25 of the page's header, the body follows its lacing table.
        for (size_t page = bytes.find("OggS"); page != std::string::npos && page + 27 <= bytes.size();
             page = bytes.find("OggS", page + 4)) {
            const size_t body = page + 27 + static_cast<unsigned char>(bytes[page + 26]);
            if (bytes.compare(body, 7, "\x03vorbis") == 0) {
                bytes[page + 22] = static_cast<char>(bytes[page + 22] ^ 0x55);
                return true;
            }
        }
        return false;
    });
    ASSERT_FALSE(source.empty()) << "no Vorbis set-up page to damage";
    const std::string dir = MediaFixtures::freshDir("header-ogg-setup");
    const std::string temporary = MediaFixtures::freshDir("header-ogg-setup-tmp");
    const std::vector<std::vector<std::string>> jobs = {
        {"convert", source, dir + "/copied.mkv", "0", "0", "copy", "copy"},
        {"convert", source, dir + "/copied.ogv", "0", "0", "copy", "copy"},
        {"convert", source, dir + "/encoded.mp4"},
    };
    for (const auto& job : jobs) {
        SCOPED_TRACE(job[2]);
        const IsolatedRun run = runIsolated(job, temporary);
        ASSERT_TRUE(run.ended) << run.log;
        EXPECT_LT(run.start, 0) << run.log;
        EXPECT_NE(run.log.find("the set-up of the sound (its vorbis headers) is missing"), std::string::npos)
            << run.log;
        EXPECT_EQ(run.log.find("Operation not permitted"), std::string::npos) << run.log;
        EXPECT_FALSE(std::filesystem::exists(job[2]));
    }
}

namespace {

constexpr const char* kTwoSeconds = "-f lavfi -i testsrc2=size=176x144:rate=25:duration=2 -f lavfi -i sine=duration=2 ";

// `clean` with the 16-bit field at `fieldOffset` (channels: 2, rate: 4, as 32 bits) of the WAVEFORMATEX that
// follows `marker` set to `value`.
std::string soundHeaderSet(const std::string& clean, const std::string& name, const std::string& marker,
                           size_t headerOffset, size_t fieldOffset, int size, uint32_t value) {
    return damagedCopy(clean, name, [&](std::string& bytes) {
        const size_t at = bytes.find(marker);
        if (at == std::string::npos)
            return false;
        putLittleEndian(bytes, at + headerOffset + fieldOffset, value, size);
        return true;
    });
}

} // namespace

// A sound header stating what no sound holds, where the pictures are whole: 1 Hz PCM in an AVI (a conversion wrote
// without end) and in a WAV (its copy lasted 441,000 s), no channels (the sound was dropped in silence), 64
// channels of 16-bit PCM in 2-byte blocks (a filter failed), a WMA at 1 Hz with 64 channels (the decoder refused
// with a permission error), mu-law at 1,000,000,000 Hz in an MJPEG AVI (the encoded convert, whole or cut, ran past
// 120 s and grew to 3 GB filling the gap after 16 µs of sound with silence); and a Matroska TimecodeScale of 1, which
// puts 2 s within 2 µs (a conversion wrote 50 pictures in 0.04 s). Each job fails with the code that names the damage,
// and writes nothing.
TEST(HostileHeader, ImpossibleHeadersFailNamingTheDamage) {
    const std::string avi =
        MediaFixtures::make("header_pcm.avi", std::string(kTwoSeconds) + "-c:v mjpeg -c:a pcm_s16le");
    const std::string wav = MediaFixtures::make("header_pcm.wav", "-f lavfi -i sine=duration=2 -c:a pcm_s16le");
    const std::string wmv = MediaFixtures::make("header_wma.wmv", std::string(kTwoSeconds) + "-c:v wmv2 -c:a wmav2");
    const std::string mulaw =
        MediaFixtures::make("header_mulaw.avi", std::string(kTwoSeconds) + "-c:v mjpeg -c:a pcm_mulaw -ar 8000");
    // The ASF audio media type's GUID; a stream properties object's WAVEFORMATEX lies 54 bytes after it.
    const std::string asfAudio("\x40\x9e\x69\xf8\x4d\x5b\xcf\x11\xa8\xfd\x00\x80\x5f\x5c\x44\x2b", 16);
    // An AVI's WAVEFORMATEX is the "strf" chunk's data after the "auds" stream header.
    const auto aviSound = [&](const std::string& name, size_t field, int size, uint32_t value,
                              const std::string& clean) {
        return damagedCopy(clean, name, [&](std::string& bytes) {
            const size_t format = bytes.find("strf", bytes.find("auds"));
            if (format == std::string::npos)
                return false;
            putLittleEndian(bytes, format + 8 + field, value, size);
            return true;
        });
    };
    const std::string mkv =
        MediaFixtures::make("header_clean.mkv", std::string(kTwoSeconds) + "-c:v libx264 -preset ultrafast "
                                                                           "-pix_fmt yuv420p -c:a aac");
    // TimecodeScale (ID 2AD7B1), a 3-byte value (1,000,000 ns) behind its size byte.
    const std::string nanosecondTicks = damagedCopy(mkv, "header_timecodescale_1.mkv", [](std::string& bytes) {
        const size_t at = bytes.find("\x2a\xd7\xb1\x83", 0, 4);
        if (at == std::string::npos)
            return false;
        bytes.replace(at + 4, 3, std::string("\0\0\1", 3));
        return true;
    });
    const std::string sound = "the sound's header is damaged", timing = "the file's timing is damaged";
    const struct {
        std::string source;
        const char* output;
        int code;
        const std::string& text;
        const char* cut = "0"; // the cut's stop (µs) from 0.5 s; "0" for the whole file
    } cases[] = {
        {aviSound("header_pcm_1hz.avi", 4, 4, 1, avi), "converted.mp4", mediacore::kSoundHeaderDamaged, sound},
        {aviSound("header_mulaw_1ghz.avi", 4, 4, 1'000'000'000, mulaw), "converted.mp4", mediacore::kSoundHeaderDamaged,
         sound},
        {aviSound("header_mulaw_1ghz.avi", 4, 4, 1'000'000'000, mulaw), "cut.mp4", mediacore::kSoundHeaderDamaged,
         sound, "1500000"},
        {soundHeaderSet(wav, "header_pcm_1hz.wav", "fmt ", 8, 4, 4, 1), "copied.wav", mediacore::kSoundHeaderDamaged,
         sound},
        {aviSound("header_pcm_0ch.avi", 2, 2, 0, avi), "converted.mp4", mediacore::kSoundHeaderDamaged, sound},
        {aviSound("header_pcm_64ch.avi", 2, 2, 64, avi), "converted.avi", mediacore::kSoundHeaderDamaged, sound},
        {soundHeaderSet(wmv, "header_wma_1hz_64ch.wmv", asfAudio, 54, 4, 4, 1), "converted.mp4",
         mediacore::kSoundHeaderDamaged, sound},
        {nanosecondTicks, "converted.mp4", mediacore::kTimingDamaged, timing},
    };
    const std::string temporary = MediaFixtures::freshDir("header-damage-tmp");
    for (const auto& c : cases) {
        ASSERT_FALSE(c.source.empty());
        const std::string dir = MediaFixtures::freshDir("header-damage");
        const bool cut = std::string(c.cut) != "0";
        const IsolatedRun run =
            runIsolated({"convert", c.source, dir + "/" + c.output, cut ? "500000" : "0", c.cut}, temporary);
        ASSERT_TRUE(run.ended) << c.source << ": the job crashed or never ended\n" << run.log;
        EXPECT_EQ(run.start, c.code) << c.source << "\n" << run.log;
        EXPECT_TRUE(enginetest::filesIn(dir).empty()) << c.source;
        // The runner gives up, printing nothing, when the clip is refused.
        const IsolatedRun join = runIsolated({"join", dir + "/joined.mp4", c.source}, temporary);
        EXPECT_NE(join.log.find(c.text), std::string::npos) << c.source << "\n" << join.log;
        EXPECT_TRUE(enginetest::filesIn(dir).empty()) << c.source;
    }
}

// A FLAC whose STREAMINFO says 1 Hz while its frames say 44100 Hz is read at its frames' rate, as the ffmpeg
// program decodes it: it probes as its 3 s, and a copy holds 3 s of sound (it probed as 1 µs and a copy held
// 0.07 s of 10 s).
TEST(HostileHeader, FlacStatingOneHertzIsReadAtItsFramesRate) {
    const std::string clean = MediaFixtures::make("header_flac_clean.flac", "-f lavfi -i sine=duration=3 -c:a flac");
    const std::string source = damagedCopy(clean, "header_flac_1hz.flac", [](std::string& bytes) {
        // "fLaC", the block header (4), then STREAMINFO: block sizes (4), frame sizes (6), the 20-bit rate.
        if (bytes.compare(0, 4, "fLaC") != 0)
            return false;
        bytes[18] = 0;
        bytes[19] = 0;
        bytes[20] = static_cast<char>(0x10 | (bytes[20] & 0x0f));
        return true;
    });
    ASSERT_FALSE(source.empty());
    const std::string dir = MediaFixtures::freshDir("header-flac");
    const std::string temporary = MediaFixtures::freshDir("header-flac-tmp");
    const IsolatedRun probeRun = runIsolated({"probe", source}, temporary);
    ASSERT_TRUE(probeRun.ended) << probeRun.log;
    EXPECT_NEAR(parseProbe(probeRun).durationUs / 1e6, 3.0, 0.05) << probeRun.out;
    for (const char* name : {"copied.flac", "converted.m4a"}) {
        const std::string out = dir + "/" + name;
        const IsolatedRun run = runIsolated({"convert", source, out}, temporary);
        ASSERT_TRUE(run.ended) << run.log;
        EXPECT_GT(run.start, 0) << run.log;
        EXPECT_NEAR(soundSeconds(out), 3.0, 0.05) << out;
        EXPECT_NEAR(ffprobe(out).duration, 3.0, 0.05) << out;
    }
}

// A 4 s MP4 whose pictures' time delta says 0x7FFFFFFF ticks (a picture every 46 hours; its edit list still says
// 4 s, and the ffmpeg program reads its first picture and 4 s of sound), joined by encoding before or after a clean
// 4 s clip: it lasts its 4 s, its picture held, instead of a frame rate of 0 (a signed overflow) and a join that
// worked for minutes before failing.
TEST(HostileHeader, PictureEvery46HoursJoinsAsItsFourSeconds) {
    const std::string clean = MediaFixtures::make(
        "header_mp4_numbered.mp4", PictureNumbers::videoSource("25", 4) +
                                       " -f lavfi -i sine=duration=4 -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
                                       "-c:a aac");
    const std::string source = damagedCopy(clean, "header_mp4_numbered_stts_7fffffff.mp4", [](std::string& bytes) {
        // The first time-to-sample table is the pictures': version and flags (4), the entry count (4), then
        // (sample count, delta) pairs.
        const size_t table = bytes.find("stts");
        if (table == std::string::npos || table + 20 > bytes.size())
            return false;
        bytes.replace(table + 16, 4, std::string("\x7f\xff\xff\xff", 4));
        return true;
    });
    ASSERT_FALSE(source.empty());
    const std::vector<int> cleanNumbers = PictureNumbers::range(0, 99);
    ASSERT_EQ(PictureNumbers::read(clean), cleanNumbers);
    const std::vector<int> damagedNumbers = PictureNumbers::read(source);
    ASSERT_FALSE(damagedNumbers.empty());
    // Second, the damaged clip's held picture ended 0.04 s after it started, at 4.04 s under 8 s of sound.
    for (const bool damagedFirst : {true, false}) {
        SCOPED_TRACE(damagedFirst ? "the damaged clip first" : "the damaged clip second");
        const std::string dir = MediaFixtures::freshDir("header-stts");
        const std::string temporary = MediaFixtures::freshDir("header-stts-tmp");
        const std::string out = dir + "/joined.mp4";
        const IsolatedRun run =
            runIsolated({"join", out, damagedFirst ? source : clean, damagedFirst ? clean : source}, temporary);
        ASSERT_TRUE(run.ended) << "the join crashed or never ended\n" << run.log;
        EXPECT_GE(run.start, 0) << run.log;
        EXPECT_EQ(countedFrames(out), countedFrames(source) + 100);
        std::vector<int> wanted = damagedFirst ? damagedNumbers : cleanNumbers;
        const std::vector<int>& after = damagedFirst ? cleanNumbers : damagedNumbers;
        wanted.insert(wanted.end(), after.begin(), after.end());
        const std::vector<int> got = PictureNumbers::read(out);
        EXPECT_EQ(got, wanted) << PictureNumbers::describe(got);
        const std::vector<double> times = PictureNumbers::times(out);
        ASSERT_FALSE(times.empty());
        EXPECT_NEAR(times.back(), damagedFirst ? 7.96 : 4.0, 0.02) << "the last picture's start";
        const FfprobeResult probe = ffprobe(out);
        ASSERT_TRUE(probe.firstVideo() && probe.firstAudio());
        EXPECT_NEAR(probe.firstAudio()->duration, 8.0, 0.1);
        EXPECT_NEAR(probe.firstVideo()->duration, probe.firstAudio()->duration, 0.04) << "the pictures' end";
        EXPECT_NEAR(probe.duration, 8.0, 0.1);
    }
}

// The first 10,000 bytes of an H.264 + MP3 .avi: its header and part of its first picture, no sound packet. The
// sound's rate the header states (64 kb/s) leaves most of the file's bytes unaccounted for, so the streams are
// measured; no stream had a dated packet, and the span of each was taken as the end's INT64_MIN less the start's
// INT64_MAX, a signed overflow the sanitizers abort on in every probe and conversion. Each job now ends: a
// conversion writes what the ffmpeg program decodes or fails leaving nothing.
TEST(HostileHeader, AFileCutInsideItsFirstPictureHasNoSpanToMeasure) {
    const std::string clean = MediaFixtures::make(
        "header_avi_h264_mp3_64k.avi", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=3 -f lavfi -i "
                                       "sine=frequency=440:sample_rate=44100:duration=3 -c:v libx264 -pix_fmt yuv420p "
                                       "-c:a libmp3lame -b:a 64k -shortest");
    const std::string source = damagedCopy(clean, "header_avi_first_10000_bytes.avi", [](std::string& bytes) {
        // The stream headers and the index list come first; the 10,000th byte lies inside the first picture.
        if (bytes.size() <= 10000 || bytes.find("movi") > 10000)
            return false;
        bytes.resize(10000);
        return true;
    });
    ASSERT_FALSE(source.empty());
    const std::string dir = MediaFixtures::freshDir("header-avi-10000");
    const std::string temporary = MediaFixtures::freshDir("header-avi-10000-tmp");
    const IsolatedRun probe = runIsolated({"probe", source}, temporary);
    EXPECT_TRUE(probe.ended) << "the probe crashed or never ended\n" << probe.log;
    for (const std::vector<std::string>& range : {std::vector<std::string>{}, {"0", "100000"}}) {
        const std::string out = dir + "/converted" + std::to_string(range.size()) + ".mp4";
        std::vector<std::string> arguments{"convert", source, out};
        arguments.insert(arguments.end(), range.begin(), range.end());
        const IsolatedRun run = runIsolated(arguments, temporary);
        ASSERT_TRUE(run.ended) << "the conversion crashed or never ended\n" << run.log;
        if (run.start > 0)
            EXPECT_TRUE(ffmpegDecodesCleanly(out)) << run.log;
        else
            EXPECT_FALSE(std::filesystem::exists(out)) << run.log;
    }
}

// 42 KB of English prose whose sentences are 20 characters each, after a full stop, named .mp4: FFmpeg's guess at
// headerless AMR-NB takes each full stop for a frame's header, and the file probed as 42 s of sound and converted
// into 40 s of noise. Text is refused as a file that is not media; AMR-NB frames, with the AMR header and without,
// still open.
TEST(HostileHeader, TextIsNotTakenForHeaderlessSound) {
    const std::string dir = MediaFixtures::freshDir("header-text");
    const auto write = [&](const std::string& name, const std::string& bytes) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    const std::vector<std::string> sentences{" The sun rose at six", " Birds sang in trees", " We walked the road ",
                                             " Rain fell all night", " She read her books ", " He baked some bread"};
    std::string prose;
    for (size_t i = 0; prose.size() < 42000; ++i)
        prose += sentences[i % sentences.size()] + ".";
    // AMR-NB frames of the 12.2 kbit/s mode: a header byte, then 31 bytes of speech.
    std::mt19937 random(7);
    std::string frames;
    for (int i = 0; i < 150; ++i) {
        frames += '\x3c';
        for (int k = 0; k < 31; ++k)
            frames += static_cast<char>(random() & 0xff);
    }
    struct Case {
        std::string path;
        bool media;
        double seconds;
    };
    const Case cases[] = {{write("prose.mp4", prose), false, 0},
                          {write("prose.txt", prose), false, 0},
                          {write("speech.amr", "#!AMR\n" + frames), true, 3.0},
                          {write("speech.3ga", frames), true, 3.0}};
    for (const Case& c : cases) {
        enginetest::Job job;
        const int opened = apiMediaConvertSetInputMedia(job.h, c.path.c_str());
        if (!c.media) {
            EXPECT_LE(opened, 0) << c.path;
            continue;
        }
        ASSERT_GT(opened, 0) << c.path;
        EXPECT_NEAR(apiMediaConvertGetDuration(job.h) / 1e6, c.seconds, 0.1) << c.path;
    }
}

// A DVD-like .vob whose second sound track (LPCM) has a damaged header: the pictures and the AC-3 track are whole,
// and every job writes them, leaving the damaged track out and saying so in the log (every job was refused "the
// sound's header is damaged [stream 2]").
TEST(HostileHeader, DamagedSecondSoundTrackIsLeftOut) {
    const std::string source = dvdWithDamagedLpcm();
    ASSERT_FALSE(source.empty());
    const long long pictures = countedFrames(source);
    ASSERT_GT(pictures, 70);
    const std::string dir = MediaFixtures::freshDir("header-dvd");
    const std::string temporary = MediaFixtures::freshDir("header-dvd-tmp");
    const struct {
        std::vector<std::string> job;
        double seconds;
    } cases[] = {
        {{"convert", source, dir + "/converted.mp4"}, 3.0},
        {{"convert", source, dir + "/cut.mp4", "1000000", "2000000"}, 1.0},
        {{"join", dir + "/joined.mp4", source}, 3.0},
    };
    for (const auto& c : cases) {
        const std::string& output = c.job[0] == "join" ? c.job[1] : c.job[2];
        SCOPED_TRACE(output);
        const IsolatedRun run = runIsolated(c.job, temporary);
        ASSERT_TRUE(run.ended) << run.log;
        EXPECT_GE(run.start, 0) << run.log;
        EXPECT_NE(run.log.find("has a damaged header: left out"), std::string::npos) << run.log;
        const FfprobeResult probe = ffprobe(output);
        ASSERT_TRUE(probe.ok);
        EXPECT_EQ(probe.count("audio"), 1);
        EXPECT_NEAR(soundSeconds(output), c.seconds, 0.05);
        EXPECT_NEAR(static_cast<double>(countedFrames(output)), pictures * c.seconds / 3.0, 1);
        EXPECT_GT(ffmpegMeanVolume(output), -40) << "the AC-3 track's tone";
    }
}
