#include "../core/EditorWindowTestSupport.h"
#include "AdjustPanel.h"
#include "CropPanel.h"
#include "CropRotateEditor.h"
#include "CropTestSupport.h"
#include "LQMoviePlayer.h"
#include "LQTextField.h"
#include "LQUICliper.h"
#include "LabelField.h"
#include "ResourceBundle.h"
#include "ToolItemType.h"
#include "ViewFrame.h"

#include <QDir>
#include <QMouseEvent>

namespace {

// A left-button drag on the overlay from one of its points to another (the overlay's points, y up).
void drag(LQUICliper* overlay, ViewPoint from, ViewPoint to) {
    const QPoint a = ViewFrame::pointToQt(overlay, from).toPoint(), b = ViewFrame::pointToQt(overlay, to).toPoint();
    QTest::mousePress(overlay, Qt::LeftButton, {}, a);
    for (int i = 1; i <= 4; ++i) {
        const QPointF p = a + (b - a) * (i / 4.0);
        QMouseEvent move(QEvent::MouseMove, p, overlay->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(overlay, &move);
    }
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, b);
    QCoreApplication::processEvents();
}

bool clickAndWait(EditorWindow& w, MOQButton* button, const std::function<bool()>& done) {
    w.click(button);
    return WindowShots::waitUntil(done, 5000);
}

} // namespace

