#pragma once

#include "EasyCutterWindowcontroller.h"
#include "ShellTestEnvironment.h"
#include "WindowShots.h"

#include "Alert.h"
#include "EngineJobFactory.h"
#include "LQCutProgressView.h"
#include "LQTextField.h"
#include "MOQButton.h"
#include "OpenPanel.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// A shown easy cutter with the open panel answering `path`, and every alert's text recorded.
struct EasyCutWindow {
    explicit EasyCutWindow(const std::string& path, MediaJobFactory& factory = EngineJobFactory::shared())
        : controller(factory) {
        OpenPanel::setProvider(
            [path](const OpenPanelOptions&, QWidget*) { return QStringList{QString::fromStdString(path)}; });
        Alert::setProvider([this](const AlertRequest& request, QWidget*) {
            alerts << request.informativeText;
            // A real alert takes the keyboard focus from the field being typed in.
            if (QWidget* focused = QApplication::focusWidget())
                focused->clearFocus();
            return answer;
        });
        window = controller.window();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    ~EasyCutWindow() { controller.close(); }

    void click(QWidget* widget) {
        ASSERT_TRUE(widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void load() {
        click(controller.addfileBtn());
        ASSERT_TRUE(WindowShots::waitUntil([&] { return controller.fileData() != nullptr; }, 10000));
    }
    // Types text into one field as a person does: a click, the digits, Return.
    void type(LQTextField* field, const QString& text) {
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Types a time of less than a minute into a row's seconds and hundredths, in the order that never passes the
    // other end on the way (a start moving later: hundredths first; an end: seconds first).
    void typeTime(const EasyCutterWindowcontroller::TimeRow& row, double seconds, bool hundredthsFirst) {
        const int whole = int(std::floor(seconds + 1e-6));
        const int hundredths = int(std::lround((seconds - whole) * 100));
        if (hundredthsFirst)
            type(row.fields[3], QString::number(hundredths));
        type(row.fields[2], QString::number(whole));
        if (!hundredthsFirst)
            type(row.fields[3], QString::number(hundredths));
    }
    bool idle() { return !controller.isRunning() && !controller.jobRunner().isBusy(); }
    // Cuts `count` segments, segment i being the i-th of `parts` equal parts of the file.
    void cutParts(int count, int parts) {
        for (int i = 0; i < count; ++i) {
            controller.cutprogressView()->setLowerValueUpperValue(float(i) / float(parts), float(i + 1) / float(parts));
            controller.cutAction();
        }
    }

    ShellTestEnvironment env;
    EasyCutterWindowcontroller controller;
    QWidget* window = nullptr;
    QStringList alerts;
    int answer = 0; // the button every alert is answered with
};
