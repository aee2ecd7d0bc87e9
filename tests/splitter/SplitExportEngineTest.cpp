/*
 * Checks that splitting a clip writes pieces that follow one another with no picture lost or
 * repeated. PieceChain splits at planned times and SizeChain ends a piece at a byte limit. Each
 * test builds a Source, hands the chain's first step to a JobRunner and waits for the run to end.
 * It then lists the written files in number order with piecesIn and reads each one back: frame
 * numbers from the band luma or picture numbers, and durations, stream counts and sound packets
 * through ffprobe. SplitExport::movesOn, baseName and extension are static and are called
 * directly, with no run.
 */
#include "SplitExport.h"

#include "EngineJobFactory.h"
#include "JobRunner.h"
#include "SplitClips.h"
#include "SplitPlan.h"
#include "WindowShots.h"
#include "support/PictureNumbers.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>

namespace {

// The length is passed in whole µs, so the default 3.5 s clip gives 3500000; the name shown for
// the piece is the file name without its folder.
SplitExport::Source clipSource(const std::string& clip = splitLevelClip(), double seconds = kSplitClipSeconds) {
    const QString path = QString::fromStdString(clip);
    return {path, QFileInfo(path).fileName(), qint64(seconds * 1000000)};
}

// success comes from the run's end callback and failedCode from runner.failed, which keeps 0 when
// no failure is reported.
struct RunResult {
    bool success = false;
    int failedCode = 0;
};

// The result is filled only through the two callbacks, so it is read only after the wait below has
// seen the run end.
RunResult runToEnd(JobRunner& runner, std::vector<JobStep> steps) {
    RunResult result;
    // Set before run() so that a failure reported during the run still lands in result.
    runner.failed = [&](int code) { result.failedCode = code; };
    bool ended = false;
    EXPECT_TRUE(runner.run(std::move(steps), [&](bool ok) {
        ended = true;
        result.success = ok;
    }));
    // Both must hold: the end callback has fired and the runner is no longer busy, so the caller
    // can read the folder while nothing still writes to it.
    EXPECT_TRUE(WindowShots::waitUntil([&] { return ended && !runner.isBusy(); }, 120000));
    return result;
}

// The pieces in order hold every source frame exactly once, and their lengths add up to the source's.
void expectEveryFrameOnce(const QString& folder, const QStringList& names, const std::string& clip = splitLevelClip(),
                          int clipFrames = kSplitClipFrames) {
    // Frame numbers of all pieces, joined in the order of the names.
    std::vector<int> all;
    double total = 0;
    for (const QString& name : names) {
        const std::string path = (folder + "/" + name).toStdString();
        const std::vector<int> frames = sourceFrameNumbers(path);
        // An ASSERT in a void helper returns from the helper only; a piece with no readable frame
        // stops the rest of the checks.
        ASSERT_FALSE(frames.empty()) << path;
        // The first piece has nothing before it, so only later pieces are checked to continue the
        // previous piece's last frame.
        if (!all.empty()) {
            EXPECT_EQ(frames.front(), all.back() + 1) << name.toStdString() << " starts where the one before ended";
        }
        all.insert(all.end(), frames.begin(), frames.end());
        const FfprobeResult probe = ffprobe(path);
        // Every piece must carry exactly one sound stream, even one cut from the silent-free
        // middle of the clip.
        EXPECT_EQ(probe.count("audio"), 1) << path;
        total += probe.duration;
    }
    // 0, 1, …, clipFrames − 1; e.g. 70 frames give 0..69, so a gap, a duplicate or an unreadable
    // frame (-1) all make the comparison fail.
    std::vector<int> expected(size_t(clipFrames), 0);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(all, expected);
    // The allowance grows by 0.05 s per piece, e.g. four pieces may together differ from the
    // source by 0.2 s.
    EXPECT_NEAR(total, ffprobe(clip).duration, 0.05 * double(names.size()));
}

} // namespace

