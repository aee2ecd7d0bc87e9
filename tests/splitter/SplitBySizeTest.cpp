#include "SplitExport.h"

#include "EngineJobFactory.h"
#include "JobRunner.h"
#include "SplitClips.h"
#include "StepsToEnd.h"
#include "support/PictureNumbers.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Numbered pictures, 3 s at 25 fps, 192x96, with `lower` (a luma expression) in the rows from `fromRow` down, so that
// every codec writes a few kilobytes a picture (the bars are read as each column's average, which it does not move
// across a threshold), and a 440 Hz tone as long as the pictures.
std::string clip(const std::string& name, const std::string& codecs, const std::string& lower = "random(1)*255",
                 int fromRow = 88) {
    return MediaFixtures::make(
        name, "-f lavfi -i \"color=black:size=192x96:rate=25:duration=3,format=yuv420p,geq=lum='if(gte(Y\\," +
                  std::to_string(fromRow) + ")\\," + lower +
                  "\\,if(mod(floor(N/pow(2\\,floor(X*12/W)))\\,2)\\,235\\,16))':cb=128:cr=128\" -f lavfi -i "
                  "sine=frequency=440:sample_rate=44100:duration=3 -ac 2 " +
                  codecs);
}

// How long the tone sounds in a file's first sound stream, decoded by the ffmpeg program, in samples at 44.1 kHz:
// the samples in steps of 1 ms (0.44 of the tone's period, in which it always nears its peak) where it peaks as the
// tone does. Silence an encoder puts before or after the sound does not count.
constexpr long kStep = 44;
long toneSamples(const std::string& path) {
    const std::string raw = ffmpegMonoSound(path, 44100);
    const auto* samples = reinterpret_cast<const int16_t*>(raw.data());
    const long count = long(raw.size() / 2);
    long sounding = 0;
    for (long at = 0; at < count; at += kStep) {
        const long end = std::min(count, at + kStep);
        int peak = 0;
        for (long i = at; i < end; ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        if (peak > 1000) // the tone peaks near 2900 (an eighth of full scale, made stereo and read as mono)
            sounding += end - at;
    }
    return sounding;
}

// Splits `source` by size under `limit` bytes into a fresh folder; the pieces' paths in order (none on a failure).
std::vector<std::string> splitBySize(const std::string& source, qint64 limit) {
    const QString path = QString::fromStdString(source);
    const SplitExport::Source split{path, QFileInfo(path).fileName(),
                                    qint64(std::llround(ffprobe(source).duration * 1e6))};
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("split-by-size"));
    JobRunner runner(EngineJobFactory::shared());
    SplitExport::SizeChain chain(split, limit, folder, runner);
    const StepsOutcome outcome = runStepsToEnd(runner, {chain.firstStep()});
    EXPECT_TRUE(outcome.success) << "error " << outcome.failedCode;
    std::vector<std::string> pieces;
    for (const QString& name : piecesIn(folder))
        if (outcome.success)
            pieces.push_back((folder + "/" + name).toStdString());
    return pieces;
}

} // namespace

