/*
 * Tests smaller habits of the editor window across its seven tool modes. The tests cover sound
 * removal surviving a seek, buttons that follow state or carry tooltips, crop fields reset by a
 * new file, layout and wheel scrolling on a low window, and the look of a row being renamed. Each
 * test builds an EditorWindow in a chosen mode, usually loads a fixture, then drives it with QTest
 * mouse and key events or direct controller calls. It checks the controller, its widgets or the
 * alerts the window collected. The helpers press and release sliders at a fraction of their width,
 * type into fields as a person does, and hand wheel turns to the application's notify. That last
 * helper lets a turn climb through parents the way the window system's turns do.
 */
#include "EditorWindowTestSupport.h"

#include "AdjustPanel.h"
#include "CropPanel.h"
#include "CropRotateEditor.h"
#include "EffectEditor.h"
#include "EffectPanel.h"
#include "EffectTableCellView.h"
#include "HelpClass.h"
#include "LQCutProgressView.h"
#include "LQMoviePlayer.h"
#include "LQProgressSlider.h"
#include "LQTextField.h"
#include "LQWaterView.h"
#include "LabelField.h"
#include "LayoutCheck.h"
#include "MusicEditor.h"
#include "MusicPanel.h"
#include "ResourceBundle.h"
#include "TrimPanel.h"
#include "ViewFrame.h"
#include "WaterMarkCellItemView.h"
#include "WatermarkEditor.h"
#include "WatermarkPanel.h"
#include "Workspace.h"
#include "support/MediaFixtures.h"
#include "support/PictureNumbers.h"
#include <QComboBox>
#include <QLineEdit>

#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

namespace {

// Covers all seven tool modes, for loops that must visit every panel.
const qint64 kModes[] = {ToolItemTypeTrim,      ToolItemTypeRotate,   ToolItemTypeCrop, ToolItemTypeEffect,
                         ToolItemTypeWatermark, ToolItemTypeSubtitle, ToolItemTypeMusic};

QString localized(const char* key) {
    return ResourceBundle::localizedStringForKey(QString::fromLatin1(key));
}

// Reads whether the preview's edit settings have the file's own sound turned off. This is what
// playback actually uses, rather than the music panel's state.
bool mainSoundDisabled(const EditVideoWindowController& c) {
    return c.lqPlayer()->edits().settings().mainAudioDisabled;
}

// Presses the slider at a fraction of its width, and releases it there.
void pressSlider(LQProgressSlider* slider, double at) {
    // A fraction of 0.5 presses at half the width, at the vertical middle. Events are processed so
    // the slider's handlers have run before the test reads any state.
    const QPoint point(int(slider->width() * at), slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, point);
    QCoreApplication::processEvents();
}
// Kept apart from the press so a test can check state while the slider is held.
void releaseSlider(LQProgressSlider* slider, double at) {
    const QPoint point(int(slider->width() * at), slider->height() / 2);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, point);
    QCoreApplication::processEvents();
}

// Ctrl+A selects the old text so the typed text replaces it, and Return commits the value.
void typeInto(LQTextField* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace

TEST(EditorWindowHabits, ReleasingTheSeekSliderKeepsTheFilesSoundOffWhileItIsRemoved) {
    EditorWindow w(ToolItemTypeMusic);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::mp4());
    ASSERT_NE(c.lqPlayer(), nullptr);
    // The sound is removed in music mode, then playback starts from effect mode. The press and
    // release of the seek slider must not turn the sound back on.
    w.click(c.music()->panel()->removeOriginalmusicBtn);
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.music()->removesOriginalSound(); }, 2000));
    w.click(c.toolButton(ToolItemTypeEffect));
    c.play();
    ASSERT_TRUE(mainSoundDisabled(c));
    pressSlider(c.progressSlider(), 0.5);
    releaseSlider(c.progressSlider(), 0.5);
    EXPECT_TRUE(c.isPlaying());
    EXPECT_TRUE(mainSoundDisabled(c)) << "the release follows the same rule as play";
    c.pause();
}

