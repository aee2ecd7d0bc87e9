// "Delete the selected section" through the engine, on the files where pieces cut by the window went wrong: open
// groups of pictures (a later key frame a decoder cannot start from) and sound that starts before the pictures.

#include "EditExportRun.h"

#include "EngineJobFactory.h"
#include "JobRunner.h"
#include "MediaProbe.h"
#include "SimpleData.h"
#include "WindowShots.h"
#include "libMediaCore.h"
#include "support/Ffprobe.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"
#include "support/SoundLeadClip.h"

#include <QDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kSecond = 1000000;

// 59.94 pictures a second, a key frame every 120 pictures, later ones not IDR pictures; 4 s of sound.
std::string openGopClip() {
    return MediaFixtures::make("editor_delete_open_gop.mkv",
                               PictureNumbers::videoSource("60000/1001", 4) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=4 "
                                   "-c:v libx264 -preset veryfast -bf 3 -g 120 -keyint_min 120 -sc_threshold 0 "
                                   "-x264-params open-gop=1 -pix_fmt yuv420p -c:a aac");
}

// 10 s of pictures at 25 a second starting at 1.5 s, under 7.5 s of sound starting at 0.
std::string soundFirstClip() {
    return MediaFixtures::make("editor_delete_sound_first.mkv",
                               "-itsoffset 1.5 " + PictureNumbers::videoSource("25", 10) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=7.5 "
                                   "-map 0:v -map 1:a -c:v libx264 -preset ultrafast -c:a aac");
}

// The open-GOP clip with a second sound track, a lower tone.
std::string openGopTwoTracksClip() {
    return MediaFixtures::make("editor_delete_open_gop_2a.mkv",
                               PictureNumbers::videoSource("60000/1001", 4) +
                                   " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=4"
                                   " -f lavfi -i sine=frequency=220:sample_rate=44100:duration=4 -map 0:v -map 1:a "
                                   "-map 2:a -c:v libx264 -preset veryfast -bf 3 -g 120 -keyint_min 120 "
                                   "-sc_threshold 0 -x264-params open-gop=1 -pix_fmt yuv420p -c:a aac");
}

struct Outcome {
    bool started = false;
    bool success = false;
    int failedCode = 0;
    int steps = 0;
    std::string output;
};

// The editor's export of `source` without [start, stop), the settings taken from the editor's own probe of the file
// as the window takes them.
// `videoCodec` is an output choice's title (none: Keep Original).
Outcome deleteSection(const std::string& source, qint64 start, qint64 stop, int audioItem = 0,
                      const char* videoCodec = nullptr) {
    Outcome outcome;
    const std::shared_ptr<SimpleData> record =
        MediaProbe::getVideoInfomation(QString::fromStdString(source), MediaProbe::Variant::Editor);
    if (!record)
        return outcome;
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("editor-delete"));
    EditExportSettings settings;
    settings.takeFile(*record, audioItem);
    settings.outputFolder = folder;
    settings.cutStartUs = start;
    settings.cutStopUs = stop;
    settings.trimInverted = true;
    if (videoCodec)
        settings.titles[OutputSelection::VideoCodec] = QString::fromLatin1(videoCodec);
    JobRunner runner(EngineJobFactory::shared());
    runner.failed = [&outcome](int code) { outcome.failedCode = code; };
    bool ended = false;
    EditExportRun run(
        [&runner](std::vector<JobStep> steps, JobRunner::FinishBlock finish) {
            return runner.run(std::move(steps), std::move(finish));
        },
        [](const QString&) {});
    outcome.started = run.start(settings, {}, [&](bool ok) {
        ended = true;
        outcome.success = ok;
    });
    outcome.steps = run.stepCount();
    if (outcome.started) {
        EXPECT_TRUE(WindowShots::waitUntil([&] { return ended && !runner.isBusy(); }, 120000));
    }
    const QStringList written = QDir(folder).entryList(QDir::Files);
    if (written.size() == 1)
        outcome.output = (folder + QLatin1Char('/') + written.first()).toStdString();
    return outcome;
}

// The numbers of the source's pictures that start outside [start, stop), in order.
std::vector<int> picturesOutside(const std::string& source, double start, double stop) {
    const std::vector<int> numbers = PictureNumbers::read(source);
    const std::vector<double> times = PictureNumbers::times(source);
    std::vector<int> kept;
    for (size_t i = 0; i < numbers.size() && i < times.size(); ++i) {
        if (times[i] < start || times[i] >= stop)
            kept.push_back(numbers[i]);
    }
    return kept;
}

