/*
 * Tests the window frame that feature windows share, through FrameTestWindow built on a
 * FakeJobFactory, so no real media engine runs. Each test makes a ShellTestEnvironment, swaps the
 * dialog providers (OpenPanel, Alert, Modal, the Workspace reveal handler, the ClickPause clock)
 * for lambdas that record what would be shown and return a scripted answer, then drives the
 * controller and pumps the event loop with Dispatch::runUntil until a condition holds or a time
 * limit passes. The fake jobs' holdAfterStop flag and shared endsAllowed count let a test decide
 * when a worker returns or a job ends, so the order of events does not depend on machine speed.
 */
#include "FakeMediaJob.h"
#include "FrameTestWindow.h"
#include "ShellTestEnvironment.h"

#include "Alert.h"
#include "ClickPause.h"
#include "Dispatch.h"
#include "InputFilePanel.h"
#include "MOQOpenAlert.h"
#include "Modal.h"
#include "NotificationCenter.h"
#include "OpenPanel.h"
#include "ResourceBundle.h"
#include "ViewFrame.h"
#include "WindowKeys.h"
#include "Workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Collects the item texts in order, so a whole menu can be compared with one QStringList equality;
// an empty pop-up gives an empty list.
QStringList itemTitles(const QComboBox* popUp) {
    QStringList titles;
    for (int i = 0; i < popUp->count(); ++i)
        titles << popUp->itemText(i);
    return titles;
}

// Acts like a user pick. setCurrentIndex alone does not emit activated, which Qt emits only for
// user interaction, so the signal is emitted by hand to reach the controller's handler, after the
// index is set so the handler sees the index a real click would leave.
void choose(OutputFolderPopUp* popUp, int index) {
    popUp->setCurrentIndex(index);
    emit popUp->activated(index);
}

// Builds a one-step job with a fixed input path and an output named a.mp4 in the given folder;
// tests change single fields (such as configure) on the result when they need another case.
JobStep fakeStep(const QString& folder) {
    JobStep step;
    step.inputPath = QStringLiteral("/in/a.mp4");
    step.output.folder = folder;
    step.output.baseName = QStringLiteral("a");
    step.output.extension = QStringLiteral("mp4");
    return step;
}

} // namespace

// The default is the fourth item, "Clipwright", which stands for env.root/Documents/Clipwright;
// the folder must exist on disk as soon as the window has loaded, and outputPathTitles must list
// the same titles as the pop-up.
TEST(FeatureWindowFrame, StartsInTheDefaultFolderAndCreatesIt) {
    ShellTestEnvironment env;
    FakeJobFactory factory;
    FrameTestWindow controller(factory);
    // Called for its side effect of loading the window, which builds the pop-up checked just
    // below.
    controller.window();
    OutputFolderPopUp* popUp = controller.outputPopUp();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(itemTitles(popUp), (QStringList{"Movies", "Documents", "Desktop", "Clipwright", "Other..."}));
    EXPECT_EQ(controller.outputPathTitles(), itemTitles(popUp));
    EXPECT_EQ(popUp->currentIndex(), 3);
    EXPECT_EQ(controller.outputPath(), env.root + "/Documents/Clipwright");
    EXPECT_TRUE(QFileInfo(controller.outputPath()).isDir());
}

TEST(FeatureWindowFrame, ChoosesAnotherFolderOrKeepsTheOldOneWhenThePanelIsCancelled) {
    ShellTestEnvironment env;
    FakeJobFactory factory;
    FrameTestWindow controller(factory);
    controller.window();
    OutputFolderPopUp* popUp = controller.outputPopUp();
    const QString before = controller.outputPath();

    // Returning an empty list acts as a Cancel in the panel; seen keeps the options the controller
    // passed, so the panel's set-up is checked too.
    OpenPanelOptions seen;
    OpenPanel::setProvider([&](const OpenPanelOptions& options, QWidget*) {
        seen = options;
        return QStringList();
    });
    // Index 4 is "Other...", which opens the panel instead of naming a folder; on Cancel the
    // pop-up must fall back to the folder in use, index 3.
    choose(popUp, 4);
    EXPECT_EQ(controller.outputPath(), before);
    EXPECT_EQ(popUp->currentIndex(), 3) << "a cancelled chooser shows the folder still in use";
    EXPECT_EQ(popUp->currentText(), "Clipwright");
    EXPECT_EQ(seen.directory, before) << "the chooser opens in the folder in use";
    EXPECT_EQ(seen.message, "Choose the output folder");
    EXPECT_EQ(seen.prompt, "OK");
    EXPECT_TRUE(seen.canChooseDirectories);
    EXPECT_TRUE(seen.canCreateDirectories);
    EXPECT_FALSE(seen.allowsMultipleSelection);

    // The chosen folder is created first so the pick names a real directory.
    const QString chosen = env.root + "/Renders";
    QDir().mkpath(chosen);
    OpenPanel::setProvider([&](const OpenPanelOptions&, QWidget*) { return QStringList{chosen}; });
    choose(popUp, 4);
    EXPECT_EQ(controller.outputPath(), chosen);
    // A picked folder that is not in the list is appended as a sixth item and selected: Movies,
    // Documents, Desktop, Clipwright, Other..., Renders.
    EXPECT_EQ(popUp->count(), 6);
    EXPECT_EQ(popUp->itemText(5), "Renders");
    EXPECT_EQ(popUp->currentIndex(), 5);

    choose(popUp, 5);
    EXPECT_EQ(controller.outputPath(), chosen) << "choosing the added folder again keeps it";
    EXPECT_EQ(popUp->currentText(), "Renders");

    // Cancelling after a custom folder must return the pop-up to "Renders", not to the default
    // "Clipwright", and the panel must open in the custom folder.
    OpenPanel::setProvider([&](const OpenPanelOptions& options, QWidget*) {
        seen = options;
        return QStringList();
    });
    choose(popUp, 4);
    EXPECT_EQ(controller.outputPath(), chosen);
    EXPECT_EQ(popUp->currentText(), "Renders") << "a cancelled chooser shows the chosen folder again";
    EXPECT_EQ(seen.directory, chosen);

    // A file picked in the panel stands for its folder.
    QFile file(chosen + "/note.txt");
    // The file is created empty only so the panel's answer names an existing file; the controller
    // must take its containing folder, Renders.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    OpenPanel::setProvider([&](const OpenPanelOptions&, QWidget*) { return QStringList{chosen + "/note.txt"}; });
    choose(popUp, 4);
    EXPECT_EQ(controller.outputPath(), chosen);
}

