/*
 * Runs the editor's export through a real JobRunner on engine jobs and checks the written files
 * with ffprobe and frame comparisons: kept and inverted trims, refusals, clean-up after a cancel
 * or a failing set-up, sizes under rotation, the chosen audio track, a source whose sound leads
 * its pictures, and a transparent source. ExportBench joins the run, the runner and a counting,
 * gated factory, so a test can count the jobs made and closed and hold a chosen step at the gate.
 * A test calls bench.start, then bench.wait, which spins the event loop until the finish callback
 * has fired and the runner is idle.
 */
#include "EditExportRun.h"

#include "EditExportClips.h"
#include "EngineJobFactory.h"
#include "GatedJobFactory.h"
#include "JobRunner.h"
#include "WindowShots.h"
#include "libMediaCore.h"
#include "support/AlphaBands.h"
#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/SoundLeadClip.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Microseconds in a second, the unit of cutStartUs, cutStopUs and durationUs.
constexpr qint64 kSecond = 1000000;
// Tolerance in seconds for video durations: one kFrame for a single kept range, two where pieces
// are joined.
constexpr double kFrame = 0.05;

// The engine's jobs, counted as they are made and closed.
class CountingJob : public MediaJob {
public:
    // `_closed` refers to the factory's counter, so the factory must outlive every job it hands
    // out; every call except close is passed straight on.
    CountingJob(std::shared_ptr<MediaJob> job, int& closed) : _job(std::move(job)), _closed(closed) {}
    Kind kind() const override { return _job->kind(); }
    void* handle() const override { return _job->handle(); }
    int setInputMedia(const QString& path) override { return _job->setInputMedia(path); }
    int setOutputPath(const QString& path) override { return _job->setOutputPath(path); }
    int start() override { return _job->start(); }
    bool startSucceeded(int result) const override { return _job->startSucceeded(result); }
    double progress() override { return _job->progress(); }
    int stop() override { return _job->stop(); }
    int close() override {
        // Only a job that holds an engine handle counts as closed. The check runs before the close
        // is passed on.
        if (_job->handle())
            ++_closed;
        return _job->close();
    }

private:
    std::shared_ptr<MediaJob> _job;
    int& _closed;
};

// Creates jobs through the gate, which wraps the shared engine factory. A null job is returned
// uncounted, so `made` counts only jobs that exist, and each one is wrapped to add to `closed`.
class CountingFactory : public MediaJobFactory {
public:
    std::shared_ptr<MediaJob> create(MediaJob::Kind kind) override {
        std::shared_ptr<MediaJob> job = gate.create(kind);
        if (!job)
            return nullptr;
        ++made;
        return std::make_shared<CountingJob>(std::move(job), closed);
    }
    // Tests call letThrough(n) so the steps before n pass and step n waits here, and waiting()
    // reports how far the run has come.
    GatedJobFactory gate{EngineJobFactory::shared()};
    int made = 0;
    int closed = 0;
};

// An export through a real job runner, as the window runs it.
struct ExportBench {
    // Declared before `runner`, which keeps a reference to it; members are built in declaration
    // order, so this order matters.
    CountingFactory factory;
    JobRunner runner{factory};
    QStringList refusals;
    int failedCode = 0;
    bool ended = false;
    bool success = false;
    // The run hands its steps to the runner, and every refusal key it reports is collected in
    // `refusals` for the tests to compare.
    EditExportRun run{[this](std::vector<JobStep> steps, JobRunner::FinishBlock finish) {
                          return runner.run(std::move(steps), std::move(finish));
                      },
                      [this](const QString& key) { refusals << key; }};

    ExportBench() {
        // Keeps the engine's error code; a cancel leaves it at 0.
        runner.failed = [this](int code) { failedCode = code; };
    }
    bool start(const EditExportSettings& settings, const std::vector<ExportContribution>& contributions = {}) {
        // Cleared first so that wait() cannot see the previous run's end. A refused start returns
        // false, and the callback then never fires.
        ended = false;
        return run.start(settings, contributions, [this](bool ok) {
            ended = true;
            success = ok;
        });
    }
    bool wait() {
        // Waits up to 60000 ms for both the finish callback and an idle runner, then returns the
        // result the callback gave.
        EXPECT_TRUE(WindowShots::waitUntil([this] { return ended && !runner.isBusy(); }, 60000));
        return success;
    }
};

