#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

// Watches the event loop: a timer that asks to fire every millisecond records the longest gap between two of its
// ticks, which is the longest time the main thread did something else. On a loaded machine much of a gap is the
// thread waiting for a core, so the watch also records the most processor time the main thread itself used between
// two ticks (its longest stretch of work, whatever the machine's load), which report() prints beside the gap.
class StallWatch {
public:
    StallWatch() {
        _timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            const qint64 now = _clock.nsecsElapsed();
            _longestNs = std::max(_longestNs, now - _lastNs);
            _lastNs = now;
            const qint64 cpu = threadCpuNs();
            _longestCpuNs = std::max(_longestCpuNs, cpu - _lastCpuNs);
            _lastCpuNs = cpu;
        });
    }
    void start() {
        _longestNs = 0;
        _longestCpuNs = 0;
        _clock.start();
        _lastNs = 0;
        _lastCpuNs = threadCpuNs();
        _timer.start(1);
    }
    // The longest gap; the most processor time between two ticks is kept for the next report().
    double stopMs() {
        _timer.stop();
        lastBusyMs() = double(_longestCpuNs) / 1e6;
        return double(_longestNs) / 1e6;
    }

    // Serves the event loop until `done` holds or the time is up; whether it holds.
    static bool runUntil(const std::function<bool()>& done, int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // Starts the watch, shows the window and serves the event loop until the window system has shown it (and with
    // that painted it whole); the longest stall meanwhile, in ms. What a bench times next starts from a window on
    // the screen, not from the first paint of every control in it.
    double openWindow(QWidget* window) {
        start();
        window->show();
        runUntil([window] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }, 10000);
        QCoreApplication::processEvents();
        return stopMs();
    }

    static void report(const char* what, double ms) {
        std::printf("%-44s longest main-thread stall %7.1f ms (its work %6.1f ms) %s\n", what, ms, lastBusyMs(),
                    ms < 50 ? "" : "(over 50 ms)");
    }

private:
    static qint64 threadCpuNs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    static double& lastBusyMs() {
        static double ms = 0;
        return ms;
    }

    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _lastNs = 0;
    qint64 _longestNs = 0;
    qint64 _lastCpuNs = 0;
    qint64 _longestCpuNs = 0;
};