// Each case turns a plan into time ranges, runs a PieceChain over them and checks the names, the
// frame order and each piece's length.
TEST(SplitExportEngine, PiecesByTimeAndEqualPartsFollowEachOtherFrameByFrame) {
    struct Case {
        const char* what;
        SplitPlan::Result plan;
        int pieces;
    };
    // Points between two pictures: three equal parts of 70 pictures, and manual points.
    SplitPlan::Result manual;
    // Points are fractions of the clip: 0.61 × 3.5 s = 2.135 s, which is 42.7 pictures at 20 fps,
    // so that cut falls inside a picture.
    manual.points = {0.3f, 0.61f};
    const Case cases[] = {
        {"every second", SplitPlan::byStep(1, float(kSplitClipSeconds)), 4},
        {"five equal parts", SplitPlan::equalParts(5), 5},
        {"three equal parts", SplitPlan::equalParts(3), 3},
        {"manual points inside pictures", manual, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.plan.ok());
        const QString folder = QString::fromStdString(MediaFixtures::freshDir("split-plan"));
        // The plan's points plus a final 1.0 make the end of every piece, the last one at the
        // clip's end.
        std::vector<float> progresses = c.plan.points;
        progresses.push_back(1.0f);
        const std::vector<SplitPlan::Piece> pieces = SplitPlan::pieces(progresses, kSplitClipSeconds);
        ASSERT_EQ(int(pieces.size()), c.pieces);

        // A new runner for each case, so no state from an earlier split carries over.
        JobRunner runner(EngineJobFactory::shared());
        SplitExport::PieceChain chain(clipSource(), pieces, folder, runner);
        const RunResult result = runToEnd(runner, {chain.firstStep()});
        ASSERT_TRUE(result.success);
        const QStringList names = piecesIn(folder);
        ASSERT_EQ(names.size(), c.pieces);
        for (int i = 0; i < c.pieces; ++i)
            EXPECT_EQ(names[i], QStringLiteral("split_bands_3.5s_20fps-split%1.mp4").arg(i + 1));
        expectEveryFrameOnce(folder, names);
        for (int i = 0; i < c.pieces; ++i) {
            // The planned length in seconds from µs, e.g. 1000000 µs gives 1 s; the tolerance is
            // about one picture of 0.05 s at 20 fps.
            const double length = double(pieces[size_t(i)].stopUs - pieces[size_t(i)].startUs) / 1e6;
            EXPECT_NEAR(ffprobe((folder + "/" + names[i]).toStdString()).firstVideo()->duration, length, 0.051)
                << names[i].toStdString();
        }
    }
}

TEST(SplitExportEngine, PiecesBySizeStayWithinTheLimitAndHoldEveryFrameOnce) {
    const SplitExport::Source source = clipSource();
    const qint64 fileBytes = QFileInfo(source.path).size();
    const float step = 0.25f; // megabytes of 1,048,576 bytes
    const qint64 limit = SplitPlan::sizeLimitBytes(step);
    // More than two limits' worth of bytes means at least three pieces, which the check on names
    // below then requires.
    ASSERT_GT(fileBytes, 2 * limit) << "the clip must need several pieces";

    const QString folder = QString::fromStdString(MediaFixtures::freshDir("split-size"));
    JobRunner runner(EngineJobFactory::shared());
    SplitExport::SizeChain chain(source, limit, folder, runner);
    const RunResult result = runToEnd(runner, {chain.firstStep()});
    ASSERT_TRUE(result.success) << "error " << result.failedCode;

    const QStringList names = piecesIn(folder);
    ASSERT_GE(names.size(), 3);
    // starts() holds one entry for each piece the chain began, so it must match the files written.
    EXPECT_EQ(size_t(names.size()), chain.starts().size());
    for (const QString& name : names)
        EXPECT_LE(QFileInfo(folder + "/" + name).size(), limit) << name.toStdString();
    expectEveryFrameOnce(folder, names);
    // The noisy first half fills pieces far faster than the flat second half: the pieces are not even in time.
    // (The last piece holds only what is left, however short.)
    const double first = ffprobe((folder + "/" + names.first()).toStdString()).duration;
    // The first piece comes from the noisy half, so a later piece from the flat half should last
    // over 0.1 s longer.
    double longest = 0;
    for (const QString& name : names)
        longest = std::max(longest, ffprobe((folder + "/" + name).toStdString()).duration);
    EXPECT_GT(longest, first + 0.1);
}