TEST(EditorWindowHabits, RemoveOriginalMusicWaitsForAFile) {
    EditorWindow w(ToolItemTypeMusic);
    EditVideoWindowController& c = *w.controller;
    MOQButton* remove = c.music()->panel()->removeOriginalmusicBtn;
    EXPECT_FALSE(remove->isEnabled()) << "a tick now would reach the next file's preview and export unseen";
    // The introduction stands in the player's place, each of its steps whole.
    EXPECT_EQ(LayoutCheck::expectFits(c.musicRightView()), 0);
    // Each step label must be at least as tall as its text needs at its width, so no line is
    // clipped. It must also start at or below the previous label's bottom edge, so the steps do
    // not overlap.
    const auto& steps = c.music()->panel()->toolMusicNofileDescLabels;
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_GE(steps[i]->height(), steps[i]->heightForWidth(steps[i]->width())) << "step " << i << " whole";
        if (i > 0) {
            EXPECT_LE(steps[i - 1]->geometry().bottom(), steps[i]->geometry().top()) << "step " << i << " below";
        }
    }
    WindowShots::save(w.window, "editor-music-no-file");
    w.add(MediaFixtures::mp4());
    // Loading a file is what enables the button.
    EXPECT_TRUE(remove->isEnabled());
}

TEST(EditorWindowHabits, TheTrimPlayButtonShowsPauseWhilePlayingWhateverStartedIt) {
    EditorWindow w(ToolItemTypeTrim);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::mp4());
    MOQButton* play = c.trimPanel()->playTrimBtn();
    EXPECT_FALSE(play->selected());
    w.click(play);
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.isPlaying(); }, 2000));
    // Playback started from the trim button selects it, and stopping it from there deselects it.
    EXPECT_TRUE(play->selected());
    w.click(play);
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.isPlaying(); }, 2000));
    EXPECT_FALSE(play->selected());
    c.play(); // the window's own play button
    EXPECT_TRUE(play->selected());
    c.pause();
    EXPECT_FALSE(play->selected());
}

TEST(EditorWindowHabits, PressingTheTransparencySliderHoldsAPlayingPreviewUntilTheRelease) {
    // A one-frame 40x20 red picture to use as the watermark.
    const std::string picture = MediaFixtures::make("habits_red.png", "-f lavfi -i color=c=red:s=40x20 -frames:v 1");
    EditorWindow w(ToolItemTypeWatermark);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::mp4());
    ASSERT_TRUE(c.watermarks()->addFile(QString::fromStdString(picture)));
    LQProgressSlider* transparency = c.watermarks()->waterView()->wmAlphaProgressView;
    c.play();
    ASSERT_EQ(c.lqPlayer()->playerStatus(), LQMoviePlayer::Playing);
    ASSERT_FALSE(transparency->disable()) << "the slider can be pressed while the preview plays";
    pressSlider(transparency, 0.6);
    // While the slider is held, the player is paused but the controller still counts as playing,
    // which is what lets the release resume playback.
    EXPECT_EQ(c.lqPlayer()->playerStatus(), LQMoviePlayer::Paused) << "held still while pressed";
    EXPECT_TRUE(c.isPlaying());
    // The press alone must move the transparency above 40, not only the release.
    EXPECT_GT(c.watermarks()->waterMarkList().at(0)->waterAlph(), 40) << "the press moved the thumb";
    releaseSlider(transparency, 0.6);
    EXPECT_EQ(c.lqPlayer()->playerStatus(), LQMoviePlayer::Playing) << "and playing again at the release";
    c.pause();
}

TEST(EditorWindowHabits, EveryIconOnlyButtonSaysWhatItDoes) {
    EditorWindow w(ToolItemTypeTrim);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::mp4());
    for (qint64 mode : kModes) {
        w.click(c.toolButton(mode));
        for (MOQButton* button : w.window->findChildren<MOQButton*>()) {
            // Hidden buttons and buttons with a visible title are skipped. Every remaining
            // icon-only button needs a tooltip, and the failure message gives its position and
            // object name so it can be found.
            if (!button->isVisible() || !button->contentTitle().trimmed().isEmpty())
                continue;
            EXPECT_FALSE(button->toolTip().isEmpty())
                << "mode " << mode << ": the button at " << button->mapTo(w.window, QPoint(0, 0)).x() << ","
                << button->mapTo(w.window, QPoint(0, 0)).y() << " (" << button->objectName().toStdString() << ")";
        }
    }
}

