#include "SplitExport.h"

#include "EngineJobFactory.h"
#include "JobRunner.h"

#include "SplitPlan.h"
#include "StepsToEnd.h"
#include "support/NumberedClips.h"
#include "support/SoundLeadClip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>

// Every way of splitting, on clips as real files come, read back picture by picture: the pieces hold each picture
// of the source once, in the piece its start time falls in, and a piece that would hold none is not written.
namespace {

using NumberedClips::Clip;

const Clip kClips[] = {
    {"start at 0", "numbered_start0.mp4", NumberedClips::startAtZero},
    {"H.264 Matroska", "numbered_h264.mkv", NumberedClips::h264Matroska},
    {"HEVC Matroska", "numbered_hevc.mkv", NumberedClips::hevcMatroska},
    {"video 0.3 s late", "numbered_late.mkv", NumberedClips::videoLate},
    {"video at 1.234 s", "numbered_at1234.mkv", NumberedClips::startLater},
    {"variable rate", "numbered_vfr.mp4", NumberedClips::variableRate},
    {"program stream", "numbered_ps.mpg", NumberedClips::programStream},
};

enum class Way { EqualParts, PointsOnPictures, EveryTwoSeconds };

const char* wayName(Way way) {
    switch (way) {
    case Way::EqualParts:
        return "three equal parts";
    case Way::PointsOnPictures:
        return "points on pictures";
    case Way::EveryTwoSeconds:
        return "every 2 s";
    }
    return "";
}

std::vector<float> pointsFor(Way way, const std::vector<double>& starts, double duration) {
    switch (way) {
    case Way::EqualParts:
        return SplitPlan::equalParts(3).points;
    case Way::PointsOnPictures:
        // Exactly on pictures 30 and 61 (the timeline keeps points as fractions of the duration).
        return {float(starts.at(30) / duration), float(starts.at(61) / duration)};
    case Way::EveryTwoSeconds:
        return SplitPlan::byStep(2, float(duration)).points;
    }
    return {};
}

// The plan's pieces written as the window's Start writes them.
bool runToEnd(const SplitExport::Source& source, const std::vector<SplitPlan::Piece>& pieces, const QString& folder) {
    JobRunner runner(EngineJobFactory::shared());
    SplitExport::PieceChain chain(source, pieces, folder, runner);
    const StepsOutcome outcome = runStepsToEnd(runner, {chain.firstStep()});
    EXPECT_TRUE(outcome.started);
    return outcome.success;
}

QStringList piecesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
    return names;
}

class SplitPictures : public ::testing::TestWithParam<std::tuple<int, Way>> {};

TEST_P(SplitPictures, EveryPictureIsInThePieceItStartsIn) {
    const Clip& clip = kClips[std::get<0>(GetParam())];
    const Way way = std::get<1>(GetParam());
    const std::string source = clip.make();
    ASSERT_FALSE(source.empty());
    const std::vector<double> starts = NumberedClips::pictureStarts(source);
    ASSERT_EQ(PictureNumbers::read(source), PictureNumbers::range(0, int(starts.size()) - 1));
    const double duration = ffprobe(source).duration;

    std::vector<float> progresses = pointsFor(way, starts, duration);
    progresses.push_back(1.0f);
    const std::vector<SplitPlan::Piece> pieces = SplitPlan::pieces(progresses, duration);
    std::vector<std::vector<int>> wanted;
    for (const SplitPlan::Piece& piece : pieces) {
        const bool last = &piece == &pieces.back();
        std::vector<int> held =
            NumberedClips::picturesIn(starts, double(piece.startUs) / 1e6, last ? 1e9 : double(piece.stopUs) / 1e6);
        if (!held.empty())
            wanted.push_back(held);
    }

    const QString folder = QString::fromStdString(MediaFixtures::freshDir("split-pictures"));
    const QString path = QString::fromStdString(source);
    ASSERT_TRUE(runToEnd({path, QFileInfo(path).fileName(), qint64(duration * 1e6)}, pieces, folder));
    const QStringList names = piecesIn(folder);
    std::vector<std::vector<int>> got;
    for (const QString& name : names)
        got.push_back(PictureNumbers::read((folder + "/" + name).toStdString()));
    ASSERT_EQ(got.size(), wanted.size()) << clip.name << " / " << wayName(way);
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(PictureNumbers::describe(got[i]), PictureNumbers::describe(wanted[i]))
            << clip.name << " / " << wayName(way) << ": piece " << i + 1;
}