// In English a standard folder's title equals its folder name, so picking it selects that item. In
// zh-Hans the titles are translated, so the folder's own name is appended as item 5 and selected;
// for example item 0 "影片" sets env.root/Movies and the list grows to six with "Movies" last.
TEST(FeatureWindowFrame, StandardFoldersShowTheirOwnNameWhenTheTitleDiffers) {
    ShellTestEnvironment env;
    struct Case {
        QString language;
        int item;
        QString folder;
        QStringList titles;
        int selected;
    };
    const QList<Case> cases = {
        {"en", 0, "Movies", {"Movies", "Documents", "Desktop", "Clipwright", "Other..."}, 0},
        {"en", 2, "Desktop", {"Movies", "Documents", "Desktop", "Clipwright", "Other..."}, 2},
        {"zh-Hans", 0, "Movies", {"影片", "文档", "桌面", "Clipwright", "其他...", "Movies"}, 5},
        {"zh-Hans", 1, "Documents", {"影片", "文档", "桌面", "Clipwright", "其他...", "Documents"}, 5},
    };
    // Each case sets the language before building its own factory and controller, so the pop-up
    // titles are made in that language.
    for (const Case& c : cases) {
        ResourceBundle::setLanguage(c.language);
        FakeJobFactory factory;
        FrameTestWindow controller(factory);
        controller.window();
        choose(controller.outputPopUp(), c.item);
        EXPECT_EQ(controller.outputPath(), env.root + "/" + c.folder);
        EXPECT_EQ(itemTitles(controller.outputPopUp()), c.titles);
        EXPECT_EQ(controller.outputPopUp()->currentIndex(), c.selected);
        // Picking the appended item again must keep the same folder, not treat it as a new choice.
        if (c.selected == 5) {
            choose(controller.outputPopUp(), 5);
            EXPECT_EQ(controller.outputPath(), env.root + "/" + c.folder) << "the added item keeps the folder";
        }
    }
}

// InputFilePanel::run is called with no parent window. The test expects a fixed list of forty
// media types that starts with "mov" and has "ac3" at index 39, contains "webm", and has no
// duplicate (removeDuplicates returns how many it removed); other file types stay choosable,
// several files at once, no folders.
TEST(FeatureWindowFrame, OpenPanelOffersTheMediaTypesAndOtherFiles) {
    ShellTestEnvironment env;
    OpenPanelOptions seen;
    OpenPanel::setProvider([&](const OpenPanelOptions& options, QWidget*) {
        seen = options;
        return QStringList{"/tmp/a.mp4", "/tmp/b.webm"};
    });
    EXPECT_EQ(InputFilePanel::run(nullptr), (QStringList{"/tmp/a.mp4", "/tmp/b.webm"}));
    EXPECT_EQ(seen.allowedFileTypes.first(), "mov");
    EXPECT_EQ(seen.allowedFileTypes.at(39), "ac3") << "the forty types first";
    EXPECT_TRUE(seen.allowedFileTypes.contains("webm"));
    EXPECT_EQ(seen.allowedFileTypes.removeDuplicates(), 0);
    EXPECT_TRUE(seen.allowsMultipleSelection);
    EXPECT_TRUE(seen.allowsOtherFileTypes);
    EXPECT_TRUE(seen.canChooseFiles);
    EXPECT_FALSE(seen.canChooseDirectories);
    EXPECT_FALSE(seen.canCreateDirectories);
    EXPECT_TRUE(seen.message.isEmpty());
}

// chooseSourceFile keeps only the first picked path. With more than one picked, one alert names
// the window title as its message and lists the ignored files' names, newline-separated, at the
// end of its text; one file or none raises nothing.
TEST(FeatureWindowFrame, AWindowThatOpensOneFileNamesTheOthersChosen) {
    ShellTestEnvironment env;
    QList<AlertRequest> alerts;
    Alert::setProvider([&](const AlertRequest& request, QWidget*) {
        alerts << request;
        return 0;
    });
    // Captured by reference, so reassigning answer later changes what the panel returns without a
    // new provider.
    QStringList answer{"/clips/a.mp4", "/clips/b.webm", "/clips/c.mkv"};
    OpenPanel::setProvider([&](const OpenPanelOptions&, QWidget*) { return answer; });
    FakeJobFactory factory;
    FrameTestWindow controller(factory);
    controller.window()->setWindowTitle("Splitter");
    EXPECT_EQ(controller.chooseSourceFile(), "/clips/a.mp4");
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().messageText, "Splitter");
    EXPECT_TRUE(alerts.first().informativeText.contains("a.mp4")) << alerts.first().informativeText.toStdString();
    EXPECT_TRUE(alerts.first().informativeText.endsWith("b.webm\nc.mkv"))
        << alerts.first().informativeText.toStdString();

    answer = {"/clips/a.mp4"};
    EXPECT_EQ(controller.chooseSourceFile(), "/clips/a.mp4");
    answer = {};
    EXPECT_EQ(controller.chooseSourceFile(), QString());
    EXPECT_EQ(alerts.size(), 1) << "one file or none: nothing to say";
}