TEST(EditorWindowHabits, TheOutputFolderButtonShowsTheFolder) {
    EditorWindow w(ToolItemTypeCrop);
    EditVideoWindowController& c = *w.controller;
    QStringList revealed;
    // Replaces the reveal action with one that records the path, so the test opens no folder and
    // can check what was asked for.
    Workspace::setRevealHandler([&](const QString& path) {
        revealed << path;
        return true;
    });
    ASSERT_NE(c.scrFolderBtn(), nullptr);
    EXPECT_FALSE(c.scrFolderBtn()->toolTip().isEmpty());
    w.click(c.scrFolderBtn());
    // Exactly one reveal, of the output folder.
    EXPECT_EQ(revealed, QStringList{c.outputPath()});
}

TEST(EditorWindowHabits, StartWithNothingLoadedSaysWhy) {
    EditorWindow w(ToolItemTypeEffect);
    EditVideoWindowController& c = *w.controller;
    w.click(c.startExportBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !w.alerts.isEmpty(); }, 2000));
    EXPECT_EQ(w.alerts, QStringList{localized("StartWithoutFileMessage")});
    EXPECT_FALSE(c.isRunning());
}

TEST(EditorWindowHabits, ANewFileStartsTheCropFieldsOverItsWholePicture) {
    EditorWindow w(ToolItemTypeCrop);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::mp4());
    CropPanel& panel = *c.crop()->cropView();
    // Non-default crop values from the first file, checked to have taken before the second file
    // loads.
    typeInto(panel._cropWidthField, "200");
    typeInto(panel._cropHeightField, "100");
    typeInto(panel._cropTopField, "40");
    typeInto(panel._cropLeftField, "50");
    ASSERT_EQ(panel._cropTopField->stringValue(), "40");
    ASSERT_EQ(panel._cropLeftField->stringValue(), "50");
    w.add(MediaFixtures::noAudio());
    const ViewSize picture = c.videoSize();
    // A new file resets the offsets to 0 and the size to the new picture's full width and height.
    EXPECT_EQ(panel._cropTopField->stringValue(), "0");
    EXPECT_EQ(panel._cropLeftField->stringValue(), "0");
    EXPECT_EQ(panel._cropWidthField->stringValue().toInt(), int(picture.width));
    EXPECT_EQ(panel._cropHeightField->stringValue().toInt(), int(picture.height));
}

TEST(EditorWindowHabits, TheCropIsOutlinedOverTheWatermarkMode) {
    EditorWindow w(ToolItemTypeCrop);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::mp4());
    typeInto(c.crop()->cropView()->_cropWidthField, "100");
    // A crop 100 pixels wide, starting 100 pixels from the left of the picture.
    typeInto(c.crop()->cropView()->_cropLeftField, "100");
    w.click(c.toolButton(ToolItemTypeWatermark));
    LQWaterView* overlay = c.watermarks()->watermarkView();
    ASSERT_NE(overlay, nullptr);
    const ViewRect outline = overlay->cropOutline();
    ASSERT_FALSE(outline.isEmpty());
    // The crop's place on the overlay: 100 pixels in, 100 wide, of the picture's width.
    const double scale = overlay->model().size().width / c.videoSize().width;
    EXPECT_NEAR(outline.x, 100 * scale, 0.5);
    EXPECT_NEAR(outline.width, 100 * scale, 0.5);
    WindowShots::save(w.window, "editor-watermark-crop-outline");
}

TEST(EditorWindowHabits, TheRotateModeHasItsOwnInstructions) {
    EditorWindow w(ToolItemTypeRotate);
    EditVideoWindowController& c = *w.controller;
    const QString rotate = c.crop()->adjustView()->descriptionView->toPlainText();
    const QString crop = c.crop()->cropView()->descriptionView->toPlainText();
    EXPECT_EQ(rotate, localized("rotateDescriptionString"));
    // The rotate panel must not reuse the crop panel's text.
    EXPECT_NE(rotate, crop);
}

TEST(EditorWindowHabits, OnASmallScreenTheWindowFitsAndItsContentScrolls) {
    EditorWindow w(ToolItemTypeTrim);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::mp4());
    // Never asks for more than the screen's room.
    const ViewSize room = c.screenRoom();
    ASSERT_GT(room.height, 0);
    EXPECT_LE(w.window->minimumHeight(), int(room.height));
    EXPECT_LE(w.window->minimumWidth(), int(room.width));
    // A window lower than the layout's minimum (as on a 768-pixel screen): every panel whole, reached by scrolling.
    w.window->setMinimumSize(0, 0);
    w.window->resize(1000, 640);
    QCoreApplication::processEvents();
    QWidget* back = c.backGroundView();
    // The content keeps its full height inside the scroller, so a 640-high window must scroll
    // vertically but not sideways.
    EXPECT_GE(back->height(), 780);
    EXPECT_GT(c.scroller()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(c.scroller()->horizontalScrollBar()->maximum(), 0) << "wide enough: no sideways scrolling";
    for (qint64 mode : kModes) {
        w.click(c.toolButton(mode));
        QWidget* panel = c.panelForMode(mode);
        // Each panel's rectangle, mapped into the content's coordinates, must lie wholly inside
        // it, so scrolling reaches all of it.
        const QRect inBack(panel->mapTo(back, QPoint(0, 0)), panel->size());
        EXPECT_TRUE(back->rect().contains(inBack)) << mode;
    }
    WindowShots::save(w.window, "editor-small-screen");
}