struct SoundSpan {
    double start = 0;
    double end = 0;
    double packet = 0; // one packet's length
};

SoundSpan soundSpan(const std::string& path) {
    SoundSpan span;
    const std::vector<double> times = ffprobePacketTimes(path, "a:0");
    if (times.size() < 2)
        return span;
    span.packet = times[1] - times[0];
    span.start = *std::min_element(times.begin(), times.end());
    span.end = *std::max_element(times.begin(), times.end()) + span.packet;
    return span;
}

double firstPicture(const std::string& path) {
    const std::vector<double> times = ffprobePacketTimes(path, "v:0");
    return times.empty() ? -1 : *std::min_element(times.begin(), times.end());
}

struct DeleteCase {
    const char* name;
    std::string (*source)();
    double start; // seconds on the file's timeline
    double stop;
};

// Deletes each case's section from its source, the file otherwise unedited: one join of the source's ranges, which
// keeps every picture outside the section once, the sound the source holds outside it (within a packet at each
// end), and the pictures in their place after the sound.
// With a video codec chosen (`videoCodec`), the window converts the two parts to pieces and joins them: 3 steps.
void expectOneJoinOfTheRanges(const std::vector<DeleteCase>& cases, const char* videoCodec = nullptr) {
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = c.source();
        const Outcome outcome =
            deleteSection(source, std::llround(c.start * kSecond), std::llround(c.stop * kSecond), 0, videoCodec);
        EXPECT_TRUE(outcome.started);
        EXPECT_TRUE(outcome.success);
        EXPECT_EQ(outcome.failedCode, 0);
        if (videoCodec)
            EXPECT_EQ(outcome.steps, 3) << "two converted pieces and their join";
        else
            EXPECT_EQ(outcome.steps, 1) << "nothing but the cut changes: one join of the source's ranges";
        const std::vector<int> wanted = picturesOutside(source, c.start, c.stop);
        EXPECT_FALSE(wanted.empty());
        if (outcome.output.empty() || wanted.empty()) {
            ADD_FAILURE() << "nothing written";
            continue;
        }

        const std::vector<int> got = PictureNumbers::read(outcome.output);
        EXPECT_EQ(got, wanted) << "got " << PictureNumbers::describe(got) << ", wanted "
                               << PictureNumbers::describe(wanted);

        // The sound the source holds outside the range, within one packet at each end of the range.
        const SoundSpan in = soundSpan(source);
        const SoundSpan out = soundSpan(outcome.output);
        EXPECT_GT(in.packet, 0);
        const double held = std::max(0.0, std::min(in.end, c.start) - in.start) + std::max(0.0, in.end - c.stop);
        if (videoCodec) {
            // An encoded join writes silence where a piece has no sound: only the tone the source holds counts.
            EXPECT_NEAR(SoundLeadClip::audibleSeconds(outcome.output), held, 2 * in.packet + 0.02);
        } else {
            EXPECT_NEAR(out.end - out.start, held, 2 * in.packet + 0.002);
        }

        // The pictures keep their place after the sound, within a picture or a sound packet.
        const double picture = 1.0 / ffprobe(source).firstVideo()->frameRate;
        EXPECT_NEAR(firstPicture(outcome.output) - out.start, firstPicture(source) - in.start,
                    std::max(picture, in.packet) + 0.002);
    }
}

} // namespace

TEST(EditExportDelete, AnUneditedFileWithOpenGroupsOfPicturesLosesTheSectionAndNothingElse) {
    expectOneJoinOfTheRanges({{"open groups of pictures, 59.94 a second", openGopClip, 1.0, 3.0}});
}

// Sound that starts before the pictures: the engine's cut of the part before the section has to keep the sound
// ahead of the first picture, which a seek to the file's start did not give it.
TEST(EditExportDelete, AnUneditedFileWhoseSoundStartsFirstLosesTheSectionAndNothingElse) {
    expectOneJoinOfTheRanges({
        {"sound before the pictures, ends inside pictures", soundFirstClip, 3.01, 5.01},
        {"sound before the pictures, ends on pictures' starts", soundFirstClip, 3.02, 5.02},
    });
}