// Each piece starts where the one before ended, read back to the µs: on a clock that µs do not divide, that end
// must still name the tick of the first picture not written, or the next piece starts one picture late.
TEST(SplitExportEngine, PiecesBySizeOfAFilmRateClipWithBFramesHoldEveryFrameOnce) {
    const std::string clip = splitFilmClip();
    // The length comes from the file rather than a constant, since this clip's 2.002 s does not
    // give whole µs per frame.
    const SplitExport::Source source = clipSource(clip, ffprobe(clip).duration);
    const qint64 limit = SplitPlan::sizeLimitBytes(0.25f);
    ASSERT_GT(QFileInfo(source.path).size(), 2 * limit) << "the clip must need several pieces";

    const QString folder = QString::fromStdString(MediaFixtures::freshDir("split-size-film"));
    JobRunner runner(EngineJobFactory::shared());
    SplitExport::SizeChain chain(source, limit, folder, runner);
    const RunResult result = runToEnd(runner, {chain.firstStep()});
    ASSERT_TRUE(result.success) << "error " << result.failedCode;

    const QStringList names = piecesIn(folder);
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(size_t(names.size()), chain.starts().size());
    for (const QString& name : names)
        EXPECT_LE(QFileInfo(folder + "/" + name).size(), limit) << name.toStdString();
    // All 48 source frames must appear once, in order, across the pieces.
    expectEveryFrameOnce(folder, names, clip, kSplitFilmClipFrames);
}

namespace {

// Sound packets' first start, last end and the longest packet, in seconds.
struct SoundSpan {
    double start = 0;
    double end = 0;
    double longestPacket = 0;
};

// The span of a file's first sound stream's packets, in seconds on its own timeline (all 0 without sound).
SoundSpan soundSpan(const std::string& path) {
    // One CSV line per packet: its presentation time and its duration.
    std::istringstream lines(captureOutput("ffprobe -v error -select_streams a:0 -show_entries "
                                           "packet=pts_time,duration_time -of csv=p=0 " +
                                           MediaFixtures::quote(path)));
    SoundSpan span;
    bool any = false;
    std::string line;
    while (std::getline(lines, line)) {
        double start = 0;
        double length = 0;
        // Lines without both numbers are skipped, so they never move the span.
        if (std::sscanf(line.c_str(), "%lf,%lf", &start, &length) != 2)
            continue;
        // The first packet seeds both ends; starting from the zeroed fields instead would keep
        // start at 0. E.g. packets at 0.1 s and 0.12 s of 0.02 s each give 0.1 to 0.14 s.
        span.start = any ? std::min(span.start, start) : start;
        span.end = any ? std::max(span.end, start + length) : start + length;
        span.longestPacket = std::max(span.longestPacket, length);
        any = true;
    }
    return span;
}

// Numbered pictures at steps of 0.055 and 0.025 s (picture 0 at 0.003 s) with Vorbis sound, 3 s.
std::string vorbisClip() {
    // setpts gives picture N the time N·0.04 + 0.015·(N mod 2) s in a ms time base: 0, 0.055, 0.08
    // … so steps alternate 0.055 and 0.025 s.
    std::string pictures = PictureNumbers::videoSource("25", 3);
    pictures.insert(pictures.size() - 1, ",settb=1/1000,setpts='(N*0.04+0.015*mod(N\\,2))/TB'"); // in the quote
    return MediaFixtures::make("split_vp8vorbis.webm",
                               pictures + " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -c:v libvpx "
                                          "-deadline realtime -cpu-used 8 -g 25 -c:a libvorbis -fps_mode passthrough "
                                          "-shortest");
}

// Sound from 0 to 1.5 s, numbered pictures from 0.32 to 2.32 s.
std::string soundLeadsClip() {
    // -itsoffset delays the picture input's timestamps by 0.32 s, while the sound from the second
    // input starts at 0.
    return MediaFixtures::make("split_soundleads.mp4",
                               "-itsoffset 0.32 " + PictureNumbers::videoSource("25", 2) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1.5 -c:v libx264 "
                                   "-preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -map 0:v -map 1:a "
                                   "-fps_mode:v passthrough");
}

} // namespace

