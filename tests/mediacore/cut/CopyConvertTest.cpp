// Conversions over the C interface that copy both streams ("copy" as both codecs): what each output holds, read by
// the ffmpeg and ffprobe programs.
#include "libMediaCore.h"
#include "mediacore/EngineTestSupport.h"
#include "mediacore/SoundSamples.h"

#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;
using enginetest::Job;

namespace {
constexpr double kFrame = 0.04; // the clips' pictures: 25 a second

// 6 s of numbered pictures in H.264 with B-frames, a key picture a second, and AAC sound.
std::string numberedWithBFrames() {
    return MediaFixtures::make("numbered_bframes_6s.mp4", PictureNumbers::videoSource("25", 6) +
                                                              " -f lavfi -i sine=frequency=440:sample_rate=48000:"
                                                              "duration=6 -c:v libx264 -preset veryfast -bf 2 -g 25 "
                                                              "-pix_fmt yuv420p -c:a aac -shortest");
}
} // namespace

class CopyConvertTest : public ::testing::Test {
protected:
    void SetUp() override { dir = MediaFixtures::freshDir("copyconvert"); }
    void TearDown() override { fs::remove_all(dir); }
    std::string out(const std::string& name) const { return dir + "/" + name; }
    // Writes `clip` from startUs on into `file` with the codecs named, under `limit`; `job` then tells where it ended.
    static void writePiece(Job& job, const std::string& clip, int64_t startUs, int64_t stopUs, const char* videoCodec,
                           const char* audioCodec, int64_t limit, const std::string& file) {
        ASSERT_GT(apiMediaConvertSetInputMedia(job.h, clip.c_str()), 0);
        if (startUs > 0) {
            ASSERT_GT(apiMediaConvertSetCutTime(job.h, startUs, stopUs), 0);
        }
        ASSERT_GT(apiMediaConvertSetVcodec(job.h, videoCodec), 0);
        ASSERT_GT(apiMediaConvertSetAcodec(job.h, audioCodec), 0);
        ASSERT_GT(apiMediaConvertSetLimitFileSize(job.h, limit), 0);
        ASSERT_GT(apiMediaConvertSetOutputPath(job.h, file.c_str()), 0);
        ASSERT_GT(apiMediaConvertStart(job.h), 0);
        EXPECT_LE(static_cast<int64_t>(fs::file_size(file)), limit);
    }
    // Copies `start`-`stop` (s) of `clip` into `file`, both streams as they are.
    static void copyRange(const std::string& clip, double start, double stop, const std::string& file) {
        Job job;
        ASSERT_GT(apiMediaConvertSetInputMedia(job.h, clip.c_str()), 0);
        ASSERT_GT(
            apiMediaConvertSetCutTime(job.h, static_cast<int64_t>(start * 1e6), static_cast<int64_t>(stop * 1e6)), 0);
        enginetest::copyBoth(job.h);
        ASSERT_GT(apiMediaConvertSetOutputPath(job.h, file.c_str()), 0);
        ASSERT_GT(apiMediaConvertStart(job.h), 0);
    }
    std::string dir;
};