// showSimpleAlert with kind 2 shows a warning with the window title, the given text unchanged and
// one OK button. The Start button is set to "Cancel" beforehand to show that the alert puts its
// title back to "Start".
TEST(FeatureWindowFrame, PlainAlertCarriesTheWindowTitleAndTheText) {
    ShellTestEnvironment env;
    QList<AlertRequest> alerts;
    Alert::setProvider([&](const AlertRequest& request, QWidget*) {
        alerts << request;
        return 0;
    });
    FakeJobFactory factory;
    FrameTestWindow controller(factory);
    controller.window()->setWindowTitle("Splitter");
    // start() is the Start/Cancel button; its title here stands for a run in progress.
    controller.start()->setContentTitle("Cancel");
    controller.showSimpleAlert("error:-5", 2);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].style, AlertRequest::Style::Warning);
    EXPECT_EQ(alerts[0].messageText, "Splitter");
    EXPECT_EQ(alerts[0].informativeText, "error:-5");
    EXPECT_EQ(alerts[0].buttons, QStringList{"OK"});
    EXPECT_EQ(controller.start()->contentTitle(), "Start");
}

// Kind 1 goes through the Modal provider as the result alert, not through Alert. The alert is 338
// x 114 and centred on the window: x = 200 + (600 - 338) / 2 = 331, y = 300 + (400 - 114) / 2 =
// 443.
TEST(FeatureWindowFrame, ResultAlertSitsOverTheWindowAndRevealsTheFolderOnlyWhenAsked) {
    ShellTestEnvironment env;
    FakeJobFactory factory;
    FrameTestWindow controller(factory);
    QWidget* window = controller.window();
    window->setWindowTitle("Crop");
    ViewFrame::setFrame(window, ViewRect{200, 300, 600, 400});

    QStringList revealed;
    Workspace::setRevealHandler([&](const QString& path) {
        revealed << path;
        return true;
    });
    // Runs once unchecked and once checked; the folder must be revealed only after the checked
    // pass, so revealed ends with exactly one path.
    for (const bool check : {false, true}) {
        int runs = 0;
        Modal::setProvider(
            [&](QWidget* alertWindow) {
                ++runs;
                EXPECT_EQ(alertWindow->windowTitle(), "Crop");
                const ViewRect frame = ViewFrame::frame(alertWindow);
                EXPECT_EQ(frame.width, 338);
                EXPECT_EQ(frame.height, 114);
                EXPECT_DOUBLE_EQ(frame.x, 200 + (600 - 338) / 2.0);
                EXPECT_DOUBLE_EQ(frame.y, 300 + (400 - 114) / 2.0);
                // The second label holds the message text; the index follows the order in which
                // the alert adds its labels.
                auto* label = alertWindow->findChildren<QLabel*>().at(1);
                EXPECT_EQ(label->text(), "The video has been saved.");
                auto* box = alertWindow->findChild<QCheckBox*>();
                EXPECT_EQ(box->text(), "Show the output folder");
                box->setChecked(check);
                auto* ok = alertWindow->findChild<MOQButton*>();
                EXPECT_EQ(ok->contentTitle(), "OK");
                // Calls the OK button's action directly, as a click would; the alert must hide
                // itself before the modal provider returns.
                ok->mouseDownAction()(ok);
                EXPECT_FALSE(alertWindow->isVisible());
                return Modal::kModalResponseStop;
            },
            [](int) {});
        controller.showSimpleAlert("OpenfileTitle", 1);
        EXPECT_EQ(runs, 1);
    }
    EXPECT_EQ(revealed, QStringList{controller.outputPath()});
}

// workMs 450 keeps the fake job running long enough for the in-run checks right after startRun.
// editStates must go false at start and true at the end, the button must read "Cancel" then
// "Start", and one result alert with no plain alert must follow.
TEST(FeatureWindowFrame, ASuccessfulRunTurnsEditingBackAndShowsTheResultAlert) {
    ShellTestEnvironment env;
    int resultAlerts = 0;
    int plainAlerts = 0;
    Modal::setProvider(
        [&](QWidget*) {
            ++resultAlerts;
            return Modal::kModalResponseStop;
        },
        [](int) {});
    Alert::setProvider([&](const AlertRequest&, QWidget*) { return ++plainAlerts, 0; });
    FakeJobFactory factory;
    factory.script.workMs = 450;
    FrameTestWindow controller(factory);
    controller.window();

    QList<bool> finished;
    // startRun returns whether the run was accepted; the callback is told whether it succeeded.
    ASSERT_TRUE(controller.startRun({fakeStep(controller.outputPath())}, [&](bool ok) { finished << ok; }));
    EXPECT_EQ(controller.start()->contentTitle(), "Cancel");
    EXPECT_EQ(controller.editStates, QList<bool>{false});
    // The end of the run reaches the main thread through the event loop, so the loop is pumped
    // until the callback fires or 5000 ms pass.
    ASSERT_TRUE(Dispatch::runUntil([&] { return !finished.isEmpty(); }, 5000));
    EXPECT_EQ(finished, QList<bool>{true});
    EXPECT_EQ(controller.editStates, (QList<bool>{false, true}));
    EXPECT_EQ(controller.start()->contentTitle(), "Start");
    EXPECT_EQ(resultAlerts, 1);
    EXPECT_EQ(plainAlerts, 0);
    // Progress must have been sampled at least once while the job ran.
    EXPECT_FALSE(controller.progress.isEmpty());
}

