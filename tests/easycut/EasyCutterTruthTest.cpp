// What the easy cutter shows and writes is what is: no empty segment is cut, an export names the segment it could
// not write and keeps the others, another file asks before the list goes, and a typed time moves the preview.
#include "EasyCutClips.h"
#include "EasyCutWindow.h"

#include "CutItemView.h"
#include "EngineJobFactory.h"
#include "LQMoviePlayer.h"
#include "MOQImageView.h"
#include "NSProgressView.h"
#include "ResourceBundle.h"
#include "ShownTime.h"
#include "support/Ffprobe.h"

#include <QDir>
#include <QLabel>

#include <atomic>
#include <numeric>

namespace {

QString localized(const char* key) {
    return ResourceBundle::localizedStringForKey(QString::fromLatin1(key));
}

// Engine jobs of which the `failing`-th conversion (from 0) ends in an error without writing anything.
class OneFailingJobFactory : public MediaJobFactory {
public:
    explicit OneFailingJobFactory(int failing) : _failing(failing) {}
    std::shared_ptr<MediaJob> create(MediaJob::Kind kind) override {
        std::shared_ptr<MediaJob> job = EngineJobFactory::shared().create(kind);
        if (!job || _made++ != _failing)
            return job;
        return std::make_shared<FailingJob>(job);
    }

private:
    class FailingJob : public MediaJob {
    public:
        explicit FailingJob(std::shared_ptr<MediaJob> inner) : _inner(std::move(inner)) {}
        Kind kind() const override { return _inner->kind(); }
        void* handle() const override { return _inner->handle(); }
        int setInputMedia(const QString& path) override { return _inner->setInputMedia(path); }
        int setOutputPath(const QString& path) override { return _inner->setOutputPath(path); }
        int start() override { return -1; }
        bool startSucceeded(int result) const override { return _inner->startSucceeded(result); }
        double progress() override { return 0; }
        int stop() override { return 1; }
        int close() override { return _inner->close(); }

    private:
        std::shared_ptr<MediaJob> _inner;
    };
    int _failing;
    std::atomic<int> _made{0};
};

// The mean of a picture's green bytes (RGBA from the player, RGB from the ffmpeg program).
double meanGreen(const std::vector<unsigned char>& pixels, int stride) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 1; i < pixels.size(); i += size_t(stride), ++n)
        sum += pixels[i];
    return n ? sum / double(n) : -1;
}

double shownGreen(LQMoviePlayer& player) {
    int width = 160, height = 120;
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    if (player.Snapshot(&width, &height, pixels.data()) != 1)
        return -1;
    pixels.resize(size_t(width) * size_t(height) * 4);
    return meanGreen(pixels, 4);
}

} // namespace

TEST(EasyCutterTruth, CutRefusesARangeThatHoldsNothingAndSaysWhy) {
    // Files whose length is a whole number of hundredths, and one whose length is not (6.006 s at 29.97 fps):
    // the same typed times give the same answer on each.
    const struct {
        const char* what;
        std::string path;
    } files[] = {{"20 fps, 4 s", levelClip()},
                 {"25 fps, 6 s", rateClip("25", 150)},
                 {"29.97 fps, 6.006 s", rateClip("30000/1001", 180)}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        ASSERT_FALSE(file.path.empty());
        EasyCutWindow w(file.path);
        w.load();
        EasyCutterWindowcontroller& c = w.controller;
        // Both ends typed past the file's end are brought back to it: the range holds nothing, and each word says
        // the time lay past the end of the file.
        w.typeTime(c.startRow(), 8.13, true);
        w.typeTime(c.stopRow(), 9.77, false);
        EXPECT_TRUE(w.alerts.contains(localized("EasyCutStartPastFileEnd"))) << w.alerts.join("|").toStdString();
        EXPECT_TRUE(w.alerts.contains(localized("showmessageTime2"))) << w.alerts.join("|").toStdString();
        EXPECT_FALSE(w.alerts.contains(localized("showmessageTime1"))) << "not only after the end of the range";
        w.alerts.clear();
        EXPECT_EQ(c.cutprogressView()->lowerValue(), c.cutprogressView()->upperValue())
            << "the start is the end it was brought back to, not that end's rounded label";
        const QString end = ShownTime::text(float(double(c.cutprogressView()->upperValue()) * c.duration()));
        w.click(c.cutStartBtn());
        ASSERT_EQ(w.alerts.size(), 1);
        EXPECT_EQ(w.alerts.first().toStdString(),
                  localized("EasyCutRangePastFileEnd").arg(end, end, ShownTime::text(c.duration())).toStdString());
        EXPECT_EQ(c.segments().count(), 0);
        EXPECT_TRUE(c.cutItemViews().empty());

        // A range inside the file that holds nothing asks for the end after the start.
        w.alerts.clear();
        w.typeTime(c.startRow(), 2, true);
        w.typeTime(c.stopRow(), 2, false);
        w.alerts.clear();
        w.click(c.cutStartBtn());
        ASSERT_EQ(w.alerts.size(), 1);
        const QString two = ShownTime::text(2.0);
        EXPECT_EQ(w.alerts.first().toStdString(), localized("EasyCutEmptyRange").arg(two, two).toStdString());
        EXPECT_EQ(c.segments().count(), 0);
    }
}

