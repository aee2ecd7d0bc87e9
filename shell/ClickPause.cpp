/*
 * Swallows mouse and key input aimed at one window and its widgets until a deadline on a
 * replaceable millisecond clock. The constructor sets the deadline and installs an
 * application-wide filter. eventFilter drops that input while holding() is true, and removes the
 * filter on the first such event after the deadline. One clock, shared by every pause, is swapped
 * by setClock() and restored by resetClock().
 */
#include "ClickPause.h"

#include <QApplication>
#include <QEvent>

#include <chrono>

namespace {

ClickPause::Clock steadyClock() {
    return [] {
        return qint64(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };
}

ClickPause::Clock& pauseClock() {
    static ClickPause::Clock current = steadyClock();
    return current;
}

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

ClickPause::ClickPause(QWidget* window, qint64 ms) : QObject(window), _window(window), _until(now() + ms) {
    // Widgets added to the window later are held too: the application sees every event first.
    qApp->installEventFilter(this);
}

ClickPause::~ClickPause() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool ClickPause::holding() const {
    return now() < _until;
}

qint64 ClickPause::now() {
    return pauseClock()();
}

void ClickPause::setClock(Clock c) {
    // An empty clock falls back to the steady clock, so now() never calls an empty function.
    pauseClock() = c ? std::move(c) : steadyClock();
}

void ClickPause::resetClock() {
    pauseClock() = steadyClock();
}

bool ClickPause::eventFilter(QObject* watched, QEvent* event) {
    if (!isInput(event->type()) || !watched->isWidgetType() || !_window)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != _window && !_window->isAncestorOf(widget))
        return false;
    if (holding())
        return true;
    // The moment has passed: nothing more to hold.
    qApp->removeEventFilter(this);
    return false;
}