// A configure step returning -7 makes set-up fail. The user must get the localized
// JobFailedMessage sentence, never the code itself, once; the run reports false, no result alert
// shows, and the job is closed once and never started.
TEST(FeatureWindowFrame, AFailingSetterShowsItsCodeOnceAndNoResultAlert) {
    ShellTestEnvironment env;
    QStringList texts;
    int resultAlerts = 0;
    Alert::setProvider([&](const AlertRequest& request, QWidget*) { return texts << request.informativeText, 0; });
    Modal::setProvider([&](QWidget*) { return ++resultAlerts, Modal::kModalResponseStop; }, [](int) {});
    FakeJobFactory factory;
    FrameTestWindow controller(factory);
    controller.window();
    JobStep step = fakeStep(controller.outputPath());
    step.configure = [](MediaJob&) { return -7; };
    QList<bool> finished;
    ASSERT_TRUE(controller.startRun({step}, [&](bool ok) { finished << ok; }));
    // The job is set up on its worker thread; the failure comes back to the main thread.
    ASSERT_TRUE(Dispatch::runUntil([&] { return !finished.isEmpty() && !controller.jobRunner().isBusy(); }, 5000));
    EXPECT_EQ(texts, QStringList{ResourceBundle::localizedStringForKey(QStringLiteral("JobFailedMessage"))})
        << "a sentence, never the bare code";
    EXPECT_EQ(finished, QList<bool>{false});
    EXPECT_EQ(resultAlerts, 0);
    EXPECT_EQ(factory.made.at(0)->closeCount, 1);
    EXPECT_FALSE(factory.made.at(0)->started);
}

// workMs 5000 keeps the job busy until stopped; lingerAfterStopMs and holdAfterStop keep start()
// blocking after stop(), so the test decides when the worker returns.
TEST(FeatureWindowFrame, CancelKeepsStartDisabledUntilTheWorkerHasReturned) {
    ShellTestEnvironment env;
    int alerts = 0;
    Alert::setProvider([&](const AlertRequest&, QWidget*) { return ++alerts, 0; });
    Modal::setProvider([&](QWidget*) { return ++alerts, Modal::kModalResponseStop; }, [](int) {});
    FakeJobFactory factory;
    factory.script.workMs = 5000;
    factory.script.lingerAfterStopMs = 300;
    FrameTestWindow controller(factory);
    controller.window();
    ASSERT_TRUE(controller.startRun({fakeStep(controller.outputPath())}));
    // Waits until the fake job is inside start(), so the cancel meets a running worker;
    // holdAfterStop is set only then.
    ASSERT_TRUE(Dispatch::runUntil([&] { return factory.made.at(0)->started.load(); }, 2000));
    factory.made.at(0)->holdAfterStop = true;

    // After a cancel the run counts as over and editing is back, but Start stays disabled and a
    // new startRun is refused until the worker has returned.
    controller.cancelRun();
    EXPECT_FALSE(controller.isRunning());
    EXPECT_EQ(controller.start()->contentTitle(), "Start");
    EXPECT_FALSE(controller.start()->isEnabled());
    EXPECT_EQ(controller.editStates.last(), true);
    EXPECT_FALSE(controller.startRun({fakeStep(controller.outputPath())})) << "no run before the worker returned";
    // A condition that never holds makes runUntil just pump events for 100 ms, giving a premature
    // enable a chance to show.
    Dispatch::runUntil([] { return false; }, 100);
    EXPECT_FALSE(controller.start()->isEnabled()) << "Start waits for the worker";
    // Releasing the hold lets start() return after its 300 ms linger; Start must then be enabled,
    // and the cancel must have shown no alert.
    factory.made.at(0)->holdAfterStop = false;

    ASSERT_TRUE(Dispatch::runUntil([&] { return controller.start()->isEnabled(); }, 3000));
    EXPECT_TRUE(factory.made.at(0)->returned);
    EXPECT_EQ(alerts, 0) << "a cancel shows nothing";
}

// The controller is made on the heap and released when done; the QPointer turns null once it
// deletes itself, which is how the test sees it outlive its worker. The observer is keyed on
// &willClose and counts kWillCloseNotification.
TEST(FeatureWindowFrame, ClosingCancelsTheJobTellsTheLauncherAndOutlivesTheWorker) {
    ShellTestEnvironment env;
    int alerts = 0;
    Alert::setProvider([&](const AlertRequest&, QWidget*) { return ++alerts, 0; });
    Modal::setProvider([&](QWidget*) { return ++alerts, Modal::kModalResponseStop; }, [](int) {});
    int willClose = 0;
    NotificationCenter::defaultCenter().addObserver(&willClose, kWillCloseNotification,
                                                    [&](const Notification&) { ++willClose; });
    FakeJobFactory factory;
    factory.script.workMs = 5000;
    factory.script.lingerAfterStopMs = 300;
    QPointer<FrameTestWindow> controller = new FrameTestWindow(factory);
    controller->setReleasedWhenDone(true);
    controller->showWindow();
    ASSERT_TRUE(controller->startRun({fakeStep(controller->outputPath())}));
    auto job = factory.made.at(0);
    ASSERT_TRUE(Dispatch::runUntil([&] { return job->started.load(); }, 2000));
    job->holdAfterStop = true;

    // Another window's closing is not this window's.
    QWidget other;
    // A window-close notification for another widget must not count for this controller or stop
    // its run.
    NotificationCenter::defaultCenter().post(kWindowWillCloseNotification, &other);
    EXPECT_EQ(willClose, 0);
    EXPECT_TRUE(controller->isRunning());

    // Closing posts one will-close notification, stops the players once and cancels the run; the
    // Alert provider answering 0 picks "Stop and Close" in the close question.
    controller->close();
    EXPECT_EQ(willClose, 1);
    EXPECT_EQ(controller->playersStopped, 1);
    EXPECT_FALSE(controller->isRunning());
    Dispatch::runUntil([] { return false; }, 100);
    // While the worker is held the controller must still exist, since deleting it would leave the
    // worker without an owner.
    ASSERT_FALSE(controller.isNull()) << "the controller waits for its worker";
    EXPECT_FALSE(job->returned);
    job->holdAfterStop = false;

    // After the hold is released the controller deletes itself; the job must have returned and
    // been closed exactly once.
    ASSERT_TRUE(Dispatch::runUntil([&] { return controller.isNull(); }, 3000));
    EXPECT_TRUE(job->returned);
    EXPECT_EQ(job->closeCount, 1);
    EXPECT_EQ(alerts, 1) << "the question before closing, and no error or result after the stop";
    NotificationCenter::defaultCenter().removeObserver(&willClose);
}