TEST(EasyCutterTruth, ASegmentThatCannotBeWrittenIsNamedAndTheOthersAreWritten) {
    OneFailingJobFactory factory(0); // the first segment's job fails
    EasyCutWindow w(levelClip(), factory);
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    w.cutParts(3, 4);
    ASSERT_EQ(c.segments().count(), 3);
    c.setOutputPath(w.env.root + "/separate");
    w.click(c.startExportBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 60000));

    const QStringList files = QDir(c.outputPath()).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 2) << files.join(", ").toStdString();
    for (const QString& name : files) {
        const FfprobeResult probe = ffprobe((c.outputPath() + "/" + name).toStdString());
        ASSERT_NE(probe.firstVideo(), nullptr) << name.toStdString();
        EXPECT_NEAR(probe.firstVideo()->duration, 1.0, 0.11) << name.toStdString();
    }
    ASSERT_EQ(w.alerts.size(), 1) << w.alerts.join(" | ").toStdString();
    const SegmentList::Item first = c.segments().at(0);
    EXPECT_TRUE(w.alerts.first().startsWith(localized("EasyCutFailedSegments"))) << w.alerts.first().toStdString();
    EXPECT_TRUE(
        w.alerts.first().contains(ShownTime::text(first->startTime()) + "-" + ShownTime::text(first->endTime())))
        << w.alerts.first().toStdString();
    EXPECT_FLOAT_EQ(c.exportProgressView()->progress(), 1.0f) << "the bar finishes";
}

TEST(EasyCutterTruth, AnExportOfASegmentThatHoldsNothingSaysSoAndWritesNothing) {
    EasyCutWindow w(levelClip());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    w.cutParts(1, 4);
    // The segment editor can leave a segment that holds nothing: its start typed past its end.
    w.click(c.itemModifyBtn());
    ASSERT_TRUE(c.selectedItemTimeChangeView()->isVisible());
    w.type(c.startItemRow().fields[2], "3");
    w.alerts.clear();
    const SegmentList::Item segment = c.segments().at(0);
    ASSERT_LT(segment->endTime() - segment->startTime(), 0.005f);
    c.setOutputPath(w.env.root + "/empty");
    for (bool merge : {false, true}) {
        SCOPED_TRACE(merge);
        if (c.merageBtn()->selected() != merge)
            w.click(c.merageBtn());
        w.click(c.startExportBtn());
        ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 60000));
        ASSERT_EQ(w.alerts.size(), 1);
        EXPECT_EQ(w.alerts.takeFirst(),
                  localized("EasyCutEmptySegment")
                      .arg(1)
                      .arg(ShownTime::text(segment->startTime()), ShownTime::text(segment->endTime())));
        EXPECT_TRUE(QDir(c.outputPath()).entryList(QDir::Files).isEmpty());
    }
}

TEST(EasyCutterTruth, AnotherFileAsksBeforeTheListGoes) {
    EasyCutWindow w(levelClip());
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    w.cutParts(2, 4);
    const auto before = c.fileData();
    // Cancelled: the file and its segments stay.
    w.answer = 1;
    w.click(c.updateFileAddBtn());
    ASSERT_EQ(w.alerts.size(), 1);
    EXPECT_EQ(w.alerts.takeFirst(), localized("EasyCutReplaceQuestion").arg(2));
    EXPECT_EQ(c.segments().count(), 2);
    // Answered with its first button: the other file comes, with an empty list.
    w.answer = 0;
    w.click(c.updateFileAddBtn());
    ASSERT_EQ(w.alerts.size(), 1);
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.fileData() != before; }, 10000));
    EXPECT_EQ(c.segments().count(), 0);
}

TEST(EasyCutterTruth, ATypedStartMovesThePreviewAndItsTime) {
    const std::string source = levelClip();
    EasyCutWindow w(source);
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    w.typeTime(c.startRow(), 3.0, true);
    ASSERT_TRUE(w.alerts.isEmpty()) << w.alerts.join(" | ").toStdString();
    EXPECT_EQ(c.currentTimeLabel()->text(), "00:00:03.00");
    EXPECT_NEAR(c.cutprogressView()->progress() * c.duration(), 3.0, 0.011);
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.lqPlayer()->isSeeking(); }, 5000));
    int width = 0, height = 0;
    const double expected = meanGreen(ffmpegFrameRgb(source, frameStartingAt(3.0), &width, &height), 3);
    const double first = meanGreen(ffmpegFrameRgb(source, 0, &width, &height), 3);
    ASSERT_GT(std::abs(expected - first), 10) << "the pictures at 0 and 3 s must differ for this test";
    EXPECT_NEAR(shownGreen(*c.lqPlayer()), expected, 4);
}

TEST(EasyCutterTruth, ALoadedFileShowsItsFirstPictureWhereTheTimeReadsZero) {
    const std::string source = levelClip60();
    ASSERT_FALSE(source.empty());
    EasyCutWindow w(source);
    w.load();
    EasyCutterWindowcontroller& c = w.controller;
    EXPECT_EQ(c.currentTimeLabel()->text(), "00:00:00.00");
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.lqPlayer()->isSeeking(); }, 5000));
    int width = 0, height = 0;
    const double first = meanGreen(ffmpegFrameRgb(source, 0, &width, &height), 3);
    const double third = meanGreen(ffmpegFrameRgb(source, frameStartingAt(2.0 / 60), &width, &height), 3);
    ASSERT_GT(std::abs(third - first), 10) << "the first and third pictures must differ for this test";
    ASSERT_TRUE(WindowShots::waitUntil([&] { return std::abs(shownGreen(*c.lqPlayer()) - first) < 4; }, 5000))
        << "shown " << shownGreen(*c.lqPlayer()) << ", first picture " << first << ", third " << third;
}
