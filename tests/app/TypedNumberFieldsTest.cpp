// The typed number fields of the tool windows as a person uses them: a click on the field showing a value, a typed
// number, Return or Tab; the field shows the typed number and the window keeps it for what it writes. (The time
// fields of the trim, watermark, music, easy cutter and clip lists answer their presses themselves; the control's
// own test covers them.)
#include "../editor/core/EditorWindowTestSupport.h"
#include "../formats/TemporaryUserDefaults.h"
#include "../formats/TextFiles.h"
#include "../splitter/SplitClips.h"

#include "BatchCutterWindowController.h"
#include "CountStepper.h"
#include "CropPanel.h"
#include "CropRotateEditor.h"
#include "JoinnerWindowController.h"
#include "LQTextField.h"
#include "OutputCustomValues.h"
#include "SettingWindowController.h"
#include "SplitProgressView.h"
#include "SplitValuePrompt.h"
#include "SplitWindowController.h"
#include "ToolItemType.h"
#include "UserDefaults.h"
#include "ViewFrame.h"

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A click on the field where a person clicks (its middle), the typed text, and the key that ends the typing.
void typeInto(QLineEdit* field, const QString& typed, Qt::Key end) {
    ASSERT_TRUE(field->isVisible());
    ASSERT_TRUE(field->isEnabled());
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, end);
    settle();
}

struct FieldCase {
    const char* name;
    std::function<QLineEdit*()> field;
    QString shown; // what the field shows before the click (any number when empty)
    QString typed;
    Qt::Key end;
    std::function<long long()> kept; // what the window keeps for what it writes
    long long expected;
};

void check(const FieldCase& k) {
    SCOPED_TRACE(k.name);
    QLineEdit* field = k.field();
    ASSERT_NE(field, nullptr);
    if (!k.shown.isEmpty()) {
        EXPECT_EQ(field->text().toStdString(), k.shown.toStdString());
    }
    EXPECT_FALSE(field->text().isEmpty());
    EXPECT_NE(field->text(), k.typed);
    typeInto(field, k.typed, k.end);
    EXPECT_EQ(field->text().toStdString(), k.typed.toStdString()) << "the typed number replaces the one shown";
    EXPECT_EQ(k.kept(), k.expected);
}

// The darkest pixel of what a field paints, over white where it leaves its background clear.
int darkestPaint(QWidget* field) {
    QImage picture(field->size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    field->render(&picture);
    int darkest = 255;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            darkest = std::min(darkest, qGray(picture.pixel(x, y)));
    return darkest;
}

// The grey the application's palette gives disabled text.
int disabledGrey() {
    return qGray(QApplication::palette("QLineEdit").color(QPalette::Disabled, QPalette::Text).rgb());
}

long long rectWidth(const RECT& margins, int pictureWidth) {
    return pictureWidth - margins.left - margins.right;
}

} // namespace