// Copies under a size limit, each piece starting where the one before stopped, as a caller chaining pieces does:
// the limited end is where the piece's pictures stop without a gap, and the pieces hold every picture. Packets are
// copied in decoding order, so a piece can hold a picture past a gap (one that B-frames before it refer to); the
// end is the first picture missing. Before, the limited end of a copy was 0: the caller lost all but the first.
TEST_F(CopyConvertTest, SizeLimitedCopiesSayWhereTheyStopped) {
    const std::string clip = numberedWithBFrames();
    ASSERT_FALSE(clip.empty());
    const std::vector<int> all = PictureNumbers::read(clip);
    ASSERT_EQ(all, PictureNumbers::range(0, 149));
    const int64_t limit = static_cast<int64_t>(fs::file_size(clip)) / 3;

    std::vector<int> covered;
    int64_t start = 0;
    int pieces = 0;
    for (; pieces < 12; ++pieces) {
        SCOPED_TRACE("piece " + std::to_string(pieces) + " from " + std::to_string(start) + " µs");
        const std::string file = out("piece" + std::to_string(pieces) + ".mp4");
        Job job;
        writePiece(job, clip, start, 6000000, "copy", "copy", limit, file);
        if (HasFatalFailure())
            return;
        const std::vector<int> numbers = PictureNumbers::read(file);
        ASSERT_FALSE(numbers.empty());
        EXPECT_EQ(numbers.front(), int(std::lround(start / 1e6 / kFrame))) << PictureNumbers::describe(numbers);
        const int64_t end = apiMediaConvertGetLimitedEnd(job.h);
        if (end == 0) {
            // The piece ran to the file's end.
            covered.insert(covered.end(), numbers.begin(), numbers.end());
            break;
        }
        ASSERT_GT(end, start) << "the piece stopped where it started";
        // The end falls on a picture's start (a next piece starting there starts on that picture), and every
        // picture before it is in this piece.
        const double pictures = end / 1e6 / kFrame;
        EXPECT_NEAR(pictures, std::round(pictures), 1e-3);
        const int first = numbers.front();
        const int stop = int(std::lround(pictures));
        std::vector<int> kept(numbers.begin(), numbers.end());
        std::sort(kept.begin(), kept.end());
        kept.erase(std::upper_bound(kept.begin(), kept.end(), stop - 1), kept.end());
        EXPECT_EQ(kept, PictureNumbers::range(first, stop - 1)) << PictureNumbers::describe(numbers);
        covered.insert(covered.end(), kept.begin(), kept.end());
        start = end;
    }
    EXPECT_GE(pieces, 2) << "the limit is a third of the file";
    EXPECT_EQ(covered, all) << PictureNumbers::describe(covered);
}

// Pictures encoded and the sound copied as asked, under a size limit: the copied sound waits for the pictures as
// encoded sound does, and each piece holds the source's own sound packets up to its last picture's end. Before, the
// copied sound was handed to the encoded sound's writer, which has no encoder: the process crashed.
TEST_F(CopyConvertTest, SizeLimitedEncodedPicturesKeepTheirCopiedSound) {
    const std::string clip = numberedWithBFrames();
    ASSERT_FALSE(clip.empty());
    const int64_t limit = static_cast<int64_t>(fs::file_size(clip)) / 3;
    const std::vector<std::string> theirs = ffprobePacketHashes(clip, "a:0");
    std::vector<int> covered;
    int64_t start = 0;
    for (int piece = 0; piece < 12 && start >= 0; ++piece) {
        SCOPED_TRACE("piece " + std::to_string(piece));
        const std::string file = out("encoded" + std::to_string(piece) + ".mp4");
        Job job;
        writePiece(job, clip, start, 6000000, "mpeg4", "copy", limit, file);
        if (HasFatalFailure())
            return;
        const std::vector<int> numbers = PictureNumbers::read(file);
        ASSERT_FALSE(numbers.empty());
        EXPECT_EQ(numbers, PictureNumbers::range(numbers.front(), numbers.back())) << PictureNumbers::describe(numbers);
        covered.insert(covered.end(), numbers.begin(), numbers.end());
        // The source's own sound packets, one after another, as long as the pictures within a packet or so.
        const std::vector<std::string> ours = ffprobePacketHashes(file, "a:0");
        EXPECT_FALSE(ours.empty());
        EXPECT_NE(std::search(theirs.begin(), theirs.end(), ours.begin(), ours.end()), theirs.end())
            << "the sound was not the source's own packets";
        const double sound = double(ffmpegMonoSound(file, 1000).size()) / 2 / 1000;
        EXPECT_NEAR(sound, numbers.size() * kFrame, 2 * 1024.0 / 48000 + 1e-3);
        const int64_t end = apiMediaConvertGetLimitedEnd(job.h);
        ASSERT_TRUE(end == 0 || end > start);
        start = end > 0 ? end : -1;
    }
    EXPECT_EQ(start, -1) << "the pieces reached the end";
    EXPECT_EQ(covered, PictureNumbers::range(0, 149)) << PictureNumbers::describe(covered);
}

