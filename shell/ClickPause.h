#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// A window that opens where the user was about to click or type (it replaces a question under the pointer) takes
// no click and no key for a moment, as desktop dialogs do: input meant for what was there is not taken as an answer
// here. The pause is measured on a steady clock that tests replace.
class ClickPause : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // milliseconds, never going back

    static constexpr qint64 kPauseMs = 600;

    // Holds the input of `window` and every widget in it for `ms` from now; it goes with the window.
    explicit ClickPause(QWidget* window, qint64 ms = kPauseMs);
    ~ClickPause() override;

    bool holding() const;

    static qint64 now();
    static void setClock(Clock clock);
    static void resetClock();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> _window;
    qint64 _until = 0;
};