TEST(EditorWindowHabits, TheMouseWheelOverTheEffectListReachesTheList) {
    EditorWindow w(ToolItemTypeEffect);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::mp4());
    QScrollArea* list = c.effects()->effectView()->_filterScrollView;
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0) << "more effects than fit";
    ASSERT_FALSE(c.effects()->effectTableCells().isEmpty());
    // The window system hands a wheel turn to the widget under the pointer and on up through its parents until
    // one takes it; a parent that keeps the mouse to itself would stop it before the list. (A test cannot send a
    // wheel turn as the window system does: Qt passes only those on.)
    for (QWidget* row : c.effects()->effectTableCells()) {
        // Walks from each row up to the list's viewport. A parent along the way that blocks mouse
        // propagation would keep a turn from ever reaching the list.
        for (QWidget* up = row; up && up != list->viewport(); up = up->parentWidget())
            EXPECT_FALSE(up->testAttribute(Qt::WA_NoMousePropagation)) << up->metaObject()->className();
    }
    // The list itself scrolls on a turn.
    QWheelEvent wheel(QPointF(5, 5), list->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers the turn to the viewport alone, which checks that the list scrolls, not
    // how the turn gets there.
    QApplication::sendEvent(list->viewport(), &wheel);
    EXPECT_GT(list->verticalScrollBar()->value(), 0);
}

TEST(EditorWindowHabits, SeveralFilesChosenOpenTheFirstAndNameTheOthers) {
    EditorWindow w(ToolItemTypeCrop);
    EditVideoWindowController& c = *w.controller;
    const QString first = QString::fromStdString(MediaFixtures::mp4());
    // The open dialog is replaced with one that returns two paths. Only the first is loaded, and
    // the second must be named in one alert.
    OpenPanel::setProvider([&](const OpenPanelOptions&, QWidget*) {
        return QStringList{first, QStringLiteral("/nowhere/second clip.mov")};
    });
    w.click(c.addfileButton());
    // The test waits for probing to finish, since the file data appears only after it.
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.isProbing() && c.fileData() != nullptr; }, 15000));
    EXPECT_EQ(c.filePath(), first);
    ASSERT_EQ(w.alerts.size(), 1);
    EXPECT_TRUE(w.alerts.first().contains(QStringLiteral("second clip.mov"))) << w.alerts.first().toStdString();
}