// Sound that leads the pictures and ends before them, the section ending past the sound's end: the part after the
// section has no sound, whether the engine cuts the source's ranges or the window converts each part to a piece.
TEST(EditExportDelete, AFileWhoseSoundEndsBeforeItsPicturesLosesTheSectionAndNothingElse) {
    const std::vector<DeleteCase> cases = {
        {"sound 0-3 s, pictures 0.6-4.6 s, part after the section past the sound", SoundLeadClip::make, 1.0, 3.5},
        {"part before the section ending inside the sound, part after it past the sound", SoundLeadClip::make, 2.0,
         3.2},
    };
    for (const char* codec : {static_cast<const char*>(nullptr), "H264"}) {
        SCOPED_TRACE(codec ? codec : "Keep Original");
        expectOneJoinOfTheRanges(cases, codec);
    }
}

TEST(EditExportDelete, PiecesThatCannotBeCopiedIntoOneStreamAreJoinedByEncoding) {
    // The second sound track, which a join of the source's ranges would not take: pieces, one of them copied from
    // the source and the other encoded whole.
    const std::string source = openGopTwoTracksClip();
    const Outcome outcome = deleteSection(source, 1 * kSecond, 3 * kSecond, 1);
    ASSERT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.failedCode, 0);
    EXPECT_EQ(outcome.steps, 3) << "two pieces and their join";
    ASSERT_FALSE(outcome.output.empty());
    const std::vector<int> wanted = picturesOutside(source, 1.0, 3.0);
    const std::vector<int> got = PictureNumbers::read(outcome.output);
    EXPECT_EQ(got, wanted) << "got " << PictureNumbers::describe(got) << ", wanted "
                           << PictureNumbers::describe(wanted);
    EXPECT_EQ(ffprobe(outcome.output).count("audio"), 1);
}

// A video codec chosen: the window converts the parts before and after the section to pieces, which the engine
// joins by copying. The piece after the section starts with the frame its sound encoder primes it with, before its
// first picture: its pictures follow the piece before's without a pause, each lasting one picture of the source.
TEST(EditExportDelete, ConvertedPiecesKeepEveryPictureItsTimeAtTheSeam) {
    struct Case {
        std::string container;
        int sampleRate;
    };
    for (const Case& c : {Case{"3gp", 8000}, Case{"3gp", 44100}, Case{"mov", 8000}}) {
        SCOPED_TRACE(c.container + ", AAC at " + std::to_string(c.sampleRate) + " Hz");
        const std::string source = MediaFixtures::make(
            "editor_delete_h263_" + std::to_string(c.sampleRate) + "." + c.container,
            PictureNumbers::videoSource("15", 10, 176, 144) + " -f lavfi -i sine=frequency=440:sample_rate=" +
                std::to_string(c.sampleRate) + ":duration=10 -ac 1 -c:v h263 -c:a aac");
        const double start = 2.03, stop = 4.05;
        const Outcome outcome =
            deleteSection(source, std::llround(start * kSecond), std::llround(stop * kSecond), 0, "H263");
        ASSERT_TRUE(outcome.success);
        EXPECT_EQ(outcome.steps, 3) << "two converted pieces and their join";
        ASSERT_FALSE(outcome.output.empty());
        const std::vector<int> wanted = picturesOutside(source, start, stop);
        const std::vector<int> got = PictureNumbers::read(outcome.output);
        EXPECT_EQ(got, wanted) << "got " << PictureNumbers::describe(got) << ", wanted "
                               << PictureNumbers::describe(wanted);

        // Every picture lasts 1/15 s, the one before the seam too.
        const std::vector<double> times = PictureNumbers::times(outcome.output);
        ASSERT_EQ(times.size(), got.size());
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_NEAR(times[i] - times[i - 1], 1.0 / 15, 0.002) << "picture " << i - 1 << " of " << times.size();
        const double length = double(got.size()) / 15;
        const FfprobeResult probe = ffprobe(outcome.output);
        ASSERT_NE(probe.firstVideo(), nullptr);
        ASSERT_NE(probe.firstAudio(), nullptr);
        EXPECT_NEAR(probe.firstVideo()->frameRate, 15, 0.001) << "the source's rate";
        EXPECT_NEAR(probe.firstVideo()->duration, length, 0.002);
        // The sound lasts as long as the pictures, within one of its frames, and the file no longer.
        const SoundSpan sound = soundSpan(outcome.output);
        EXPECT_GT(sound.packet, 0);
        EXPECT_NEAR(probe.firstAudio()->duration, length, sound.packet);
        EXPECT_NEAR(probe.duration, length, sound.packet);
    }
}
