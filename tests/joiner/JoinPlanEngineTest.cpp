#include "JoinPlan.h"

#include "EngineJobFactory.h"
#include "JobFailureMessage.h"
#include "JobRunner.h"
#include "JoinClips.h"
#include "MediaProbe.h"
#include "SimpleData.h"
#include "WindowShots.h"
#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/NumberedClips.h"
#include "support/PictureNumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace {

std::shared_ptr<SimpleData> probed(const std::string& path) {
    auto clip = MediaProbe::getVideoInfomation(QString::fromStdString(path), MediaProbe::Variant::TrimEndAndIcon);
    EXPECT_TRUE(clip != nullptr) << path;
    return clip;
}

JoinPlan planOf(const QList<std::shared_ptr<SimpleData>>& clips) {
    return JoinPlan::make(clips, OutputSelection(OutputSelection::Family::Joiner), {}, QString());
}

// Runs one join; the output path, or "" when it failed.
QString runJoin(const JoinPlan& plan, const QString& folder) {
    JobRunner runner(EngineJobFactory::shared());
    int failedCode = 0;
    runner.failed = [&](int code) { failedCode = code; };
    bool ended = false, success = false;
    EXPECT_TRUE(runner.run({plan.jobStep(folder, QStringLiteral("joined"))}, [&](bool ok) {
        ended = true;
        success = ok;
    }));
    EXPECT_TRUE(WindowShots::waitUntil([&] { return ended && !runner.isBusy(); }, 120000));
    EXPECT_EQ(failedCode, 0);
    return success ? runner.outputs().value(0) : QString();
}

// The mean colour of a box of a decoded frame (x0..x1, y0..y1 as fractions, top-left origin).
std::array<double, 3> meanColour(const std::string& path, double at, double x0, double x1, double y0, double y1) {
    int w = 0, h = 0;
    const std::vector<unsigned char> rgb = ffmpegFrameRgb(path, at, &w, &h);
    std::array<double, 3> sum{0, 0, 0};
    int count = 0;
    for (int y = int(y0 * h); y < int(y1 * h); ++y)
        for (int x = int(x0 * w); x < int(x1 * w); ++x) {
            for (int c = 0; c < 3; ++c)
                sum[size_t(c)] += rgb[size_t((y * w + x) * 3 + c)];
            ++count;
        }
    for (double& s : sum)
        s /= std::max(count, 1);
    return sum;
}

// Per-packet checksums of one stream's data, in file order (the ffmpeg program's framemd5 of a stream copy; the
// sixth field is the packet's data, what follows it its side data, such as a clip's priming to skip).
std::vector<std::string> packetHashes(const std::string& path, const std::string& stream) {
    const std::string out = captureOutput("ffmpeg -v error -i " + MediaFixtures::quote(path) + " -map 0:" + stream +
                                          " -c copy -f framemd5 - 2>/dev/null");
    std::vector<std::string> hashes;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 6 && std::getline(fields, field, ','); ++i) {
        }
        hashes.push_back(field);
    }
    return hashes;
}

} // namespace

TEST(JoinPlanEngine, ThreeClipsOfDifferentSizesWithAFadeAndASlide) {
    const std::string red = colourClip("red", 320, 240, 2);
    const std::string green = colourClip("green", 160, 120, 2);
    const std::string blue = colourClip("blue", 256, 144, 2);
    QList<std::shared_ptr<SimpleData>> clips{probed(red), probed(green), probed(blue)};
    clips[0]->setTransitionEffect(3); // fade into green
    clips[1]->setTransitionEffect(1); // green slides out left as blue comes in from the right
    clips[2]->setTransitionEffect(2); // the last clip's choice is ignored
    const JoinPlan plan = planOf(clips);
    ASSERT_FALSE(plan.copy);
    ASSERT_EQ(plan.parts.size(), 3u);
    const double t = double(plan.parts[0].transitionUs) / 1e6;
    EXPECT_NEAR(t, 2.0 / 3.0, 1e-3);

    const QString folder = QString::fromStdString(MediaFixtures::freshDir("join-three"));
    const std::string out = runJoin(plan, folder).toStdString();
    ASSERT_FALSE(out.empty());
    const FfprobeResult probe = ffprobe(out);
    ASSERT_TRUE(probe.ok);
    ASSERT_NE(probe.firstVideo(), nullptr);
    ASSERT_NE(probe.firstAudio(), nullptr);
    EXPECT_EQ(probe.firstVideo()->width, 320); // the first clip's size
    EXPECT_EQ(probe.firstVideo()->height, 240);
    EXPECT_NEAR(probe.duration, 6.0 - 2 * t, 0.12);

    // Outside the transitions each clip shows alone; in the middle of the fade both colours mix; in the middle of
    // the slide green holds the left side and blue the right.
    const auto solidRed = meanColour(out, 0.5, 0.1, 0.9, 0.1, 0.9);
    EXPECT_GT(solidRed[0], 200);
    EXPECT_LT(solidRed[1], 40);
    const double fadeMiddle = 2.0 - t / 2;
    const auto fade = meanColour(out, fadeMiddle, 0.1, 0.9, 0.1, 0.9);
    EXPECT_GT(fade[0], 50);
    EXPECT_LT(fade[0], 200);
    EXPECT_GT(fade[1], 20);
    const double greenAlone = 2.0 - t + 0.6;
    const auto solidGreen = meanColour(out, greenAlone, 0.1, 0.9, 0.1, 0.9);
    EXPECT_LT(solidGreen[0], 40);
    EXPECT_GT(solidGreen[1], 90);
    const double slideMiddle = 4.0 - 1.5 * t;
    const auto left = meanColour(out, slideMiddle, 0.05, 0.3, 0.2, 0.8);
    const auto right = meanColour(out, slideMiddle, 0.7, 0.95, 0.2, 0.8);
    EXPECT_GT(left[1], 90);
    EXPECT_LT(left[2], 60);
    EXPECT_GT(right[2], 150);
    EXPECT_LT(right[1], 60);
    const auto solidBlue = meanColour(out, probe.duration - 0.2, 0.1, 0.9, 0.1, 0.9);
    EXPECT_GT(solidBlue[2], 200);
    EXPECT_TRUE(ffmpegDecodesCleanly(out));
}