TEST(CropWindow, EndToEndCropTurnMirrorAndExportAPhoneClip) {
    EditorWindow w(ToolItemTypeCrop);
    EditVideoWindowController& c = *w.controller;
    const std::string clip = CropClips::phone();
    w.add(clip);
    ASSERT_NE(c.fileData(), nullptr);
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.lqPlayer()->isSeeking(); }, 5000));
    CropRotateEditor& crop = *c.crop();
    LQUICliper* overlay = crop.cliper();
    ASSERT_NE(overlay, nullptr);
    // Crop mode: the overlay lies exactly over the upright picture.
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->parentWidget(), c.lqPlayer()->view());
    EXPECT_EQ(ViewFrame::frame(overlay), c.videoRect());
    const ViewSize upright = c.videoSize();
    EXPECT_LT(upright.width, upright.height) << "the phone clip stands upright";
    EXPECT_EQ(crop.cropView()->_original_SizeLabel->stringValue(),
              QString("%1 x %2").arg(upright.width).arg(upright.height));

    // Drag the top-right corner a quarter in and the box up from the bottom a little.
    const ViewRect frame = overlay->oFrame();
    drag(overlay, {frame.width - 2, frame.height - 2}, {frame.width * 0.75, frame.height * 0.75});
    drag(overlay, {frame.width * 0.375, 1}, {frame.width * 0.375, frame.height * 0.1});
    RECT m = crop.convertCropSize();
    EXPECT_NEAR(m.right, upright.width / 4, 2);
    EXPECT_NEAR(m.top, upright.height / 4, 2);
    EXPECT_NEAR(m.bottom, upright.height / 10, 2);
    EXPECT_EQ(m.left, 0);
    WindowShots::save(w.window, "editor_crop_mode");

    // A resize of the window keeps the crop on the picture.
    w.window->resize(w.window->width() + 120, w.window->height() + 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(ViewFrame::frame(overlay), c.videoRect());
    EXPECT_NEAR(crop.convertCropSize().right, m.right, 2);
    EXPECT_NEAR(crop.convertCropSize().top, m.top, 2);

    // Rotate mode: the crop is fixed, the overlay hidden; a quarter turn right starts the crop afresh and the
    // mirror acts on the turned picture.
    w.click(c.toolButton(ToolItemTypeRotate));
    EXPECT_FALSE(overlay->isVisible());
    AdjustPanel* rotate = crop.adjustView();
    ASSERT_TRUE(clickAndWait(w, rotate->_right_ratioBtn, [&] { return crop.playerRotateAngle() == 90; }));
    ASSERT_TRUE(clickAndWait(w, rotate->_horizontal_mirrorBtn, [&] { return crop.vFlip() == 1; }));
    EXPECT_EQ(c.videoSize(), (ViewSize{upright.height, upright.width}));
    EXPECT_EQ(c.lqPlayer()->edits().settings().rotateAngle.value_or(0), 90);
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.lqPlayer()->isSeeking(); }, 5000));
    WindowShots::save(w.window, "editor_rotate_mode");

    // Back in the crop mode the overlay lies over the turned picture; crop its left third by the number field.
    w.click(c.toolButton(ToolItemTypeCrop));
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(ViewFrame::frame(overlay), c.videoRect());
    LQTextField* left = crop.cropView()->_cropLeftField;
    LQTextField* width = crop.cropView()->_cropWidthField;
    const int third = int(c.videoSize().width) / 3 & ~1;
    width->setStringValue(QString::number(int(c.videoSize().width) - third));
    crop.controlTextShouldEndEditing(width);
    left->setStringValue(QString::number(third));
    crop.controlTextShouldEndEditing(left);
    m = crop.convertCropSize();
    EXPECT_NEAR(m.left, third, 2);
    EXPECT_EQ(m.right, 0);
    WindowShots::save(w.window, "editor_crop_mode_turned");

    // Start: the window's export, checked against the preview's edits.
    const QString folder = QString::fromStdString(MediaFixtures::freshDir("crop_window"));
    c.setOutputPath(folder);
    const CropRotateSettings taken = crop.exportSettings();
    w.click(c.startExportBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return c.isRunning(); }, 5000));
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.jobRunner().isBusy(); }, 60000));
    const QStringList outputs = QDir(folder).entryList({"*.mp4"}, QDir::Files);
    ASSERT_EQ(outputs.size(), 1);
    const std::string out = (folder + "/" + outputs.first()).toStdString();
    const QImage expected = CropClips::edited(CropClips::ffmpegFrame(clip, 0.5), taken.hFlip, taken.vFlip,
                                              taken.rotateAngle, taken.convertCropSize);
    const FfprobeResult probe = ffprobe(out);
    ASSERT_TRUE(probe.ok);
    ASSERT_TRUE(probe.firstVideo());
    EXPECT_EQ(probe.firstVideo()->width, expected.width());
    EXPECT_EQ(probe.firstVideo()->height, expected.height());
    EXPECT_NEAR(probe.duration, 2.0, 0.1);
    EXPECT_LT(CropClips::meanDifference(CropClips::ffmpegFrame(out, 0.5), expected), 6.0);
}

namespace {

// Types a number into a crop field as a person does: a click, the old value replaced, Return.
void typeNumber(LQTextField* field, int value) {
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    QTest::keyClicks(field, QString::number(value));
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
}

bool isBlue(QRgb p) {
    return qBlue(p) > 180 && qRed(p) < 80 && qGreen(p) < 80;
}

} // namespace

