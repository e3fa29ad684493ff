#include "mainhold.h"

#include "app/frame/mainwindow.h"

#include <QEvent>
#include <QKeySequence>
#include <QLayout>
#include <QList>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

namespace {

QList<QPointer<QWidget>>& Holders() {
    static QList<QPointer<QWidget>> holders;
    return holders;
}

void GiveBackMainWindow() {
    if (MainWindowHeld())
        return;
    // While the program ends (the main window's closing marker) the windows
    // close with it and nothing is given back.
    MainWindow* main = mainWindow();
    if (main && !main->Closing)
        main->setEnabled(true);
}

// Watches one holder. A hide that the window system reports on its own
// (minimising) is no going away; closing, hiding and destroying are.
class HoldWatcher : public QObject {
public:
    explicit HoldWatcher(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && !event->spontaneous())
            GiveBackMainWindow();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool MainWindowHeld() {
    Holders().removeAll(nullptr);
    for (const QPointer<QWidget>& holder : Holders())
        if (holder && holder->isVisible())
            return true;
    return false;
}

void HoldsMainWindow(QWidget* window) {
    if (!window || Holders().contains(window))
        return;
    Holders().append(window);
    new HoldWatcher(window);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
    QObject::connect(window, &QObject::destroyed, [] { GiveBackMainWindow(); });
}

void PlaceOnScreen(QWidget* window) {
    if (QLayout* layout = window->layout())
        layout->activate();
    const MainWindow* main = mainWindow();
    const QScreen* screen = main && main->screen() ? main->screen() : window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The title bar and borders the window manager adds.
    const QSize frame(window->width() + 8, window->height() + 32);
    QPoint at = area.center() - QPoint(frame.width() / 2, frame.height() / 2);
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - frame.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
    window->move(at);
}

void ShowOverMainWindow(QWidget* window) {
    if (!window)
        return;
    HoldsMainWindow(window);
    if (MainWindow* main = mainWindow())
        main->setEnabled(false);
    PlaceOnScreen(window);
    window->show();
    window->raise();
    window->activateWindow();
}
