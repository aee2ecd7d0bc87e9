#include "SegmentExportPlan.h"

#include "StepsToEnd.h"
#include "support/NumberedClips.h"
#include "support/SoundLeadClip.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

// The easy cutter's two exports on clips as real files come, read back picture by picture: a segment holds the
// pictures that start in it, whether written alone or merged, and a merge is its segments written alone, in order.
namespace {

using NumberedClips::Clip;
using Segment = SegmentExportPlan::Segment;

const Clip kClips[] = {
    {"start at 0", "numbered_start0.mp4", NumberedClips::startAtZero},
    {"H.264 Matroska", "numbered_h264.mkv", NumberedClips::h264Matroska},
    {"video 0.3 s late", "numbered_late.mkv", NumberedClips::videoLate},
    {"video at 1.234 s", "numbered_at1234.mkv", NumberedClips::startLater},
    {"variable rate", "numbered_vfr.mp4", NumberedClips::variableRate},
};
// The merge is an encoded join onto one frame rate: a clip whose rate varies is brought onto it, so only clips of
// a constant rate keep every picture once there.
bool mergesExactly(const Clip& clip) {
    return clip.make != NumberedClips::variableRate;
}

// Ends inside pictures, and the last segment running to the file's last picture.
const std::vector<Segment> kSegments = {{0.5f, 1.25f}, {1.0f, 3.0f}, {3.01f, 3.99f}};

bool runSteps(std::vector<JobStep> steps) {
    const StepsOutcome outcome = runStepsToEnd(std::move(steps));
    EXPECT_TRUE(outcome.started);
    return outcome.success;
}

std::string only(const QString& folder) {
    const QStringList names = QDir(folder).entryList(QDir::Files);
    EXPECT_EQ(names.size(), 1) << folder.toStdString();
    return names.isEmpty() ? std::string() : (folder + "/" + names.first()).toStdString();
}

std::vector<int> wantedIn(const std::vector<double>& starts, const Segment& s) {
    return NumberedClips::picturesIn(starts, double(SegmentExportPlan::microseconds(s.start)) / 1e6,
                                     double(SegmentExportPlan::microseconds(s.end)) / 1e6);
}

// One segment written alone, or several merged, into a fresh folder: the file written.
std::string exported(const QString& path, const std::vector<Segment>& segments, const std::string& prefix) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir(prefix));
    const bool ran =
        runSteps(segments.size() == 1 ? SegmentExportPlan::separateSteps(path, segments, folder)
                                      : SegmentExportPlan::mergeSteps(path, segments, folder, 1, "merged"));
    EXPECT_TRUE(ran);
    return ran ? only(folder) : std::string();
}

// The pictures that start in the segments, segment after segment.
std::vector<int> wantedIn(const std::vector<double>& starts, const std::vector<Segment>& segments) {
    std::vector<int> wanted;
    for (const Segment& segment : segments) {
        const std::vector<int> held = wantedIn(starts, segment);
        wanted.insert(wanted.end(), held.begin(), held.end());
    }
    return wanted;
}

struct Export {
    const char* what;
    std::vector<Segment> segments;
};

class SegmentPictures : public ::testing::TestWithParam<int> {};

TEST_P(SegmentPictures, EachSegmentHoldsThePicturesStartingInItAloneAndMerged) {
    const Clip& clip = kClips[GetParam()];
    const std::string source = clip.make();
    ASSERT_FALSE(source.empty());
    const std::vector<double> starts = NumberedClips::pictureStarts(source);
    const QString path = QString::fromStdString(source);

    std::vector<int> merged;
    for (const Segment& segment : kSegments) {
        const std::vector<int> wanted = wantedIn(starts, segment);
        merged.insert(merged.end(), wanted.begin(), wanted.end());
        const QString folder = QString::fromStdString(MediaFixtures::freshDir("easycut-pictures"));
        ASSERT_TRUE(runSteps(SegmentExportPlan::separateSteps(path, {segment}, folder)));
        EXPECT_EQ(PictureNumbers::describe(PictureNumbers::read(only(folder))), PictureNumbers::describe(wanted))
            << clip.name << ": " << segment.start << "-" << segment.end << " alone";
    }
    if (!mergesExactly(clip))
        return;
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("easycut-pictures-merged"));
    ASSERT_TRUE(runSteps(SegmentExportPlan::mergeSteps(path, kSegments, folder, 1, "merged")));
    EXPECT_EQ(PictureNumbers::describe(PictureNumbers::read(only(folder))), PictureNumbers::describe(merged))
        << clip.name << ": merged";
}