// Settings for the levels clip: 4 s, 320x240, audio at stream 1, written as levels.mp4 in
// `folder`. The cut times are left for each test to set.
EditExportSettings levelsSettings(const QString& folder) {
    EditExportSettings settings;
    settings.sourcePath = QString::fromStdString(editLevelClip());
    settings.sourceName = QStringLiteral("levels.mp4");
    settings.durationUs = 4 * kSecond;
    settings.sourceWidth = 320;
    settings.sourceHeight = 240;
    settings.audioStreamIndex = 1;
    settings.outputFolder = folder;
    settings.extension = QStringLiteral("mp4");
    return settings;
}

// A panel's part that sets nothing: any contribution counts as a change, so an inverted trim writes pieces.
const std::vector<ExportContribution> kPanelPart = {[](MediaJob&) { return 1; }};

double videoDuration(const std::string& path) {
    const FfprobeResult probe = ffprobe(path);
    const FfprobeStream* video = probe.firstVideo();
    // -1 when the file has no video stream.
    return video ? video->duration : -1;
}

double frameDifference(const std::string& a, double at, const std::string& b, double bt) {
    int w = 0, h = 0;
    // Mean absolute RGB difference between a's frame at `at` and b's at `bt`; w and h are
    // overwritten by the second read. The tests take below 3.0 as the same frame and above 20.0 as
    // another.
    return meanAbsoluteDifference(ffmpegFrameRgb(a, at, &w, &h), ffmpegFrameRgb(b, bt, &w, &h));
}

} // namespace

TEST(EditExportEngine, KeptTrimIsTheRangeFrameByFrameOnTheSettingsTakenAtStart) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("editor-kept"));
    ExportBench bench;
    EditExportSettings settings = levelsSettings(folder);
    settings.cutStartUs = 1 * kSecond;
    settings.cutStopUs = 2500000;
    ASSERT_TRUE(bench.start(settings));
    // The run keeps the settings it was given at start, so this later change must not reach the
    // file.
    settings.cutStopUs = 3900000; // edits after Start do not reach the running export
    ASSERT_TRUE(bench.wait());
    EXPECT_EQ(bench.failedCode, 0);

    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"levels.mp4"});
    const std::string out = (folder + "/levels.mp4").toStdString();
    const std::string source = editLevelClip();
    // The kept range is 2.5 - 1.0 = 1.5 s.
    EXPECT_NEAR(videoDuration(out), 1.5, kFrame + 0.001);
    EXPECT_EQ(ffprobe(out).count("audio"), 1);
    EXPECT_LT(frameDifference(out, 0, source, editFrameAt(1.0)), 3.0) << "the first frame is the range's first";
    EXPECT_GT(frameDifference(out, 0, source, editFrameAt(0.95)), 20.0) << "not the frame before it";
    // Output time t shows source time t + 1.0, so 1.45 in the output is 2.45 in the source.
    EXPECT_LT(frameDifference(out, editFrameAt(1.45), source, editFrameAt(2.45)), 3.0) << "the range's last frame";

    // Again: a new name by the "(n)" rule, nothing replaced.
    settings.cutStopUs = 2500000;
    // The same export into a folder that already holds levels.mp4 must be written as
    // levels(2).mp4.
    ASSERT_TRUE(bench.start(settings));
    ASSERT_TRUE(bench.wait());
    EXPECT_TRUE(QFileInfo::exists(folder + "/levels(2).mp4"));
}