// A second addTimer must replace the first, not run two. At one tick per 100 ms, 450 ms gives 4
// ticks; the test accepts 3 to 5 for scheduling jitter. After removeTimer the count must stay
// unchanged for 250 ms.
TEST(FeatureWindowFrame, PreviewTimerTicksEveryTenthOfASecondUntilRemoved) {
    ShellTestEnvironment env;
    FakeJobFactory factory;
    struct TickingWindow : FrameTestWindow {
        using FrameTestWindow::FrameTestWindow;
        int ticks = 0;
        void changePlayerSlider() override { ++ticks; }
    } controller(factory);
    controller.window();
    controller.addTimer();
    controller.addTimer(); // replaces, never doubles
    Dispatch::runUntil([] { return false; }, 450);
    EXPECT_GE(controller.ticks, 3);
    EXPECT_LE(controller.ticks, 5);
    controller.removeTimer();
    const int ticks = controller.ticks;
    Dispatch::runUntil([] { return false; }, 250);
    EXPECT_EQ(controller.ticks, ticks);
    EXPECT_FALSE(controller.hasPreviewTimer());
}

// setCoverStyle("bmp") picks the file format of still frames. saveSnapshot hands the player
// pointers to the requested width and height and a buffer of width * height * 4 bytes; for 8 x 6
// that is 48 pixels, 192 bytes.
TEST(FeatureWindowFrame, SnapshotsBecomeStillFramesInTheOutputFolder) {
    ShellTestEnvironment env;
    FakeJobFactory factory;
    FrameTestWindow controller(factory);
    controller.window();
    controller.setCoverStyle("bmp");
    // A player that fills the buffer with opaque red (B, G, R, A).
    const auto red = [](int* width, int* height, unsigned char* buffer) {
        // Bytes are in B, G, R, A order, so 0, 0, 255, 255 reads back as QColor(255, 0, 0).
        for (int i = 0; i < *width * *height; ++i) {
            buffer[i * 4 + 0] = 0;
            buffer[i * 4 + 1] = 0;
            buffer[i * 4 + 2] = 255;
            buffer[i * 4 + 3] = 255;
        }
    };
    const QString path = controller.saveSnapshot(8, 6, red);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), controller.outputPath());
    EXPECT_EQ(QFileInfo(path).suffix(), "bmp");
    const QImage written(path);
    EXPECT_EQ(written.size(), QSize(8, 6));
    EXPECT_EQ(written.pixelColor(3, 3), QColor(255, 0, 0));

    // A player that reports a size larger than the buffer it was given must make the save fail, as
    // must a zero width.
    const auto grows = [](int* width, int* height, unsigned char*) { *width = 1920, *height = 1080; };
    EXPECT_TRUE(controller.saveSnapshot(8, 6, grows).isEmpty()) << "a size larger than the buffer is refused";
    EXPECT_TRUE(controller.saveSnapshot(0, 6, red).isEmpty());

    // A huge picture is refused with a message instead of ending the application on a failed allocation.
    QStringList said;
    Alert::setProvider([&](const AlertRequest& request, QWidget*) {
        said << request.informativeText;
        return 0;
    });
    bool called = false;
    const auto never = [&](int*, int*, unsigned char*) { called = true; };
    // 2000000 x 2000000 x 4 bytes is 16,000,000,000,000 bytes, so the controller must refuse
    // before calling the player and say so once, naming the size.
    EXPECT_TRUE(controller.saveSnapshot(2000000, 2000000, never).isEmpty());
    EXPECT_FALSE(called);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().contains("2000000 x 2000000")) << said.first().toStdString();
}

// Esc must never close a tool window; in a text field it must undo the typing, drop the focus and
// emit editingFinished once with the restored text.
TEST(FeatureWindowFrame, EscNeverClosesAToolWindowAndEndsTypingInAField) {
    ShellTestEnvironment env;
    FakeJobFactory factory;
    FrameTestWindow controller(factory);
    controller.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.window()));
    auto* field = new QLineEdit(controller.window());
    field->setText("15.00");
    field->show();
    int finished = 0;
    QString seenAtFinish;
    QObject::connect(field, &QLineEdit::editingFinished, [&] {
        ++finished;
        seenAtFinish = field->text();
    });

    // Esc reaching the window itself, with no field being edited.
    QTest::keyClick(controller.window(), Qt::Key_Escape);
    EXPECT_TRUE(controller.window()->isVisible()) << "Esc with nothing typed";

    field->setFocus();
    ASSERT_TRUE(Dispatch::runUntil([&] { return field->hasFocus(); }, 2000));
    field->selectAll();
    // Typing replaces the selected "15.00" with "19.5"; Esc must put back "15.00".
    QTest::keyClicks(field, "19.5");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(controller.window()->isVisible()) << "Esc while typing";
    EXPECT_EQ(field->text(), "15.00") << "the field gets back the text it had before typing";
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(seenAtFinish, "15.00");

    // What the window sets while the field has the focus, and what the user committed with Return, stay.
    field->setFocus();
    ASSERT_TRUE(Dispatch::runUntil([&] { return field->hasFocus(); }, 2000));
    // Text set by code while the field has the focus becomes the new text to restore, so Esc keeps
    // "16.00".
    field->setText("16.00"); // the window follows the player
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), "16.00");
    field->setFocus();
    ASSERT_TRUE(Dispatch::runUntil([&] { return field->hasFocus(); }, 2000));
    field->selectAll();
    QTest::keyClicks(field, "17.00");
    // Return commits "17.00", so the following Esc has nothing to undo.
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), "17.00");

    // Esc during a run must neither close the window nor cancel the job; the test then cancels and
    // waits for the runner to be idle before the controller goes out of scope.
    ASSERT_TRUE(controller.startRun({fakeStep(controller.outputPath())}));
    QTest::keyClick(controller.window(), Qt::Key_Escape);
    EXPECT_TRUE(controller.window()->isVisible()) << "Esc while a job runs";
    EXPECT_TRUE(controller.isRunning());
    controller.cancelRun();
    ASSERT_TRUE(Dispatch::runUntil([&] { return !controller.jobRunner().isBusy(); }, 5000));
}