TEST(CropWindow, ATypedSizeThatMovesAMarginSaysWhy) {
    const std::string clip = MediaFixtures::make(
        "crop_plain_640x360.mp4",
        "-f lavfi -i color=c=blue:s=640x360:r=25:d=1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
    EditorWindow w(ToolItemTypeCrop);
    w.add(clip);
    ASSERT_NE(w.controller->fileData(), nullptr);
    CropRotateEditor& crop = *w.controller->crop();
    CropPanel& panel = *crop.cropView();
    ASSERT_EQ(panel._cropTopField->stringValue().toInt(), 0);
    const QString keepsBottom = ResourceBundle::localizedStringForKey("cropTopKeepsBottomNote");
    const QString topInside = ResourceBundle::localizedStringForKey("cropTopKeptInsideNote");
    struct Case {
        LQTextField* field;
        int typed;
        int top;      // what Top shows then
        QString note; // what the panel says
    } cases[] = {
        // A smaller height keeps the bottom edge: Top moves down, and says so.
        {panel._cropHeightField, 240, 120, keepsBottom.arg(0).arg(120)},
        {panel._cropTopField, 16, 16, {}},
        // A taller height than fits under Top 16 keeps the crop inside the picture.
        {panel._cropHeightField, 360, 0, topInside.arg(16).arg(0)},
        // A width leaves Top alone.
        {panel._cropWidthField, 400, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.typed));
        typeNumber(k.field, k.typed);
        EXPECT_EQ(k.field->stringValue().toInt(), k.typed);
        EXPECT_EQ(panel._cropTopField->stringValue().toInt(), k.top);
        EXPECT_EQ(panel._cropFieldNote->text().toStdString(), k.note.toStdString());
        const RECT m = crop.convertCropSize();
        EXPECT_EQ(m.top, k.top) << "what Top shows is what the export crops";
    }
}

TEST(CropWindow, TypedNumbersAreKeptOrTheFieldSaysWhyTheyMoved) {
    // 640 x 360, blue, with a red band over its top 16 rows and a green one over its left 100 columns.
    const std::string clip =
        MediaFixtures::make("crop_bands_640x360.mp4", "-f lavfi -i color=c=blue:s=640x360:r=25:d=2 -vf "
                                                      "\"drawbox=x=0:y=0:w=640:h=16:color=red:t=fill,"
                                                      "drawbox=x=0:y=16:w=100:h=344:color=0x00ff00:t=fill\" "
                                                      "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 10");
    EditorWindow w(ToolItemTypeCrop);
    EditVideoWindowController& c = *w.controller;
    w.add(clip);
    ASSERT_NE(c.fileData(), nullptr);
    CropRotateEditor& crop = *c.crop();
    CropPanel& panel = *crop.cropView();
    ASSERT_TRUE(panel._cropTopField->isEnabled());
    typeNumber(panel._cropWidthField, 400);
    typeNumber(panel._cropHeightField, 240);

    const QString even = ResourceBundle::localizedStringForKey("cropFieldMadeEvenNote");
    const QString inside = ResourceBundle::localizedStringForKey("cropFieldKeptInsideNote");
    const QString leftInside = ResourceBundle::localizedStringForKey("cropLeftKeptInsideNote");
    struct Case {
        LQTextField* field;
        int typed, shown;
        QString note;       // empty: the typed number stands
        QString other = {}; // what the panel adds on another field the typed one moved
    } cases[] = {
        {panel._cropTopField, 16, 16, {}},
        {panel._cropTopField, 20, 20, {}},
        {panel._cropTopField, 100, 100, {}},
        {panel._cropTopField, 15, 14, even.arg(15).arg(14)},
        {panel._cropTopField, 200, 120, inside.arg(200).arg(120)},
        {panel._cropLeftField, 33, 32, even.arg(33).arg(32)},
        {panel._cropLeftField, 300, 240, inside.arg(300).arg(240)},
        // The wider crop no longer fits right of Left 240: Left moves, and says so too.
        {panel._cropWidthField, 401, 402, even.arg(401).arg(402), leftInside.arg(240).arg(238)},
        {panel._cropWidthField, 400, 400, {}},
        {panel._cropHeightField, 240, 240, {}},
        {panel._cropLeftField, 100, 100, {}},
        {panel._cropTopField, 16, 16, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.typed));
        typeNumber(k.field, k.typed);
        EXPECT_EQ(k.field->stringValue().toInt(), k.shown);
        EXPECT_EQ(panel._cropFieldNote->text().toStdString(),
                  (k.other.isEmpty() ? k.note : k.note + " " + k.other).toStdString());
        EXPECT_EQ(k.field->toolTip().toStdString(), k.note.toStdString());
        // What the fields say is what the export cuts.
        const RECT m = crop.convertCropSize();
        EXPECT_EQ(m.top, panel._cropTopField->stringValue().toInt());
        EXPECT_EQ(m.left, panel._cropLeftField->stringValue().toInt());
        EXPECT_EQ(640 - m.left - m.right, panel._cropWidthField->stringValue().toInt());
        EXPECT_EQ(360 - m.top - m.bottom, panel._cropHeightField->stringValue().toInt());
    }
    EXPECT_TRUE(panel._cropFieldNote->isVisible());
    WindowShots::save(w.window, "editor_crop_typed");

    // Leaving for the rotation fixes the crop the overlay shows: the typed numbers still.
    w.click(c.toolButton(ToolItemTypeRotate));
    w.click(c.toolButton(ToolItemTypeCrop));
    EXPECT_EQ(panel._cropTopField->stringValue().toStdString(), "16");
    EXPECT_EQ(panel._cropLeftField->stringValue().toStdString(), "100");

    const QString folder = QString::fromStdString(MediaFixtures::freshDir("crop_typed"));
    c.setOutputPath(folder);
    w.click(c.startExportBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.isRunning() && !c.jobRunner().isBusy(); }, 60000));
    const QStringList outputs = QDir(folder).entryList({"*.mp4"}, QDir::Files);
    ASSERT_EQ(outputs.size(), 1);
    const std::string out = (folder + "/" + outputs.first()).toStdString();
    const FfprobeResult probe = ffprobe(out);
    ASSERT_TRUE(probe.ok);
    ASSERT_TRUE(probe.firstVideo());
    EXPECT_EQ(probe.firstVideo()->width, 400);
    EXPECT_EQ(probe.firstVideo()->height, 240);
    // Cut at 16 from the top and 100 from the left: neither band is left.
    const QImage frame = CropClips::ffmpegFrame(out, 0.5);
    ASSERT_FALSE(frame.isNull());
    for (const QPoint& p : {QPoint(200, 0), QPoint(200, 1), QPoint(0, 120), QPoint(1, 120)})
        EXPECT_TRUE(isBlue(frame.pixel(p))) << p.x() << "," << p.y() << " " << std::hex << frame.pixel(p);
}