TEST(EditExportEngine, InvertedTrimJoinsWhatLiesAroundTheRangeAndRemovesItsPieces) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("editor-inverted"));
    // Pieces must be written under temp.path(), and none may be left in it at the end.
    const PrivateTempFolder temp;
    ExportBench bench;
    EditExportSettings settings = levelsSettings(folder);
    settings.cutStartUs = 1 * kSecond;
    settings.cutStopUs = 2500000;
    settings.trimInverted = true;
    // kPanelPart makes the inverted trim write two pieces, 0-1 s and 2.5-4 s, then join them: 3
    // steps.
    ASSERT_TRUE(bench.start(settings, kPanelPart));
    const QString pieces = bench.run.pieceFolder();
    ASSERT_FALSE(pieces.isEmpty());
    EXPECT_FALSE(pieces.startsWith(folder)) << "pieces never go to the user's folder";
    EXPECT_TRUE(pieces.startsWith(temp.path())) << "in the system's temporary folder";
    // The piece folder gives no read permission to group or others.
    EXPECT_EQ(QFileInfo(pieces).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    EXPECT_EQ(bench.run.stepCount(), 3);
    ASSERT_TRUE(bench.wait());
    EXPECT_EQ(bench.failedCode, 0);

    EXPECT_FALSE(QFileInfo::exists(pieces)) << "the piece folder is removed after success";
    EXPECT_TRUE(temp.pieceFolders().isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"levels.mp4"});
    const std::string out = (folder + "/levels.mp4").toStdString();
    const std::string source = editLevelClip();
    // 1.0 s before the cut plus 1.5 s after it gives 2.5 s, with up to two frames of slack for the
    // join.
    EXPECT_NEAR(videoDuration(out), 2.5, 2 * kFrame + 0.001);
    EXPECT_EQ(ffprobe(out).count("audio"), 1);
    EXPECT_TRUE(ffmpegDecodesCleanly(out));
    EXPECT_LT(frameDifference(out, 0, source, 0), 3.0);
    EXPECT_LT(frameDifference(out, editFrameAt(0.95), source, editFrameAt(0.95)), 3.0) << "last frame before the cut";
    // Past the seam, output time t shows source time t + 1.5: output 1.0 is source 2.5 and output
    // 2.45 is source 3.95.
    EXPECT_LT(frameDifference(out, editFrameAt(1.0), source, editFrameAt(2.5)), 3.0) << "first frame after the cut";
    EXPECT_LT(frameDifference(out, editFrameAt(2.45), source, editFrameAt(3.95)), 3.0) << "the file's last frame";
}

TEST(EditExportEngine, InvertedTrimWithNothingBeforeTheRangeConvertsTheRestStraightToTheOutput) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("editor-inverted-one"));
    ExportBench bench;
    EditExportSettings settings = levelsSettings(folder);
    settings.cutStartUs = 0;
    settings.cutStopUs = 2500000;
    settings.trimInverted = true;
    // With the range starting at 0, only 2.5-4 s remains, so one step writes it with no piece
    // folder.
    ASSERT_TRUE(bench.start(settings));
    EXPECT_TRUE(bench.run.pieceFolder().isEmpty());
    EXPECT_EQ(bench.run.stepCount(), 1);
    ASSERT_TRUE(bench.wait());
    const std::string out = (folder + "/levels.mp4").toStdString();
    EXPECT_NEAR(videoDuration(out), 1.5, kFrame + 0.001);
    EXPECT_LT(frameDifference(out, 0, editLevelClip(), editFrameAt(2.5)), 3.0);

    // Nothing left at all: refused with a message, nothing started.
    settings.cutStopUs = 4 * kSecond;
    EXPECT_FALSE(bench.start(settings));
    EXPECT_EQ(bench.refusals, QStringList{"TrimRemovesWholeFileMessage"});
    EXPECT_FALSE(bench.runner.isBusy());
    // An end before the start: refused, never exported with other values.
    settings.trimInverted = false;
    settings.cutStartUs = 3 * kSecond;
    settings.cutStopUs = 2 * kSecond;
    EXPECT_FALSE(bench.start(settings));
    EXPECT_EQ(bench.refusals.last(), QStringLiteral("TrimEndNotAfterStartMessage"));
    // Both refused starts wrote nothing: only the first export's file is there.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