// For each way of closing, answer 1 ("Cancel") must keep the window, the run and the players;
// answer 0 ("Stop and Close") must stop the players, end the run and let the controller delete
// itself once the worker has returned.
TEST(FeatureWindowFrame, ClosingWhileAJobRunsAsksFirstAndStopsTheJobOnYes) {
    ShellTestEnvironment env;
    using Close = std::function<void(FrameTestWindow&)>;
    const QList<QPair<QString, Close>> ways = {
        {"Ctrl+W", [](FrameTestWindow& w) { QTest::keySequence(w.window(), QKeySequence(Qt::CTRL | Qt::Key_W)); }},
        {"close button", [](FrameTestWindow& w) { w.window()->close(); }},
    };
    // Each way gets its own factory and controller, since the previous controller deletes itself.
    for (const auto& [name, closeWindow] : ways) {
        SCOPED_TRACE(name.toStdString());
        FakeJobFactory factory;
        factory.script.workMs = 5000;
        QPointer<FrameTestWindow> controller = new FrameTestWindow(factory);
        controller->setReleasedWhenDone(true);
        controller->window()->setWindowTitle("Joiner");
        controller->showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        ASSERT_TRUE(controller->startRun({fakeStep(controller->outputPath())}));
        auto job = factory.made.at(0);
        ASSERT_TRUE(Dispatch::runUntil([&] { return job->started.load(); }, 2000));

        QList<AlertRequest> asked;
        // Captured by reference; set to 0 below to choose "Stop and Close" on the second attempt.
        int answer = 1; // the second button: keep the job
        Alert::setProvider([&](const AlertRequest& request, QWidget*) {
            asked << request;
            return answer;
        });
        closeWindow(*controller);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first().messageText, "Joiner");
        EXPECT_TRUE(asked.first().informativeText.contains("Stop the job and close"))
            << asked.first().informativeText.toStdString();
        EXPECT_EQ(asked.first().buttons, (QStringList{"Stop and Close", "Cancel"}));
        EXPECT_TRUE(controller->window()->isVisible()) << "the user kept the job";
        EXPECT_TRUE(controller->isRunning());
        EXPECT_EQ(controller->playersStopped, 0);

        answer = 0;
        closeWindow(*controller);
        EXPECT_EQ(asked.size(), 2);
        EXPECT_EQ(controller->playersStopped, 1);
        EXPECT_FALSE(controller->isRunning()) << "the running job is stopped";
        ASSERT_TRUE(Dispatch::runUntil([&] { return controller.isNull(); }, 3000));
        EXPECT_TRUE(job->returned);
    }
}

// endsAllowed starts at 0, so the fake job, done after 50 ms, waits; the test stores 1 only once
// the close question shows, so the job ends under the question. With the real message box the
// controller must take the question away itself; with a late "Stop and Close" answer the answer
// must be ignored. Either way nothing closes and the result is shown once, not beneath the
// question.
TEST(FeatureWindowFrame, AJobThatEndsUnderTheCloseQuestionTakesItAwayAndShowsItsResult) {
    ShellTestEnvironment env;
    QWidget launcher;
    launcher.show();
    using Close = std::function<bool(FrameTestWindow&)>; // whether the window (or the application) went
    const QList<QPair<QString, Close>> ways = {
        {"Ctrl+W",
         [](FrameTestWindow& w) {
             QTest::keySequence(w.window(), QKeySequence(Qt::CTRL | Qt::Key_W));
             return !w.window()->isVisible();
         }},
        {"Ctrl+Q", [&launcher](FrameTestWindow&) { return WindowKeys::quitApplication(&launcher); }},
    };
    // The question as the desktop shows it, which must go by itself, or a provider that answers "Stop and Close"
    // only after the job has ended (a Return pressed late).
    enum class Answer { MessageBox, LateStopAndClose };
    for (const auto& [name, closeWindow] : ways) {
        for (Answer answer : {Answer::MessageBox, Answer::LateStopAndClose}) {
            SCOPED_TRACE(name.toStdString() + (answer == Answer::MessageBox ? " message box" : " late answer"));
            FakeJobFactory factory;
            factory.script.workMs = 50;
            auto endsAllowed = std::make_shared<std::atomic<int>>(0);
            factory.script.endsAllowed = endsAllowed;
            QPointer<FrameTestWindow> controller = new FrameTestWindow(factory);
            controller->setReleasedWhenDone(true);
            controller->window()->setWindowTitle("Joiner");
            controller->showWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
            ASSERT_TRUE(controller->startRun({fakeStep(controller->outputPath())}));

            int resultAlerts = 0;
            int questionsShownWithTheResult = 0;
            // Counts visible QMessageBox top-level windows; used to see when the question appears
            // and to check that none is open when the result alert runs.
            const auto openQuestions = [] {
                int open = 0;
                for (QWidget* w : QApplication::topLevelWidgets())
                    open += qobject_cast<QMessageBox*>(w) != nullptr && w->isVisible() ? 1 : 0;
                return open;
            };
            Modal::setProvider(
                [&](QWidget*) {
                    ++resultAlerts;
                    questionsShownWithTheResult += openQuestions();
                    return Modal::kModalResponseStop;
                },
                [](int) {});
            int asked = 0;
            bool takenAwayByTheTest = false;
            // Made outside the branch so release.stop() below is valid in both answers.
            QTimer release;
            if (answer == Answer::MessageBox) {
                // The real message box is used, so the close question is a true QMessageBox on
                // screen.
                Alert::resetProvider();
                // Once the question shows, the job ends; should the question stay long after, the test takes it away.
                QElapsedTimer shown;
                release.setInterval(10);
                QObject::connect(&release, &QTimer::timeout, [&] {
                    if (openQuestions() == 0)
                        return;
                    // On the first poll that sees the question it counts the ask, starts the clock
                    // and lets the job end. If the box is still open after 20000 ms the test
                    // rejects it so it cannot hang, and records that as a failure.
                    if (!shown.isValid()) {
                        ++asked;
                        shown.start();
                        endsAllowed->store(1);
                    } else if (shown.elapsed() > 20000) {
                        takenAwayByTheTest = true;
                        for (QWidget* w : QApplication::topLevelWidgets())
                            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                                box->reject();
                    }
                });
                release.start();
            } else {
                Alert::setProvider([&](const AlertRequest&, QWidget*) {
                    ++asked;
                    endsAllowed->store(1);
                    // Events are pumped inside the provider, so the job's end is handled while the
                    // question is still unanswered; the 0 returned after that is the late "Stop
                    // and Close".
                    Dispatch::runUntil([&] { return !controller->isRunning(); }, 20000);
                    return 0;
                });
            }
            // For Ctrl+W the lambda reports whether the window hid; for Ctrl+Q, what
            // quitApplication returned.
            EXPECT_FALSE(closeWindow(*controller)) << "nothing closes on a question whose job has ended";
            release.stop();
            Alert::resetProvider();
            EXPECT_EQ(asked, 1);
            EXPECT_FALSE(takenAwayByTheTest) << "the question stayed after its job had ended";
            EXPECT_FALSE(controller->isRunning());
            EXPECT_EQ(resultAlerts, 1) << "the result is shown";
            EXPECT_EQ(questionsShownWithTheResult, 0) << "the result is not shown under the question";
            EXPECT_EQ(openQuestions(), 0);
            EXPECT_TRUE(controller->window()->isVisible());
            EXPECT_TRUE(launcher.isVisible());
            // Closing now asks nothing: no job runs.
            Alert::setProvider([&](const AlertRequest&, QWidget*) { return ++asked, 1; });
            controller->close();
            EXPECT_EQ(asked, 1);
            ASSERT_TRUE(Dispatch::runUntil([&] { return controller.isNull(); }, 3000));
        }
    }
}

