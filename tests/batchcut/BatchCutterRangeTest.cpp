// The batch cutter writes the ranges it shows and says where they are not what was set: a file whose kept range
// holds nothing is left out and named beside every other file that failed, and Apply to all names the files
// whose range it moved or shortened to fit them. Real windows offscreen, outputs checked with ffprobe.
#include "BatchCutterWindowController.h"

#include "BatchClips.h"
#include "ClipWindowDriver.h"
#include "WindowShots.h"
#include "support/Ffprobe.h"

#include "ClipTrimActions.h"
#include "ClipTrimEditor.h"
#include "JoinnerCell.h"
#include "LQCutProgressView.h"
#include "LQTextField.h"
#include "LabelField.h"
#include "ResourceBundle.h"
#include "ShownTime.h"
#include "SimpleData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using Window = ClipWindowDriver<BatchCutterWindowController>;

// Copies of `clip` named `names`, in a folder of their own.
QStringList named(const std::string& clip, const QString& folderName, const QStringList& names) {
    const QString folder = QString::fromStdString(MediaFixtures::freshDir(folderName.toStdString()));
    QStringList list;
    for (const QString& name : names) {
        EXPECT_TRUE(QFile::copy(QString::fromStdString(clip), folder + "/" + name));
        list << folder + "/" + name;
    }
    return list;
}

std::string soundFile(double seconds) {
    return MediaFixtures::make("batch_range_sine_" + std::to_string(int(seconds * 10)) + ".wav",
                               "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds) +
                                   " -ac 2 -c:a pcm_s16le");
}

} // namespace

TEST(BatchCutterRange, AKeptRangeThatHoldsNothingLeavesItsFileOutAndEveryFailedFileIsNamed) {
    struct Case {
        const char* what;
        const char* start; // seconds typed into the start, then the end
        const char* stop;
    };
    for (const Case& c : {Case{"the start after the end", "3", "1"}, Case{"the start at the end", "2", "2"}}) {
        SCOPED_TRACE(c.what);
        QStringList files = named(soundFile(4), QStringLiteral("batch-range-empty"), {"tone.wav"});
        files << named(batchClip("batch_range_video.mp4", 2), QStringLiteral("batch-range-others"),
                       {"good.mp4", "spoilt.mp4"});
        Window w(files);
        BatchCutterWindowController& b = w.controller;
        ASSERT_NO_FATAL_FAILURE(w.add(3));
        {
            QFile spoilt(files[2]);
            ASSERT_TRUE(spoilt.open(QIODevice::WriteOnly | QIODevice::Truncate));
            spoilt.write("gone bad since it was added");
        }
        ClipTrimEditor* e = b.editArea()->editor();
        w.selectRow(0);
        // The end first, then the start: each stored as typed.
        w.type(e->stopFields()[2], c.stop);
        w.type(e->startFields()[2], c.start);
        ASSERT_GE(w.clip(0)->cutTimeRange_start(), w.clip(0)->cutTimeRange_stop());
        EXPECT_EQ(b.fileListTableView()->cells().at(0)->cuttedTimeLabel()->text(), "00:00:00.00");

        w.click(b.startJoinnerBtn());
        ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle() && !w.alerts.isEmpty(); }, 60000));
        ASSERT_EQ(w.alerts.size(), 1) << w.alerts.join("|").toStdString();
        const QString said = w.alerts.first();
        EXPECT_TRUE(said.contains("tone.wav: ")) << said.toStdString();
        EXPECT_TRUE(said.contains("spoilt.mp4: ")) << said.toStdString();
        EXPECT_FALSE(said.contains("good.mp4")) << said.toStdString();
        EXPECT_EQ(w.finishedDialogs, 0) << "never a success";
        const QStringList written = QDir(b.outputPath()).entryList(QDir::Files);
        EXPECT_EQ(written, QStringList{"good.mp4"}) << "no tone.wav of the whole file";
        const FfprobeResult probe = ffprobe((b.outputPath() + "/good.mp4").toStdString());
        EXPECT_NEAR(probe.duration, 2.0, 0.15);
    }
}