namespace {

// One second of DV PAL: 720x576 at 25 fps, 16-bit stereo sound at 48 kHz.
std::string dvPalClip() {
    return MediaFixtures::make("crop_dv_pal.dv", "-f lavfi -i testsrc2=size=720x576:rate=25:duration=1 -f lavfi -i "
                                                 "sine=frequency=440:sample_rate=48000:duration=1 -c:v dvvideo "
                                                 "-pix_fmt yuv420p -c:a pcm_s16le -ac 2 -shortest -f dv");
}

} // namespace

// DV takes a few frame sizes only and a .dv holds nothing but DV: the window writes a crop of a .dv, its output
// choices left at the source's, into a .mov of the cropped size, instead of failing and writing nothing.
TEST(CropWindow, ACropOfADvFileIsWrittenIntoAMov) {
    EditorWindow w(ToolItemTypeCrop);
    EditVideoWindowController& c = *w.controller;
    w.add(dvPalClip());
    ASSERT_NE(c.fileData(), nullptr);
    CropPanel& panel = *c.crop()->cropView();
    ASSERT_TRUE(panel._cropTopField->isEnabled());
    typeNumber(panel._cropHeightField, 544);
    typeNumber(panel._cropTopField, 16);
    ASSERT_EQ(panel._cropHeightField->stringValue().toInt(), 544);

    const QString folder = QString::fromStdString(MediaFixtures::freshDir("crop_dv"));
    c.setOutputPath(folder);
    w.click(c.startExportBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.isRunning() && !c.jobRunner().isBusy(); }, 60000));
    const QStringList outputs = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(outputs.size(), 1) << outputs.join(' ').toStdString();
    EXPECT_TRUE(outputs.first().endsWith(".mov")) << outputs.first().toStdString();
    const FfprobeResult probe = ffprobe((folder + "/" + outputs.first()).toStdString());
    ASSERT_TRUE(probe.ok);
    ASSERT_TRUE(probe.firstVideo());
    EXPECT_EQ(probe.firstVideo()->width, 720);
    EXPECT_EQ(probe.firstVideo()->height, 544);
    EXPECT_EQ(probe.firstVideo()->codecName, "h264");
    EXPECT_NEAR(probe.duration, 1.0, 0.1);
}