// ClickPause makes a result alert that opens right after a close question ignore clicks for
// kPauseMs, so a click meant for the question does not land on the alert. The pause reads the
// clock set here, which only the test moves, starting at 1000000.
TEST(FeatureWindowFrame, AResultAlertThatOpensWhereTheCloseQuestionWasTakesNoClickForAMoment) {
    ShellTestEnvironment env;
    qint64 now = 1000000; // the pause's clock, moved by the test alone
    ClickPause::setClock([&] { return now; });
    enum class Before { NoQuestion, QuestionTakenAway, QuestionAnswered, QuestionAnsweredLongAgo };
    struct Case {
        const char* name;
        Before before;
        bool held; // the first click on "Show the output folder" is not taken
    };
    const Case cases[] = {
        {"no question", Before::NoQuestion, false},
        {"the job ended under the question", Before::QuestionTakenAway, true},
        {"Cancel, then the job ended", Before::QuestionAnswered, true},
        {"Cancel, and the job ended much later", Before::QuestionAnsweredLongAgo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeJobFactory factory;
        factory.script.workMs = 20;
        auto endsAllowed = std::make_shared<std::atomic<int>>(0);
        factory.script.endsAllowed = endsAllowed;
        FrameTestWindow controller(factory);
        controller.window()->setWindowTitle("Joiner");
        controller.showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
        ASSERT_TRUE(controller.startRun({fakeStep(controller.outputPath())}));

        int resultAlerts = 0;
        bool firstClickTaken = false;
        bool laterClickTaken = false;
        Modal::setProvider(
            [&](QWidget* alert) {
                ++resultAlerts;
                alert->show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(alert));
                auto* box = alert->findChild<QCheckBox*>();
                EXPECT_NE(box, nullptr);
                if (!box)
                    return Modal::kModalResponseStop;
                // The first click comes right after the alert shows; moving the clock on by
                // kPauseMs then ends the pause, so the second click must always be taken. The
                // click at x = 8 lands on the check box's indicator.
                const bool before = box->isChecked();
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
                firstClickTaken = box->isChecked() != before;
                now += ClickPause::kPauseMs;
                const bool after = box->isChecked();
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
                laterClickTaken = box->isChecked() != after;
                alert->close();
                return Modal::kModalResponseStop;
            },
            [](int) {});
        int asked = 0;
        // The provider answers Cancel; in the taken-away case it first lets the job end and pumps
        // events until the run is over, so the result arrives while the question is still up.
        Alert::setProvider([&](const AlertRequest&, QWidget*) {
            ++asked;
            if (c.before == Before::QuestionTakenAway) {
                endsAllowed->store(1);
                Dispatch::runUntil([&] { return !controller.isRunning(); }, 20000);
            }
            return 1; // Cancel
        });
        if (c.before != Before::NoQuestion) {
            QTest::keySequence(controller.window(), QKeySequence(Qt::CTRL | Qt::Key_W));
            EXPECT_EQ(asked, 1);
            EXPECT_TRUE(controller.window()->isVisible());
        }
        // Moving the clock on 60000 ms puts the answered question well outside the pause, so the
        // first click is taken.
        if (c.before == Before::QuestionAnsweredLongAgo)
            now += 60000;
        // Lets the job end in the cases where the provider did not already.
        endsAllowed->store(1);
        ASSERT_TRUE(Dispatch::runUntil([&] { return resultAlerts == 1 && !controller.jobRunner().isBusy(); }, 20000));
        EXPECT_EQ(firstClickTaken, !c.held);
        EXPECT_TRUE(laterClickTaken) << "once the moment has passed the alert takes clicks";
        // Providers are reset before closing; no job runs by then, so the close asks nothing.
        Alert::resetProvider();
        Modal::resetProvider();
        controller.close();
    }
    // Puts back the real clock for later tests.
    ClickPause::resetClock();
}

