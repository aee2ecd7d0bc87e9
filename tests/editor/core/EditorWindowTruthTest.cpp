// What the editor window shows is what is: the trim fields, the knobs, the time, the picture and what an export
// uses agree after typed times, refusals, a section preview, an export and a load.
#include "EditorWindowTestSupport.h"

#include "EditExportSettings.h"
#include "HelpClass.h"
#include "LQCutProgressView.h"
#include "LQMoviePlayer.h"
#include "LQProgressSlider.h"
#include "LQTextField.h"
#include "TrimPanel.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

#include <algorithm>

namespace {

// 3 s of numbered pictures, 25 a second, a key picture every second.
std::string numberedClip() {
    return MediaFixtures::make("editor_truth_3s.mp4", PictureNumbers::videoSource("25", 3) +
                                                          " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25");
}

// A click on the field, its text replaced by `text`, then `end` (Return or Tab).
void typeInto(LQTextField* field, const QString& text, Qt::Key end = Qt::Key_Return) {
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, end);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QStringList texts(const std::array<LQTextField*, 4>& fields) {
    return {fields[0]->text(), fields[1]->text(), fields[2]->text(), fields[3]->text()};
}

struct LoadedEditor : EditorWindow {
    LoadedEditor() : EditorWindow(ToolItemTypeTrim) {
        add(numberedClip());
        EXPECT_NE(controller->lqPlayer(), nullptr);
        settle();
    }
    TrimPanel& trim() { return *controller->trimPanel(); }
    void settle() {
        EXPECT_TRUE(WindowShots::waitUntil(
            [&] { return controller->lqPlayer() && !controller->lqPlayer()->isSeeking(); }, 5000));
        QCoreApplication::processEvents();
    }
    // The time the preview's time label shows for the picture it shows, and that picture's own time.
    void expectTimeOfShownPicture(const char* when) {
        SCOPED_TRACE(when);
        settle();
        const int picture = shownPictureNumber(*controller->lqPlayer());
        ASSERT_GE(picture, 0);
        const double pictureTime = picture / 25.0;
        EXPECT_EQ(controller->currentTimeLabel()->text().toStdString(),
                  HelpClass::returnTimeToStr(float(pictureTime)).toStdString())
            << "picture " << picture;
        const bool trimMode = !controller->cutProgressView()->isHidden();
        const float knob =
            trimMode ? controller->cutProgressView()->progress() : controller->progressSlider()->progress();
        EXPECT_NEAR(double(knob) * controller->duration(), pictureTime, 0.041) << "picture " << picture;
    }
};

} // namespace

TEST(EditorWindowTruth, AfterLoadingTheTimeIsThatOfThePictureShown) {
    LoadedEditor w;
    w.expectTimeOfShownPicture("loaded");
    EXPECT_EQ(w.controller->currentTimeLabel()->text().toStdString(), "00:00:00.00");
}

TEST(EditorWindowTruth, ARefusedStartGoesBackToTheStartTakenAndTheExportUsesIt) {
    LoadedEditor w;
    EditVideoWindowController& c = *w.controller;
    // As a real alert does, the refusal takes the keyboard focus from the field being typed in.
    Alert::setProvider([&](const AlertRequest& request, QWidget*) {
        w.alerts << request.informativeText;
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        return 0;
    });
    typeInto(w.trim().stopFields()[2], "2");
    typeInto(w.trim().stopFields()[3], "81");
    typeInto(w.trim().startFields()[2], "1");
    typeInto(w.trim().startFields()[3], "37");
    ASSERT_TRUE(w.alerts.isEmpty()) << w.alerts.join(" | ").toStdString();
    // Typed seconds show as every time does, with two digits.
    EXPECT_EQ(texts(w.trim().startFields()), QStringList({"00", "00", "01", "37"}));
    EXPECT_EQ(texts(w.trim().stopFields()), QStringList({"00", "00", "02", "81"}));

    // A start after the end, left with Tab: refused once, and the field shows the start taken before.
    typeInto(w.trim().startFields()[2], "04", Qt::Key_Tab);
    ASSERT_EQ(w.alerts.size(), 1) << w.alerts.join(" | ").toStdString();
    EXPECT_EQ(w.alerts.first(), QStringLiteral("The start must lie before the end."));
    QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : w.window, "10");
    QCoreApplication::processEvents();
    EXPECT_EQ(w.trim().startFields()[2]->text(), "01") << "the refused start stays shown";
    EXPECT_EQ(w.alerts.size(), 1) << "the keys after the refusal ask nothing again";

    // The field, the knobs and the export speak of one start.
    const double d = c.duration();
    EXPECT_NEAR(double(c.cutProgressView()->lowerValue()) * d, 1.37, 0.005);
    EXPECT_NEAR(double(c.cutProgressView()->upperValue()) * d, 2.81, 0.005);
    const EditExportSettings settings = c.exportSettings();
    EXPECT_EQ(settings.cutStartUs, 1370000);
    EXPECT_EQ(settings.cutStopUs, 2810000);
}

TEST(EditorWindowTruth, ThePreviewOfAKeptSectionEndsWithTheSectionAndTypedTimesDoNotStartIt) {
    LoadedEditor w;
    EditVideoWindowController& c = *w.controller;
    typeInto(w.trim().stopFields()[2], "02");
    typeInto(w.trim().startFields()[2], "01");
    EXPECT_FALSE(c.isPlaying()) << "typed times and Return start nothing";

    w.click(w.trim().playTrimBtn());
    ASSERT_TRUE(c.isPlaying());
    int last = -1;
    WindowShots::waitUntil(
        [&] {
            last = std::max(last, shownPictureNumber(*c.lqPlayer()));
            return !c.isPlaying();
        },
        10000);
    ASSERT_FALSE(c.isPlaying()) << "the preview runs on past the section";
    // 1.00 to 2.00 holds pictures 25 to 49; the one at 2.00 may just have come up.
    EXPECT_LE(last, 50);
    EXPECT_GE(last, 45);
    // Back at the section's start: the picture, the time and the knob.
    w.expectTimeOfShownPicture("after the section");
    EXPECT_EQ(shownPictureNumber(*c.lqPlayer()), 25);
}

TEST(EditorWindowTruth, AfterAnExportTheKnobTheTimeAndThePictureShowOnePlace) {
    LoadedEditor w;
    EditVideoWindowController& c = *w.controller;
    typeInto(w.trim().stopFields()[2], "02");
    typeInto(w.trim().startFields()[2], "01");
    // The picture at about 2.5 s, past the range, chosen on the seek slider of another mode.
    w.click(c.toolButton(ToolItemTypeCrop));
    LQProgressSlider* slider = c.progressSlider();
    const QPoint at(int(slider->width() * 0.83), slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
    w.click(c.toolButton(ToolItemTypeTrim));
    w.expectTimeOfShownPicture("before the export");
    const QString before = c.currentTimeLabel()->text();
    ASSERT_GT(c.currentTime(), 2.2);

    c.setOutputPath(QString::fromStdString(MediaFixtures::freshDir("editor_truth_export")));
    w.click(c.startExportBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.isRunning() && !c.jobRunner().isBusy(); }, 60000));
    ASSERT_TRUE(w.alerts.isEmpty()) << w.alerts.join(" | ").toStdString();
    ASSERT_EQ(QDir(c.outputPath()).entryList(QDir::Files).size(), 1);
    w.expectTimeOfShownPicture("after the export");
    EXPECT_EQ(c.currentTimeLabel()->text(), before);
}