TEST(TypedNumberFields, AClickAndATypedNumberReplaceTheValueShown) {
    ShellTestEnvironment env;
    TemporaryUserDefaults defaults;

    // The editor's crop fields, on a 320 x 240 clip.
    EditorWindow editor(ToolItemTypeCrop);
    editor.add(splitLevelClip());
    ASSERT_NE(editor.controller->fileData(), nullptr);
    CropRotateEditor& crop = *editor.controller->crop();
    CropPanel& panel = *crop.cropView();
    for (LQTextField* field :
         {panel._cropWidthField, panel._cropHeightField, panel._cropTopField, panel._cropLeftField})
        EXPECT_LT(darkestPaint(field), disabledGrey() - 40) << "an enabled field's digits are dark";

    // The splitter's count of equal parts.
    SplitWindowController splitter;
    OpenPanel::setProvider(
        [](const OpenPanelOptions&, QWidget*) { return QStringList{QString::fromStdString(splitLevelClip())}; });
    splitter.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splitter.window()));
    editor.click(splitter.addfileBtn());
    ASSERT_TRUE(WindowShots::waitUntil([&] { return splitter.fileData() != nullptr; }, 10000));
    editor.click(splitter.split_averageBtn());
    const auto splitPoints = [&] {
        editor.click(splitter.splitBtn());
        return (long long)splitter.playerSlider()->splitCount();
    };

    // The output settings' custom frame size and bit rate, stored as typed.
    QTemporaryDir dir;
    const QString profile = TextFiles::write(
        dir.filePath("Video/mp4.pf"),
        TextFiles::crlf({"[Main]", "ExtName=mp4", "[Parameter]", R"v(vcodec="H264",{"H264"})v", R"v(s="",{"640x480"})v",
                         R"v(r="",{"25"})v", R"v(b="2000",{"1000","2000"})v", R"v(acodec="AAC",{"AAC"})v",
                         R"v(ac="2(Stereo)",{"2(Stereo)"})v", R"v(ar="",{"44100"})v", R"v(ab="128",{"128"})v"}));
    UserDefaults& store = UserDefaults::standardUserDefaults();
    SettingWindowController settings;
    settings.setJoinner(true);
    settings.setFileType(1);
    ViewFrame::setFrame(settings.window(), {200, 200, 360, 480});
    settings.setPfPath(profile);
    settings.displayViewChildes();
    settings.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings.window()));
    for (OutputProfile::Parameter p : {OutputProfile::FrameSize, OutputProfile::VideoBitRate}) {
        QComboBox* popUp = settings.popUp(p);
        emit popUp->activated(popUp->findText(QStringLiteral("Custom")));
    }
    settings.customWidth()->setText(QStringLiteral("1280"));
    settings.customHeight()->setText(QStringLiteral("720"));
    settings.customVideoBit()->setText(QStringLiteral("1500"));
    settle();

    const FieldCase cases[] = {
        {"crop width", [&] { return panel._cropWidthField; }, "320", "200", Qt::Key_Return,
         [&] { return rectWidth(crop.convertCropSize(), 320); }, 200},
        {"crop height", [&] { return panel._cropHeightField; }, "240", "180", Qt::Key_Tab,
         [&] { return 240 - (long long)crop.convertCropSize().top - crop.convertCropSize().bottom; }, 180},
        {"crop top", [&] { return panel._cropTopField; }, QString(), "16", Qt::Key_Return,
         [&] { return (long long)crop.convertCropSize().top; }, 16},
        {"crop left", [&] { return panel._cropLeftField; }, QString(), "40", Qt::Key_Tab,
         [&] { return (long long)crop.convertCropSize().left; }, 40},
        {"splitter equal parts", [&] { return splitter.averageTextField(); }, "2", "5", Qt::Key_Return, splitPoints, 4},
        {"splitter equal parts again", [&] { return splitter.averageTextField(); }, "5", "3", Qt::Key_Tab,
         [&] { return splitter.averagestepper()->integerValue(); }, 3},
        {"custom width", [&] { return settings.customWidth(); }, "1280", "1920", Qt::Key_Tab,
         [&] { return store.integerForKey(OutputCustomValues::kWidthKey); }, 1920},
        {"custom height", [&] { return settings.customHeight(); }, "720", "1080", Qt::Key_Tab,
         [&] { return store.integerForKey(OutputCustomValues::kHeightKey); }, 1080},
        {"custom bit rate", [&] { return settings.customVideoBit(); }, "1500", "800", Qt::Key_Tab,
         [&] { return store.integerForKey(OutputCustomValues::kBitRateKey); }, 800},
    };
    for (const FieldCase& k : cases) {
        QWidget* window = k.field()->window();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window);
        check(k);
    }

    // The splitter's prompt for a step of its own: the value it offers, then a click in it and a typed one.
    SplitValuePrompt::resetProvider();
    QString offered;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* field = dialog ? dialog->findChild<QLineEdit*>() : nullptr;
        if (!field || !field->isVisible())
            return;
        answer.stop();
        offered = field->text();
        typeInto(field, QStringLiteral("12"), Qt::Key_Return);
    });
    answer.start(20);
    QTimer giveUp; // a prompt that never shows its field must not hold the test
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    giveUp.start(10000);
    const std::optional<QString> step = SplitValuePrompt::run(QStringLiteral("Seconds"), QStringLiteral("30"), nullptr);
    EXPECT_EQ(offered, "30");
    ASSERT_TRUE(step.has_value());
    EXPECT_EQ(step->toStdString(), "12") << "the typed step replaces the one offered";
    splitter.close();
}

namespace {

// Every field the window shows is disabled and draws its digits in the grey of disabled text.
void expectDisabledLook(QWidget* window, const char* name) {
    int fields = 0;
    for (LQTextField* field : window->findChildren<LQTextField*>()) {
        if (!field->isVisible())
            continue;
        ++fields;
        SCOPED_TRACE(testing::Message() << name << ", field " << fields << " '" << field->text().toStdString() << "'");
        EXPECT_FALSE(field->isEnabled());
        EXPECT_GE(darkestPaint(field), disabledGrey() - 40) << "digits as dark as an editable field's";
    }
    EXPECT_GE(fields, 4) << name;
}

} // namespace

TEST(TypedNumberFields, WithNoFileLoadedEveryFieldDrawsItsDigitsAsDisabled) {
    ShellTestEnvironment env;
    const std::pair<qint64, const char*> tools[] = {{ToolItemTypeCrop, "crop"},
                                                    {ToolItemTypeTrim, "trim"},
                                                    {ToolItemTypeWatermark, "watermark"},
                                                    {ToolItemTypeMusic, "music"}};
    for (const auto& [tool, name] : tools) {
        EditorWindow editor(tool);
        expectDisabledLook(editor.window, name);
    }
    JoinnerWindowController joiner;
    joiner.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(joiner.window()));
    expectDisabledLook(joiner.window(), "joiner");
    joiner.close();
    BatchCutterWindowController batch;
    batch.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(batch.window()));
    expectDisabledLook(batch.window(), "batch cutter");
    batch.close();
}