// Pieces by size hold all of the source's sound, as equal parts do: a piece's sound reaches the end of its last
// picture, cut there, and the next piece's starts there. Before, the sound of each piece stopped at the end of the
// last sound packet before its last picture's end (PCM), or, where the source stores its sound behind its pictures
// (a program stream, Ogg) or the encoder holds it (MP3), went without room in the piece.
TEST(SplitBySize, ThePiecesHoldAllOfTheSourcesSound) {
    struct Case {
        const char* what;
        const char* name;
        const char* codecs;
        // The samples the sound codec takes from each piece however it is cut (its encoder's start or end in a
        // container that cannot say where the sound starts or ends), as in equal parts: 0 for PCM.
        long edge;
    };
    const Case cases[] = {
        {"Motion JPEG + PCM .avi", "size_mjpeg_pcm.avi", "-c:v mjpeg -q:v 2 -c:a pcm_s16le", 0},
        // WMA's transform smears the ends of a piece's sound by a few milliseconds. Before each piece's sound was led
        // in with a frame of silence, the decoder's dropped first frame took 2048 samples from each piece (116,468
        // of 130,196 samples of tone over the pieces; 128,964 with the silence).
        {"WMV2 + WMA2 .wmv", "size_wmv2.wmv", "-c:v wmv2 -b:v 1M -c:a wmav2 -b:a 128k", 256},
        {"MPEG-1 + MP2 .mpg", "size_mpeg1.mpg", "-c:v mpeg1video -b:v 1M -bf 2 -g 15 -c:a mp2 -b:a 192k -f mpeg", 1152},
        {"Theora + Vorbis .ogv", "size_theora.ogv", "-c:v libtheora -q:v 10 -c:a libvorbis -q:a 6", 1024},
        {"DivX 3 + MP3 .avi", "size_divx3.avi", "-c:v msmpeg4 -b:v 1M -c:a libmp3lame -b:a 192k", 1152},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = clip(c.name, c.codecs);
        const qint64 limit = QFileInfo(QString::fromStdString(source)).size() / 4;
        const std::vector<std::string> pieces = splitBySize(source, limit);
        ASSERT_GE(pieces.size(), 3u);
        std::vector<int> pictures;
        long sound = 0;
        std::string each;
        for (const std::string& piece : pieces) {
            EXPECT_LE(QFileInfo(QString::fromStdString(piece)).size(), limit) << piece;
            const std::vector<int> numbers = PictureNumbers::read(piece);
            pictures.insert(pictures.end(), numbers.begin(), numbers.end());
            const long samples = toneSamples(piece);
            sound += samples;
            each += " " + std::to_string(samples);
        }
        EXPECT_EQ(PictureNumbers::describe(pictures), PictureNumbers::describe(PictureNumbers::range(0, 74)));
        // A step at each end of a piece where the tone starts or stops inside it.
        EXPECT_NEAR(double(sound), double(toneSamples(source)), double(pieces.size()) * double(c.edge + 2 * kStep))
            << pieces.size() << " pieces:" << each;
    }
}

namespace {

// The mean PSNR (dB) of a piece's pictures against the source's from its picture `first` on, by the ffmpeg program.
double psnr(const std::string& piece, const std::string& source, size_t first) {
    const std::string out = captureOutput(
        "ffmpeg -v info -nostdin -i " + MediaFixtures::quote(piece) + " -i " + MediaFixtures::quote(source) +
        " -lavfi \"[0:v]setpts=PTS-STARTPTS[a];[1:v]trim=start_frame=" + std::to_string(first) +
        ",setpts=PTS-STARTPTS[b];[a][b]psnr=shortest=1\" -f null - 2>&1");
    const size_t at = out.find("average:");
    return at == std::string::npos ? 0 : std::atof(out.c_str() + at + 8);
}

} // namespace

// An FLV whose Sorenson video states the 200 kb/s its encoder was left at (the ffmpeg program writes that into the
// file's metadata when the encoder is set by quality) while its pictures take about 1.4 Mb/s. A split by size
// re-encodes it (flv1 cannot be cut by copying) near the rate the stream really has: it splits into the pieces the
// window planned, and each looks like its source. Before, it was encoded at the stated rate: one piece for the
// whole clip, far from its source.
TEST(SplitBySize, AReEncodedSplitKeepsTheSourcesRealBitRate) {
    // Rings that move: detail an encoder keeps at the source's rate (48 dB) and blurs at the stated one (30 dB).
    const std::string source = clip("size_sorenson_rings.flv", "-c:v flv1 -q:v 2 -c:a libmp3lame -b:a 128k -ar 44100",
                                    "128+90*sin((X*X+Y*Y)/9+N)", 64);
    const FfprobeResult probe = ffprobe(source);
    ASSERT_TRUE(probe.firstVideo());
    const qint64 fileBytes = QFileInfo(QString::fromStdString(source)).size();
    ASSERT_LT(probe.firstVideo()->bitRate * 3, fileBytes * 8) << "the stated rate must be far below the real one";

    const qint64 limit = fileBytes / 3;
    const std::vector<std::string> pieces = splitBySize(source, limit);
    ASSERT_GE(pieces.size(), 3u);
    std::vector<int> pictures;
    qint64 bytes = 0;
    for (const std::string& piece : pieces) {
        SCOPED_TRACE(piece);
        const qint64 size = QFileInfo(QString::fromStdString(piece)).size();
        EXPECT_LE(size, limit);
        bytes += size;
        EXPECT_GT(psnr(piece, source, pictures.size()), 40.0);
        const std::vector<int> numbers = PictureNumbers::read(piece);
        pictures.insert(pictures.end(), numbers.begin(), numbers.end());
    }
    EXPECT_EQ(PictureNumbers::describe(pictures), PictureNumbers::describe(PictureNumbers::range(0, 74)));
    EXPECT_GT(bytes, fileBytes * 2 / 3) << "encoded near the source's own rate";
}

