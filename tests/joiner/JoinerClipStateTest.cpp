// The joiner shows each clip's own state and joins what it shows: a clip whose range holds nothing is left out and
// named, a clip's format goes with the clip, each volume slider shows its own clip's volume, and Reset leaves
// labels that agree with the list and the preview. Real windows offscreen, joins checked with ffprobe and ffmpeg.
#include "JoinnerWindowController.h"

#include "ClipWindowDriver.h"
#include "JoinClips.h"
#include "WindowShots.h"
#include "support/Ffprobe.h"

#include "ClipPreviewBar.h"
#include "ClipTrimActions.h"
#include "ClipTrimEditor.h"
#include "JoinnerCell.h"
#include "LQCutProgressView.h"
#include "LQProgressSlider.h"
#include "LQTextField.h"
#include "LabelField.h"
#include "MOQButton.h"
#include "OutputFormatBrowser.h"
#include "OutputSelection.h"
#include "ResourceBundle.h"
#include "ShownTime.h"
#include "SimpleData.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

using Window = ClipWindowDriver<JoinnerWindowController>;

// Lists only regular files in the output folder, so the count is the number of joins written
// there.
QStringList writtenFiles(const JoinnerWindowController& c) {
    return QDir(c.outputPath()).entryList(QDir::Files);
}

// Presses Start and waits for the window to be idle again with `files` files in its output folder.
void joinAndWait(Window& w, int files) {
    w.click(w.controller.startJoinnerBtn());
    // Waits up to 60000 ms. Both the idle state and the file count are required, since a window
    // that is idle before the file appears, or a file still being written, would each give a false
    // finish.
    ASSERT_TRUE(WindowShots::waitUntil([&] { return w.idle() && writtenFiles(w.controller).size() >= files; }, 60000))
        << writtenFiles(w.controller).size() << " files written";
    w.settle();
}

// The picture's centre pixel (R, G, B) at `seconds` into a file.
std::array<int, 3> centre(const QString& path, double seconds) {
    // ffmpegFrameRgb fills in width and height, and the zero starting values make the size check
    // fail if it does not.
    int width = 0, height = 0;
    const std::vector<unsigned char> rgb = ffmpegFrameRgb(path.toStdString(), seconds, &width, &height);
    // Returns -1 in every channel when no frame came back or its size disagrees with width times
    // height times 3, so callers' colour checks fail rather than index out of range.
    if (rgb.size() != size_t(width * height * 3) || rgb.empty())
        return {-1, -1, -1};
    // Row height/2, column width/2, three bytes a pixel, e.g. 160x120 gives (60 * 160 + 80) * 3 =
    // 29040.
    const size_t at = size_t((height / 2 * width + width / 2) * 3);
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

} // namespace

