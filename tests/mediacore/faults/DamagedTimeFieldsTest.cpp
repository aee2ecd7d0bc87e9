// Sources whose headers give absurd times: an M4A edit list that starts past the track's end, AVI stream headers
// whose rate and scale are 0, an MP4 whose segment index or sample durations say 0. Each job writes what the file
// holds or fails; outputs are checked with the ffprobe program.

#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/FaultTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using faulttest::countedFrames;
using faulttest::decodedSoundSeconds;

namespace {

// `clean` with its bytes changed by `damage` (false: the bytes to change were not found), written as `name` in
// `dir`; "" when the damage could not be done.
std::string damaged(const std::string& clean, const std::string& dir, const std::string& name,
                    const std::function<bool(std::string&)>& damage) {
    std::ifstream in(clean, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || !damage(bytes))
        return {};
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

void putBigEndian(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
}

uint32_t bigEndian(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Every box named `type` in `bytes`: its offset (of the name, as find gives it).
std::vector<size_t> boxes(const std::string& bytes, const std::string& type) {
    std::vector<size_t> found;
    for (size_t at = bytes.find(type); at != std::string::npos; at = bytes.find(type, at + 1))
        found.push_back(at);
    return found;
}

int copyJoin(const std::vector<std::string>& clips, const std::string& output) {
    jointest::Join join;
    for (const std::string& clip : clips)
        EXPECT_NE(join.add(clip), nullptr) << clip;
    EXPECT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
    EXPECT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
    EXPECT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
    return faulttest::joinGuarded(join.h);
}

// A conversion of `source` into `output` under a size limit of `limit` bytes; Start's result.
int limitedConvert(const std::string& source, const std::string& output, int64_t limit) {
    enginetest::Job job;
    EXPECT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0) << source;
    EXPECT_GT(apiMediaConvertSetLimitFileSize(job.h, limit), 0);
    EXPECT_GT(apiMediaConvertSetOutputPath(job.h, output.c_str()), 0);
    return faulttest::convertGuarded(job.h);
}

} // namespace

// An M4A whose edit list shows 0xFFFFFFF0 ticks from 0x7FFFFFF0, far past the track's 3 s: its sound is read as the
// track holds it, so a copy join with a good M4A holds the sound of both, whether the clips are whole files or the
// ranges their probe gives. Before, a whole file was refused as holding nothing, and a range was joined with an edit
// list that hid all the output's sound, the good clip's too.
TEST(DamagedTimeFields, EditListPastTheTracksEndIsNotFollowed) {
    const std::string dir = MediaFixtures::freshDir("time-fields-elst");
    const std::string clean = MediaFixtures::make(
        "fields_3s_440.m4a", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 -c:a aac");
    const std::string good = MediaFixtures::make(
        "fields_3s_660.m4a", "-f lavfi -i sine=frequency=660:sample_rate=44100:duration=3 -c:a aac");
    const std::string source = damaged(clean, dir, "edit_list.m4a", [](std::string& bytes) {
        const std::vector<size_t> lists = boxes(bytes, "elst");
        // Version 0: flags, the entry count, then the first entry's segment duration and media time.
        if (lists.size() != 1 || bytes[lists[0] + 4] != 0 || bigEndian(bytes, lists[0] + 8) != 1)
            return false;
        putBigEndian(bytes, lists[0] + 12, 0xFFFFFFF0);
        putBigEndian(bytes, lists[0] + 16, 0x7FFFFFF0);
        return true;
    });
    ASSERT_FALSE(source.empty());
    int64_t probedUs = 0;
    {
        enginetest::Job job;
        ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0);
        probedUs = apiMediaConvertGetDuration(job.h);
        EXPECT_NEAR(static_cast<double>(probedUs), 3e6, 1e5);
    }
    for (const bool damagedFirst : {true, false}) {
        for (const bool probedRange : {false, true}) {
            const std::string name =
                std::string(damagedFirst ? "damaged_first" : "damaged_second") + (probedRange ? "_range" : "_whole");
            const double stop = probedRange ? static_cast<double>(probedUs) / 1e6 : 0;
            jointest::Join join;
            ASSERT_NE(join.add(damagedFirst ? source : good, 0, stop), nullptr);
            ASSERT_NE(join.add(damagedFirst ? good : source, 0, stop), nullptr);
            ASSERT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
            const std::string joined = dir + "/" + name + ".m4a";
            ASSERT_GT(apiMediaJoinSetOutputPath(join.h, joined.c_str()), 0);
            ASSERT_GE(faulttest::joinGuarded(join.h), 0) << name;
            EXPECT_NEAR(decodedSoundSeconds(joined), 6.0, 0.1) << name;
            EXPECT_NEAR(ffprobe(joined).duration, 6.0, 0.1) << name;
        }
    }
}

// AVI stream headers whose rate and scale are both 0 (the demuxer times each block or frame of sound at the picture
// period then: 44.1 kHz PCM runs 1,764 times its length, MP3 1.5 times): the sound is timed by its own format. A
// copy join with a good AVI keeps both clips' pictures and sound in their 6 s, and a conversion under a size limit
// holds as many pictures as the undamaged file's, with their sound. Before, the PCM join lasted 11 s of held
// pictures for 6 s, and the limited conversions held one picture and 0.02 s of sound.
TEST(DamagedTimeFields, AviStreamHeadersWithoutRateKeepTheirSound) {
    const std::string dir = MediaFixtures::freshDir("time-fields-avi");
    for (const std::string sound : {"pcm_s16le", "libmp3lame"}) {
        const auto clip = [&](const std::string& name, int frequency) {
            return MediaFixtures::make("fields_3s_" + sound + "_" + name + ".avi",
                                       "-f lavfi -i testsrc2=size=176x144:rate=25:duration=3 -f lavfi -i "
                                       "sine=frequency=" +
                                           std::to_string(frequency) +
                                           ":sample_rate=44100:duration=3 -c:v libx264 -preset ultrafast "
                                           "-pix_fmt yuv420p -g 25 -c:a " +
                                           sound + " -shortest");
        };
        const std::string clean = clip("a", 440), good = clip("b", 660);
        const std::string source = damaged(clean, dir, "zero_rate_" + sound + ".avi", [](std::string& bytes) {
            const std::vector<size_t> headers = boxes(bytes, "strh");
            // After the size: type, handler, flags, priority and language, initial frames, then scale and rate.
            for (size_t at : headers) {
                putBigEndian(bytes, at + 28, 0);
                putBigEndian(bytes, at + 32, 0);
            }
            return headers.size() == 2;
        });
        ASSERT_FALSE(source.empty()) << sound;

        const std::string joined = dir + "/joined_" + sound + ".avi";
        ASSERT_GE(copyJoin({source, good}, joined), 0) << sound;
        EXPECT_EQ(countedFrames(joined), 150) << sound;
        EXPECT_NEAR(decodedSoundSeconds(joined), 6.0, 0.15) << sound;
        EXPECT_NEAR(ffprobe(joined).duration, 6.0, 0.15) << sound;

        const std::string whole = dir + "/whole_" + sound + ".mp4";
        ASSERT_GT(enginetest::convert(clean, whole), 0) << sound;
        const int64_t limit = static_cast<int64_t>(std::filesystem::file_size(whole)) / 2;
        const std::string cleanLimited = dir + "/clean_limited_" + sound + ".mp4";
        ASSERT_GT(limitedConvert(clean, cleanLimited, limit), 0) << sound;
        const long long pictures = countedFrames(cleanLimited);
        ASSERT_GT(pictures, 10) << sound;
        const std::string limited = dir + "/limited_" + sound + ".mp4";
        ASSERT_GT(limitedConvert(source, limited, limit), 0) << sound;
        EXPECT_NEAR(static_cast<double>(countedFrames(limited)), static_cast<double>(pictures), 3.0) << sound;
        EXPECT_NEAR(decodedSoundSeconds(limited), static_cast<double>(countedFrames(limited)) / 25, 0.15) << sound;
    }
}

// An MP4 in fragments of a second each (pictures, then their sound), as written and with its segment index saying
// every segment lasts 0, and an MP4 whose picture samples each last 0 ticks: a conversion under a size limit holds
// pictures up to the limit, with their sound beside them, and each is probed as the 3 s it holds. Before, the
// fragmented ones stopped reading before the first fragment's sound came and held one picture and no sound, and the
// damaged index's was probed as 1.04 s.
TEST(DamagedTimeFields, PicturesStoredBeforeTheirSoundFillASizeLimit) {
    const std::string dir = MediaFixtures::freshDir("time-fields-mp4");
    const std::string shape = "-f lavfi -i testsrc2=size=176x144:rate=25:duration=3 "
                              "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 "
                              "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac ";
    const std::string fragmented = MediaFixtures::make(
        "fields_3s_sidx.mp4", shape + "-movflags +frag_keyframe+empty_moov+default_base_moof+global_sidx");
    const std::string plain = MediaFixtures::make("fields_3s.mp4", shape);
    const std::string sidx = damaged(fragmented, dir, "sidx.mp4", [](std::string& bytes) {
        const std::vector<size_t> indexes = boxes(bytes, "sidx");
        for (size_t at : indexes) {
            // Version 1: 64-bit earliest time and first offset, 2 reserved bytes, the count, then 12-byte
            // references whose second word is the segment's duration.
            if (bytes[at + 4] != 1)
                return false;
            const uint32_t count = bigEndian(bytes, at + 32) & 0xffff;
            for (uint32_t i = 0; i < count; ++i)
                putBigEndian(bytes, at + 36 + 12 * i + 4, 0);
        }
        return !indexes.empty();
    });
    const std::string stts = damaged(plain, dir, "stts.mp4", [](std::string& bytes) {
        // The first sample table is the picture track's: version and flags, the count, then (count, delta) pairs.
        const size_t at = bytes.find("stts");
        if (at == std::string::npos)
            return false;
        const uint32_t count = bigEndian(bytes, at + 8);
        for (uint32_t i = 0; i < count; ++i)
            putBigEndian(bytes, at + 12 + 8 * i + 4, 0);
        return count > 0;
    });
    const std::string whole = dir + "/whole.mp4";
    ASSERT_GT(enginetest::convert(plain, whole), 0);
    const int64_t limit = static_cast<int64_t>(std::filesystem::file_size(whole)) / 4;
    for (const std::string& source : {fragmented, sidx, stts}) {
        ASSERT_FALSE(source.empty());
        {
            // The segment index's durations of 0 leave the first fragment's second as the stated length.
            enginetest::Job job;
            ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0);
            EXPECT_NEAR(static_cast<double>(apiMediaConvertGetDuration(job.h)), 3e6, 1e5) << source;
        }
        const std::string limited = dir + "/limited_" + std::filesystem::path(source).filename().string();
        ASSERT_GT(limitedConvert(source, limited, limit), 0) << source;
        EXPECT_LE(static_cast<int64_t>(std::filesystem::file_size(limited)), limit) << source;
        const long long pictures = countedFrames(limited);
        EXPECT_GE(pictures, 10) << source;
        EXPECT_NEAR(decodedSoundSeconds(limited), static_cast<double>(pictures) / 25, 0.1) << source;
    }
}