TEST(EditExportEngine, CancelInAnyStepLeavesNoOutputAndNoPieces) {
    const PrivateTempFolder temp;
    for (int cancelAt : {0, 1, 2}) {
        const QString folder =
            QString::fromStdString(MediaFixtures::freshDir("editor-cancel-" + std::to_string(cancelAt)));
        ExportBench bench;
        // Cancels once the step's job is on. The steps before it pass the gate and the step waits there: a copy
        // cut or a join of these short pieces ends within milliseconds, sooner than a watch could see it.
        bench.factory.gate.letThrough(cancelAt);
        QTimer watch;
        // An interval of 0 polls on every pass of the event loop.
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Cancels only once the runner is on step cancelAt with a job and the gate's waiting()
            // count has reached cancelAt + 1.
            if (bench.runner.isRunning() && bench.runner.currentStep() == cancelAt && bench.runner.currentJob() &&
                bench.factory.gate.waiting() == cancelAt + 1) {
                bench.runner.cancel();
                watch.stop();
            }
        });
        watch.start();
        EditExportSettings settings = levelsSettings(folder);
        settings.cutStartUs = 1 * kSecond;
        settings.cutStopUs = 2500000;
        settings.trimInverted = true;
        ASSERT_TRUE(bench.start(settings, kPanelPart));
        const QString pieces = bench.run.pieceFolder();
        EXPECT_FALSE(bench.wait()) << cancelAt;
        EXPECT_EQ(bench.failedCode, 0) << "a cancel is no error";
        // Jobs are made up to and including the cancelled step's, and none after it.
        EXPECT_EQ(bench.factory.made, cancelAt + 1) << "no job starts after the cancel";
        EXPECT_EQ(bench.factory.closed, bench.factory.made);
        EXPECT_FALSE(QFileInfo::exists(pieces)) << cancelAt;
        // Hidden files are listed too, so a partly written output would be seen.
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << cancelAt;
    }
    EXPECT_TRUE(temp.pieceFolders().isEmpty());
}

TEST(EditExportEngine, AFailingSetUpEndsTheRunSaysSoAndLeavesNothing) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("editor-setup-fails"));
    for (int failingStep : {0, 1}) {
        ExportBench bench;
        int calls = 0;
        QString pieces;
        // Returns -7 on call number failingStep and 1 otherwise, so the set-up of that step's job
        // fails. The piece folder is read here, during the run, to check afterwards that it is
        // gone.
        const ExportContribution failing = [&](MediaJob&) {
            pieces = bench.run.pieceFolder();
            return calls++ == failingStep ? -7 : 1;
        };
        EditExportSettings settings = levelsSettings(folder);
        settings.cutStartUs = 1 * kSecond;
        settings.cutStopUs = 2500000;
        settings.trimInverted = true;
        bench.start(settings, {failing});
        EXPECT_FALSE(bench.wait());
        EXPECT_EQ(bench.failedCode, -7) << "the failure is reported with its code";
        // No job is made after the one whose set-up failed.
        EXPECT_EQ(bench.factory.made, failingStep + 1);
        EXPECT_EQ(bench.factory.closed, bench.factory.made) << "every handle is closed, the failed one too";
        EXPECT_FALSE(bench.runner.isBusy());
        EXPECT_FALSE(bench.run.isRunning());
        ASSERT_FALSE(pieces.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(pieces)) << "the piece written before the failure is gone with its folder";
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // The export can be started again at once.
        ASSERT_TRUE(bench.start(levelsSettings(folder)));
        EXPECT_TRUE(bench.wait());
        QDir(folder).removeRecursively();
    }
}

TEST(EditExportEngine, AProfileSizeIsTurnedWithAQuarterTurnAndKeepAspectDoesNotScale) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("editor-sizes"));
    struct Case {
        QString title;
        bool keepAspect;
        int rotation;
        int width, height;
    };
    const Case cases[] = {
        {QStringLiteral("160x120"), false, 0, 160, 120},
        {QStringLiteral("160x120"), false, 90, 120, 160}, // upright picture, not stretched
        {QStringLiteral("640x480"), true, 0, 320, 240},   // keep-aspect: the source's size
        {QStringLiteral("640x480"), true, 90, 240, 320},
    };
    for (const Case& c : cases) {
        ExportBench bench;
        EditExportSettings settings = levelsSettings(folder);
        settings.cutStartUs = 0;
        settings.cutStopUs = 500000;
        settings.titles[OutputSelection::Resolution] = c.title;
        settings.keepAspectRatio = c.keepAspect;
        settings.totalRotation = c.rotation;
        const int rotation = c.rotation;
        // With no rotation nothing is set, and 1 is returned as a successful set-up.
        const ExportContribution rotate = [rotation](MediaJob& job) {
            return rotation ? apiMediaConvertSetRotateAngle(job.handle(), rotation) : 1;
        };
        ASSERT_TRUE(bench.start(settings, {rotate}));
        ASSERT_TRUE(bench.wait());
        // The newest file comes first in a time sort. It is removed after its check so each case
        // reads its own output.
        const QString out = QDir(folder).entryInfoList(QDir::Files, QDir::Time).first().absoluteFilePath();
        const FfprobeResult probe = ffprobe(out.toStdString()); // the stream below points into it
        const FfprobeStream* video = probe.firstVideo();
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->width, c.width) << c.title.toStdString() << " " << c.rotation;
        EXPECT_EQ(video->height, c.height) << c.title.toStdString() << " " << c.rotation;
        QFile::remove(out);
    }
}