// MPEG-4 Part 2 from an .mp4 keeps its decoder set-up in the .mp4's header; a transport stream has no place for
// it, so a copy carries it before the key picture. Before, the copy into .ts was written with success and no reader
// could decode a picture of it (ffprobe: 0x0).
TEST_F(CopyConvertTest, Mpeg4PartTwoCopiedIntoTransportStreamsDecodes) {
    const std::string clip = MediaFixtures::make("numbered_mpeg4_qpel_onekey.mp4",
                                                 PictureNumbers::videoSource("25", 2) +
                                                     " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 "
                                                     "-c:v mpeg4 -flags +qpel -bf 2 -g 1000 -q:v 4 -c:a aac");
    ASSERT_FALSE(clip.empty());
    ASSERT_EQ(PictureNumbers::read(clip), PictureNumbers::range(0, 49));
    struct Case {
        const char* name;
        int64_t start, stop; // µs; 0, 0: the whole file
        int last;            // the range's last picture; the copy starts on the file's one key picture, 0
    };
    const Case cases[] = {
        {"whole.ts", 0, 0, 49},
        {"whole.m2ts", 0, 0, 49},
        {"cut.ts", 500000, 1500000, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = out(c.name);
        ASSERT_GT(enginetest::convert(clip, file,
                                      [&](CONVERT_HANDLE h) {
                                          if (c.stop > 0) {
                                              EXPECT_GT(apiMediaConvertSetCutTime(h, c.start, c.stop), 0);
                                          }
                                          EXPECT_GT(apiMediaConvertSetVcodec(h, "copy"), 0);
                                          EXPECT_GT(apiMediaConvertSetAcodec(h, "copy"), 0);
                                      }),
                  0);
        const FfprobeResult probe = ffprobe(file);
        ASSERT_TRUE(probe.ok && probe.firstVideo());
        EXPECT_EQ(probe.firstVideo()->codecName, "mpeg4");
        EXPECT_EQ(probe.firstVideo()->width, 192);
        EXPECT_EQ(probe.firstVideo()->height, 96);
        // Every picture from the key picture through the range's last (a copy that stops inside a group of
        // B-frames can hold a later picture they refer to: not this test's matter).
        std::vector<int> numbers = PictureNumbers::read(file);
        numbers.resize(std::min(numbers.size(), size_t(c.last + 1)));
        EXPECT_EQ(numbers, PictureNumbers::range(0, c.last)) << PictureNumbers::describe(PictureNumbers::read(file));
        EXPECT_TRUE(ffmpegDecodesCleanly(file));
    }
}

// A copy starts on the last key picture at or before the range's start. Where the reader's seek lands well before
// it (an ASF file whose index the reader does not use is searched from its start), the key pictures read after the
// landing and before the start are passed over with the pictures that follow them. Before, the copy of 1.37-4.21 s
// of a .wmv with a key picture each second held pictures 0-104 (5.5 s) where 25-104 belong.
// Reordered HEVC in Matroska, 24 pictures a second, a key picture a second: the reader gives the first pictures
// after a seek no decoding time, and the pictures of the key picture's open group shown before it come after it, two
// and three pictures before it (83 and 125 ms) where the writer's guess allowed two of the blocks' 41 ms lengths.
// The copy passes over those pictures (they lie before the range and refer to pictures before the key picture) and
// gives the rest decoding times worked out from their presentation times. Before, each copy from a key picture after
// the first failed "write packet failed: Invalid argument" (from 1.37 s: the guess for the key picture, 429 ms before
// the range's start, came after the 430 ms of a picture shown before it; from 2.5 s, 559 after 560).
// Packets are copied in decoding order up to the stop: pictures reordered around it may follow those of the range,
// each after the one before it.
TEST_F(CopyConvertTest, CopyStartsOnTheLastKeyPictureBeforeItsRange) {
    const std::string sources[] = {
        MediaFixtures::make("copy_key_each_second.wmv", PictureNumbers::videoSource("25", 6) +
                                                            " -f lavfi -i sine=duration=6 -c:v wmv2 -b:v 500k -g 25 "
                                                            "-c:a wmav2"),
        MediaFixtures::make("copy_key_each_second_hevc24.mkv",
                            PictureNumbers::videoSource("24", 5) +
                                " -f lavfi -i sine=sample_rate=44100:duration=5 -c:v libx265 -preset ultrafast "
                                "-x265-params log-level=none:keyint=24 -c:a aac"),
    };
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        ASSERT_FALSE(source.empty());
        // The key pictures' times, as the ffprobe program reads them, beside the pictures' numbers.
        std::vector<double> keys;
        std::istringstream lines(
            captureOutput("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,flags "
                          "-of csv=p=0 \"" +
                          source + "\""));
        for (std::string line; std::getline(lines, line);)
            if (line.find(",K") != std::string::npos)
                keys.push_back(std::atof(line.c_str()));
        const std::vector<int> numbers = PictureNumbers::read(source);
        const std::vector<double> times = PictureNumbers::times(source);
        ASSERT_EQ(numbers.size(), times.size());
        ASSERT_GE(keys.size(), 4u);
        for (const double start : {1.37, 2.5}) {
            SCOPED_TRACE(start);
            const double stop = start + 2.84;
            // The last key picture at or before the start, and the last picture shown before the stop.
            const double key = *std::prev(std::upper_bound(keys.begin(), keys.end(), start + 1e-6));
            std::vector<int> expected;
            for (size_t i = 0; i < numbers.size(); ++i)
                if (times[i] >= key - 1e-6 && times[i] < stop - 1e-6)
                    expected.push_back(numbers[i]);
            ASSERT_GT(expected.front(), 0);
            const std::string output =
                out("from" + std::to_string(static_cast<int>(start * 100)) + source.substr(source.rfind('.')));
            ASSERT_NO_FATAL_FAILURE(copyRange(source, start, stop, output));
            const std::vector<int> got = PictureNumbers::read(output);
            ASSERT_GE(got.size(), expected.size()) << PictureNumbers::describe(got);
            EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(expected.size())),
                      expected)
                << PictureNumbers::describe(got);
            for (size_t i = expected.size(); i < got.size(); ++i)
                EXPECT_GT(got[i], got[i - 1]) << PictureNumbers::describe(got);
        }
    }
}