namespace {

// The box named `type` of the first track whose handler is `handler` ("soun", "vide"); npos when there is none.
size_t trackBox(const std::string& bytes, const std::string& handler, const std::string& type) {
    for (size_t at : boxes(bytes, "hdlr")) {
        // After the name: version and flags (4), a predefined word (4), the handler type.
        if (bytes.compare(at + 12, 4, handler) != 0)
            continue;
        // A track's media header comes before its handler, its sample table after it.
        return type == "mdhd" ? bytes.rfind(type, at) : bytes.find(type, at);
    }
    return std::string::npos;
}

// Samples of the first audio stream as the ffmpeg program decodes them, at the stream's own rate.
int64_t decodedSamples(const std::string& path) {
    const std::string out = captureOutput("ffmpeg -nostdin -v error -i " + MediaFixtures::quote(path) +
                                          " -map 0:a:0 -f s32le -ac 1 - | wc -c");
    return std::atoll(out.c_str()) / 4;
}

// The samples the first audio stream's header states (its duration in its own ticks).
int64_t statedSamples(const std::string& path) {
    const std::string out =
        captureOutput("ffprobe -v error -select_streams a:0 -show_entries stream=duration_ts -of csv=p=0 " +
                      MediaFixtures::quote(path));
    return std::atoll(out.c_str());
}

} // namespace