namespace {
// A turn of the wheel as the window system hands it over: to the widget under the pointer, passed on up through
// its parents while none takes it. Returns the widget it was given to.
QWidget* turnWheelAt(QWidget* window, const QPoint& inWindow, int steps) {
    // childAt gives the deepest visible child at the point, or null when there is none; in that
    // case the window itself receives the turn.
    QWidget* under = window->childAt(inWindow);
    if (!under)
        under = window;
    const QPointF local = under->mapFrom(window, QPointF(inWindow));
    // 120 units per step is one notch of angleDelta. A negative value scrolls down, so steps of -3
    // make +360 and scroll back up.
    QWheelEvent wheel(local, window->mapToGlobal(QPointF(inWindow)), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // A spontaneous event is treated as coming from the window system, so Qt passes it on to
    // parents that ignore it.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Straight to the application's delivery: sendEvent() would mark the turn as the program's own, which Qt
    // gives to the one widget only.
    QApplication::instance()->notify(under, &wheel);
    // Returned so a failure can name the class where the turn stopped.
    return under;
}
} // namespace

// On a screen lower than the editor (1366 x 768) the window scrolls to Start and the output row with the wheel
// wherever the pointer is over something that does not scroll itself: a panel, the preview, the tool strip.
TEST(EditorWindowHabits, OnASmallScreenTheWheelScrollsTheWindowWhereNothingUnderItScrolls) {
    EditorWindow w(ToolItemTypeWatermark);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::mp4());
    w.window->setMinimumSize(0, 0);
    // 640 is lower than the layout's minimum, so the window's scroll bar has range.
    w.window->resize(1366, 640);
    QCoreApplication::processEvents();
    QScrollBar* bar = c.scroller()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    struct Place {
        const char* name;
        QWidget* widget;
    };
    for (qint64 mode : {ToolItemTypeWatermark, ToolItemTypeTrim, ToolItemTypeCrop, ToolItemTypeSubtitle}) {
        w.click(c.toolButton(mode));
        ASSERT_GT(bar->maximum(), 0) << w.window->height();
        const Place places[] = {
            {"panel", c.panelForMode(mode)},
            {"preview", c.playerBackView()},
            {"tool strip", c.toolButton(ToolItemTypeTrim)->parentWidget()},
        };
        for (const Place& place : places) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << place.name);
            ASSERT_NE(place.widget, nullptr);
            // Each place starts from the top, so a turn that reaches the window makes the value
            // rise above 0.
            bar->setValue(0);
            // A point of the widget inside the window's visible part, away from any control of its own.
            const QPoint at = place.widget->mapTo(w.window, QPoint(place.widget->width() - 3, 3));
            ASSERT_TRUE(w.window->rect().contains(at));
            QWidget* under = turnWheelAt(w.window, at, 3);
            EXPECT_GT(bar->value(), 0) << "the turn stopped at " << under->metaObject()->className();
            // Three turns back must return exactly to the top, so the scroll per turn is the same
            // both ways.
            turnWheelAt(w.window, at, -3);
            EXPECT_EQ(bar->value(), 0);
        }
    }
    // Scrolled down by the wheel, Start is in view.
    w.click(c.toolButton(ToolItemTypeWatermark));
    // At most 20 single turns, stopping at the bottom, so a turn that never scrolls ends the loop
    // instead of hanging.
    for (int turn = 0; turn < 20 && bar->value() < bar->maximum(); ++turn)
        turnWheelAt(w.window, c.playerBackView()->mapTo(w.window, QPoint(10, 10)), 1);
    EXPECT_EQ(bar->value(), bar->maximum());
    const QRect start(c.startExportBtn()->mapTo(w.window, QPoint(0, 0)), c.startExportBtn()->size());
    // At the bottom, the Start button lies wholly inside the visible window.
    EXPECT_TRUE(w.window->rect().contains(start));
    WindowShots::save(w.window, "editor-small-screen-wheel-to-start");

    // A list that scrolls keeps its wheel: the effect list moves, the window does not.
    w.click(c.toolButton(ToolItemTypeEffect));
    bar->setValue(0);
    QScrollArea* list = c.effects()->effectView()->_filterScrollView;
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
    list->verticalScrollBar()->setValue(0);
    turnWheelAt(w.window, list->viewport()->mapTo(w.window, QPoint(20, 20)), 1);
    EXPECT_GT(list->verticalScrollBar()->value(), 0);
    // The turn over the effect list moves the list, and the window stays at the top.
    EXPECT_EQ(bar->value(), 0);
}