namespace {

// Numbered pictures at `rate` fps for `seconds`, `size`, with `lower` (a luma expression) in the rows from `fromRow`
// down (as clip()), the filters `more` after them, and a 440 Hz tone as long as the pictures.
std::string clipAt(const std::string& name, const std::string& rate, int seconds, const std::string& more,
                   const std::string& codecs, const std::string& size = "192x96",
                   const std::string& lower = "random(1)*255", int fromRow = 88) {
    return MediaFixtures::make(
        name, "-f lavfi -i \"color=black:size=" + size + ":rate=" + rate + ":duration=" + std::to_string(seconds) +
                  ",format=yuv420p,geq=lum='if(gte(Y\\," + std::to_string(fromRow) + ")\\," + lower +
                  "\\,if(mod(floor(N/pow(2\\,floor(X*12/W)))\\,2)\\,235\\,16))':cb=128:cr=128" + more +
                  "\" -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds) +
                  " -ac 2 " + codecs);
}

// The end of a file's last picture and of its first sound stream, by ffprobe's packets (seconds).
struct Ends {
    double pictures = 0;
    double sound = 0;
};
Ends endsOf(const std::string& path) {
    Ends ends;
    for (const char* kind : {"v:0", "a:0"}) {
        const std::string out =
            captureOutput("ffprobe -v error -select_streams " + std::string(kind) +
                          " -show_entries packet=pts_time,duration_time -of csv=p=0 " + MediaFixtures::quote(path));
        double end = 0;
        size_t at = 0;
        while (at < out.size()) {
            const size_t line = out.find('\n', at);
            const std::string row = out.substr(at, line == std::string::npos ? std::string::npos : line - at);
            at = line == std::string::npos ? out.size() : line + 1;
            const size_t comma = row.find(',');
            if (comma == std::string::npos)
                continue;
            end = std::max(end, std::atof(row.c_str()) + std::atof(row.c_str() + comma + 1));
        }
        (kind[0] == 'v' ? ends.pictures : ends.sound) = end;
    }
    return ends;
}

} // namespace

// Each piece but the last fills its size limit whatever the file's shape, so a split writes the pieces the window
// planned (or one more), every picture once; and a piece's sound ends where its last picture does (where the next
// picture starts, on a file with an uneven rate), so nothing is heard twice at a boundary. The shapes are a phone's
// HEVC .mov (a key picture a second, turned, a timecode track, started by an edit list) and a screen recording's
// .mkv whose pictures come at an uneven rate.
TEST(SplitBySize, EachPieceFillsItsLimitAndItsSoundEndsWithItsPictures) {
    struct Case {
        const char* what;
        std::string source;
        long edge;     // samples a piece's sound codec may add or take at its ends (as above)
        int parts = 4; // the pieces planned: the limit is this share of the file
    };
    const std::string hevc =
        clipAt("size_hevc_phone_4s.mov", "30", 4, "",
               "-c:v libx265 -x265-params keyint=30:min-keyint=30:log-level=error -tag:v hvc1 -c:a aac "
               "-b:v 2M -timecode 01:00:00:00 -metadata:s:v rotate=90",
               "640x360", "128+40*random(1)", 300);
    // A picture that moves slowly: its key pictures are some twenty times the pictures between them. Before, a
    // piece ended when the encoder gave its first pictures (those it still held, judged by the key picture among
    // the first, seemed to fill the piece), at 74-78 % of its limit. Its numbers are drawn down to row 300, so that
    // the slow picture below them does not hide them when each column is averaged (PictureNumbers).
    const std::string keyHeavy =
        clipAt("size_hevc_key_heavy_numbered_4s.mov", "30", 4, "",
               "-c:v libx265 -x265-params keyint=30:min-keyint=30:log-level=error -tag:v hvc1 -c:a aac -b:a 32k "
               "-metadata:s:v rotate=90",
               "640x360", "128+100*sin(X*Y/300+N/2)", 300);
    const Case cases[] = {
        {"HEVC .mov whose key pictures are far larger than the others, half of it a piece",
         MediaFixtures::make("size_hevc_key_heavy_numbered_4s_trimmed.mov",
                             "-ss 1.3 -i " + MediaFixtures::quote(keyHeavy) + " -map 0 -c copy"),
         1024, 2},
        {"HEVC .mov, a key picture a second, an edit list",
         MediaFixtures::make("size_hevc_phone_4s_trimmed.mov",
                             "-ss 0.5 -i " + MediaFixtures::quote(hevc) + " -map 0 -c copy"),
         1024},
        {"H.264 .mkv at an uneven rate (3 of every 7 pictures of 60 fps dropped)",
         clipAt("size_vfr.mkv", "60", 4, ",select='lt(mod(n\\,7)\\,4)'",
                "-fps_mode vfr -c:v libx264 -preset ultrafast -g 60 -c:a aac"),
         1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 fileBytes = QFileInfo(QString::fromStdString(c.source)).size();
        const qint64 limit = fileBytes / c.parts + 1;
        const std::vector<std::string> pieces = splitBySize(c.source, limit);
        ASSERT_GE(pieces.size(), size_t(c.parts));
        EXPECT_LE(pieces.size(), size_t(c.parts) + 1) << c.parts << " planned";
        std::vector<int> pictures;
        long sound = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE("piece " + std::to_string(i + 1) + " of " + std::to_string(pieces.size()));
            const qint64 size = QFileInfo(QString::fromStdString(pieces[i])).size();
            EXPECT_LE(size, limit);
            if (i + 1 < pieces.size()) {
                EXPECT_GE(size, limit * 3 / 4);
            }
            const Ends ends = endsOf(pieces[i]);
            EXPECT_NEAR(ends.sound, ends.pictures, 0.035);
            const std::vector<int> numbers = PictureNumbers::read(pieces[i]);
            pictures.insert(pictures.end(), numbers.begin(), numbers.end());
            sound += toneSamples(pieces[i]);
        }
        std::vector<int> sorted = pictures;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(pictures, sorted) << PictureNumbers::describe(pictures);
        EXPECT_EQ(std::adjacent_find(pictures.begin(), pictures.end()), pictures.end()) << "a picture twice";
        EXPECT_EQ(pictures.size(), PictureNumbers::read(c.source).size());
        EXPECT_NEAR(double(sound), double(toneSamples(c.source)), double(pieces.size()) * double(c.edge + 2 * kStep));
    }
}

