// MP4 and QuickTime sources whose sample steps say 0: a fragmented MP4 whose track fragments give each sample no
// duration (each fragment's samples then stand at its start), an ALAC .m4a and a .mov of PCM sound whose
// time-to-sample tables are zeroed. The ffmpeg program decodes every picture and all the sound of each; every job
// keeps them once, in their own length. Outputs are read with the ffmpeg and ffprobe programs.

#include "mediacore/EngineTestSupport.h"
#include "mediacore/FaultTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using faulttest::decodedSoundSeconds;

namespace {

uint32_t word(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void clear(std::string& bytes, size_t at) {
    bytes.replace(at, 4, std::string(4, '\0'));
}

// Every sample duration a fragmented MP4 states set to 0: the movie's defaults (trex), each fragment's default
// (tfhd) and each sample's own (trun). Offsets count from the box's name; flags say which fields are present.
bool zeroFragmentDurations(std::string& bytes) {
    int changed = 0;
    for (size_t at = bytes.find("trex"); at != std::string::npos; at = bytes.find("trex", at + 4), ++changed)
        clear(bytes, at + 16); // version and flags, track, description index, then the duration
    for (size_t at = bytes.find("tfhd"); at != std::string::npos; at = bytes.find("tfhd", at + 4)) {
        const uint32_t flags = word(bytes, at + 4) & 0xffffff;
        size_t field = at + 12 + (flags & 0x1 ? 8 : 0) + (flags & 0x2 ? 4 : 0);
        if (flags & 0x8)
            clear(bytes, field), ++changed;
    }
    for (size_t at = bytes.find("trun"); at != std::string::npos; at = bytes.find("trun", at + 4)) {
        const uint32_t flags = word(bytes, at + 4) & 0xffffff;
        const uint32_t samples = word(bytes, at + 8);
        if (!(flags & 0x100))
            continue;
        const size_t first = at + 12 + (flags & 0x1 ? 4 : 0) + (flags & 0x4 ? 4 : 0);
        size_t each = 0;
        for (uint32_t field : {0x100u, 0x200u, 0x400u, 0x800u})
            each += flags & field ? 4 : 0;
        for (uint32_t i = 0; i < samples && first + each * (i + 1) <= bytes.size(); ++i, ++changed)
            clear(bytes, first + each * i);
    }
    return changed > 0;
}

bool zeroSteps(std::string& bytes) {
    return faulttest::zeroSampleSteps(bytes) > 0;
}

const std::string kFragmented = "-movflags +frag_keyframe+empty_moov+default_base_moof ";

} // namespace

// A fragmented MP4 of 100 numbered pictures (a fragment a second) whose samples last 0: a copy kept 8 of them (two
// a fragment) and a copied cut of 1-3 s held 6 of the 50 in it. A copy keeps the 100 in 4 s, a cut holds pictures
// 25-74 and an encoded conversion the 100 with 4 s of sound.
TEST(DamagedSampleSteps, FragmentsWhoseSamplesLastNothingKeepEveryPicture) {
    const std::string clean =
        MediaFixtures::make("steps_fragmented.mp4", PictureNumbers::videoSource("25", 4) + NumberedClips::sound() +
                                                        "-c:v libx264 -preset ultrafast -g 25 "
                                                        "-pix_fmt yuv420p -c:a aac " +
                                                        kFragmented);
    const std::string source = faulttest::damagedCopy(clean, "steps_fragmented_zero.mp4", zeroFragmentDurations);
    ASSERT_FALSE(source.empty());
    const std::string dir = MediaFixtures::freshDir("sample-steps-fragments");
    const struct {
        const char* name;
        int64_t startUs, stopUs;
        const char* codec;
        int first, last;
    } cases[] = {
        {"copy", 0, 0, "copy", 0, 99}, {"cut", 1000000, 3000000, "copy", 25, 74}, {"encoded", 0, 0, "H264", 0, 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = dir + "/" + c.name + ".mp4";
        ASSERT_GT(enginetest::convert(source, output,
                                      [&](CONVERT_HANDLE h) {
                                          if (c.stopUs > 0)
                                              apiMediaConvertSetCutTime(h, c.startUs, c.stopUs);
                                          apiMediaConvertSetVcodec(h, c.codec);
                                      }),
                  0);
        const std::vector<int> got = PictureNumbers::read(output);
        EXPECT_EQ(got, PictureNumbers::range(c.first, c.last)) << PictureNumbers::describe(got);
        const double seconds = (c.last - c.first + 1) / 25.0;
        EXPECT_NEAR(ffprobe(output).duration, seconds, 0.1);
        EXPECT_NEAR(decodedSoundSeconds(output), seconds, 0.1);
    }
}

// Sound alone whose samples' steps say 0: a fragmented AAC .m4a (a copy held 16 of its packets, 0.34 s, and an
// encoded conversion lasted 14.9 s of 8 with silences between the fragments), an ALAC .m4a (a copy held 0.19 s)
// and a .mov of pictures and PCM sound (a copy stated twice its length). Each copy and each encoded conversion holds
// the 4 s of sound and states 4 s.
TEST(DamagedSampleSteps, SoundWhoseStepsSayNothingKeepsItsLength) {
    const std::string tone = " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=4 ";
    const struct {
        std::string name;
        std::string args;
        std::function<bool(std::string&)> damage;
        bool pictures;
    } sources[] = {
        {"fragmented.m4a", tone + "-c:a aac -frag_duration 1000000 " + kFragmented, zeroFragmentDurations, false},
        {"alac.m4a", tone + "-c:a alac", zeroSteps, false},
        {"pcm.mov",
         PictureNumbers::videoSource("25", 4) + tone + "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a pcm_s16le",
         zeroSteps, true},
    };
    const std::string dir = MediaFixtures::freshDir("sample-steps-sound");
    for (const auto& s : sources) {
        const std::string clean = MediaFixtures::make("steps_" + s.name, s.args);
        const std::string source = faulttest::damagedCopy(clean, "steps_zero_" + s.name, s.damage);
        ASSERT_FALSE(source.empty()) << s.name;
        for (const char* codec : {"", "AAC"}) {
            SCOPED_TRACE(s.name + (*codec ? " encoded" : " copied"));
            const std::string output = dir + "/" + codec + s.name;
            ASSERT_GT(enginetest::convert(source, output,
                                          [&](CONVERT_HANDLE h) {
                                              if (*codec)
                                                  apiMediaConvertSetAcodec(h, codec);
                                          }),
                      0);
            EXPECT_NEAR(ffprobe(output).duration, 4.0, 0.1);
            EXPECT_NEAR(decodedSoundSeconds(output), 4.0, 0.1);
            if (s.pictures) {
                EXPECT_EQ(PictureNumbers::read(output), PictureNumbers::range(0, 99));
            }
        }
    }
}

namespace {

// The first time-to-sample table (stts) that steps one tick a sample, as a PCM track's does, made to step `ticks`.
bool stretchPcmSteps(std::string& bytes, uint32_t ticks) {
    // After the box's name: version and flags (4), the entry count (4), then each entry's count and step (4 each).
    for (size_t at = bytes.find("stts"); at != std::string::npos && at + 20 <= bytes.size();
         at = bytes.find("stts", at + 4)) {
        if (word(bytes, at + 8) != 1 || word(bytes, at + 16) != 1)
            continue;
        for (int i = 0; i < 4; ++i)
            bytes[at + 16 + i] = static_cast<char>((ticks >> (24 - 8 * i)) & 0xff);
        return true;
    }
    return false;
}

} // namespace

// A QuickTime film with a timecode track, 31 pictures and 1.24 s of PCM sound, whose sound table steps 66 ticks of
// its 44.1 kHz clock a sample: uncompressed sound lasts its samples, so a copy holds them in 1.24 s, as the encoded
// conversion does. Before, as the ffmpeg program's copy, the copy spread them over 82 s and stated that length.
TEST(DamagedSampleSteps, PcmStepsLongerThanASampleKeepItsLength) {
    const std::string clean = MediaFixtures::make(
        "steps_timecode_pcm.mov", PictureNumbers::videoSource("25", 1.24) +
                                      " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1.24 -c:v mpeg4 "
                                      "-q:v 3 -c:a pcm_s16le -timecode 01:00:00:00 -use_editlist 0");
    const std::string source = faulttest::damagedCopy(clean, "steps_timecode_pcm_66.mov",
                                                      [](std::string& bytes) { return stretchPcmSteps(bytes, 66); });
    ASSERT_FALSE(source.empty());
    const std::string dir = MediaFixtures::freshDir("sample-steps-pcm");
    const std::string theirs = dir + "/theirs.mov";
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -i " + MediaFixtures::quote(source) + " -c copy " +
                           MediaFixtures::quote(theirs))
                              .c_str()),
              0);
    ASSERT_GT(ffprobe(theirs).duration, 40.0) << "the damage stretched nothing";
    const double sound = decodedSoundSeconds(source);
    ASSERT_NEAR(sound, 1.24, 0.05);
    for (const char* codec : {"copy", "AAC"}) {
        SCOPED_TRACE(codec);
        const std::string output = dir + "/" + codec + ".mov";
        ASSERT_GT(enginetest::convert(source, output,
                                      [&](CONVERT_HANDLE h) {
                                          apiMediaConvertSetVcodec(h, "copy");
                                          apiMediaConvertSetAcodec(h, codec);
                                      }),
                  0);
        EXPECT_NEAR(ffprobe(output).duration, 1.24, 0.1);
        EXPECT_NEAR(decodedSoundSeconds(output), sound, 0.05);
        EXPECT_EQ(PictureNumbers::read(output), PictureNumbers::range(0, 30));
    }
}