namespace {
// Where a file's first stream of `kind` ("v", "a") starts on its timeline, as the ffprobe program reads it (s).
double streamStart(const std::string& file, const char* kind) {
    return std::atof(captureOutput(std::string("ffprobe -v error -select_streams ") + kind +
                                   ":0 -show_entries stream=start_time -of csv=p=0 " + MediaFixtures::quote(file))
                         .c_str());
}
} // namespace

// Ogg counts a Theora picture's time in pictures from the stream's start. A copy of a range starts on the key
// picture before it, and the pictures before the range's start were written before 0: their counts wrapped, and
// the copy's video started 1.15e16 s in with a negative length (an .ogv with a key picture every 48, copied over
// 1.37-4.21 s, whole or under a size limit and its follow-on). Each piece's pictures now start at 0, its sound
// beside the pictures it played with in the source, as Matroska's writer places them.
TEST_F(CopyConvertTest, OggCopyFromAKeyPictureBeforeItsRangeStartsAtZero) {
    const std::string clip =
        MediaFixtures::make("numbered_theora_key48.ogv", PictureNumbers::videoSource("25", 6) +
                                                             " -f lavfi -i sine=frequency=440:sample_rate=44100:"
                                                             "duration=6 -c:v libtheora -q:v 7 -g 48 -c:a libvorbis "
                                                             "-q:a 10");
    ASSERT_FALSE(clip.empty());
    ASSERT_EQ(PictureNumbers::read(clip), PictureNumbers::range(0, 149));
    // Within one packet of sound (1024 samples) and the decoder's priming before it.
    const double soundPacket = 2048.0 / 44100;
    struct Case {
        const char* name;
        int64_t limit; // bytes; 0: none, and one piece
    };
    const Case cases[] = {{"whole", 0}, {"limited", static_cast<int64_t>(fs::file_size(clip)) * 7 / 10}};
    for (const Case& c : cases) {
        int64_t start = 1370000;
        const int64_t stop = 4210000;
        for (int piece = 0; piece < 2 && start < stop; ++piece) {
            SCOPED_TRACE(std::string(c.name) + " piece " + std::to_string(piece) + " from " + std::to_string(start));
            const std::string file = out(std::string(c.name) + std::to_string(piece) + ".ogv");
            Job job;
            ASSERT_GT(apiMediaConvertSetInputMedia(job.h, clip.c_str()), 0);
            ASSERT_GT(apiMediaConvertSetCutTime(job.h, start, stop), 0);
            enginetest::copyBoth(job.h);
            if (c.limit > 0) {
                ASSERT_GT(apiMediaConvertSetLimitFileSize(job.h, c.limit), 0);
            }
            ASSERT_GT(apiMediaConvertSetOutputPath(job.h, file.c_str()), 0);
            ASSERT_GT(apiMediaConvertStart(job.h), 0);
            const std::vector<int> numbers = PictureNumbers::read(file);
            const std::vector<double> times = PictureNumbers::times(file);
            ASSERT_FALSE(numbers.empty());
            ASSERT_EQ(numbers.size(), times.size());
            // From the key picture at or before the start (every 48th), a picture each 0.04 s from 0.
            EXPECT_EQ(numbers.front(), int(start / 1e6 / kFrame) / 48 * 48) << PictureNumbers::describe(numbers);
            EXPECT_EQ(numbers, PictureNumbers::range(numbers.front(), numbers.back()))
                << PictureNumbers::describe(numbers);
            EXPECT_NEAR(times.front(), 0.0, 1e-3);
            EXPECT_NEAR(times.back(), (numbers.back() - numbers.front()) * kFrame, 1e-3);
            EXPECT_NEAR(streamStart(file, "v"), 0.0, 1e-3);
            // The sound starts where the range does, on the pictures' clock: the source's time of picture 0 here is
            // that of the first picture's number.
            const double soundAt = streamStart(file, "a") + numbers.front() * kFrame;
            EXPECT_LE(soundAt, start / 1e6 + 1e-3);
            EXPECT_GE(soundAt, start / 1e6 - soundPacket);
            const int64_t end = apiMediaConvertGetLimitedEnd(job.h);
            if (c.limit == 0 || end == 0)
                break;
            ASSERT_GT(end, start);
            start = end;
        }
    }
}

