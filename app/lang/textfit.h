// Captions that stay whole in every language, and windows that read from
// right to left in the languages written that way. The windows place their
// controls by hand, so neither comes from a layout.
#pragma once

#include <QObject>

class QWidget;

// How many pixels a control's caption needs beyond the room it has (zero or
// less: it fits). Labels that wrap, pictures and empty captions fit.
int TextOverflow(const QWidget* control);

// Makes every caption of the window's controls fit: a control grows into
// the free room after its text (never over another control or out of its
// parent), then, if that is not enough, its font shrinks (down to 62 %).
void FitTexts(QWidget* window);

// Whether the language is written from right to left (Hebrew).
bool RightToLeftLanguage(const QString& code);

// Watches the program's windows: they are fitted when shown and when a
// caption changes, and, while the application's direction is right to
// left, every hand-placed control is mirrored within its parent, also
// after the code moves it. The player window keeps its design, since its
// controls sit on a device picture.
class TextFitter : public QObject {
    Q_OBJECT

public:
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TextFitter(QObject* parent) : QObject(parent) {}
    bool busy_ = false;
};