// A cut inside one picture of a slideshow (one picture every 5 s) shows that picture for the cut's length, the
// first picture as any other.
TEST(SegmentPictures, ACutInsideASlideshowPictureLastsTheCut) {
    const std::string source = NumberedClips::slideshow();
    ASSERT_FALSE(source.empty());
    const QString path = QString::fromStdString(source);
    const struct {
        Segment segment;
        int picture;
    } cases[] = {{{1.0f, 2.0f}, 0}, {{0.0f, 1.0f}, 0}, {{6.0f, 7.0f}, 1}, {{12.5f, 13.5f}, 2}};
    for (const auto& c : cases) {
        const QString folder = QString::fromStdString(MediaFixtures::freshDir("easycut-slides"));
        ASSERT_TRUE(runSteps(SegmentExportPlan::separateSteps(path, {c.segment}, folder)));
        const std::string out = only(folder);
        EXPECT_EQ(PictureNumbers::read(out), std::vector<int>{c.picture}) << c.segment.start;
        const FfprobeResult probe = ffprobe(out);
        ASSERT_NE(probe.firstVideo(), nullptr);
        EXPECT_NEAR(probe.duration, 1.0, 0.05) << c.segment.start;
        EXPECT_NEAR(probe.firstVideo()->duration, 1.0, 0.05) << c.segment.start;
    }
}

// A file whose sound leads its pictures by 0.6 s and ends 1.6 s before them: a segment from inside that lead holds
// the sound from its start, with its pictures as late after it as the source shows them, alone and merged; a
// segment past the sound's end holds its pictures.
TEST(SegmentPictures, SegmentsOfAFileWhoseSoundLeadsHoldItsSound) {
    const std::string source = SoundLeadClip::make();
    ASSERT_FALSE(source.empty());
    const std::vector<double> starts = NumberedClips::pictureStarts(source);
    const QString path = QString::fromStdString(source);
    const std::vector<Segment> segments = {{0.2f, 1.2f}, {2.0f, 3.8f}};
    const Export exports[] = {{"the first alone", {segments[0]}}, {"merged", segments}};
    for (const Export& e : exports) {
        SCOPED_TRACE(e.what);
        const std::string out = exported(path, e.segments, "easycut-sound-lead");
        ASSERT_FALSE(out.empty());
        double sound = 0;
        for (const Segment& segment : e.segments)
            sound += SoundLeadClip::soundIn(segment.start, segment.end);
        EXPECT_EQ(PictureNumbers::describe(PictureNumbers::read(out)),
                  PictureNumbers::describe(wantedIn(starts, e.segments)));
        EXPECT_NEAR(SoundLeadClip::audibleSeconds(out), sound, 2 * SoundLeadClip::kPacket * e.segments.size());
        // The sound heard: a copy's priming frame, which the edit list discards whole before 0, is not.
        const std::vector<double> audio = heardPacketTimes(out);
        ASSERT_FALSE(audio.empty());
        EXPECT_NEAR(audio.front(), 0, SoundLeadClip::kPacket);
        const std::vector<double> shown = PictureNumbers::times(out);
        ASSERT_FALSE(shown.empty());
        EXPECT_NEAR(shown.front() - audio.front(), starts.front() - segments[0].start, 0.041);
    }
}

// A camcorder's H.264 .mpg keeps its codec, as the output settings' "Keep Original" says: each segment alone and
// the merge are H.264 in a program stream holding the pictures that start in them, each timed in the file (before:
// MPEG-1 video).
TEST(SegmentPictures, SegmentsOfAnH264ProgramStreamStayH264) {
    const std::string source = NumberedClips::h264ProgramStream();
    ASSERT_FALSE(source.empty());
    const std::vector<double> starts = NumberedClips::pictureStarts(source);
    const QString path = QString::fromStdString(source);
    const std::vector<Segment> segments = {{0.5f, 1.25f}, {1.0f, 3.0f}};
    const Export exports[] = {
        {"the first alone", {segments[0]}}, {"the second alone", {segments[1]}}, {"merged", segments}};
    for (const Export& e : exports) {
        SCOPED_TRACE(e.what);
        const std::string out = exported(path, e.segments, "easycut-h264-mpg");
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(QFileInfo(QString::fromStdString(out)).suffix(), "mpg");
        const FfprobeResult probe = ffprobe(out);
        EXPECT_EQ(probe.formatName, "mpeg");
        ASSERT_NE(probe.firstVideo(), nullptr);
        EXPECT_EQ(probe.firstVideo()->codecName, "h264");
        const std::vector<int> numbers = PictureNumbers::read(out);
        EXPECT_EQ(PictureNumbers::describe(numbers), PictureNumbers::describe(wantedIn(starts, e.segments)));
        EXPECT_EQ(ffprobePacketTimes(out, "v:0").size(), numbers.size()) << "every picture timed";
        EXPECT_TRUE(ffmpegDecodesCleanly(out));
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, SegmentPictures, ::testing::Range(0, int(std::size(kClips))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = kClips[info.param].file;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
