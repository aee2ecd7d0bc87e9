/*
 * An application-wide event filter, owned by the root widget, takes wheel events aimed at widgets
 * marked WA_NoMousePropagation inside the root. It resends a copy to each enclosing scroll area's
 * viewport in turn, from the nearest outward, and stops at the first that accepts it.
 */
#include "WheelPassOn.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

void WheelPassOn::install(QWidget* root) {
    // Installed on the application, so the filter sees a wheel event before the widget it is aimed
    // at does.
    qApp->installEventFilter(new WheelPassOn(root));
}

WheelPassOn::WheelPassOn(QWidget* root) : QObject(root), _root(root) {}

bool WheelPassOn::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || !watched->isWidgetType() || !_root)
        return false;
    auto* view = static_cast<QWidget*>(watched);
    // Only where Qt's own passing on to the parent stops, and only inside the root.
    if (!view->testAttribute(Qt::WA_NoMousePropagation) || view->isWindow() || !_root->isAncestorOf(view))
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    for (QWidget* up = view->parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget());
        // An ancestor counts only when it is a scroll area's viewport; any other ancestor is
        // skipped.
        if (!area || area->viewport() != up)
            continue;
        const QPointF at = up->mapFromGlobal(wheel->globalPosition());
        QWheelEvent passed(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                           wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
        // Cleared first, so an accepted copy means that viewport really used the turn.
        passed.ignore();
        QApplication::sendEvent(up, &passed);
        if (passed.isAccepted())
            break;
    }
    // Taken either way: the view itself never scrolls.
    return true;
}