TEST(BatchCutterRange, ApplyToAllNamesTheFilesWhoseRangeItMovedOrShortened) {
    const QStringList files =
        named(batchClip("batch_range_eight.mp4", 8), QStringLiteral("batch-apply-eight"), {"source.mp4", "same.mp4"}) +
        named(batchClip("batch_range_six.mp4", 6), QStringLiteral("batch-apply-six"), {"shorter.mp4"}) +
        named(batchClip("batch_range_one.mp4", 1), QStringLiteral("batch-apply-one"), {"shortest.mp4"});
    Window w(files);
    BatchCutterWindowController& b = w.controller;
    ASSERT_NO_FATAL_FAILURE(w.add(4));
    w.selectRow(0);
    ClipTrimEditor* e = b.editArea()->editor();
    w.type(e->stopFields()[2], "7");
    w.type(e->startFields()[2], "5");
    ASSERT_EQ(w.clip(0)->cutTimeRange_start(), 5000000);
    ASSERT_EQ(w.clip(0)->cutTimeRange_stop(), 7000000);
    w.alerts.clear();
    w.click(b.editArea()->actions()->applytoallBtn());

    struct Expected {
        int row;
        double start, stop; // seconds
    };
    // The same times where they fit; the same length ending at the file's end; the whole of a shorter file.
    for (const Expected& x : {Expected{1, 5, 7}, Expected{2, 4, 6}, Expected{3, 0, 1}}) {
        SCOPED_TRACE(x.row);
        EXPECT_NEAR(double(w.clip(x.row)->cutTimeRange_start()), x.start * 1e6, 0.02e6);
        EXPECT_NEAR(double(w.clip(x.row)->cutTimeRange_stop()), x.stop * 1e6, 0.02e6);
    }
    ASSERT_EQ(w.alerts.size(), 1) << "Apply to all says where the range did not fit";
    const QString said = w.alerts.first();
    EXPECT_TRUE(said.contains("shorter.mp4")) << said.toStdString();
    EXPECT_TRUE(said.contains("00:00:04.00")) << "the moved range: " << said.toStdString();
    EXPECT_TRUE(said.contains("shortest.mp4")) << said.toStdString();
    EXPECT_FALSE(said.contains("same.mp4")) << said.toStdString();
    EXPECT_FALSE(said.contains("source.mp4")) << said.toStdString();

    // Where every file takes the range as it is, nothing is said.
    w.selectRow(3);
    w.alerts.clear();
    w.click(b.editArea()->actions()->applytoallBtn());
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
}

// An end typed past the file's end is cut at the file's end: the length under the preview and the row's "Trimmed"
// say what the output will last, and the hours field keeps the two digits it has room for.
TEST(BatchCutterRange, AnEndPastTheFileShowsTheLengthTheOutputWillHave) {
    const QStringList files =
        named(batchClip("batch_range_past_end.mp4", 6.02), QStringLiteral("batch-past-end"), {"past.mp4"});
    Window w(files);
    BatchCutterWindowController& b = w.controller;
    ASSERT_NO_FATAL_FAILURE(w.add(1));
    w.selectRow(0);
    ClipTrimEditor* e = b.editArea()->editor();
    const double total = double(w.clip(0)->sourceData()->duration());
    ASSERT_GT(total, 5.5);
    const QString cut = ShownTime::durationText(5.0, total);

    struct Case {
        const char* what;
        int field; // of the end's four
        const char* typed;
    };
    for (const Case& c : {Case{"59 seconds", 2, "59"}, Case{"300 hours", 0, "300"}}) {
        SCOPED_TRACE(c.what);
        w.type(e->stopFields()[2], "00");
        w.type(e->stopFields()[2], "6");
        w.type(e->startFields()[2], "5");
        w.type(e->stopFields()[size_t(c.field)], c.typed);
        EXPECT_GT(w.clip(0)->cutTimeRange_stop(), qint64(total * 1e6)) << "the end is kept as typed";
        EXPECT_EQ(e->cutDurationValueLabel()->text().toStdString(), cut.toStdString());
        LabelField* trimmed = b.fileListTableView()->cells().at(0)->cuttedTimeLabel();
        EXPECT_EQ(trimmed->stringValue().toStdString(), cut.toStdString());
        for (LQTextField* field : e->stopFields()) {
            EXPECT_LE(field->stringValue().size(), 2) << field->stringValue().toStdString();
            EXPECT_LE(field->fontMetrics().horizontalAdvance(field->stringValue()), field->width())
                << field->stringValue().toStdString() << " does not fit its field";
        }
        EXPECT_LE(trimmed->fontMetrics().horizontalAdvance(trimmed->stringValue()), trimmed->width())
            << trimmed->stringValue().toStdString() << " does not fit its row";
    }
    WindowShots::save(b.window(), QStringLiteral("batch-end-past-the-file"));

    // The output lasts what was shown.
    w.click(b.startJoinnerBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle(); }, 60000));
    EXPECT_TRUE(w.alerts.isEmpty()) << w.alerts.join("|").toStdString();
    const FfprobeResult probe = ffprobe((b.outputPath() + "/past.mp4").toStdString());
    ASSERT_TRUE(probe.ok);
    EXPECT_NEAR(probe.duration, total - 5.0, 0.05) << "shown " << cut.toStdString();
}