// A copy ends with the last picture that starts before the stop, but pictures are read in decoding order: a picture
// past the stop comes before the B-frames predicted from it. It is kept only where a B-frame of the range needs it,
// and with it every picture shown before it, so the copy's pictures run on without a gap. Before, the pictures sent
// before the stop were kept whatever their place: the copy of 1.37-2.5 s of an H.264 .mpg held 24-63 and 66, and
// that of 0.4-1.6 s 0-40 and 42 (a picture past the range, after the ones it skipped).
// An .mp4 or .mov track shows its pictures up to where its edit list ends: the pictures past the stop are written
// there but not shown, and the track ends with the range's last picture. Before, the edit list ran to their end, so
// the copies of 1.37-2.5 s, 1.0-2.0 s and 0.5-2.61 s of the .mp4 showed 35-63, 25-51 and 13-66 (1.19, 1.08 and
// 2.18 s of pictures) where 35-62, 25-49 and 13-65 (1.15, 1.00 and 2.14 s) are the range's.
TEST_F(CopyConvertTest, CopyEndsWithoutAGapAfterTheRangesLastPicture) {
    constexpr int kBFrames = 2;
    const struct {
        const char* source;
        const char* sound;
        const char* output;
    } kinds[] = {{"mpg", "mp2", "mpg"}, {"ts", "aac", "ts"},  {"mkv", "aac", "mkv"}, {"mp4", "aac", "mp4"},
                 {"mov", "aac", "mov"}, {"ts", "aac", "mp4"}, {"mkv", "aac", "mov"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(std::string(kind.source) + " into " + kind.output);
        const bool editList = std::string(kind.output) == "mp4" || std::string(kind.output) == "mov";
        const std::string clip = MediaFixtures::make(
            std::string("numbered_bframes_key12.") + kind.source,
            PictureNumbers::videoSource("25", 4) + " -f lavfi -i sine=duration=4 -c:v libx264 -preset ultrafast -bf " +
                std::to_string(kBFrames) + " -g 12 -b:v 2M -c:a " + kind.sound);
        ASSERT_FALSE(clip.empty());
        ASSERT_EQ(PictureNumbers::read(clip), PictureNumbers::range(0, 99));
        // Picture n starts n steps after the first (the program stream's writer leaves most pictures untimed),
        // on the interface's timeline, which starts at the file's start.
        const double first = streamStart(clip, "v") - std::atof(captureOutput("ffprobe -v error -show_entries "
                                                                              "format=start_time -of csv=p=0 " +
                                                                              MediaFixtures::quote(clip))
                                                                    .c_str());
        for (const auto& [start, stop] : {std::pair{1.37, 2.5}, {0.4, 1.6}, {1.0, 2.0}, {0.5, 2.61}}) {
            SCOPED_TRACE(std::to_string(start) + "-" + std::to_string(stop));
            const int firstIn = static_cast<int>(std::ceil((start - first) / kFrame - 1e-6));
            const int lastIn = static_cast<int>(std::ceil((stop - first) / kFrame - 1e-6)) - 1;
            const std::string file =
                out(std::to_string(static_cast<int>(start * 100)) + kind.source + "." + kind.output);
            ASSERT_NO_FATAL_FAILURE(copyRange(clip, start, stop, file));
            const std::vector<int> got = PictureNumbers::read(file);
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got, PictureNumbers::range(got.front(), got.back())) << PictureNumbers::describe(got);
            EXPECT_LE(got.front(), firstIn) << PictureNumbers::describe(got);
            EXPECT_GE(got.back(), lastIn) << PictureNumbers::describe(got);
            // Past the range: no more than the B-frames' reference and the pictures shown before it.
            EXPECT_LE(got.back(), lastIn + kBFrames + 1) << PictureNumbers::describe(got);
            if (!editList)
                continue;
            // Where an edit list hides what lies outside the range: the range's pictures, no other, shown as long
            // as they last from the range's start, as the ffprobe program decodes them too.
            EXPECT_EQ(got, PictureNumbers::range(firstIn, lastIn)) << PictureNumbers::describe(got);
            const std::string shown = captureOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                                    "frame=pts_time -of csv=p=0 " +
                                                    MediaFixtures::quote(file));
            EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), lastIn - firstIn + 1) << shown;
            const FfprobeResult probed = ffprobe(file);
            ASSERT_NE(probed.firstVideo(), nullptr);
            EXPECT_NEAR(probed.firstVideo()->duration, first + (lastIn + 1) * kFrame - start, 2e-3);
        }
    }
}