// An MP4 of 200 numbered pictures (B-frames) and 8 s of sound whose pictures' time-to-sample table steps 2^31 - 1
// ticks a sample: each picture 46 hours after the one before, in a track that states 8 s. Its edit list then shows
// none of the pictures and the file is read without edit lists; the steps tell nothing, and the pictures are timed
// by their rate. Before, the copy and the encoded conversion kept the 200 pictures and lasted 16.06 s (every picture
// after the first moved past the sound's end); now each keeps them in 8 s.
TEST(DamagedSampleSteps, PictureStepsOfHoursKeepTheirLength) {
    const std::string clean = MediaFixtures::make(
        "steps_bframes.mp4", PictureNumbers::videoSource("25", 8) +
                                 " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=8 -c:v libx264 -preset "
                                 "veryfast -bf 2 -pix_fmt yuv420p -c:a aac");
    const std::string source = faulttest::damagedCopy(clean, "steps_bframes_hours.mp4", [](std::string& bytes) {
        // The first table is the pictures' (the first track's): its first entry's step, after the box's name,
        // version and flags, the entry count and the entry's sample count.
        const size_t at = bytes.find("stts");
        if (at == std::string::npos || at + 20 > bytes.size())
            return false;
        bytes.replace(at + 16, 4, std::string("\x7f\xff\xff\xff", 4));
        return true;
    });
    ASSERT_FALSE(source.empty());
    const std::string dir = MediaFixtures::freshDir("sample-steps-hours");
    for (const char* codec : {"copy", "H264"}) {
        SCOPED_TRACE(codec);
        const std::string output = dir + "/" + codec + ".mp4";
        ASSERT_GT(enginetest::convert(source, output,
                                      [&](CONVERT_HANDLE h) {
                                          apiMediaConvertSetVcodec(h, codec);
                                          apiMediaConvertSetAcodec(h, "copy");
                                      }),
                  0);
        EXPECT_EQ(PictureNumbers::read(output), PictureNumbers::range(0, 199));
        EXPECT_NEAR(ffprobe(output).duration, 8.0, 0.1);
        EXPECT_NEAR(decodedSoundSeconds(output), 8.0, 0.1);
    }
}