// Start builds the run without reading the file (a few milliseconds a point, which the main thread would spend):
// the first piece's set-up, on the job's worker, reads it. Here the file is put in place only after the run was
// built, and still its pictures decide the pieces: the range in which no picture starts is left out.
TEST(SplitPieceChain, TheFileIsReadWhenTheFirstPieceIsSetUpNotWhenTheRunIsBuilt) {
    const std::string slides = NumberedClips::slideshow(); // pictures at 0, 5, 10 and 15 s of 20 s
    ASSERT_FALSE(slides.empty());
    const QString path = QString::fromStdString(MediaFixtures::freshDir("split-source")) + "/slides.mp4";
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("split-later"));
    const double duration = 20;
    // [0, 2 s), [2 s, 4 s) and [4 s, the end): no picture starts in the second.
    const std::vector<SplitPlan::Piece> pieces = SplitPlan::pieces({0.1f, 0.2f, 1.0f}, duration);
    ASSERT_EQ(pieces.size(), 3u);

    JobRunner runner(EngineJobFactory::shared());
    SplitExport::PieceChain chain({path, QStringLiteral("slides.mp4"), qint64(duration * 1e6)}, pieces, folder, runner);
    JobStep first = chain.firstStep();
    EXPECT_EQ(chain.pieceCount(), 3) << "before the file is read, the plan's count";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(slides), path));
    const StepsOutcome outcome = runStepsToEnd(runner, {std::move(first)});
    ASSERT_TRUE(outcome.success) << "error " << outcome.failedCode;
    EXPECT_EQ(chain.pieceCount(), 2);
    std::vector<std::string> got;
    for (const QString& name : piecesIn(folder))
        got.push_back(PictureNumbers::describe(PictureNumbers::read((folder + "/" + name).toStdString())));
    EXPECT_EQ(got, (std::vector<std::string>{PictureNumbers::describe({0}), PictureNumbers::describe({1, 2, 3})}));
}

// A file whose sound leads its pictures by 0.6 s and ends 1.6 s before them: each piece holds the sound the source
// holds over it, the first from the file's start with its pictures as late after it as the source shows them, and
// the piece past the sound's end its pictures.
TEST(SplitPieceChain, PiecesOfAFileWhoseSoundLeadsHoldItsSoundAndPictures) {
    const std::string source = SoundLeadClip::make();
    ASSERT_FALSE(source.empty());
    const std::vector<double> starts = NumberedClips::pictureStarts(source);
    const double duration = ffprobe(source).duration;
    // A point inside the sound before the first picture (that piece goes with the next), one inside the sound and
    // one after its end.
    const std::vector<SplitPlan::Piece> pieces =
        SplitPlan::pieces({float(0.3 / duration), float(1.5 / duration), float(3.4 / duration), 1.0f}, duration);
    ASSERT_EQ(pieces.size(), 4u);
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("split-sound-lead"));
    const QString path = QString::fromStdString(source);
    ASSERT_TRUE(runToEnd({path, QFileInfo(path).fileName(), qint64(duration * 1e6)}, pieces, folder));
    const QStringList names = piecesIn(folder);
    ASSERT_EQ(names.size(), 3);
    const double ends[] = {double(pieces[2].startUs) / 1e6, double(pieces[3].startUs) / 1e6, duration};
    double from = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("piece " + std::to_string(i + 1));
        const std::string piece = (folder + "/" + names[i]).toStdString();
        const std::vector<int> numbers = PictureNumbers::read(piece);
        EXPECT_EQ(PictureNumbers::describe(numbers),
                  PictureNumbers::describe(NumberedClips::picturesIn(starts, from, i == 2 ? 1e9 : ends[i])));
        EXPECT_NEAR(SoundLeadClip::audibleSeconds(piece), SoundLeadClip::soundIn(from, ends[i]),
                    2 * SoundLeadClip::kPacket);
        if (i == 0) {
            const std::vector<double> audio = ffprobePacketTimes(piece, "a:0");
            ASSERT_FALSE(audio.empty());
            EXPECT_NEAR(audio.front(), 0, SoundLeadClip::kPacket);
            const std::vector<double> shown = PictureNumbers::times(piece);
            ASSERT_FALSE(shown.empty());
            EXPECT_NEAR(shown.front() - audio.front(), starts.front(), 0.041);
        }
        from = ends[i];
    }
}

INSTANTIATE_TEST_SUITE_P(ClipsAndWays, SplitPictures,
                         ::testing::Combine(::testing::Range(0, int(std::size(kClips))),
                                            ::testing::Values(Way::EqualParts, Way::PointsOnPictures,
                                                              Way::EveryTwoSeconds)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Way>>& info) {
                             std::string name = std::string(kClips[std::get<0>(info.param)].file) + "_" +
                                                wayName(std::get<1>(info.param));
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