// An .ogv under a size limit is budgeted as the Ogg file it is. Before, its writer's name was not known as Ogg's and
// it was charged as an unknown file's (16 kB kept for a trailer Ogg does not write, 64 bytes a packet): the copy of
// a 4 s clip whose whole copy takes 18 kB, limited to twice that, stopped at 1.96 s in 12 kB, and a limit of 22 kB
// was refused as smaller than the header (6.7 kB). Now a limit the whole copy fits in copies it whole.
TEST_F(CopyConvertTest, SizeLimitedOggVideoIsBudgetedAsOgg) {
    const std::string clip =
        MediaFixtures::make("numbered_theora_vorbis_4s.ogv", PictureNumbers::videoSource("25", 4) +
                                                                 " -f lavfi -i sine=frequency=440:sample_rate=44100:"
                                                                 "duration=4 -c:v libtheora -q:v 7 -c:a libvorbis");
    ASSERT_FALSE(clip.empty());
    const std::string whole = out("whole.ogv");
    ASSERT_GT(enginetest::convert(clip, whole, enginetest::copyBoth), 0);
    const int64_t wholeBytes = static_cast<int64_t>(fs::file_size(whole));
    const std::string sound = ffmpegMonoSound(whole, 8000);
    ASSERT_FALSE(sound.empty());

    const int64_t limit = 2 * wholeBytes;
    Job job;
    writePiece(job, clip, 0, 0, "copy", "copy", limit, out("limited.ogv"));
    if (HasFatalFailure())
        return;
    EXPECT_EQ(apiMediaConvertGetLimitedEnd(job.h), 0);
    const std::vector<int> numbers = PictureNumbers::read(out("limited.ogv"));
    EXPECT_EQ(numbers, PictureNumbers::range(0, 99)) << PictureNumbers::describe(numbers);
    EXPECT_EQ(ffmpegMonoSound(out("limited.ogv"), 8000).size(), sound.size());
}