TEST(JoinPlanEngine, MatchingWholeClipsAreCopiedPacketForPacket) {
    const std::string a = patternClip("testsrc2", 2);
    const std::string b = patternClip("testsrc", 1.6);
    QList<std::shared_ptr<SimpleData>> clips{probed(a), probed(b), probed(a)};
    const JoinPlan plan = planOf(clips);
    ASSERT_TRUE(plan.copy);
    EXPECT_EQ(plan.extension, "mp4");

    const QString folder = QString::fromStdString(MediaFixtures::freshDir("join-copy"));
    const std::string out = runJoin(plan, folder).toStdString();
    ASSERT_FALSE(out.empty());
    for (const std::string stream : {"v:0", "a:0"}) {
        SCOPED_TRACE(stream);
        std::vector<std::string> expected;
        for (const std::string& source : {a, b, a}) {
            const std::vector<std::string> part = packetHashes(source, stream);
            expected.insert(expected.end(), part.begin(), part.end());
        }
        const std::vector<std::string> joined = packetHashes(out, stream);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(joined, expected);
    }
    EXPECT_NEAR(ffprobe(out).duration, 5.6, 0.1);

    // A second join into the same folder never replaces the first.
    const std::string second = runJoin(plan, folder).toStdString();
    EXPECT_EQ(QFileInfo(QString::fromStdString(second)).fileName(), "joined(2).mp4");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(out)));
}