namespace {

// One second of MPEG-2 in a transport stream, 480x360 stored with pixels 4:3 wide: shown 640x360 (16:9), as an
// HDV recording's 1440x1080 is.
std::string widePixelsClip() {
    return MediaFixtures::make("crop_wide_pixels.m2t",
                               "-f lavfi -i testsrc2=size=480x360:rate=25:duration=1 -f lavfi -i "
                               "sine=frequency=440:sample_rate=48000:duration=1 -vf setsar=4/3 -c:v mpeg2video "
                               "-b:v 2M -c:a mp2 -ac 2 -shortest -f mpegts");
}

// Start in the window, writing into a fresh folder; the one file written, or "" (a failure) when there is not one.
std::string exportOnce(EditorWindow& w, const std::string& prefix) {
    EditVideoWindowController& c = *w.controller;
    const QString folder = QString::fromStdString(MediaFixtures::freshDir(prefix));
    c.setOutputPath(folder);
    w.click(c.startExportBtn());
    EXPECT_TRUE(WindowShots::waitUntil([&] { return !c.isRunning() && !c.jobRunner().isBusy(); }, 60000));
    const QStringList outputs = QDir(folder).entryList(QDir::Files);
    EXPECT_EQ(outputs.size(), 1) << outputs.join(' ').toStdString();
    return outputs.size() == 1 ? (folder + "/" + outputs.first()).toStdString() : std::string();
}

} // namespace

// On a file whose pixels are not square, the overlay lies on the picture as the preview shows it (at its display
// aspect), the numbers count stored pixels, the box is drawn where those pixels are shown, and the output is those
// pixels keeping their shape. Before, the overlay was a 4:3 box in the middle of the 16:9 picture, so the frame
// drawn stood elsewhere than the pixels written.
TEST(CropWindow, ACropOfWidePixelsIsOneRectangleOnScreenInTheFieldsAndInTheFile) {
    EditorWindow w(ToolItemTypeCrop);
    EditVideoWindowController& c = *w.controller;
    w.add(widePixelsClip());
    ASSERT_NE(c.fileData(), nullptr);
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.lqPlayer()->isSeeking(); }, 5000));
    CropRotateEditor& crop = *c.crop();
    LQUICliper* overlay = crop.cliper();
    ASSERT_NE(overlay, nullptr);
    const ViewRect frame = ViewFrame::frame(overlay);
    EXPECT_NEAR(frame.width / frame.height, 16.0 / 9.0, 0.02) << frame.width << " x " << frame.height;
    EXPECT_EQ(frame, c.videoRect());
    EXPECT_EQ(c.videoSize(), (ViewSize{480, 360})) << "the numbers count stored pixels";

    CropPanel& panel = *crop.cropView();
    typeNumber(panel._cropWidthField, 400);
    typeNumber(panel._cropHeightField, 300);
    typeNumber(panel._cropLeftField, 40);
    typeNumber(panel._cropTopField, 16);
    const RECT m = crop.convertCropSize();
    EXPECT_EQ(m.left, 40);
    EXPECT_EQ(m.top, 16);
    EXPECT_EQ(480 - m.left - m.right, 400);
    EXPECT_EQ(360 - m.top - m.bottom, 300);
    // The box drawn covers the same fractions of the shown picture as the pixels do of the stored one.
    const ViewRect box = overlay->getclipRectFrame();
    const ViewRect inside = overlay->oFrame();
    EXPECT_NEAR(box.x / inside.width, 40.0 / 480, 0.01);
    EXPECT_NEAR(box.width / inside.width, 400.0 / 480, 0.01);
    EXPECT_NEAR(box.height / inside.height, 300.0 / 360, 0.01);
    EXPECT_NEAR((inside.height - box.y - box.height) / inside.height, 16.0 / 360, 0.01) << "counted from the top";
    WindowShots::save(w.window, "editor_crop_wide_pixels");

    const std::string out = exportOnce(w, "crop_wide_pixels");
    ASSERT_FALSE(out.empty());
    const FfprobeResult probe = ffprobe(out);
    ASSERT_TRUE(probe.ok);
    ASSERT_TRUE(probe.firstVideo());
    EXPECT_EQ(probe.firstVideo()->width, 400);
    EXPECT_EQ(probe.firstVideo()->height, 300);
    EXPECT_EQ(probe.firstVideo()->sampleAspectRatio, "4:3") << "the pixels keep their shape";
}