// Copies of short ranges of an .ogv, which start on the key picture before the range, with the sound from the range's
// start beside it. Before, the Vorbis sound of 3.96-4.21 s (a key picture every 12), all of it in one page that was
// also the stream's last, was read from 0, 0.10 s ahead of where it played in the source, that of 1.37-1.6 s 0.40 s
// ahead (Opus in a .ogv was not copied at all: "Opus cannot be stored in a .ogv file"); of 5.84-6 s, whose sound lies
// in the source's last page, that page was read from the key picture at 5.76 s on: its sound 0.67 s late, running to
// 6.72 s. Now the sound plays under the pictures it played under in the source.
TEST_F(CopyConvertTest, OggCopyOfAShortRangeKeepsItsSoundUnderItsPictures) {
    constexpr int kRate = 48000;
    const struct {
        const char* name;
        const char* file;
        const char* sound;
        double packet; // the longest packet of sound (s)
    } kinds[] = {{"Vorbis", "numbered_theora_vorbis_key12.ogv", "libvorbis", 2048.0 / kRate},
                 {"Opus", "numbered_theora_opus_key12.ogv", "libopus", 0.02}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string clip = MediaFixtures::make(kind.file, PictureNumbers::videoSource("25", 6) + " " +
                                                                    soundtest::risingTone(kRate, 6) +
                                                                    " -c:v libtheora -q:v 5 -g 12 -c:a " + kind.sound);
        ASSERT_FALSE(clip.empty());
        ASSERT_EQ(PictureNumbers::read(clip), PictureNumbers::range(0, 149));
        for (const auto& [start, stop] : {std::pair{3.96, 4.21}, {1.37, 1.6}, {5.84, 6.0}}) {
            SCOPED_TRACE(std::to_string(start) + "-" + std::to_string(stop));
            const std::string file = out(std::string(kind.name) + std::to_string(int(start * 100)) + ".ogv");
            ASSERT_NO_FATAL_FAILURE(copyRange(clip, start, stop, file));
            const std::vector<int> numbers = PictureNumbers::read(file);
            ASSERT_FALSE(numbers.empty());
            EXPECT_EQ(numbers.front(), int(std::lround(start / kFrame)) / 12 * 12) << PictureNumbers::describe(numbers);
            // The sound plays where it played beside the same pictures, to within a picture: the copy's pictures are
            // timed from the first that starts in the range, its sound from the range's start.
            const double lag = soundtest::soundLag(clip, file, numbers.front() * kFrame, kRate);
            EXPECT_NEAR(lag, 0.0, kFrame);
            // And it is the range's, to within a packet and a picture at each end (the first packet only primes the
            // decoder).
            const std::vector<double> heard = LibraryProbe::frameTimes(file, "a:0");
            ASSERT_FALSE(heard.empty());
            EXPECT_NEAR(heard.front() + numbers.front() * kFrame, start, kind.packet + kFrame);
            const std::vector<double> starts = LibraryProbe::packetTimes(file, "a:0", "pts_time");
            const std::vector<double> lengths = LibraryProbe::packetTimes(file, "a:0", "duration_time");
            ASSERT_FALSE(starts.empty());
            ASSERT_EQ(starts.size(), lengths.size());
            EXPECT_NEAR(starts.back() + lengths.back() + numbers.front() * kFrame, stop, kind.packet + kFrame);
        }
    }
}