TEST(JoinPlanEngine, CancelLeavesNothingBehind) {
    const std::string longer = colourClip("yellow", 640, 360, 12);
    QList<std::shared_ptr<SimpleData>> clips{probed(longer), probed(longer)};
    clips[0]->setTransitionEffect(3);
    const JoinPlan plan = planOf(clips);
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("join-cancel"));

    JobRunner runner(EngineJobFactory::shared());
    int failedCode = 0;
    runner.failed = [&](int code) { failedCode = code; };
    double progress = 0;
    runner.progressChanged = [&](int, double percent) { progress = percent; };
    bool ended = false, success = true;
    ASSERT_TRUE(runner.run({plan.jobStep(folder, QStringLiteral("joined"))}, [&](bool ok) {
        ended = true;
        success = ok;
    }));
    ASSERT_TRUE(WindowShots::waitUntil([&] { return progress > 0 || ended; }, 60000));
    ASSERT_FALSE(ended) << "the join ended before it could be cancelled";
    runner.cancel();
    ASSERT_TRUE(WindowShots::waitUntil([&] { return ended && !runner.isBusy(); }, 5000));
    EXPECT_FALSE(success);
    EXPECT_EQ(failedCode, 0);
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// A clip whose file was deleted after it was added: the join fails with the missing-file sentence before it writes
// anything, whether the clip is copied, encoded with a transition out of it, or inverted into two parts.
TEST(JoinPlanEngine, AClipWhoseFileHasGoneIsNamedAsMissingAndNothingIsWritten) {
    struct Case {
        const char* what;
        int gone;       // which clip's file is deleted
        int transition; // out of the first clip
        bool inverted;  // the gone clip's range is removed instead of kept
    };
    const Case cases[] = {
        {"copied, the second clip gone", 1, 0, false},
        {"encoded, the first clip gone, a fade out of it", 0, 3, false},
        {"encoded, the first clip gone, inverted, a fade out of it", 0, 3, true},
    };
    const std::string source = colourClip("teal", 320, 240, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString clipsFolder = QString::fromStdString(MediaFixtures::freshDir("join-gone-clips"));
        QList<std::shared_ptr<SimpleData>> clips;
        QStringList paths;
        for (int i = 0; i < 2; ++i) {
            paths << clipsFolder + QStringLiteral("/clip%1.mp4").arg(i);
            ASSERT_TRUE(QFile::copy(QString::fromStdString(source), paths.last()));
            clips << probed(paths.last().toStdString());
            ASSERT_TRUE(clips.last());
        }
        clips[0]->setTransitionEffect(c.transition);
        if (c.inverted) {
            clips[c.gone]->setCutTimeRange_start(1000000);
            clips[c.gone]->setCutTimeRange_stop(2000000);
            clips[c.gone]->setIsTrimFanxuan(true);
        }
        const JoinPlan plan = planOf(clips);
        EXPECT_EQ(plan.copy, c.transition == 0 && !c.inverted);
        ASSERT_TRUE(QFile::remove(paths[c.gone]));

        const QString folder = QString::fromStdString(MediaFixtures::freshDir("join-gone-out"));
        JobRunner runner(EngineJobFactory::shared());
        int failedCode = 0;
        runner.failed = [&](int code) { failedCode = code; };
        bool ended = false, success = true;
        runner.run({plan.jobStep(folder, QStringLiteral("joined"))}, [&](bool ok) {
            ended = true;
            success = ok;
        });
        ASSERT_TRUE(WindowShots::waitUntil([&] { return ended && !runner.isBusy(); }, 60000));
        EXPECT_FALSE(success);
        EXPECT_EQ(JobFailureMessage::key(failedCode).toStdString(), "JobFailedFileMissingMessage")
            << "code " << failedCode;
        EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
}

// A Matroska file whose video track's number was changed, so that its blocks name no track: the header shows the
// video, the file holds no packet of it. A join of a range of it fails with the sentence for a file that cannot be
// read, not one about permission (a seek's generic refusal), and writes nothing.
TEST(JoinPlanEngine, ARangeOfAFileWhoseVideoHasNoPacketsFailsAsUnreadable) {
    const std::string made = MediaFixtures::make("join_video_track_renumbered_src.mkv",
                                                 "-f lavfi -i testsrc=size=160x120:rate=25:duration=3 -f lavfi -i "
                                                 "sine=duration=3 -c:v libx264 -preset ultrafast -c:a aac");
    ASSERT_FALSE(made.empty());
    QFile in(QString::fromStdString(made));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // The first TrackEntry (0xAE) is the video's; its TrackNumber (0xD7, one byte long) 1 becomes 5.
    const qsizetype entry = bytes.indexOf('\xae');
    const qsizetype number = bytes.indexOf(QByteArray("\xd7\x81\x01", 3), entry);
    ASSERT_GT(entry, 0);
    ASSERT_GT(number, entry);
    bytes[number + 2] = '\x05';
    const QString clipsFolder = QString::fromStdString(MediaFixtures::freshDir("join-no-video-packets"));
    const QString source = clipsFolder + "/renumbered.mkv";
    QFile out(source);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes), bytes.size());
    out.close();
    ASSERT_EQ(ffprobe(source.toStdString()).count("video"), 1);

    JoinPlan plan;
    plan.parts.push_back(JoinPlan::Part{source, 500000, 2000000});
    plan.parts.push_back(JoinPlan::Part{source, 2500000, 2900000});
    plan.extension = QStringLiteral("mkv");
    plan.copy = true;
    plan.encoder.videoCodec = plan.encoder.audioCodec = QStringLiteral("copy");
    plan.hasClips = true;
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("join-no-video-packets-out"));
    JobRunner runner(EngineJobFactory::shared());
    int failedCode = 0;
    runner.failed = [&](int code) { failedCode = code; };
    bool ended = false, success = true;
    runner.run({plan.jobStep(folder, QStringLiteral("joined"))}, [&](bool ok) {
        ended = true;
        success = ok;
    });
    ASSERT_TRUE(WindowShots::waitUntil([&] { return ended && !runner.isBusy(); }, 60000));
    EXPECT_FALSE(success);
    EXPECT_EQ(JobFailureMessage::key(failedCode).toStdString(), "JobFailedUnreadableMessage") << "code " << failedCode;
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// An .mp3 first and a video clip second, with nothing chosen or with the video clip's format as the output's: the
// output holds every picture of the video and the sound of both (it was an .mp3 of the sound alone, or a failure
// to store the video's PCM sound in .mp3).
TEST(JoinPlanEngine, PicturesAfterASoundOnlyFirstClipAreKept) {
    const std::string sound =
        MediaFixtures::make("join_sound_2s.mp3", "-f lavfi -i sine=frequency=330:sample_rate=44100:"
                                                 "duration=2 -ac 2 -c:a libmp3lame -b:a 128k");
    const std::string video = MediaFixtures::make("join_numbered_mjpeg_pcm_2s.avi",
                                                  PictureNumbers::videoSource("25", 2.0) +
                                                      " -f lavfi -i sine=frequency=550:sample_rate=44100:duration=2 "
                                                      "-ac 2 -c:v mjpeg -q:v 3 -pix_fmt yuvj420p -c:a pcm_s16le");
    ASSERT_FALSE(sound.empty());
    ASSERT_FALSE(video.empty());
    for (const bool videoFormat : {false, true}) {
        SCOPED_TRACE(videoFormat ? "the video clip's format" : "nothing chosen");
        QList<std::shared_ptr<SimpleData>> clips{probed(sound), probed(video)};
        OutputSelection titles(OutputSelection::Family::Joiner);
        if (videoFormat) {
            clips[1]->setDefaultFormat(true);
            titles.setdefaultFormat(*clips[1]);
        }
        const JoinPlan plan = JoinPlan::make(clips, titles, {}, QString());
        EXPECT_EQ(plan.extension, "avi");
        const QString folder = QString::fromStdString(MediaFixtures::freshDir("join-sound-then-video"));
        const std::string out = runJoin(plan, folder).toStdString();
        ASSERT_FALSE(out.empty());
        const FfprobeResult probe = ffprobe(out);
        ASSERT_NE(probe.firstVideo(), nullptr);
        ASSERT_NE(probe.firstAudio(), nullptr);
        // Seconds of sound the ffmpeg program decodes (8000 one-byte samples a second); PCM in .avi states no length.
        const std::string bytes = captureOutput("ffmpeg -v error -i " + MediaFixtures::quote(out) +
                                                " -map 0:a:0 -ac 1 -ar 8000 -f u8 - | wc -c");
        EXPECT_NEAR(std::stod(bytes) / 8000, 4.0, 0.05);
        // The sound-only clip's part is black (which reads as picture 0); the video's 50 pictures follow it.
        const std::vector<int> numbers = PictureNumbers::read(out);
        ASSERT_GE(numbers.size(), 50u);
        EXPECT_EQ(std::vector<int>(numbers.end() - 50, numbers.end()), PictureNumbers::range(0, 49))
            << PictureNumbers::describe(numbers);
        EXPECT_NEAR(double(numbers.size()), 100, 2);
    }
}