TEST(EditExportEngine, TheAudioTrackIsTheChosenStreamAndAFileWithoutSoundExportsWithoutAnIndex) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("editor-audio"));
    {
        ExportBench bench;
        EditExportSettings settings = levelsSettings(folder);
        settings.sourcePath = QString::fromStdString(MediaFixtures::twoAudioMkv());
        settings.sourceName = QStringLiteral("two.mkv");
        settings.extension = QStringLiteral("mkv");
        settings.durationUs = 2 * kSecond;
        // The output must hold one audio stream with that track's single channel and 48000 Hz.
        settings.audioStreamIndex = 2; // the second track: 880 Hz mono at 48 kHz
        ASSERT_TRUE(bench.start(settings));
        ASSERT_TRUE(bench.wait());
        const FfprobeResult probe = ffprobe((folder + "/two.mkv").toStdString());
        ASSERT_EQ(probe.count("audio"), 1);
        EXPECT_EQ(probe.firstAudio()->channels, 1);
        EXPECT_EQ(probe.firstAudio()->sampleRate, 48000);
    }
    {
        ExportBench bench;
        EditExportSettings settings = levelsSettings(folder);
        settings.sourcePath = QString::fromStdString(MediaFixtures::noAudio());
        settings.sourceName = QStringLiteral("silent.mp4");
        settings.durationUs = 2 * kSecond;
        // No audio index: the export must still succeed and write video only.
        settings.audioStreamIndex = std::nullopt;
        ASSERT_TRUE(bench.start(settings));
        ASSERT_TRUE(bench.wait());
        EXPECT_EQ(bench.failedCode, 0);
        const FfprobeResult probe = ffprobe((folder + "/silent.mp4").toStdString());
        EXPECT_EQ(probe.count("audio"), 0);
        EXPECT_EQ(probe.count("video"), 1);

        // Pieces without sound join as well.
        settings.cutStartUs = 500000;
        settings.cutStopUs = 1 * kSecond;
        settings.trimInverted = true;
        ASSERT_TRUE(bench.start(settings));
        ASSERT_TRUE(bench.wait());
        EXPECT_EQ(bench.failedCode, 0);
        // silent.mp4 already exists, so the join is named silent(2).mp4. Removing 0.5-1.0 s from 2
        // s leaves 1.5 s.
        const std::string joined = (folder + "/silent(2).mp4").toStdString();
        EXPECT_NEAR(videoDuration(joined), 1.5, 2 * kFrame + 0.001);
        EXPECT_EQ(ffprobe(joined).count("audio"), 0);
    }
}