// Two 2 s clips of 160x120, red then green. Each case empties the red clip's range in its own way,
// then joins, first answering Cancel and then the first button.
TEST(JoinerClipState, AClipWhoseRangeHoldsNothingIsLeftOutOfTheJoinAndNamed) {
    const QString red = QString::fromStdString(colourClip("red", 160, 120, 2));
    const QString green = QString::fromStdString(colourClip("green", 160, 120, 2));
    struct Case {
        const char* what;
        std::function<void(Window&, ClipTrimEditor&)> set;
        QString startShown; // the start's seconds field afterwards
    };
    const Case cases[] = {
        {"the start at the end",
         [](Window& w, ClipTrimEditor& e) {
             // The stop is typed first, so the start of 1 then equals the stop instead of lying
             // before it.
             w.type(e.stopFields()[2], "1");
             w.type(e.startFields()[2], "1");
         },
         "1"},
        // The typed value stays as typed: the fields are not held to their units or to the clip.
        {"a typed start past the end", [](Window& w, ClipTrimEditor& e) { w.type(e.startFields()[2], "137"); }, "137"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window for each case, so the written-files counts start from an empty folder.
        Window w({red, green});
        JoinnerWindowController& j = w.controller;
        ASSERT_NO_FATAL_FAILURE(w.add(2));
        c.set(w, *j.trimEditor());
        EXPECT_EQ(j.trimEditor()->startFields()[2]->stringValue(), c.startShown);
        // Both the row and the trim editor show a zero length for the emptied range.
        EXPECT_EQ(j.fileListTableView()->cells().at(0)->cuttedTimeLabel()->text(), "00:00:00.00");
        EXPECT_EQ(j.trimEditor()->cutDurationValueLabel()->text(), "00:00:00.00");

        // Asked first, answered Cancel: nothing is written.
        w.answer = 1;
        w.click(j.startJoinnerBtn());
        ASSERT_EQ(w.questions.size(), 1u) << "the join says it leaves the red clip out";
        const QString asked = w.questions.front().informativeText;
        EXPECT_TRUE(asked.contains(QFileInfo(red).fileName())) << asked.toStdString();
        EXPECT_FALSE(asked.contains(QFileInfo(green).fileName())) << asked.toStdString();
        EXPECT_EQ(w.questions.front().buttons.size(), 2);
        EXPECT_FALSE(j.isRunning());
        EXPECT_TRUE(writtenFiles(j).isEmpty());

        // Answered with the first button: the join holds the green clip alone.
        w.answer = 0;
        w.questions.clear();
        w.alerts.clear();
        ASSERT_NO_FATAL_FAILURE(joinAndWait(w, 1));
        EXPECT_EQ(w.finishedDialogs, 1);
        ASSERT_EQ(writtenFiles(j).size(), 1);
        const QString out = j.outputPath() + "/" + writtenFiles(j).first();
        const FfprobeResult probe = ffprobe(out.toStdString());
        ASSERT_TRUE(probe.ok);
        EXPECT_NEAR(probe.duration, 2.0, 0.15) << "the green clip's 2 s, without the red clip's";
        // 0.1 s into the output the centre must read green: red under 60 and green above 90.
        const std::array<int, 3> first = centre(out, 0.1);
        EXPECT_LT(first[0], 60) << "the first picture is green, not red";
        EXPECT_GT(first[1], 90);

        // Every clip holding nothing: said, and nothing is written.
        w.selectRow(1);
        w.type(j.trimEditor()->startFields()[2], "2");
        w.type(j.trimEditor()->stopFields()[2], "2");
        w.questions.clear();
        w.alerts.clear();
        const int finished = w.finishedDialogs;
        w.click(j.startJoinnerBtn());
        // With nothing left to join the window shows one alert naming both files rather than
        // asking a question.
        ASSERT_EQ(w.alerts.size(), 1);
        EXPECT_TRUE(w.alerts.first().contains(QFileInfo(red).fileName())) << w.alerts.first().toStdString();
        EXPECT_TRUE(w.alerts.first().contains(QFileInfo(green).fileName())) << w.alerts.first().toStdString();
        EXPECT_FALSE(j.isRunning());
        EXPECT_EQ(w.finishedDialogs, finished);
        // The one file still there is the one from the earlier join.
        EXPECT_EQ(writtenFiles(j).size(), 1);
    }
}

// The small clip's format is made the output's, then that clip is forgotten, once by Clear and
// once by removing its row. The resolution choice must go with it, and the join must keep the
// large clip's 320x240.
TEST(JoinerClipState, AClipsFormatGoesWhenTheClipGoes) {
    const QString large = QString::fromStdString(colourClip("red", 320, 240, 1));
    const QString small = QString::fromStdString(colourClip("green", 160, 120, 1));
    struct Case {
        const char* what;
        std::function<void(Window&)> forget;
    };
    const Case cases[] = {
        {"Clear",
         [&](Window& w) {
             w.answer = 0; // "Clear List"
             w.click(w.controller.clearBtn());
             ASSERT_TRUE(w.controller.fileList()->isEmpty());
             // The next add now brings only the large clip, so the list after Clear holds just
             // that one.
             w.paths = {large};
             ASSERT_NO_FATAL_FAILURE(w.add(1));
         }},
        {"removing the clip",
         [](Window& w) {
             w.selectRow(1);
             w.click(w.controller.removeBtn());
             ASSERT_EQ(w.controller.fileList()->size(), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w({large, small});
        JoinnerWindowController& j = w.controller;
        ASSERT_NO_FATAL_FAILURE(w.add(2));
        ASSERT_FALSE(OutputSelection::isChosen(j.outputSelection().resolutionSelectTitle()))
            << "the window starts keeping the clips' own size";
        // The format button on row 1, the 160x120 clip, makes that clip the reference and sets the
        // resolution title to its size.
        w.click(j.fileListTableView()->cells().at(1)->defaultoutputformat());
        ASSERT_TRUE(w.clip(1)->defaultFormat());
        ASSERT_EQ(j.outputSelection().resolutionSelectTitle().value_or(QString()), "160x120");

        ASSERT_NO_FATAL_FAILURE(c.forget(w));
        EXPECT_FALSE(OutputSelection::isChosen(j.outputSelection().resolutionSelectTitle()));
        // After the clip goes, every profile button must be usable again.
        for (MOQButton* profile : j.formatBrowser()->functionItemBtn_Childs())
            EXPECT_TRUE(profile->isEnabled()) << "a profile can be chosen again";
        ASSERT_NO_FATAL_FAILURE(joinAndWait(w, 1));
        const FfprobeResult probe = ffprobe((j.outputPath() + "/" + writtenFiles(j).first()).toStdString());
        ASSERT_NE(probe.firstVideo(), nullptr);
        EXPECT_EQ(probe.firstVideo()->width, 320) << "the clip joined keeps its own size";
        EXPECT_EQ(probe.firstVideo()->height, 240);
    }
}

TEST(JoinerClipState, EachVolumeSliderShowsItsOwnClipsVolume) {
    const QString red = QString::fromStdString(colourClip("red", 160, 120, 1));
    const QString green = QString::fromStdString(colourClip("green", 160, 120, 1));
    Window w({red, green});
    JoinnerWindowController& j = w.controller;
    ASSERT_NO_FATAL_FAILURE(w.add(2));
    LQProgressSlider* slider = j.previewBar()->volumeSlider();
    // A click at 15% of the slider's width sets the selected first clip's volume below 0.6.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(int(0.15 * slider->width()), slider->height() / 2));
    w.settle();
    const double quiet = w.clip(0)->volume();
    ASSERT_LT(quiet, 0.6);
    // The slider shows half the volume, so volume 1.0 sits at 0.5 and the slider spans 0 to 2.
    EXPECT_NEAR(slider->progress(), quiet / 2, 1e-6);

    struct Step {
        const char* what;
        int row;
        double volume;
    };
    // Set before the loop, so the later add(3) brings in the red file a second time.
    w.paths = {red};
    for (const Step& s : {Step{"the second clip, never touched", 1, 1.0}, Step{"the first clip again", 0, quiet}}) {
        SCOPED_TRACE(s.what);
        w.selectRow(s.row);
        // Waits for the preview to have a player for the selected row before the slider is read.
        ASSERT_TRUE(WindowShots::waitUntil([&] { return j.previewBar()->player() != nullptr; }, 5000));
        EXPECT_DOUBLE_EQ(w.clip(s.row)->volume(), s.volume);
        EXPECT_NEAR(slider->progress(), s.volume / 2, 1e-6);
    }
    // A clip added later starts at its file's own level.
    ASSERT_NO_FATAL_FAILURE(w.add(3));
    w.selectRow(2);
    ASSERT_TRUE(WindowShots::waitUntil([&] { return j.previewBar()->player() != nullptr; }, 5000));
    EXPECT_DOUBLE_EQ(w.clip(2)->volume(), 1.0);
    EXPECT_NEAR(slider->progress(), 0.5, 1e-6);
}

// A 3 s blue clip gets a start past its end, then Reset. The row's length, the editor's length,
// the start field, the position label and the playhead must then all agree with the preview.
TEST(JoinerClipState, AfterResetTheLengthAndThePlayheadTellTheTruth) {
    Window w({QString::fromStdString(colourClip("blue", 160, 120, 3))});
    JoinnerWindowController& j = w.controller;
    ASSERT_NO_FATAL_FAILURE(w.add(1));
    ClipTrimEditor* e = j.trimEditor();
    ClipPreviewBar* bar = j.previewBar();
    JoinnerCell* row = j.fileListTableView()->cells().at(0);
    // A typed start past the end: the preview goes to the clip's end, the range holds nothing.
    w.type(e->startFields()[2], "137");
    ASSERT_EQ(e->cutDurationValueLabel()->text(), "00:00:00.00");

    w.click(j.trimActions()->resetCutterBtn());
    // The row's cell is looked up again after Reset rather than read through the pointer taken
    // before it.
    row = j.fileListTableView()->cells().at(0);
    EXPECT_EQ(row->cuttedTimeLabel()->text(), "00:00:03.00");
    EXPECT_EQ(e->cutDurationValueLabel()->text(), row->cuttedTimeLabel()->text()) << "the length the row shows";
    // Reset sets the start's seconds field back to "00".
    EXPECT_EQ(e->startFields()[2]->stringValue(), "00");
    const double d = bar->duration();
    ASSERT_GT(d, 0);
    const double now = bar->currentTime();
    EXPECT_EQ(bar->leftTimeLabel()->text(), ShownTime::text(now)) << "the position label reads where the preview is";
    // The playhead is the fraction of the preview's duration already played, e.g. 1.5 s into 3 s
    // gives 0.5, within 0.01.
    EXPECT_NEAR(j.cutProgressView()->progress(), now / d, 0.01) << "the playhead stands where the preview is";
}