TEST(SplitExportEngine, PiecesBySizeMoveOnAndHoldTheSoundOfTheirRange) {
    struct Case {
        const char* what;
        std::string (*clip)();
    };
    const Case cases[] = {
        // Vorbis's first packets are a few milliseconds long and its sound starts before the first picture.
        {"VP8 + Vorbis .webm, steps of 0.055 and 0.025 s", vorbisClip},
        // The first piece starts with sound only; the pieces after the sound's end hold pictures only.
        {"H.264 + AAC .mp4, sound 0-1.5 s, pictures 0.32-2.32 s", soundLeadsClip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string clip = c.clip();
        const QString path = QString::fromStdString(clip);
        const FfprobeResult probe = ffprobe(clip);
        // The length is rounded to the nearest µs rather than truncated.
        const SplitExport::Source source{path, QFileInfo(path).fileName(), qint64(std::llround(probe.duration * 1e6))};
        // Two thirds of the file's size, so at least two pieces are needed.
        const qint64 limit = QFileInfo(path).size() * 2 / 3;
        const std::vector<int> pictures = PictureNumbers::read(clip);
        ASSERT_FALSE(pictures.empty());
        const SoundSpan sound = soundSpan(clip);

        const QString folder = QString::fromStdString(MediaFixtures::freshDir("split-size-moves"));
        JobRunner runner(EngineJobFactory::shared());
        SplitExport::SizeChain chain(source, limit, folder, runner);
        bool ended = false;
        bool success = false;
        // Failures are not inspected here; the success flag is checked after the wait.
        runner.failed = [](int) {};
        ASSERT_TRUE(runner.run({chain.firstStep()}, [&](bool ok) {
            ended = true;
            success = ok;
        }));
        // A split that does not move on writes pieces without end: it is stopped well before.
        const size_t most = size_t(pictures.size());
        ASSERT_TRUE(WindowShots::waitUntil([&] { return ended || chain.starts().size() > most; }, 120000));
        if (!ended) {
            // The runaway run is cancelled, then reported with the start of its last piece.
            runner.cancel();
            ASSERT_TRUE(WindowShots::waitUntil([&] { return !runner.isBusy(); }, 60000));
            ADD_FAILURE() << chain.starts().size() << " pieces started, the last at " << chain.starts().back() << " us";
        }
        // Whether the run ended or was cancelled, the runner must be idle before success is
        // checked; a cancelled run also fails that check.
        ASSERT_TRUE(WindowShots::waitUntil([&] { return !runner.isBusy(); }, 60000));
        ASSERT_TRUE(success);

        const QStringList names = piecesIn(folder);
        ASSERT_GE(names.size(), 2);
        ASSERT_EQ(size_t(names.size()), chain.starts().size());
        std::vector<int> all;
        for (int i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i].toStdString());
            const std::string piece = (folder + "/" + names[i]).toStdString();
            EXPECT_LE(QFileInfo(QString::fromStdString(piece)).size(), limit);
            const std::vector<int> numbers = PictureNumbers::read(piece);
            all.insert(all.end(), numbers.begin(), numbers.end());
            // The piece's range on the source's timeline, and the sound the source holds there.
            const double start = double(chain.starts()[size_t(i)]) / 1e6;
            // A piece ends where the next one starts; the last one ends at the source's length.
            const double stop = i + 1 < names.size() ? double(chain.starts()[size_t(i) + 1]) / 1e6 : probe.duration;
            EXPECT_GT(stop, start);
            // Overlap of the piece's range with the source's sound, never below 0. E.g. sound
            // 0–1.5 s and a piece 1.2–2.0 s give 0.3 s; a piece 1.6–2.32 s gives 0.
            const double held = std::max(0.0, std::min(stop, sound.end) - std::max(start, sound.start));
            const SoundSpan got = soundSpan(piece);
            // Within a sound packet at each end: the source's at the start, and at the end the piece's own, whose
            // encoder's last packet covers a whole block however little sound is left for it.
            EXPECT_NEAR(got.end - got.start, held,
                        sound.longestPacket + std::max(sound.longestPacket, got.longestPacket))
                << "from " << start << " s to " << stop << " s";
        }
        // Across all pieces, the pictures read back must describe the same sequence as the
        // source's.
        EXPECT_EQ(PictureNumbers::describe(all), PictureNumbers::describe(pictures));
    }
}

