// A conversion that changes nothing copies the streams, whatever their codec; with a range, streams whose every
// packet stands alone are copied too, and the rest are encoded to exactly the range's pictures.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/JoinTestSupport.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"
#include "support/SoundLeadClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using enginetest::convert;

namespace {
std::string mpeg4Ac3Avi() {
    return MediaFixtures::make("keep_mpeg4_ac3.avi", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=3 "
                                                     "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 "
                                                     "-c:v mpeg4 -q:v 4 -bf 2 -c:a ac3 -b:a 128k -shortest");
}

std::string cinepakAvi() {
    return MediaFixtures::make("keep_cinepak.avi", "-f lavfi -i testsrc2=size=160x120:rate=15:duration=2 "
                                                   "-f lavfi -i sine=frequency=440:sample_rate=22050:duration=2 "
                                                   "-c:v cinepak -c:a pcm_s16le -shortest");
}

std::string mjpegPcmAvi() {
    return MediaFixtures::make("keep_mjpeg_pcm.avi", "-f lavfi -i testsrc2=size=160x120:rate=25:duration=3 "
                                                     "-f lavfi -i sine=frequency=440:sample_rate=22050:duration=3 "
                                                     "-c:v mjpeg -q:v 5 -c:a pcm_s16le -shortest");
}

// Numbered pictures in the shapes real files come in, each in its own kind of container.
std::string h263ThreeGp() {
    // H.263 knows a few frame sizes only; its CIF header says 12:11 pixels, the file says square ones.
    return MediaFixtures::make("keep_h263_cif.3gp",
                               PictureNumbers::videoSource("15", 3, 352, 288) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=22050:duration=3 -c:v h263 -q:v 4 "
                                   "-c:a aac -ac 1 -shortest");
}

std::string theoraOgv() {
    return MediaFixtures::make("keep_theora_vorbis.ogv",
                               PictureNumbers::videoSource("25", 3) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=44100:"
                                   "duration=3 -c:v libtheora -q:v 7 -c:a libvorbis -shortest");
}

std::string vorbisOga() {
    return MediaFixtures::make("keep_vorbis.oga",
                               "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 -c:a libvorbis");
}

// Numbered pictures and a tone, every packet a key frame: DV (one frame holds its picture and its sound) and Motion
// JPEG with PCM sound in AVI, neither with an edit list to hide what lies before a copy's start.
std::string dvPal() {
    return MediaFixtures::make("keep_numbered_dv_pal.dv",
                               PictureNumbers::videoSource("25", 2, 720, 576) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -c:v dvvideo "
                                   "-pix_fmt yuv420p -c:a pcm_s16le -ac 2 -f dv -shortest");
}

std::string numberedMjpegAvi() {
    return MediaFixtures::make("keep_numbered_mjpeg_pcm.avi",
                               PictureNumbers::videoSource("25", 2) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -c:v mjpeg -q:v 3 "
                                   "-pix_fmt yuvj420p -c:a pcm_s16le -shortest");
}

// Numbered Motion JPEG with ADPCM sound in AVI, as digital cameras write it: the sound in fixed-size blocks of
// 2041 (IMA) or 2036 (Microsoft) samples, which the file counts in blocks.
std::string numberedMjpegAdpcmAvi(const std::string& sound) {
    return MediaFixtures::make("keep_numbered_mjpeg_" + sound + ".avi",
                               PictureNumbers::videoSource("25", 2) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -c:v mjpeg -q:v 3 "
                                   "-pix_fmt yuvj420p -c:a " +
                                   sound + " -shortest");
}

std::string aacM4a() {
    return MediaFixtures::make("keep_aac.m4a", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 -c:a aac");
}

// Each stream's packets as stored (size and checksum, in file order), as the ffmpeg program reads them.
std::vector<std::string> packetSums(const std::string& path, const std::string& stream) {
    std::istringstream lines(captureOutput("ffmpeg -nostdin -v error -i " + MediaFixtures::quote(path) +
                                           " -map 0:" + stream + " -c copy -f framemd5 - 2>/dev/null"));
    std::vector<std::string> sums;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        // stream, dts, pts, duration, size, hash, then the side data's: the size and hash say what the packet
        // holds.
        size_t cut = 0;
        for (int field = 0; field < 4 && cut != std::string::npos; ++field)
            cut = line.find(',', cut + 1);
        sums.push_back(line.substr(cut + 1, line.find(", S=") - cut - 1));
    }
    return sums;
}
// From the first sound packet's start to the last one's end, each `packet` seconds long, as ffprobe reads them.
double soundSpan(const std::string& path, double packet) {
    const std::vector<double> times = ffprobePacketTimes(path, "a:0");
    if (times.empty())
        return 0;
    const auto [first, last] = std::minmax_element(times.begin(), times.end());
    return *last - *first + packet;
}
} // namespace

