/*
 * Checks the alert that offers to show the output folder. An empty title or information falls back
 * to default texts, a known key is translated and an unknown one is shown as written; the window
 * size, icon and button texts are fixed. OK hides the window, passes the checkbox state to the
 * optional block and ends the modal run. Closing the window ends the run without calling the
 * block. A ClickPause on an injected clock drops clicks and key presses until kPauseMs has passed.
 */
#include "MOQOpenAlert.h"
#include "ClickPause.h"
#include "ShellTestEnvironment.h"

#include "Dispatch.h"
#include "Modal.h"

#include <QCheckBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(MOQOpenAlert, FallsBackToTheDefaultTextsAndShowsTheIcon) {
    ShellTestEnvironment env;
    struct Case {
        QString windowTitle;
        QString infomation;
        QString shownTitle;
        QString shownMessage;
    };
    const QList<Case> cases = {
        {"", "", "Clipwright", "The task has finished."},
        {"Joiner", "Joinnerfinishedstring", "Joiner", "The clips have been joined."},
        {"Crop", "NoSuchKey", "Crop", "NoSuchKey"},
    };
    for (const Case& c : cases) {
        MOQOpenAlert alert;
        alert.setWindowTitle(c.windowTitle);
        alert.setInfomation(c.infomation);
        QWidget* window = alert.window();
        EXPECT_EQ(window->windowTitle(), c.shownTitle);
        EXPECT_EQ(alert.titleLabel()->text(), c.shownMessage);
        EXPECT_EQ(alert.openBtn()->text(), "Show the output folder");
        EXPECT_EQ(alert.okBtn()->contentTitle(), "OK");
        EXPECT_FALSE(alert.appIconView()->pixmap().isNull());
        EXPECT_EQ(window->size(), QSize(338, 114));
    }
}

TEST(MOQOpenAlert, OkAlwaysClosesTheAlertAndEndsItsModalRun) {
    Modal::resetProvider();
    for (const bool withBlock : {false, true}) {
        MOQOpenAlert alert;
        QList<bool> answers;
        if (withBlock)
            alert.setSelectedOkBlock([&](bool open) { answers << open; });
        QWidget* window = alert.window();
        // Fires 50 ms into the modal loop: it checks the box and presses OK, so a block that is
        // set receives true.
        QTimer::singleShot(50, [&] {
            alert.openBtn()->setChecked(true);
            alert.okAction();
        });
        Modal::runModalForWindow(window);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(answers, withBlock ? QList<bool>{true} : QList<bool>{});
        EXPECT_EQ(Modal::depth(), 0);
    }
}

TEST(MOQOpenAlert, ItsCloseControlEndsTheModalRunWithoutRevealing) {
    Modal::resetProvider();
    MOQOpenAlert alert;
    QList<bool> answers;
    alert.setSelectedOkBlock([&](bool open) { answers << open; });
    QWidget* window = alert.window();
    QTimer::singleShot(50, [&] { window->close(); });
    Modal::runModalForWindow(window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(Modal::depth(), 0);
}

TEST(MOQOpenAlert, APausedAlertTakesNoClickOrKeyUntilItsMomentHasPassed) {
    ShellTestEnvironment env;
    qint64 now = 5000;
    // The injected clock returns now. The alert opens at 5000, so each step's at is an offset from
    // the opening.
    ClickPause::setClock([&] { return now; });
    MOQOpenAlert alert;
    QWidget* window = alert.window();
    auto* pause = new ClickPause(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QCheckBox* box = alert.openBtn();
    // Clicks 8 px in from the box's left edge at half its height.
    const QPoint at(8, box->height() / 2);
    struct Step {
        qint64 at; // ms after the alert opened
        bool taken;
    };
    // The steps either side of the boundary show that kPauseMs - 1 is still held and kPauseMs is
    // taken.
    for (const Step& step : {Step{0, false}, Step{ClickPause::kPauseMs - 1, false}, Step{ClickPause::kPauseMs, true},
                             Step{ClickPause::kPauseMs + 5000, true}}) {
        SCOPED_TRACE(step.at);
        now = 5000 + step.at;
        EXPECT_EQ(pause->holding(), !step.taken);
        const bool before = box->isChecked();
        QTest::mouseClick(box, Qt::LeftButton, {}, at);
        EXPECT_EQ(box->isChecked() != before, step.taken);
        // Focus is given so that the space key reaches the box.
        box->setFocus();
        const bool beforeKey = box->isChecked();
        QTest::keyClick(box, Qt::Key_Space);
        EXPECT_EQ(box->isChecked() != beforeKey, step.taken);
    }
    // Restores the clock so that later tests do not read this test's now.
    ClickPause::resetClock();
    window->close();
}