TEST(SplitExport, APieceBySizeMovesOnByAPictureOrTheSoundBeforeThePictures) {
    struct Case {
        std::string (*clip)();
        qint64 fromUs;
        qint64 toUs;
        bool movesOn;
    };
    const Case cases[] = {
        {vorbisClip, 0, 58000, true},      // picture 0
        {vorbisClip, 58000, 83000, true},  // picture 1
        {vorbisClip, 4000, 5000, false},   // inside picture 0, which the piece before held
        {vorbisClip, 58000, 58000, false}, // nowhere
        {soundLeadsClip, 0, 320000, true}, // the sound before the first picture
        {soundLeadsClip, 0, 100000, true},
        {soundLeadsClip, 320000, 330000, true},
        {soundLeadsClip, 330000, 340000, false},
    };
    // movesOn reads only the file and a µs range, so each case is checked without running a split.
    for (const Case& c : cases)
        EXPECT_EQ(SplitExport::movesOn(QString::fromStdString(c.clip()), c.fromUs, c.toUs), c.movesOn)
            << c.clip() << " from " << c.fromUs << " us to " << c.toUs << " us";
}

// Two runs of the same whole-file plan into one folder; the second must write split2 next to
// split1, not overwrite it.
TEST(SplitExportEngine, AWholeFilePlanWritesOnePieceAndASecondRunNumbersOn) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("split-whole"));
    const std::vector<SplitPlan::Piece> whole = SplitPlan::pieces({1.0f}, kSplitClipSeconds);
    for (int run = 0; run < 2; ++run) {
        JobRunner runner(EngineJobFactory::shared());
        SplitExport::PieceChain chain(clipSource(), whole, folder, runner);
        ASSERT_TRUE(runToEnd(runner, {chain.firstStep()}).success);
    }
    EXPECT_EQ(piecesIn(folder),
              (QStringList{"split_bands_3.5s_20fps-split1.mp4", "split_bands_3.5s_20fps-split2.mp4"}));
    // The single piece of the first run must last the whole 3.5 s, within 0.06 s.
    EXPECT_NEAR(ffprobe((folder + "/split_bands_3.5s_20fps-split1.mp4").toStdString()).duration, kSplitClipSeconds,
                0.06);
}

// baseName drops only the last extension before adding "-split", and extension is empty when the
// name has no dot.
TEST(SplitExport, NamesKeepTheSourcesContainer) {
    EXPECT_EQ(SplitExport::baseName("holiday.mp4"), "holiday-split");
    EXPECT_EQ(SplitExport::extension("holiday.mp4"), "mp4");
    EXPECT_EQ(SplitExport::baseName("clip"), "clip-split");
    EXPECT_EQ(SplitExport::extension("clip"), "");
    EXPECT_EQ(SplitExport::baseName("a.b.mkv"), "a.b-split");
    EXPECT_EQ(SplitExport::extension("a.b.mkv"), "mkv");
}
