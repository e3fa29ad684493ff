// Runs a callback when the watched widget is clicked (mouse released inside
// it), for labels that act as links.
#pragma once

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>
#include <functional>

class ClickFilter : public QObject {
public:
    // Parenting to the watched widget ties this filter's lifetime to it, and the constructor
    // installs itself as that widget's filter.
    ClickFilter(QWidget* watched, std::function<void()> onClick)
        : QObject(watched), onClick_(std::move(onClick)) {
        watched->installEventFilter(this);
        watched->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* widget = static_cast<QWidget*>(object);
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A left-button release outside the widget's rect, as after dragging away, is ignored,
            // and a disabled widget never fires the callback.
            if (widget->isEnabled() && mouse->button() == Qt::LeftButton &&
                widget->rect().contains(mouse->position().toPoint())) {
                onClick_();
                // Consumes the release so the widget does not also handle it.
                return true;
            }
        }
        return QObject::eventFilter(object, event);
    }

private:
    std::function<void()> onClick_;
};