// With no job, Ctrl+W closes without a question and the released controller deletes itself.
TEST(FeatureWindowFrame, ClosingWithoutAJobAsksNothing) {
    ShellTestEnvironment env;
    int asked = 0;
    Alert::setProvider([&](const AlertRequest&, QWidget*) {
        ++asked;
        return 1;
    });
    FakeJobFactory factory;
    QPointer<FrameTestWindow> controller = new FrameTestWindow(factory);
    controller->setReleasedWhenDone(true);
    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    QTest::keySequence(controller->window(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(Dispatch::runUntil([&] { return controller.isNull(); }, 3000));
}

// Two windows share one factory; only the busy one has a job. Answer 1 keeps the job, so
// quitApplication returns false and the launcher stays; answer 0 stops it, quitApplication returns
// true, the launcher hides and both controllers delete themselves.
TEST(FeatureWindowFrame, QuittingAsksForEachRunningJobAndQuitsOnlyWhenAllStop) {
    ShellTestEnvironment env;
    QWidget launcher;
    launcher.show();
    FakeJobFactory factory;
    factory.script.workMs = 5000;
    QPointer<FrameTestWindow> busy = new FrameTestWindow(factory);
    QPointer<FrameTestWindow> idle = new FrameTestWindow(factory);
    for (FrameTestWindow* w : {busy.data(), idle.data()}) {
        w->setReleasedWhenDone(true);
        w->showWindow();
    }
    ASSERT_TRUE(busy->startRun({fakeStep(busy->outputPath())}));

    int asked = 0;
    int answer = 1;
    Alert::setProvider([&](const AlertRequest&, QWidget*) {
        ++asked;
        return answer;
    });
    EXPECT_FALSE(WindowKeys::quitApplication(&launcher));
    EXPECT_EQ(asked, 1) << "only the window with a running job asks";
    EXPECT_TRUE(launcher.isVisible()) << "the launcher stays while a job is kept";
    ASSERT_FALSE(busy.isNull());
    EXPECT_TRUE(busy->isRunning());

    answer = 0;
    EXPECT_TRUE(WindowKeys::quitApplication(&launcher));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(launcher.isVisible());
    ASSERT_TRUE(Dispatch::runUntil([&] { return busy.isNull() && idle.isNull(); }, 5000));
}

// After each save an alert with the window title must name the file's path and offer "OK" and
// "Show in Folder"; answer 1 must reveal that path, answer 0 nothing.
TEST(FeatureWindowFrame, AStillFrameSaysWhereItWentAndCanShowIt) {
    ShellTestEnvironment env;
    FakeJobFactory factory;
    FrameTestWindow controller(factory);
    controller.window()->setWindowTitle("Joiner");
    QList<AlertRequest> said;
    int answer = 0;
    Alert::setProvider([&](const AlertRequest& request, QWidget*) {
        said << request;
        return answer;
    });
    QStringList revealed;
    Workspace::setRevealHandler([&](const QString& path) {
        revealed << path;
        return true;
    });
    const auto grey = [](int* width, int* height, unsigned char* buffer) {
        // Sizes are multiplied as size_t so the byte count of width * height * 4 is not computed
        // in int.
        std::fill(buffer, buffer + size_t(*width) * size_t(*height) * 4, 128);
    };
    for (const int choice : {0, 1}) {
        answer = choice;
        const QString path = controller.saveSnapshot(8, 6, grey);
        ASSERT_TRUE(QFileInfo::exists(path));
        ASSERT_EQ(said.size(), choice + 1);
        EXPECT_EQ(said.last().messageText, "Joiner");
        EXPECT_TRUE(said.last().informativeText.contains(path)) << said.last().informativeText.toStdString();
        EXPECT_EQ(said.last().buttons, (QStringList{"OK", "Show in Folder"}));
        EXPECT_EQ(revealed, choice == 1 ? QStringList{path} : QStringList()) << "shown only when asked";
    }

    // A folder that cannot be written: said as well, never as a success.
    QFile blocker(env.root + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The output path lies under a regular file, so its folder cannot be created; the save must
    // fail and the alert must say the frame could not be saved.
    controller.setOutputPath(blocker.fileName() + "/inside");
    EXPECT_TRUE(controller.saveSnapshot(8, 6, grey).isEmpty());
    ASSERT_EQ(said.size(), 3);
    EXPECT_TRUE(said.last().informativeText.contains("could not be saved"))
        << said.last().informativeText.toStdString();
}

// A window given a fixed size in windowDidLoad must lose the maximise button but keep close and
// minimise; a resizable window must keep its default buttons, which the test checks by the absence
// of CustomizeWindowHint.
TEST(FeatureWindowFrame, FixedSizeWindowsShowNoMaximiseButton) {
    ShellTestEnvironment env;
    FakeJobFactory factory;
    struct FixedWindow : FrameTestWindow {
        using FrameTestWindow::FrameTestWindow;
        // The fixed size is set after the base windowDidLoad, so the frame must still see it when
        // it sets the window's buttons.
        void windowDidLoad() override {
            FrameTestWindow::windowDidLoad();
            window()->setFixedSize(600, 400);
        }
    };
    FixedWindow fixed(factory);
    EXPECT_FALSE(fixed.window()->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(fixed.window()->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(fixed.window()->windowFlags() & Qt::WindowMinimizeButtonHint);
    FrameTestWindow resizable(factory);
    resizable.window();
    EXPECT_FALSE(resizable.window()->windowFlags() & Qt::CustomizeWindowHint) << "a resizable window keeps its buttons";
}