// A picture of an odd size (FFV1 641 x 361, as a lossless capture may be): each crop the fields show - a box
// dragged on the overlay, typed numbers, the whole picture after Reset - is the size written. Before, the right and
// bottom margins went down to even on their way to the engine, so each output was a pixel wider and taller than
// the fields said (334 x 360 shown, 335 x 361 written; 640 x 360 shown after Reset, 641 x 361 written when copied).
TEST(CropWindow, AnOddSizedPictureIsWrittenAtTheSizeTheFieldsShow) {
    const std::string clip = MediaFixtures::make(
        "crop_odd_641x361_444.mkv",
        "-f lavfi -i testsrc2=size=640x360:rate=10:duration=0.5 -vf scale=641:361 -c:v ffv1 -pix_fmt yuv444p");
    EditorWindow w(ToolItemTypeCrop);
    EditVideoWindowController& c = *w.controller;
    w.add(clip);
    ASSERT_NE(c.fileData(), nullptr);
    ASSERT_TRUE(WindowShots::waitUntil([&] { return !c.lqPlayer()->isSeeking(); }, 5000));
    CropRotateEditor& crop = *c.crop();
    CropPanel& panel = *crop.cropView();
    LQUICliper* overlay = crop.cliper();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(panel._cropTopField->isEnabled());
    ASSERT_EQ(c.videoSize(), (ViewSize{641, 361})) << "the clip must be of an odd size for this test";
    const struct {
        const char* what;
        std::function<void()> set;
    } cases[] = {
        {"a box dragged in from the top-right corner",
         [&] {
             const ViewRect frame = overlay->oFrame();
             drag(overlay, {frame.width - 2, frame.height - 2}, {frame.width * 0.52, frame.height - 2});
         }},
        {"400 x 300 typed at Top 60",
         [&] {
             typeNumber(panel._cropWidthField, 400);
             typeNumber(panel._cropHeightField, 300);
             typeNumber(panel._cropTopField, 60);
         }},
        {"Reset", [&] { w.click(panel._edit_cropCancelBtn); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        k.set();
        const int shownWidth = panel._cropWidthField->stringValue().toInt();
        const int shownHeight = panel._cropHeightField->stringValue().toInt();
        const std::string out = exportOnce(w, "crop_odd");
        ASSERT_FALSE(out.empty());
        const FfprobeResult probe = ffprobe(out);
        ASSERT_TRUE(probe.ok);
        ASSERT_TRUE(probe.firstVideo());
        EXPECT_EQ(probe.firstVideo()->width, shownWidth);
        EXPECT_EQ(probe.firstVideo()->height, shownHeight);
    }
    EXPECT_EQ(panel._cropWidthField->stringValue(), "640") << "after Reset the whole picture at an even size";
    EXPECT_EQ(panel._cropHeightField->stringValue(), "360");
}