// A file whose sound runs 0-3 s and its pictures 0.6-4.6 s, as camcorders and screen recorders write them: an
// export of a range that starts before the first picture keeps the sound from the range's start, with the pictures
// as far after it as the source shows them.
TEST(EditExportEngine, AKeptRangeStartingBeforeTheFirstPictureKeepsTheSoundBeforeIt) {
    const std::string clip = SoundLeadClip::make();
    ASSERT_FALSE(clip.empty());
    const std::vector<double> times = PictureNumbers::times(clip);
    // The test's sums rely on the clip holding 100 pictures.
    ASSERT_EQ(times.size(), 100u);
    // The range 0.2-1.2 s starts inside the lead, before the first picture.
    constexpr double kStart = 0.2;
    constexpr double kStop = 1.2;
    constexpr double kPacket = SoundLeadClip::kPacket;
    struct Case {
        const char* what;
        const char* videoCodec; // none: Keep Original
    };
    const Case cases[] = {{"Keep Original", nullptr}, {"H.264", "H264"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = QString::fromStdString(MediaFixtures::freshDir("editor-sound-lead"));
        ExportBench bench;
        EditExportSettings settings;
        settings.sourcePath = QString::fromStdString(clip);
        settings.sourceName = QStringLiteral("lead.mp4");
        // The duration from ffprobe, in microseconds, truncated.
        settings.durationUs = qint64(ffprobe(clip).duration * kSecond);
        settings.sourceWidth = 192;
        settings.sourceHeight = 96;
        settings.audioStreamIndex = 1;
        settings.outputFolder = folder;
        settings.extension = QStringLiteral("mp4");
        settings.cutStartUs = qint64(kStart * kSecond);
        settings.cutStopUs = qint64(kStop * kSecond);
        if (c.videoCodec)
            settings.titles[OutputSelection::VideoCodec] = QString::fromLatin1(c.videoCodec);
        ASSERT_TRUE(bench.start(settings));
        ASSERT_TRUE(bench.wait()) << bench.failedCode;
        const std::string out = (folder + "/lead.mp4").toStdString();

        std::vector<int> expected;
        // Pictures starting in [kStart, kStop) are kept. The 1e-6 slack keeps a picture starting
        // at kStart and drops one at kStop despite rounding.
        for (size_t n = 0; n < times.size(); ++n)
            if (times[n] >= kStart - 1e-6 && times[n] < kStop - 1e-6)
                expected.push_back(int(n));
        const std::vector<int> numbers = PictureNumbers::read(out);
        EXPECT_EQ(numbers, expected) << PictureNumbers::describe(numbers);
        // The sound of the whole range, from the output's start; the first picture as long after it as in the
        // source, within a picture.
        const std::vector<double> audio = heardPacketTimes(out);
        ASSERT_FALSE(audio.empty());
        EXPECT_NEAR(audio.front(), 0, kPacket);
        // The number of heard packets times their length must give the range's 1.0 s, within two
        // packets.
        EXPECT_NEAR(double(audio.size()) * kPacket, kStop - kStart, 2 * kPacket);
        const std::vector<double> shown = PictureNumbers::times(out);
        ASSERT_FALSE(shown.empty());
        // The gap between first sound and first picture stays the source's: with the first picture
        // at 0.6 s and the range at 0.2 s, 0.4 s, within 0.041 s.
        EXPECT_NEAR(shown.front() - audio.front(), times.front() - kStart, 0.041);
    }
}

// Before: an export of a transparent source into H.264 wrote the straight colours stored under its transparent
// pixels (222,158,62 where the preview shows black); now the editor's export, a kept range and the pieces of an
// inverted trim joined alike, writes the picture the preview shows, laid on black.
TEST(EditExportEngine, AnExportWithoutAlphaWritesThePictureThePreviewShows) {
    const std::string clip = AlphaBands::prores4444();
    ASSERT_FALSE(clip.empty());
    struct Case {
        const char* what;
        bool inverted;
        double at;       // a time of the output
        double sourceAt; // the source's time shown there
    };
    // Removing 0.4-0.6 s moves everything after it 0.2 s earlier, so output 0.52 shows source
    // 0.72.
    const Case cases[] = {{"kept", false, 0.52, 0.52}, {"inverted", true, 0.52, 0.72}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = QString::fromStdString(MediaFixtures::freshDir("editor-alpha"));
        const PrivateTempFolder temp;
        ExportBench bench;
        EditExportSettings settings;
        settings.sourcePath = QString::fromStdString(clip);
        settings.sourceName = QStringLiteral("bands.mov");
        settings.durationUs = AlphaBands::kSeconds * kSecond;
        settings.sourceWidth = AlphaBands::kWidth;
        settings.sourceHeight = AlphaBands::kHeight;
        settings.audioStreamIndex = std::nullopt;
        settings.outputFolder = folder;
        settings.extension = QStringLiteral("mp4");
        settings.titles[OutputSelection::VideoCodec] = QStringLiteral("H264");
        // A kept export takes the whole file; an inverted one removes 0.4-0.6 s, which is why 0.8
        // s is expected.
        settings.cutStartUs = c.inverted ? 400000 : 0;
        settings.cutStopUs = c.inverted ? 600000 : settings.durationUs;
        settings.trimInverted = c.inverted;
        ASSERT_TRUE(bench.start(settings, kPanelPart));
        ASSERT_TRUE(bench.wait()) << bench.failedCode;
        const std::string out = (folder + "/bands.mp4").toStdString();
        EXPECT_TRUE(ffmpegDecodesCleanly(out));
        EXPECT_NEAR(videoDuration(out), c.inverted ? 0.8 : 1.0, 2 * kFrame + 0.001);

        // The written frame at `at` must match the preview of the source at `sourceAt`.
        AlphaBands::expectWrittenAsShown(out, c.at, AlphaBands::preview(clip, c.sourceAt));
    }
}