// How full a piece that is not the last is, at least, in percent of its limit.
constexpr qint64 kFullPercent = 83;

// A phone's HEVC .mov turned 90 degrees whose key pictures (one a second) are far larger than the pictures between
// them, copied from 1.3 s of its source, split at a half, a third and a quarter of its size: every piece but the
// last holds as much as fits, none goes over its limit, and every picture is in one piece once. Before, the writer's
// closing boxes were judged at 8 KB whatever the file held (they take some 4.4 KB here, 2.6 KB of it the video's
// sample description): the pieces but the last ended at 82 % of the limit at a half, 74-77 % at a third and 69-73 %
// at a quarter.
TEST(SplitBySize, PiecesOfAnHevcMovHoldAsMuchAsFits) {
    const std::string keyHeavy =
        clipAt("size_hevc_key_heavy_numbered_4s.mov", "30", 4, "",
               "-c:v libx265 -x265-params keyint=30:min-keyint=30:log-level=error -tag:v hvc1 -c:a aac -b:a 32k "
               "-metadata:s:v rotate=90",
               "640x360", "128+100*sin(X*Y/300+N/2)", 300);
    const std::string source = MediaFixtures::make("size_hevc_key_heavy_numbered_4s_trimmed.mov",
                                                   "-ss 1.3 -i " + MediaFixtures::quote(keyHeavy) + " -map 0 -c copy");
    ASSERT_FALSE(source.empty());
    const qint64 fileBytes = QFileInfo(QString::fromStdString(source)).size();
    const std::vector<int> all = PictureNumbers::read(source);
    for (const int parts : {2, 3, 4}) {
        SCOPED_TRACE(std::to_string(parts) + " parts");
        const qint64 limit = fileBytes / parts + 1;
        const std::vector<std::string> pieces = splitBySize(source, limit);
        ASSERT_GE(pieces.size(), size_t(parts));
        std::vector<int> pictures;
        std::string fullness;
        for (size_t i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE("piece " + std::to_string(i + 1) + " of " + std::to_string(pieces.size()));
            const qint64 size = QFileInfo(QString::fromStdString(pieces[i])).size();
            fullness += " " + std::to_string(size * 100 / limit) + "%";
            EXPECT_LE(size, limit);
            if (i + 1 < pieces.size()) {
                EXPECT_GE(size, limit * kFullPercent / 100);
            }
            const std::vector<int> numbers = PictureNumbers::read(pieces[i]);
            pictures.insert(pictures.end(), numbers.begin(), numbers.end());
        }
        std::cout << parts << " parts of " << limit << " bytes:" << fullness << std::endl;
        EXPECT_EQ(PictureNumbers::describe(pictures), PictureNumbers::describe(all)) << fullness;
    }
}
