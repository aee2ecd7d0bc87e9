// Sound copied in its own codec over a range, read back sample by sample with the ffmpeg program: PCM and lossless
// sound is cut at the sample the range says, and sound that copied pictures start early with stays in step with
// them. Sound without pictures under a size limit is written piece after piece, each from where the one before
// stopped.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"

#include "mediacore/SoundSamples.h"
#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

using soundtest::risingTone;
using soundtest::sampleAt;
using soundtest::samplesOf;

namespace {

// Where in `source` (sample frames of `channels`) `part` lies, searched within `reach` frames of `expected`; -1 when
// nowhere.
int64_t offsetOf(const std::vector<int32_t>& source, const std::vector<int32_t>& part, int channels, int64_t expected,
                 int64_t reach) {
    for (int64_t d = 0; d <= reach; ++d)
        for (int64_t at : {expected - d, expected + d}) {
            const size_t from = static_cast<size_t>(at * channels);
            if (at >= 0 && from + part.size() <= source.size() &&
                std::equal(part.begin(), part.end(), source.begin() + static_cast<std::ptrdiff_t>(from)))
                return at;
        }
    return -1;
}

} // namespace

class SoundCopyCutTest : public ::testing::Test {
protected:
    void SetUp() override { dir = MediaFixtures::freshDir("soundcopycut"); }
    void TearDown() override { fs::remove_all(dir); }
    std::string out(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

// Before, each cut held whole packets: the mu-law .wav's 4096-sample packets made 1.37-2.81 s 2.048 s long and
// 3.50-4.20 s 1.536 s; the FLAC beside FFV1 held 1.567 s for 1.5 s, and its first frame after the seek was placed by
// its Matroska time, up to 22 samples off (a keep of 1.4-2.0 s of the 2 s FFV1 + FLAC .mkv started at sample 61,735
// for 61,740).
TEST_F(SoundCopyCutTest, PcmAndLosslessSoundIsCutAtTheSample) {
    const std::string mulaw = MediaFixtures::make("rising_mulaw_8k.wav", risingTone(8000, 9) + " -c:a pcm_mulaw");
    const std::string aiff = MediaFixtures::make("rising_s24_96k.aiff", risingTone(96000, 2) + " -ac 2 -c:a pcm_s24be");
    const std::string flac =
        MediaFixtures::make("ffv1_flac_3s.mkv", "-f lavfi -i testsrc2=s=96x64:r=25:d=3 " + risingTone(44100, 3) +
                                                    " -c:v ffv1 -c:a flac -shortest");
    ASSERT_FALSE(mulaw.empty() || aiff.empty() || flac.empty());
    struct Case {
        const char* name;
        std::string source;
        double start, stop; // seconds
        bool copy;          // "copy" as both codecs; else none set (the source's codecs kept)
    };
    const Case cases[] = {
        {"mulaw_copy.wav", mulaw, 1.37, 2.81, true}, {"mulaw_kept.wav", mulaw, 3.50, 4.20, false},
        {"s24.aiff", aiff, 0.37, 1.21, true},        {"flac.mkv", flac, 1.00, 2.50, false},
        {"flac_end.mkv", flac, 1.40, 2.00, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = out(c.name);
        ASSERT_GT(enginetest::convert(c.source, file,
                                      [&](CONVERT_HANDLE h) {
                                          EXPECT_GT(apiMediaConvertSetCutTime(h, std::llround(c.start * 1e6),
                                                                              std::llround(c.stop * 1e6)),
                                                    0);
                                          if (c.copy) {
                                              EXPECT_GT(apiMediaConvertSetVcodec(h, "copy"), 0);
                                              EXPECT_GT(apiMediaConvertSetAcodec(h, "copy"), 0);
                                          }
                                      }),
                  0);
        const FfprobeResult probe = ffprobe(file);
        ASSERT_TRUE(probe.ok && probe.firstAudio());
        const FfprobeResult sourceProbe = ffprobe(c.source);
        EXPECT_EQ(probe.firstAudio()->codecName, sourceProbe.firstAudio()->codecName);
        const int rate = probe.firstAudio()->sampleRate;
        const int channels = probe.firstAudio()->channels;
        const int64_t from = sampleAt(c.start, rate);
        const std::vector<int32_t> kept = samplesOf(file);
        EXPECT_EQ(static_cast<int64_t>(kept.size()) / channels, sampleAt(c.stop, rate) - from);
        EXPECT_EQ(offsetOf(samplesOf(c.source), kept, channels, from, 0), from)
            << "the samples are not the source's from " << from;
        EXPECT_TRUE(ffmpegDecodesCleanly(file));
    }
}

// Cinepak copied from the key picture before the range (every 12th of 15 a second) into an .avi, whose streams
// start together: before, the sound started at the range's 1.37 s and played 0.57 s ahead of pictures 12-63.
TEST_F(SoundCopyCutTest, SoundCopiedWithEarlierPicturesStartsWithThem) {
    const std::string clip =
        MediaFixtures::make("numbered_cinepak_u8.avi", PictureNumbers::videoSource("15", 6) + " " +
                                                           risingTone(22050, 6) + " -c:v cinepak -g 12 -c:a pcm_u8");
    ASSERT_FALSE(clip.empty());
    ASSERT_EQ(PictureNumbers::read(clip), PictureNumbers::range(0, 89));
    const std::string file = out("cut.avi");
    ASSERT_GT(enginetest::convert(clip, file,
                                  [](CONVERT_HANDLE h) {
                                      EXPECT_GT(apiMediaConvertSetCutTime(h, 1370000, 4210000), 0);
                                      EXPECT_GT(apiMediaConvertSetVcodec(h, "copy"), 0);
                                      EXPECT_GT(apiMediaConvertSetAcodec(h, "copy"), 0);
                                  }),
              0);
    const std::vector<int> numbers = PictureNumbers::read(file);
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.front(), 12) << PictureNumbers::describe(numbers);
    // The sound from the time of picture 12 (0.8 s) to the range's end, starting with it.
    const int64_t from = sampleAt(12 / 15.0, 22050);
    const std::vector<int32_t> kept = samplesOf(file);
    EXPECT_EQ(static_cast<int64_t>(kept.size()), sampleAt(4.21, 22050) - from);
    EXPECT_EQ(offsetOf(samplesOf(clip), kept, 1, from, 0), from);
    const std::vector<double> pictures = ffprobePacketTimes(file, "v:0");
    const std::vector<double> sound = ffprobePacketTimes(file, "a:0");
    ASSERT_FALSE(pictures.empty() || sound.empty());
    EXPECT_NEAR(sound.front(), pictures.front(), 1e-3);
}

// Pieces of sound-only files under a size limit, each from where the one before stopped (as the splitter chains
// them). Before, the limited end was where the sound had been read, not written: an ALAC .m4a at 40 KB lost
// 1.95-2.60 s, a mu-law .wav at 30 KB 3.07-3.58 s; an AAC .m4a stopped at 60% of its limit, a 24-bit .aiff wrote a
// crumb of a last piece. Frames copied whole (AC-3, MP3, MP2 in their own files) ended the first piece, 1.02 s of a
// 4 s MP3, as if it had reached the file's end: the limited end was known only for sound cut by its samples. IMA
// ADPCM copied into .wav pieces took the reader's packets of four blocks whole: each piece after the first started
// with up to three blocks of the one before (177567 samples came as 185731).
TEST_F(SoundCopyCutTest, SoundOnlyPiecesBySizeHoldTheSoundOnce) {
    struct Case {
        const char* name;
        std::string source;
        int64_t limit;
        bool lossless; // the pieces' samples add up to the source's exactly
        bool copy;     // the sound copied as asked, rather than kept in its codec
        int frame;     // lossy sound: its frame's samples, which each piece's count may differ by
    };
    const Case cases[] = {
        {"alac.m4a", MediaFixtures::make("rising_alac_3s.m4a", risingTone(44100, 3) + " -c:a alac"), 100000, true,
         false, 0},
        {"mulaw.wav", MediaFixtures::make("rising_mulaw_8k.wav", risingTone(8000, 9) + " -c:a pcm_mulaw"), 30000, true,
         false, 0},
        {"s24.aiff", MediaFixtures::make("rising_s24_96k.aiff", risingTone(96000, 2) + " -ac 2 -c:a pcm_s24be"), 400000,
         true, false, 0},
        {"aac.m4a", MediaFixtures::make("rising_aac_4s.m4a", risingTone(44100, 4) + " -c:a aac -b:a 64k"), 12000, false,
         false, 1024},
        {"copied.ac3", MediaFixtures::make("rising_ac3_4s.ac3", risingTone(48000, 4) + " -c:a ac3 -b:a 192k"), 40000,
         false, true, 1536},
        // Blocks of 2041 samples, four to a packet as the reader gives them, stated at their own byte rate.
        {"copied_ima.wav",
         MediaFixtures::make("rising_ima_adpcm_4s.wav", risingTone(44100, 4) + " -c:a adpcm_ima_wav -b:a 177003"),
         36000, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.source.empty());
        const int64_t durationUs = std::llround(ffprobe(c.source).duration * 1e6);
        std::vector<int32_t> joined;
        std::vector<int64_t> sizes;
        int64_t start = 0;
        for (int piece = 0; piece < 10; ++piece) {
            const std::string file = out(std::to_string(piece) + c.name);
            enginetest::Job job;
            ASSERT_GT(apiMediaConvertSetInputMedia(job.h, c.source.c_str()), 0);
            ASSERT_GT(apiMediaConvertSetLimitFileSize(job.h, c.limit), 0);
            ASSERT_GT(apiMediaConvertSetCutTime(job.h, start, durationUs), 0);
            if (c.copy) {
                ASSERT_GT(apiMediaConvertSetAcodec(job.h, "copy"), 0);
            }
            ASSERT_GT(apiMediaConvertSetOutputPath(job.h, file.c_str()), 0);
            ASSERT_GT(apiMediaConvertStart(job.h), 0);
            sizes.push_back(static_cast<int64_t>(fs::file_size(file)));
            EXPECT_LE(sizes.back(), c.limit);
            const std::vector<int32_t> samples = samplesOf(file);
            joined.insert(joined.end(), samples.begin(), samples.end());
            const int64_t end = apiMediaConvertGetLimitedEnd(job.h);
            if (end == 0)
                break;
            ASSERT_GT(end, start);
            start = end;
        }
        ASSERT_GE(sizes.size(), 2u);
        // Every piece but the last takes its limit (within a packet or so), and the last is not a crumb the one
        // before could have held.
        for (size_t i = 0; i + 1 < sizes.size(); ++i)
            EXPECT_GE(sizes[i], c.limit * 85 / 100) << "piece " << i;
        const int64_t sourceSize = static_cast<int64_t>(fs::file_size(c.source));
        // (AAC encoded again per piece takes more than the source: no count holds for it.)
        if (c.lossless) {
            EXPECT_LE(static_cast<int64_t>(sizes.size()), (sourceSize + c.limit - 1) / c.limit);
        }
        const std::vector<int32_t> whole = samplesOf(c.source);
        if (c.lossless)
            EXPECT_TRUE(joined == whole) << joined.size() << " samples for " << whole.size();
        else
            EXPECT_NEAR(double(joined.size()), double(whole.size()), double(c.frame) * double(sizes.size()));
    }
}

// The batch cutter's removal of a range from a sound-only file: a copy join of the two ranges around it. Before,
// removing 5.00-7.00 s from the 9 s mu-law .wav left 7.12 s, its parts cut at packets' middles.
TEST_F(SoundCopyCutTest, CopyJoinOfPcmRangesIsCutAtTheSample) {
    const std::string mulaw = MediaFixtures::make("rising_mulaw_8k.wav", risingTone(8000, 9) + " -c:a pcm_mulaw");
    ASSERT_FALSE(mulaw.empty());
    const std::string file = out("removed.wav");
    JOIN_HANDLE job = apiMediaJoinCreate();
    ASSERT_NE(apiMediaJoinAddMediaClip(job, mulaw.c_str(), 0, 5000000), nullptr);
    ASSERT_NE(apiMediaJoinAddMediaClip(job, mulaw.c_str(), 7000000, 9000000), nullptr);
    EXPECT_GT(apiMediaJoinSetAudioCodec(job, "copy"), 0);
    EXPECT_GT(apiMediaJoinSetOutputPath(job, file.c_str()), 0);
    EXPECT_GT(apiMediaJoinStart(job), 0);
    apiMediaJoinClose(job);
    const std::vector<int32_t> whole = samplesOf(mulaw);
    ASSERT_EQ(whole.size(), 72000u);
    std::vector<int32_t> expected(whole.begin(), whole.begin() + 40000);
    expected.insert(expected.end(), whole.begin() + 56000, whole.end());
    const std::vector<int32_t> joined = samplesOf(file);
    EXPECT_TRUE(joined == expected) << joined.size() << " samples for " << expected.size();
    EXPECT_EQ(ffprobe(file).firstAudio()->codecName, "pcm_mulaw");
}

namespace {

// A sound packet as ffprobe reads it: when it starts and how long it is (seconds), what its data hashes to, whether
// an edit list discards it and how many of its samples the decoder is told to skip.
struct HeardPacket {
    double start = 0;
    double length = 0;
    std::string hash;
    bool discarded = false;
    int skipped = 0;

    // Whether a player hears it, its frames `frame` samples long at `rate`: not discarded, not skipped whole, not
    // timed wholly before 0 (where Ogg hides it).
    bool heard(int64_t frame, int rate) const { return !discarded && skipped < frame && start + length > 0.5 / rate; }
};

std::vector<HeardPacket> soundPackets(const std::string& path) {
    const std::string text = captureOutput("ffprobe -v error -select_streams a:0 -show_entries "
                                           "packet=pts_time,duration_time,flags,data_hash:packet_side_data="
                                           "skip_samples -show_data_hash CRC32 -of compact=p=0 " +
                                           MediaFixtures::quote(path) + " 2>/dev/null");
    std::vector<HeardPacket> packets;
    std::string field;
    std::istringstream fields(text);
    auto take = [&](const std::string& f) {
        const size_t eq = f.find('=');
        if (eq == std::string::npos)
            return;
        const std::string key = f.substr(0, eq), value = f.substr(eq + 1);
        if (key == "pts_time") {
            packets.emplace_back();
            packets.back().start = std::atof(value.c_str());
        } else if (packets.empty()) {
            return;
        } else if (key == "duration_time") {
            packets.back().length = std::atof(value.c_str());
        } else if (key == "flags") {
            packets.back().discarded = value.find('D') != std::string::npos;
        } else if (key == "data_hash") {
            packets.back().hash = value;
        } else if (key == "skip_samples") {
            packets.back().skipped = std::atoi(value.c_str());
        }
    };
    for (char c : text) {
        if (c == '|' || c == '\n') {
            take(field);
            field.clear();
        } else {
            field += c;
        }
    }
    take(field);
    return packets;
}

// How many sample frames the first sound stream decodes to.
int64_t decodedFrames(const std::string& path, int channels) {
    return static_cast<int64_t>(samplesOf(path).size()) / channels;
}

struct LossyCase {
    std::string name;
    std::string file;
    std::string args;
    bool video;
    int channels;
    bool firstUnheard = false; // the decoder gives nothing for a stream's first packet (Vorbis)
};

std::vector<LossyCase> lossyCases() {
    const std::string pictures = "-f lavfi -i testsrc2=s=96x64:r=25:d=4 ";
    const std::string h264 = " -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -shortest";
    return {
        {"AAC .mp4 (priming in an edit list)", "h264_aac_rising_4s.mp4",
         pictures + risingTone(48000, 4) + h264 + " -c:a aac", true, 1},
        {"AC-3 .mkv", "h264_ac3_rising_4s.mkv", pictures + risingTone(48000, 4) + h264 + " -c:a ac3", true, 1},
        {"Vorbis .ogg (a first packet decodes to nothing)", "vorbis_rising_4s.ogg",
         risingTone(48000, 4) + " -c:a libvorbis", false, 1, true},
        {"Opus .webm (pre-skip)", "opus_rising_4s.webm", risingTone(48000, 4) + " -c:a libopus", false, 1},
    };
}

} // namespace

// Lossy sound copied into the pieces of a split and into a copy join of two ranges that meet: each frame is heard in
// one piece only (its middle's), so the pieces' sound adds up to the source's within a frame; a piece after the
// first keeps the frame before its first one, unheard, to prime the decoder where its container hides it. Before,
// every piece kept the frames across both its ends: 3 parts of 6 s of AAC .mp4 held 289,536 samples for 288,768, of
// AC-3 .mkv 291,840 for 288,768, each seam's frame in two pieces; Vorbis in .ogv lost 3,072.
TEST_F(SoundCopyCutTest, LossyFramesCopiedIntoPiecesAreHeardInOneOfThem) {
    for (const LossyCase& c : lossyCases()) {
        SCOPED_TRACE(c.name);
        const std::string clip = MediaFixtures::make(c.file, c.args);
        ASSERT_FALSE(clip.empty());
        const std::vector<HeardPacket> source = soundPackets(clip);
        ASSERT_GT(source.size(), 100u);
        const int rate = 48000;
        double frame = 0;
        for (const HeardPacket& p : source)
            frame = std::max(frame, p.length);
        const int64_t frameSamples = std::llround(frame * rate);
        std::map<std::string, int> sourceIndex;
        for (size_t i = 0; i < source.size(); ++i)
            sourceIndex.emplace(source[i].hash, static_cast<int>(i));
        const int64_t whole = decodedFrames(clip, c.channels);
        const std::string ext = fs::path(c.file).extension().string();
        // Three equal parts, and a copy join of the first third with the rest.
        const double length = ffprobe(clip).duration;
        std::vector<std::string> pieces;
        for (int piece = 0; piece < 3; ++piece) {
            const std::string file = out("piece" + std::to_string(piece) + ext);
            const double start = length * piece / 3, stop = piece == 2 ? length + 1 : length * (piece + 1) / 3;
            ASSERT_GT(enginetest::convert(clip, file,
                                          [&](CONVERT_HANDLE h) {
                                              EXPECT_GT(apiMediaConvertSetCutTime(h, std::llround(start * 1e6),
                                                                                  std::llround(stop * 1e6)),
                                                        0);
                                              if (c.video) {
                                                  EXPECT_GT(apiMediaConvertSetVcodec(h, "copy"), 0);
                                              }
                                              EXPECT_GT(apiMediaConvertSetAcodec(h, "copy"), 0);
                                          }),
                      0);
            pieces.push_back(file);
        }
        const std::string joined = out("joined" + ext);
        JOIN_HANDLE job = apiMediaJoinCreate();
        const int64_t third = std::llround(length / 3 * 1e6);
        ASSERT_NE(apiMediaJoinAddMediaClip(job, clip.c_str(), 0, third), nullptr);
        ASSERT_NE(apiMediaJoinAddMediaClip(job, clip.c_str(), third, std::llround(length * 1e6)), nullptr);
        if (c.video) {
            EXPECT_GT(apiMediaJoinSetVideoCodec(job, "copy"), 0);
        }
        EXPECT_GT(apiMediaJoinSetAudioCodec(job, "copy"), 0);
        EXPECT_GT(apiMediaJoinSetOutputPath(job, joined.c_str()), 0);
        EXPECT_GT(apiMediaJoinStart(job), 0);
        apiMediaJoinClose(job);

        for (const std::vector<std::string>& outputs : {pieces, std::vector<std::string>{joined}}) {
            SCOPED_TRACE(outputs.size() == 1 ? "the join" : "the pieces");
            std::map<int, int> heard; // source frame -> how many times
            int64_t samples = 0;
            for (const std::string& file : outputs) {
                samples += decodedFrames(file, c.channels);
                const std::vector<HeardPacket> packets = soundPackets(file);
                for (size_t i = c.firstUnheard ? 1 : 0; i < packets.size(); ++i)
                    if (const HeardPacket& p = packets[i]; p.heard(frameSamples, rate))
                        if (const auto found = sourceIndex.find(p.hash); found != sourceIndex.end())
                            ++heard[found->second];
            }
            for (const auto& [index, times] : heard)
                EXPECT_EQ(times, 1) << "source frame " << index << " at " << source[size_t(index)].start;
            EXPECT_LE(std::abs(samples - whole), frameSamples) << samples << " samples for " << whole;
        }
        // Each piece's sound within a frame of its ends.
        for (size_t piece = 0; piece < pieces.size(); ++piece) {
            const double want = piece == 2 ? length - 2 * length / 3 : length / 3;
            const double got = static_cast<double>(decodedFrames(pieces[piece], c.channels)) / rate;
            EXPECT_LE(std::abs(got - want), frame + 1e-3) << "piece " << piece << ": " << got << " s for " << want;
        }
    }
}

// A further PCM track beside the main sound is cut as that is, not in whole packets. Before, a .mov's second track
// (44.1 kHz, 1024-sample packets) cut 1.37-2.81 s held 64,511 samples for 63,504.
TEST_F(SoundCopyCutTest, FurtherPcmTrackIsCutWhereTheRangeIs) {
    const std::string clip = MediaFixtures::make(
        "mjpeg_two_pcm_4s.mov", "-f lavfi -i testsrc2=s=96x64:r=25:d=4 " + risingTone(48000, 4) + " " +
                                    risingTone(44100, 4) + " -map 0 -map 1 -map 2 -c:v mjpeg -c:a pcm_s16le");
    ASSERT_FALSE(clip.empty());
    const std::string file = out("two.mov");
    ASSERT_GT(enginetest::convert(
                  clip, file, [](CONVERT_HANDLE h) { EXPECT_GT(apiMediaConvertSetCutTime(h, 1370000, 2810000), 0); }),
              0);
    const FfprobeResult probe = ffprobe(file);
    ASSERT_EQ(probe.count("audio"), 2);
    const std::string raw = captureOutput("ffmpeg -v error -i " + MediaFixtures::quote(file) +
                                          " -map 0:a:1 -f s16le -acodec pcm_s16le - 2>/dev/null");
    const int64_t want = sampleAt(2.81, 44100) - sampleAt(1.37, 44100);
    // (Within a millisecond: the track's start is placed on the container's clock beside the pictures.)
    EXPECT_LE(std::abs(static_cast<int64_t>(raw.size() / 2) - want), 44) << raw.size() / 2 << " samples for " << want;
}