// An MP4 and a MOV whose sound track's media header counts 10^9 ticks a second (the MOV's sample entry states that
// rate too) while its samples' steps are counted at the sound's rate: the sound is read at its rate, as the ffmpeg
// program decodes it. Before, every cut held no sound at all, a whole copy failed ("write packet failed: Invalid
// argument") and a size-limited conversion held 38 pictures with 10 s of sound.
TEST(DamagedTimeFields, SoundOnABillionTicksASecondKeepsItsSound) {
    const std::string dir = MediaFixtures::freshDir("time-fields-clock");
    struct Case {
        std::string name;
        int rate;
        bool entryRate; // the sample entry states 10^9 too (a version 2 sound entry, as QuickTime writes above 64 kHz)
    };
    const Case cases[] = {{"mov", 96000, true}, {"mp4", 48000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clean = MediaFixtures::make(
            "fields_3s_aac" + std::to_string(c.rate) + "." + c.name,
            "-f lavfi -i testsrc2=size=176x144:rate=25:duration=3 -f lavfi -i sine=frequency=440:sample_rate=" +
                std::to_string(c.rate) + ":duration=3 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac");
        const std::string source = damaged(clean, dir, "clock." + c.name, [&](std::string& bytes) {
            const size_t header = trackBox(bytes, "soun", "mdhd");
            const size_t entries = trackBox(bytes, "soun", "stsd");
            if (header == std::string::npos || entries == std::string::npos || bytes[header + 4] != 0)
                return false;
            // Version 0: creation and change times (4 each), then the time scale.
            putBigEndian(bytes, header + 16, 1'000'000'000);
            if (!c.entryRate)
                return true;
            // The first entry after the version, flags and count: its size, format, 6 reserved bytes, the data
            // reference, the entry's version; a version 2 entry's rate is a double 24 bytes after the version.
            const size_t entry = entries + 12;
            if (bigEndian(bytes, entry + 16) >> 16 != 2)
                return false;
            const double billion = 1e9;
            uint64_t bits = 0;
            std::memcpy(&bits, &billion, sizeof bits);
            putBigEndian(bytes, entry + 40, static_cast<uint32_t>(bits >> 32));
            putBigEndian(bytes, entry + 44, static_cast<uint32_t>(bits));
            return true;
        });
        ASSERT_FALSE(source.empty());

        const std::string whole = dir + "/whole." + c.name;
        ASSERT_GT(enginetest::convert(source, whole), 0);
        EXPECT_EQ(countedFrames(whole), 75);
        EXPECT_NEAR(decodedSoundSeconds(whole), 3.0, 0.1);

        struct Cut {
            const char* name;
            const char* videoCodec; // nullptr: the source's
        };
        for (const Cut& cut : {Cut{"kept", nullptr}, Cut{"copied", "copy"}, Cut{"encoded", "H264"}}) {
            const std::string out = dir + "/cut_" + cut.name + "." + c.name;
            ASSERT_GT(enginetest::convert(source, out,
                                          [&](CONVERT_HANDLE h) {
                                              EXPECT_GT(apiMediaConvertSetCutTime(h, 500'000, 2'500'000), 0);
                                              if (cut.videoCodec) {
                                                  EXPECT_GT(apiMediaConvertSetVcodec(h, cut.videoCodec), 0);
                                              }
                                          }),
                      0)
                << cut.name;
            EXPECT_NEAR(decodedSoundSeconds(out), 2.0, 0.15) << cut.name;
        }

        const int64_t limit = static_cast<int64_t>(std::filesystem::file_size(whole)) / 2;
        const std::string limited = dir + "/limited." + c.name;
        ASSERT_GT(limitedConvert(source, limited, limit), 0);
        const long long pictures = countedFrames(limited);
        EXPECT_GE(pictures, 10);
        EXPECT_NEAR(decodedSoundSeconds(limited), static_cast<double>(pictures) / 25, 0.15);
    }
}

// FLAC files (4 s at 96 kHz, 24 bits) whose headers state the wrong length: one whose STREAMINFO says 1,048,575 Hz
// while its frames say 96 kHz, one whose STREAMINFO counts 2^36-1 samples, and an undamaged one. Every copy states
// the samples it holds, and cuts hold the range's sound. Before, a cut of the first of 0.033-0.967 s held 9.98 s of
// 10 s (copied) and 9.15 s (encoded); copies of the second stated 715,828 s; and every piece of a FLAC copied kept
// its source's length (a 1.45 s piece of a 10 s file said 10 s).
TEST(DamagedTimeFields, FlacCopiesStateTheSamplesTheyHold) {
    const std::string dir = MediaFixtures::freshDir("time-fields-flac");
    const std::string clean = MediaFixtures::make(
        "fields_4s_96k.flac", "-f lavfi -i sine=frequency=440:sample_rate=96000:duration=4 -c:a flac -sample_fmt s32");
    const auto streamInfo = [&](const std::string& name, const std::function<void(std::string&)>& change) {
        return damaged(clean, dir, name, [&](std::string& bytes) {
            // "fLaC", the block's header (4), then STREAMINFO: block sizes (4), frame sizes (6), the rate (20 bits),
            // channels (3), bits (5) and the sample count (36).
            if (bytes.compare(0, 4, "fLaC") != 0)
                return false;
            change(bytes);
            return true;
        });
    };
    const std::string fastRate = streamInfo("rate_1048575.flac", [](std::string& bytes) {
        bytes[18] = '\xff';
        bytes[19] = '\xff';
        bytes[20] = static_cast<char>(0xf0 | (bytes[20] & 0x0f));
    });
    const std::string endless = streamInfo("samples_2_36.flac", [](std::string& bytes) {
        bytes[21] = static_cast<char>(bytes[21] | 0x0f);
        bytes.replace(22, 4, std::string(4, '\xff'));
    });
    for (const std::string& source : {clean, fastRate, endless}) {
        ASSERT_FALSE(source.empty());
        SCOPED_TRACE(source);
        {
            enginetest::Job job;
            ASSERT_GT(apiMediaConvertSetInputMedia(job.h, source.c_str()), 0);
            EXPECT_NEAR(apiMediaConvertGetDuration(job.h) / 1e6, 4.0, 0.05);
        }
        const std::string name = std::filesystem::path(source).stem().string();
        const std::string whole = dir + "/" + name + "_whole.flac";
        ASSERT_GT(enginetest::convert(source, whole), 0);
        EXPECT_EQ(decodedSamples(whole), 384000);
        EXPECT_EQ(statedSamples(whole), decodedSamples(whole));
        struct Range {
            int64_t startUs, stopUs;
        };
        for (const Range range : {Range{33'000, 967'000}, Range{1'000'000, 2'450'000}}) {
            const auto cut = [&](CONVERT_HANDLE h) {
                EXPECT_GT(apiMediaConvertSetCutTime(h, range.startUs, range.stopUs), 0);
            };
            const double seconds = (range.stopUs - range.startUs) / 1e6;
            const std::string copied = dir + "/" + name + "_" + std::to_string(range.startUs) + ".flac";
            ASSERT_GT(enginetest::convert(source, copied, cut), 0);
            // A copy holds whole frames (4096 samples, 43 ms): those the range touches.
            EXPECT_NEAR(decodedSamples(copied) / 96000.0, seconds, 0.1);
            EXPECT_EQ(statedSamples(copied), decodedSamples(copied));
            const std::string encoded = dir + "/" + name + "_" + std::to_string(range.startUs) + ".m4a";
            ASSERT_GT(enginetest::convert(source, encoded, cut), 0);
            EXPECT_NEAR(decodedSoundSeconds(encoded), seconds, 0.05);
        }
    }
}
