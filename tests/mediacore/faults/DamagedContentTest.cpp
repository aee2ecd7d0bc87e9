// Sources whose sound or index is damaged, or whose pictures are far apart: a copy keeps what the source holds, and
// a join lasts what its clips hold, without a hole. Outputs are checked with the ffprobe and ffmpeg programs.

#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/FaultTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using enginetest::convert;
using faulttest::countedFrames;

namespace {

constexpr const char* kPictures = "-f lavfi -i testsrc2=size=176x144:rate=25:duration=2 ";
constexpr const char* kSound = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 ";

// 2 s of 50 pictures and a tone, as nothing damaged.
std::string plainClip() {
    return MediaFixtures::make("content_plain.mp4", std::string(kPictures) + kSound +
                                                        "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac");
}

int packets(const std::string& path, const std::string& stream) {
    return static_cast<int>(ffprobePacketTimes(path, stream).size());
}

// The ffmpeg program's own copy of `source` into `copy`.
void ffmpegCopy(const std::string& source, const std::string& copy) {
    MediaFixtures::run("ffmpeg -nostdin -v error -y -i " + MediaFixtures::quote(source) + " -c copy " +
                       MediaFixtures::quote(copy));
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t bigEndian(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A 30 s slideshow of 3 pictures in Matroska (one every 10 s, the last shown to 30 s) without sound; `reordered`:
// the picture at 20 s sent before the one at 10 s, which it is a reference of.
std::string slideshowClip(bool reordered) {
    const std::string pictures = "-f lavfi -i testsrc2=size=176x144:rate=0.1:duration=30 -c:v libx264 -preset "
                                 "ultrafast -pix_fmt yuv420p";
    return reordered
               ? MediaFixtures::make("content_slideshow_30s_bframe.mkv", pictures + " -x264-params bframes=1:b-adapt=0")
               : MediaFixtures::make("content_slideshow_30s.mkv", pictures);
}

} // namespace

// Every packet of a Matroska file's sound stamped 5 s before the pictures (all at -5 s, so the file holds them
// before its first picture): a copy of the whole file keeps the sound the ffmpeg program's copy keeps, instead of
// a sound track without a packet.
TEST(DamagedContent, SoundStampedBeforeThePicturesIsCopied) {
    const std::string source = MediaFixtures::make("content_sound_minus5.mkv",
                                                   std::string(kPictures) + kSound +
                                                       "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "
                                                       "-bsf:a setts=pts=-5000:dts=-5000 -avoid_negative_ts disabled");
    const std::string dir = MediaFixtures::freshDir("content-sound-minus5");
    const std::string theirs = dir + "/ffmpeg_copy.mkv";
    ffmpegCopy(source, theirs);
    const int kept = packets(theirs, "a:0");
    ASSERT_GT(kept, 80);
    const std::string ours = dir + "/copy.mkv";
    ASSERT_GT(convert(source, ours), 0);
    EXPECT_GE(packets(ours, "a:0"), kept - 1);
    EXPECT_EQ(packets(ours, "v:0"), 50);
    EXPECT_TRUE(ffmpegDecodesCleanly(ours)) << ours;
}

// An MP4 whose sound jumps 10 s ahead from its 25th packet (the packet before the jump stretched over it): a copy
// join of its 0.3-1.3 s with a 2 s clip lasts 3 s, the second clip straight after the first second.
TEST(DamagedContent, SoundJumpAheadLeavesNoHoleInACopyJoin) {
    const std::string source =
        MediaFixtures::make("content_sound_jump10.mp4", std::string(kPictures) + kSound +
                                                            "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "
                                                            "-bsf:a 'setts=ts=if(gte(N\\,24)\\,TS+441000\\,TS)'");
    ASSERT_GT(ffprobe(source).duration, 11.0); // the damage took
    const std::string dir = MediaFixtures::freshDir("content-sound-jump");
    jointest::Join join;
    ASSERT_NE(join.add(source, 0.3, 1.3), nullptr);
    ASSERT_NE(join.add(plainClip()), nullptr);
    ASSERT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
    ASSERT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
    const std::string joined = dir + "/joined.mp4";
    ASSERT_GT(apiMediaJoinSetOutputPath(join.h, joined.c_str()), 0);
    ASSERT_GE(faulttest::joinGuarded(join.h), 0);
    EXPECT_NEAR(ffprobe(joined).duration, 3.0, 0.15);
    EXPECT_NEAR(static_cast<double>(countedFrames(joined)), 75.0, 1.0);
    // The second clip's pictures follow the first clip's second.
    const std::vector<double> times = ffprobePacketTimes(joined, "v:0");
    ASSERT_FALSE(times.empty());
    EXPECT_LT(*std::max_element(times.begin(), times.end()), 3.0);
}

// A 30 s slideshow of 3 pictures (one every 10 s) without sound, joined first with a 2 s clip: encoded, the join
// lasts 32 s with all 53 pictures, also where the pictures are reordered (the one at 20 s read before the one at
// 10 s, 20 s after the first: no stray time); copied, 0.3-1.3 s of it (1 s of its first picture) with the clip lasts
// 3 s. Before, the reordered slideshow's picture at 20 s was timed between its neighbours (5 s), its pictures held
// 20 s, and the join lasted 22 s.
TEST(DamagedContent, SlideshowFirstJoinLastsWhatItsClipsHold) {
    const std::string slideshow = slideshowClip(false);
    const std::string reordered = slideshowClip(true);
    ASSERT_EQ(ffprobePacketTimes(reordered, "v:0"), (std::vector<double>{0, 20, 10})); // the P-picture first
    const std::string dir = MediaFixtures::freshDir("content-slideshow");
    const struct {
        const char* name;
        const std::string& source;
        bool copy;
        double startSeconds;
        double stopSeconds;
        double seconds;
        int pictures;
    } cases[] = {{"encoded", slideshow, false, 0, 0, 32.0, 53},
                 {"encoded_reordered", reordered, false, 0, 0, 32.0, 53},
                 {"copied", slideshow, true, 0.3, 1.3, 3.0, 51}};
    for (const auto& c : cases) {
        jointest::Join join;
        ASSERT_NE(join.add(c.source, c.startSeconds, c.stopSeconds), nullptr);
        ASSERT_NE(join.add(plainClip()), nullptr);
        if (c.copy) {
            ASSERT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
            ASSERT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
        }
        const std::string joined = dir + "/" + c.name + ".mp4";
        ASSERT_GT(apiMediaJoinSetOutputPath(join.h, joined.c_str()), 0);
        ASSERT_GE(faulttest::joinGuarded(join.h), 0) << c.name;
        const FfprobeResult probe = ffprobe(joined);
        ASSERT_TRUE(probe.ok) << c.name;
        EXPECT_NEAR(probe.duration, c.seconds, 0.2) << c.name;
        ASSERT_NE(probe.firstAudio(), nullptr) << c.name;
        EXPECT_NEAR(probe.firstAudio()->duration, c.seconds, 0.2) << c.name;
        EXPECT_NEAR(static_cast<double>(countedFrames(joined)), c.pictures, 1.0) << c.name;
    }
}

// The reordered slideshow copied (into Matroska and MP4) keeps its pictures' times and lasts 30 s. Before, its
// picture at 20 s was timed between its neighbours (5 s) and the copy failed "write packet failed: Invalid
// argument"; that mended, the picture at 10 s, 20 s before where the one sent ahead of it ends, was taken for a
// clock stepping back and moved to 30 s.
TEST(DamagedContent, ReorderedSlideshowCopyKeepsItsTimes) {
    const std::string source = slideshowClip(true);
    ASSERT_EQ(ffprobePacketTimes(source, "v:0"), (std::vector<double>{0, 20, 10}));
    const std::string dir = MediaFixtures::freshDir("content-slideshow-copy");
    for (const char* extension : {"mkv", "mp4"}) {
        const std::string out = dir + "/copy." + extension;
        ASSERT_GT(convert(source, out,
                          [](CONVERT_HANDLE h) {
                              apiMediaConvertSetVcodec(h, "copy");
                              apiMediaConvertSetAcodec(h, "copy");
                          }),
                  0)
            << extension;
        std::vector<double> times = ffprobePacketTimes(out, "v:0");
        std::sort(times.begin(), times.end());
        EXPECT_EQ(times, (std::vector<double>{0, 10, 20})) << extension;
        EXPECT_NEAR(ffprobe(out).duration, 30.0, 0.1) << extension;
        EXPECT_EQ(countedFrames(out), 3) << extension;
    }
}

// An HEVC MP4 whose index places one chunk of pictures past the file's end (one flipped bit of its chunk offset):
// a copy keeps every picture the file holds, not only those before that chunk.
TEST(DamagedContent, ChunkPlacedPastTheEndLosesOnlyItsPictures) {
    const std::string clean = MediaFixtures::make(
        "content_hevc.mp4", std::string(kPictures) + kSound +
                                "-c:v libx265 -x265-params log-level=error -pix_fmt yuv420p -c:a aac -shortest");
    std::string bytes = readAll(clean);
    // The first track's chunk offsets (the pictures'): the middle one moved 32 MiB on, past the end.
    const size_t table = bytes.find("stco");
    ASSERT_NE(table, std::string::npos);
    const uint32_t chunks = bigEndian(bytes, table + 8);
    ASSERT_GT(chunks, 10u);
    const size_t entry = table + 12 + 4 * (chunks / 2);
    bytes[entry] = static_cast<char>(bytes[entry] | 0x02);
    const std::string dir = MediaFixtures::freshDir("content-hevc-index");
    const std::string source = dir + "/damaged.mp4";
    std::ofstream(source, std::ios::binary) << bytes;
    ASSERT_LT(packets(source, "v:0"), 48); // the ffprobe program stops at the damaged chunk

    const std::string out = dir + "/copy.mp4";
    ASSERT_GT(convert(source, out), 0);
    EXPECT_GE(packets(out, "v:0"), 48);
    EXPECT_GE(countedFrames(out), 47);
    EXPECT_GE(packets(out, "a:0"), 80);
}

// An HEVC .mov and an MPEG-4 .mov whose key-frame table (stss) names no sample of the track (each entry past the
// last): copied whole, as Keep Original copies, each keeps every picture, as a cut and an encoded conversion of the
// same file do. Before, the copy waited for a key frame that never came and was refused ("nothing decodable ... for
// the video").
TEST(DamagedContent, KeyFrameTableNamingNoSampleIsCopiedWhole) {
    const std::string dir = MediaFixtures::freshDir("content-stss");
    for (const std::string codec : {"libx265 -x265-params log-level=error:keyint=25 -tag:v hvc1", "mpeg4 -g 25"}) {
        SCOPED_TRACE(codec);
        const std::string name = codec.substr(0, codec.find(' '));
        const std::string clean = MediaFixtures::make("content_stss_" + name + ".mov",
                                                      PictureNumbers::videoSource("25", 2) + " " + kSound + "-c:v " +
                                                          codec + " -pix_fmt yuv420p -c:a aac -shortest");
        std::string bytes = readAll(clean);
        // The pictures' table alone: version and flags, the entry count, then sample numbers from 1.
        const size_t table = bytes.find("stss");
        ASSERT_NE(table, std::string::npos);
        ASSERT_EQ(bytes.find("stss", table + 4), std::string::npos);
        const uint32_t entries = bigEndian(bytes, table + 8);
        ASSERT_GT(entries, 1u);
        for (uint32_t i = 0; i < entries; ++i)
            bytes.replace(table + 12 + 4 * i, 4, "\x7f\xff\xff\xf0", 4);
        const std::string source = dir + "/damaged_" + name + ".mov";
        std::ofstream(source, std::ios::binary) << bytes;

        const std::string out = dir + "/kept_" + name + ".mov";
        ASSERT_GT(convert(source, out), 0);
        EXPECT_EQ(PictureNumbers::read(out), PictureNumbers::range(0, 49));
        EXPECT_GE(packets(out, "a:0"), 80);
    }
}
