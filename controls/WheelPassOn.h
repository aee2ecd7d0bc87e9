#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Passes a turn of the mouse wheel on past the views that keep mouse presses to themselves (their presses must not
// reach the view behind them, but a wheel turn must): a turn that reaches such a view inside `root` goes on to the
// scroll areas around it, nearest first, until one of them scrolls. A control that scrolls itself (a list, a
// slider, a spin box) takes its turns before they get that far, and keeps them.
class WheelPassOn : public QObject {
public:
    // Lives as long as `root`.
    static void install(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelPassOn(QWidget* root);
    QPointer<QWidget> _root;
};