TEST(KeepOriginal, UneditedFilesAreCopiedPacketForPacket) {
    for (const std::string& source : {mpeg4Ac3Avi(), cinepakAvi()}) {
        SCOPED_TRACE(source);
        ASSERT_FALSE(source.empty());
        const std::string output = MediaFixtures::freshDir("keep-original") + "/copy.avi";
        ASSERT_GT(convert(source, output), 0);
        for (const char* stream : {"v:0", "a:0"}) {
            const std::vector<std::string> theirs = packetSums(source, stream);
            ASSERT_FALSE(theirs.empty()) << stream;
            EXPECT_EQ(packetSums(output, stream), theirs) << stream;
        }
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}

TEST(KeepOriginal, RangesCopyStandAlonePacketsAndEncodeTheRest) {
    struct Case {
        std::string source;
        const char* videoCodec;
        bool videoCopied;
        double fps;
    };
    const Case cases[] = {
        {mjpegPcmAvi(), "mjpeg", true, 25},
        {mpeg4Ac3Avi(), "mpeg4", false, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string output = MediaFixtures::freshDir("keep-original-range") + "/range.avi";
        ASSERT_GT(
            convert(c.source, output, [](CONVERT_HANDLE h) { apiMediaConvertSetCutTime(h, 1'000'000, 2'000'000); }), 0);
        FfprobeResult out = ffprobe(output);
        ASSERT_TRUE(out.ok);
        ASSERT_NE(out.firstVideo(), nullptr);
        EXPECT_EQ(out.firstVideo()->codecName, c.videoCodec);
        const std::vector<std::string> pictures = packetSums(output, "v:0");
        EXPECT_EQ(pictures.size(), size_t(c.fps));
        // Copied pictures are the source's own, from the one at 1 s on.
        const std::vector<std::string> source = packetSums(c.source, "v:0");
        const bool same = std::equal(pictures.begin(), pictures.end(), source.begin() + int(c.fps));
        EXPECT_EQ(same, c.videoCopied);
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}

// A file written in its own kind of container, nothing edited, is copied packet for packet; a range of it copies the
// sound and what pictures stand alone. The output states the pixel aspect its source's container states.
TEST(KeepOriginal, FilesKeepTheirStreamsInTheirOwnContainer) {
    struct Case {
        std::string source;
        const char* output;
        bool join;       // a copy join of the clip alone, instead of a conversion
        double from, to; // a range, seconds (0, 0: the whole file)
    };
    const Case cases[] = {
        {h263ThreeGp(), "copy.3gp", false, 0, 0},
        {h263ThreeGp(), "copy.mov", false, 0, 0},
        {h263ThreeGp(), "joined.3gp", true, 0, 0},
        {theoraOgv(), "copy.ogv", false, 0, 0},
        {vorbisOga(), "copy.oga", false, 0, 0},
        {aacM4a(), "copy.m4a", false, 0, 0},
        {aacM4a(), "range.m4a", false, 1.0, 2.5},
        {theoraOgv(), "range.ogv", false, 1.0, 2.5},
        // Before, AVI's writer refused the second ADPCM block ("Invalid argument"): nothing was written.
        {numberedMjpegAdpcmAvi("adpcm_ima_wav"), "copy.avi", false, 0, 0},
        {numberedMjpegAdpcmAvi("adpcm_ima_wav"), "joined.avi", true, 0, 0},
        {numberedMjpegAdpcmAvi("adpcm_ms"), "copy.avi", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.output);
        ASSERT_FALSE(c.source.empty());
        const std::string output = MediaFixtures::freshDir("keep-own-container") + "/" + c.output;
        const int64_t from = std::llround(c.from * 1e6), to = std::llround(c.to * 1e6);
        int rc = 0;
        if (c.join) {
            jointest::Join join;
            ASSERT_NE(join.add(c.source, c.from, c.to), nullptr);
            EXPECT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
            EXPECT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
            EXPECT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
            rc = apiMediaJoinStart(join.h) >= 0 ? 1 : -1;
        } else {
            rc = convert(c.source, output, [&](CONVERT_HANDLE h) {
                if (to > 0)
                    apiMediaConvertSetCutTime(h, from, to);
            });
        }
        EXPECT_GT(rc, 0);
        if (rc <= 0)
            continue;
        const FfprobeResult in = ffprobe(c.source), out = ffprobe(output);
        ASSERT_TRUE(out.ok);
        ASSERT_EQ(out.streams.size(), in.streams.size());
        const bool ranged = to > 0;
        for (const char* stream : {"v:0", "a:0"}) {
            const std::vector<std::string> theirs = packetSums(c.source, stream);
            const std::vector<std::string> ours = packetSums(output, stream);
            if (theirs.empty() || (ranged && stream[0] == 'v'))
                continue;
            // Copied: the source's packets, all of them or a run of them for a range.
            ASSERT_FALSE(ours.empty()) << stream;
            auto at = std::search(theirs.begin(), theirs.end(), ours.begin(), ours.end());
            EXPECT_TRUE(at != theirs.end()) << stream << " encoded instead of copied";
            if (!ranged) {
                EXPECT_EQ(ours.size(), theirs.size()) << stream;
            }
        }
        if (const FfprobeStream* video = in.firstVideo()) {
            ASSERT_NE(out.firstVideo(), nullptr);
            if (!ranged) {
                EXPECT_EQ(out.firstVideo()->codecName, video->codecName);
            }
            const std::vector<int> numbers = PictureNumbers::read(output);
            const int rate = int(std::lround(video->frameRate));
            const double first = ranged ? c.from : 0, end = ranged ? c.to : video->duration;
            const std::vector<int> want =
                PictureNumbers::range(int(std::lround(first * rate)), int(std::lround(end * rate)) - 1);
            EXPECT_EQ(numbers, want) << PictureNumbers::describe(numbers);
            const std::string aspect = "ffprobe -v error -select_streams v:0 -show_entries stream=sample_aspect_ratio "
                                       "-of csv=p=0 ";
            EXPECT_EQ(captureOutput(aspect + MediaFixtures::quote(output)),
                      captureOutput(aspect + MediaFixtures::quote(c.source)));
        }
        // The sound: the source's length, or the range's, within one packet.
        const double length = ranged ? c.to - c.from : in.firstAudio()->duration;
        const double packet = 1024.0 / in.firstAudio()->sampleRate;
        EXPECT_NEAR(out.firstAudio()->duration, length, packet + 1e-3);
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}

namespace {
// Seconds of sound the ffmpeg program decodes from the first audio stream (AVI leaves PCM's length unstated).
double decodedSoundSeconds(const std::string& path) {
    return double(ffmpegMonoSound(path, 1000).size()) / 2 / 1000;
}
} // namespace

// A crop with nothing else set keeps the source's codec only where it takes the cropped size. DV and H.263 take a
// few sizes only: the picture takes the container's usual codec, else one the container holds that takes any size
// (H.264 in .3gp); a .dv, which holds DV only, is refused before anything is written. So with the pixels' shape:
// MPEG-2 states it only as square pixels or as the whole picture's shape (4:3, 16:9, 2.21:1), and a band off an
// HDV-like picture of 221:200 pixels (2.21:1, cropped 3.3:1) was tagged square; square pixels keep MPEG-2.
TEST(KeepOriginal, ACropTheSourcesCodecCannotTakeTakesACodecThatCan) {
    struct Case {
        std::string source;
        const char* output;
        const char* codec; // nullptr: refused
        int width, height;
    };
    const Case cases[] = {
        {h263ThreeGp(), "crop.3gp", "h264", 352, 256},
        {dvPal(), "crop.mov", "h264", 720, 544},
        {dvPal(), "crop.avi", "mpeg4", 720, 544},
        {dvPal(), "crop.dv", nullptr, 0, 0},
        {NumberedClips::hdvTransport(), "crop.m2t", "h264", 192, 64},
        {NumberedClips::dvbTransport(), "crop.ts", "mpeg2video", 192, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.output);
        ASSERT_FALSE(c.source.empty());
        const std::string folder = MediaFixtures::freshDir("keep-crop");
        const std::string output = folder + "/" + c.output;
        const int rc = convert(c.source, output, [](CONVERT_HANDLE h) {
            EXPECT_GT(apiMediaConvertSetCropSize(h, RECT{0, 16, 0, 16}), 0);
        });
        if (!c.codec) {
            EXPECT_LT(rc, 0);
            EXPECT_TRUE(enginetest::filesIn(folder).empty());
            continue;
        }
        ASSERT_GT(rc, 0);
        const FfprobeResult in = ffprobe(c.source), out = ffprobe(output);
        ASSERT_TRUE(out.ok);
        ASSERT_NE(out.firstVideo(), nullptr);
        EXPECT_EQ(out.firstVideo()->codecName, c.codec);
        EXPECT_EQ(out.firstVideo()->width, c.width);
        EXPECT_EQ(out.firstVideo()->height, c.height);
        EXPECT_EQ(out.firstVideo()->sampleAspectRatio, in.firstVideo()->sampleAspectRatio);
        const std::vector<int> numbers = PictureNumbers::read(output);
        const int pictures = int(std::lround(in.firstVideo()->duration * in.firstVideo()->frameRate));
        EXPECT_EQ(numbers, PictureNumbers::range(0, pictures - 1)) << PictureNumbers::describe(numbers);
        ASSERT_NE(out.firstAudio(), nullptr);
        EXPECT_NEAR(decodedSoundSeconds(output), decodedSoundSeconds(c.source), 0.05);
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}

// A range whose ends fall inside pictures, of a file whose every picture stands alone, is copied: the output holds the
// pictures that start in the range, each with its sound, and nothing else. The picture the range starts inside of is
// not the range's; the one it ends inside of is.
TEST(KeepOriginal, RangesInsidePicturesCopyThePicturesThatStartInThem) {
    const std::pair<double, double> ranges[] = {{0.416, 1.21}, {0.48, 1.416}};
    for (const std::string& source : {dvPal(), numberedMjpegAvi()}) {
        ASSERT_FALSE(source.empty());
        const std::vector<int> numbers = PictureNumbers::read(source);
        const std::vector<double> times = PictureNumbers::times(source);
        ASSERT_EQ(numbers.size(), times.size()) << source;
        for (const auto& [from, to] : ranges) {
            SCOPED_TRACE(source + ", " + std::to_string(from) + "-" + std::to_string(to) + " s");
            std::vector<int> want;
            for (size_t i = 0; i < numbers.size(); ++i)
                if (times[i] >= from - 1e-6 && times[i] < to - 1e-6)
                    want.push_back(numbers[i]);
            ASSERT_FALSE(want.empty());
            const std::string output =
                MediaFixtures::freshDir("keep-inside-pictures") + "/range" + source.substr(source.rfind('.'));
            const int rc = convert(source, output, [&](CONVERT_HANDLE h) {
                apiMediaConvertSetCutTime(h, std::llround(from * 1e6), std::llround(to * 1e6));
            });
            EXPECT_GT(rc, 0);
            if (rc <= 0)
                continue;
            const std::vector<int> got = PictureNumbers::read(output);
            EXPECT_EQ(got, want) << PictureNumbers::describe(got) << " for " << PictureNumbers::describe(want);
            // The sound of the pictures kept, whole sound packets at either end (DV's last a picture long).
            EXPECT_NEAR(SoundLeadClip::audibleSeconds(output), double(want.size()) / 25, 0.045);
            EXPECT_TRUE(ffmpegDecodesCleanly(output));
        }
    }
}

// FLV and MPEG-TS state their streams' parameters (the AAC configuration, the sample rate) in the stream itself; FLV's
// sequence headers, read again after the seek back to the start, come with the next packets as new parameters. A
// copy or copy join into a container whose header was written before them must still have a header a reader can
// parse (before: Matroska's audio track ran 7 bytes past its end, and ffprobe read 4 streams where there are 2).
TEST(KeepOriginal, SoundStatedInTheStreamCopiesIntoACleanHeader) {
    const std::string numbered = PictureNumbers::videoSource("25", 3, 192, 96);
    const std::string flvAac = MediaFixtures::make(
        "keep_h264_g10_aac.flv", numbered + " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 "
                                            "-c:v libx264 -preset ultrafast -g 10 -c:a aac -shortest -f flv");
    const std::string flvMp3 = MediaFixtures::make(
        "keep_h264_g10_mp3.flv", numbered + " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 "
                                            "-c:v libx264 -preset ultrafast -g 10 -c:a libmp3lame -shortest -f flv");
    const std::string tsAac = MediaFixtures::make(
        "keep_h264_g10_adts.ts", numbered + " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 "
                                            "-c:v libx264 -preset ultrafast -g 10 -c:a aac -shortest");
    struct Case {
        std::string source;
        const char* output;
        double from, to;   // a range, seconds (0, 0: the whole file)
        bool join = false; // a copy join of the clip alone, instead of a conversion
    };
    const Case cases[] = {
        {flvAac, "copy.mkv", 0, 0}, {flvAac, "start.mkv", 0, 2.0}, {flvAac, "range.mkv", 1.0, 2.0},
        {flvAac, "copy.mp4", 0, 0}, {flvAac, "copy.mov", 0, 0},    {flvMp3, "copy.mkv", 0, 0},
        {tsAac, "copy.mkv", 0, 0},  {tsAac, "copy.mp4", 0, 0},     {flvAac, "joined.mkv", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.output);
        ASSERT_FALSE(c.source.empty());
        const std::string output = MediaFixtures::freshDir("keep-stated-in-stream") + "/" + c.output;
        const bool ranged = c.to > 0;
        if (c.join) {
            jointest::Join join;
            ASSERT_NE(join.add(c.source), nullptr);
            EXPECT_GT(apiMediaJoinSetVideoCodec(join.h, "copy"), 0);
            EXPECT_GT(apiMediaJoinSetAudioCodec(join.h, "copy"), 0);
            EXPECT_GT(apiMediaJoinSetOutputPath(join.h, output.c_str()), 0);
            ASSERT_GE(apiMediaJoinStart(join.h), 0);
        } else {
            ASSERT_GT(convert(c.source, output,
                              [&](CONVERT_HANDLE h) {
                                  // A range with nothing else asked for copies what it can (the sound, the whole
                                  // groups of pictures) and encodes the rest.
                                  if (!ranged) {
                                      apiMediaConvertSetVcodec(h, "copy");
                                      apiMediaConvertSetAcodec(h, "copy");
                                  } else
                                      apiMediaConvertSetCutTime(h, std::llround(c.from * 1e6),
                                                                std::llround(c.to * 1e6));
                              }),
                      0);
        }
        EXPECT_EQ(captureOutput("ffprobe -v error -show_streams " + MediaFixtures::quote(output) + " 2>&1 >/dev/null"),
                  "");
        const FfprobeResult in = ffprobe(c.source), out = ffprobe(output);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.streams.size(), in.streams.size());
        ASSERT_NE(out.firstAudio(), nullptr);
        EXPECT_EQ(out.firstAudio()->codecName, in.firstAudio()->codecName);
        EXPECT_EQ(out.firstAudio()->sampleRate, in.firstAudio()->sampleRate);
        const double first = ranged ? c.from : 0, end = ranged ? c.to : 3.0;
        const double packet = (in.firstAudio()->codecName == "mp3" ? 1152.0 : 1024.0) / in.firstAudio()->sampleRate;
        // A copied range's sound runs to its last picture's end (here 23 ms after the range's, where the source's
        // pictures start), each end rounded out to a whole packet.
        EXPECT_NEAR(soundSpan(output, packet), ranged ? c.to - c.from : soundSpan(c.source, packet),
                    (ranged ? 2 : 1) * packet + 1e-3);
        const std::vector<int> numbers = PictureNumbers::read(output);
        EXPECT_EQ(numbers, PictureNumbers::range(int(std::lround(first * 25)), int(std::lround(end * 25)) - 1))
            << PictureNumbers::describe(numbers);
        EXPECT_TRUE(ffmpegDecodesCleanly(output));
    }
}