// A camcorder's H.264 .mpg joined from two ranges with nothing chosen: the output settings say "Keep Original", and
// the join is H.264 in a program stream holding the pictures that start in each range, each timed in the file
// (before: MPEG-1 video).
TEST(JoinPlanEngine, RangesOfAnH264ProgramStreamJoinAsH264) {
    const std::string source = NumberedClips::h264ProgramStream();
    ASSERT_FALSE(source.empty());
    const std::vector<std::pair<double, double>> ranges = {{0.5, 1.3}, {2.0, 3.2}};
    QList<std::shared_ptr<SimpleData>> clips;
    for (const auto& [from, to] : ranges) {
        clips.append(probed(source));
        clips.back()->setCutTimeRange_start(std::llround(from * 1e6));
        clips.back()->setCutTimeRange_stop(std::llround(to * 1e6));
    }
    const JoinPlan plan = planOf(clips);
    EXPECT_FALSE(plan.copy);
    EXPECT_EQ(plan.extension, "mpg");
    EXPECT_TRUE(plan.encoder.videoCodec.isEmpty());
    const std::string out =
        runJoin(plan, QString::fromStdString(MediaFixtures::freshDir("join-h264-mpg"))).toStdString();
    ASSERT_FALSE(out.empty());
    const FfprobeResult probe = ffprobe(out);
    EXPECT_EQ(probe.formatName, "mpeg");
    ASSERT_NE(probe.firstVideo(), nullptr);
    EXPECT_EQ(probe.firstVideo()->codecName, "h264");
    const std::vector<int> numbers = PictureNumbers::read(out);
    EXPECT_EQ(PictureNumbers::describe(numbers),
              PictureNumbers::describe(NumberedClips::picturesOfRanges(source, ranges)));
    EXPECT_EQ(ffprobePacketTimes(out, "v:0").size(), numbers.size()) << "every picture timed";
    EXPECT_TRUE(ffmpegDecodesCleanly(out));
}