// Renaming a text watermark in its row, inside the editor (whose style sheets take over the look of the controls
// they contain): the name stays on the selected row's blue, in white, readable.
TEST(EditorWindowHabits, ARowBeingRenamedShowsItsNameOnTheRowsColour) {
    EditorWindow w(ToolItemTypeWatermark);
    EditVideoWindowController& c = *w.controller;
    w.add(MediaFixtures::mp4());
    WatermarkPanel* panel = c.watermarks()->waterView();
    // Adds a text watermark, which creates one row in the list.
    w.click(panel->textmarkBtn);
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.watermarks()->waterMarkList().size() == 1; }, 5000));
    QCoreApplication::processEvents();
    const auto rows = panel->waterMarkListScrollView->widget()->findChildren<WaterMarkCellItemView*>();
    ASSERT_EQ(rows.size(), 1);
    WaterMarkCellItemView* row = rows.first();
    QLineEdit* title = row->titleLabel();
    // The window must be active for the click to give the title field keyboard focus.
    w.window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.window));
    QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
    QTest::keyClicks(title, "Logo");
    // The new text only needs to end with "Logo", since the typing is added to whatever the field
    // held.
    ASSERT_TRUE(WindowShots::waitUntil(
        [&] { return c.watermarks()->waterMarkList().at(0)->waterText().endsWith("Logo"); }, 5000));
    ASSERT_TRUE(title->hasFocus());
    // The first pass checks while typing, the second with all text selected, since the selection
    // has its own colours.
    for (bool selectedText : {false, true}) {
        SCOPED_TRACE(selectedText ? "its text selected" : "typing");
        if (selectedText)
            title->selectAll();
        // The row is grabbed as drawn and cut to the title's geometry, so the check sees the field
        // as it appears inside the row.
        const QImage shown = row->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(title->geometry());
        // The glyphs are white-ish, the rest the row's blue (or the selection's colour): few white pixels, some.
        int white = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor p = shown.pixelColor(x, y);
                // A pixel counts as white only when each channel is above 235.
                white += p.red() > 235 && p.green() > 235 && p.blue() > 235;
            }
        // A white background would push the share of white pixels to 0.5 or more. Glyphs that are
        // not drawn would leave the count at 0.
        const double share = double(white) / (shown.width() * shown.height());
        EXPECT_LT(share, 0.5) << "the name's background is white";
        EXPECT_GT(white, 0) << "the name is not drawn";
        if (!selectedText) {
            // This is checked only while typing, because selection colours the text area. The
            // point sits 2 pixels in from the right edge, on the first row, behind any glyph.
            EXPECT_EQ(shown.pixelColor(shown.width() - 2, 1), QColor(105, 168, 219)) << "the row's colour behind it";
        }
    }
    WindowShots::save(w.window, "watermark-row-renaming");
}

TEST(EditorWindowHabits, WhenTheDeletePreviewEndsTheTimeTheKnobAndThePictureAgreeInEveryMode) {
    // 3 s of numbered pictures, 25 a second.
    const std::string clip =
        MediaFixtures::make("editor_numbered_3s.mp4", PictureNumbers::videoSource("25", 3) +
                                                          " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25");
    EditorWindow w(ToolItemTypeTrim);
    EditVideoWindowController& c = *w.controller;
    w.add(clip);
    ASSERT_NE(c.lqPlayer(), nullptr);
    TrimPanel& trim = *c.trimPanel();
    typeInto(trim.startFields()[2], "01");
    typeInto(trim.stopFields()[2], "02");
    // The cut range is held in microseconds: 1 s is 1e6.
    ASSERT_DOUBLE_EQ(trim.cutTimeRange_start(), 1e6);
    ASSERT_DOUBLE_EQ(trim.cutTimeRange_stop(), 2e6);

    // "Delete the selected section" starts the preview, which plays to the end of the file.
    QComboBox* preference = trim.preferenceBtn();
    preference->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the code a
    // user's choice runs and start the preview.
    emit preference->activated(1);
    QCoreApplication::processEvents();
    // The test waits for playback to start, then to end, then for the final seek, so the checks
    // see the rest state.
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.isPlaying(); }, 2000));
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.isPlaying(); }, 15000));
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.lqPlayer()->isSeeking(); }, 5000));

    const double d = c.duration();
    // The list starts and ends in trim, so leaving the mode and coming back is checked as well.
    for (qint64 mode : {ToolItemTypeTrim, ToolItemTypeCrop, ToolItemTypeEffect, ToolItemTypeWatermark,
                        ToolItemTypeRotate, ToolItemTypeSubtitle, ToolItemTypeTrim}) {
        SCOPED_TRACE(mode);
        w.click(c.toolButton(mode));
        ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.lqPlayer()->isSeeking(); }, 5000));
        QCoreApplication::processEvents();
        const int picture = shownPictureNumber(*c.lqPlayer());
        ASSERT_GE(picture, 0);
        // A picture number converts to its time at 25 a second: picture 50 is 2.0 s.
        const double pictureTime = picture / 25.0;
        // Trim mode shows its own progress view; the other modes share the player's slider.
        const float knob = mode == ToolItemTypeTrim ? c.cutProgressView()->progress() : c.progressSlider()->progress();
        EXPECT_EQ(c.currentTimeLabel()->text().toStdString(),
                  HelpClass::returnTimeToStr(float(pictureTime)).toStdString())
            << "picture " << picture;
        // The knob's fraction times the duration must match the picture's time within 0.04 s, one
        // picture at 25 a second.
        EXPECT_NEAR(double(knob) * d, pictureTime, 0.04) << "picture " << picture;
    }
}
