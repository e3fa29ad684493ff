#include "textfit.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

#include <algorithm>

namespace {

// The font a control had before it was shrunk; its position before mirroring
// and where mirroring put it.
const char* const kBaseFont = "movarinBaseFont";
const char* const kOwnStyle = "movarinOwnStyle";
const char* const kDesignRect = "movarinDesignRect";
const char* const kShownRect = "movarinShownRect";
// A window whose controls stay where its design puts them.
const char* const kKeepsDesign = "movarinKeepsDesign";

int LinesWidth(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// A button's caption as drawn: "&" marks a shortcut, "&&" is one "&".
QString DrawnCaption(QString text) {
    text.replace("&&", QString(QChar(1)));
    text.remove('&');
    text.replace(QChar(1), '&');
    return text;
}

// The width the caption needs with that font; -1 for a control that has no
// caption to keep whole.
int NeededWidth(const QWidget* control, const QFont& font) {
    // Measured for the control's screen, as it will be drawn.
    const QFontMetrics metrics(font, control);
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        const QString text = label->text();
        if (label->wordWrap() || text.isEmpty() || Qt::mightBeRichText(text) ||
            !label->pixmap().isNull())
            return -1;
        int indent = label->indent();
        if (indent < 0)
            indent = label->frameWidth() > 0 ? metrics.horizontalAdvance('x') / 2 : 0;
        return LinesWidth(metrics, text) + 2 * label->margin() + indent;
    }
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control)) {
        const auto* box = static_cast<const QAbstractButton*>(control);
        if (box->text().isEmpty())
            return -1;
        // The box and its spacing as the style draws them, with this font's text.
        const QString text = DrawnCaption(box->text());
        return box->sizeHint().width() - LinesWidth(box->fontMetrics(), text) +
               LinesWidth(metrics, text);
    }
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        // Picture buttons show their caption only without a picture.
        if (button->text().isEmpty() || button->inherits("ImageButton"))
            return -1;
        int width = LinesWidth(metrics, DrawnCaption(button->text())) + 10;
        if (!button->icon().isNull())
            width += button->iconSize().width() + 4;
        return width;
    }
    return -1;
}

int AvailableWidth(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->contentsRect().width();
    return control->width();
}

// Whether the control grows to the left: where its text ends.
bool GrowsLeft(const QWidget* control) {
    const bool rtl = control->layoutDirection() == Qt::RightToLeft;
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        const Qt::Alignment visual =
            QStyle::visualAlignment(control->layoutDirection(), label->alignment());
        if (visual & Qt::AlignHCenter)
            return false;
        return (visual & Qt::AlignRight) != 0;
    }
    return rtl;
}

// Free room beside the control, within its parent and clear of every
// control in the same band (hidden ones too: they may appear).
int Room(const QWidget* control, bool left) {
    const QWidget* parent = control->parentWidget();
    const QRect r = control->geometry();
    int limit = left ? 2 : parent->width() - 2;
    for (const QObject* child : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (!sibling || sibling == control || sibling->isWindow())
            continue;
        const QRect g = sibling->geometry();
        if (g.isEmpty() || g.bottom() < r.top() || g.top() > r.bottom() || g.intersects(r))
            continue;
        if (!left && g.left() > r.right())
            limit = std::min(limit, g.left() - 2);
        if (left && g.right() < r.left())
            limit = std::max(limit, g.right() + 2);
    }
    return std::max(0, left ? r.left() - limit : limit - r.right() - 1);
}

void SetShownGeometry(QWidget* control, const QRect& rect) {
    if (control->property(kShownRect).isValid()) {
        const int width = control->parentWidget()->width();
        control->setProperty(kShownRect, rect);
        control->setProperty(kDesignRect, QRect(width - rect.x() - rect.width(), rect.y(),
                                                rect.width(), rect.height()));
    }
    control->setGeometry(rect);
}

void FitControl(QWidget* control) {
    if (control->width() <= 0 || !control->parentWidget())
        return;
    const QVariant stored = control->property(kBaseFont);
    const QFont base = stored.isValid() ? stored.value<QFont>() : control->font();
    const int needed = NeededWidth(control, base);
    if (needed < 0)
        return;
    int over = needed - AvailableWidth(control);
    if (over > 0) {
        const bool left = GrowsLeft(control);
        const int grow = std::min(over, Room(control, left));
        if (grow > 0) {
            QRect r = control->geometry();
            left ? r.setLeft(r.left() - grow) : r.setRight(r.right() + grow);
            SetShownGeometry(control, r);
            over -= grow;
        }
    }
    QFont font = base;
    if (over > 0) {
        const bool points = base.pointSizeF() > 0;
        const qreal size = points ? base.pointSizeF() : base.pixelSize();
        for (qreal s = size - 0.5; s >= size * 0.62; s -= 0.5) {
            points ? font.setPointSizeF(s) : font.setPixelSize(qRound(s));
            if (NeededWidth(control, font) <= AvailableWidth(control))
                break;
        }
    }
    if (font != control->font()) {
        if (!stored.isValid()) {
            control->setProperty(kBaseFont, base);
            control->setProperty(kOwnStyle, control->styleSheet());
        }
        // Through the control's style sheet: the window's style sheet
        // would otherwise put the font of the design back.
        const QString own = control->property(kOwnStyle).toString();
        if (font == base)
            control->setStyleSheet(own);
        else if (font.pointSizeF() > 0)
            control->setStyleSheet(own +
                                   QString("\n* { font-size: %1pt; }").arg(font.pointSizeF()));
        else
            control->setStyleSheet(own + QString("\n* { font-size: %1px; }").arg(font.pixelSize()));
    }
}

bool OurWindow(const QWidget* window) {
    static const QRegularExpression name("^Form\\d+$");
    return window && name.match(window->objectName()).hasMatch();
}

// Controls placed by hand: not a layout's, not a part of a compound
// control (scroll area contents, combo box pieces), not in the player.
bool Mirrorable(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    if (control->isWindow() || !parent || parent->layout() || control->objectName().isEmpty() ||
        control->objectName().startsWith("qt_"))
        return false;
    const QWidget* window = control->window();
    if (!OurWindow(window) || window->property(kKeepsDesign).toBool())
        return false;
    for (const QWidget* a = parent; a && a != window; a = a->parentWidget())
        if (a->objectName().startsWith("qt_") || qobject_cast<const QAbstractScrollArea*>(a))
            return false;
    return true;
}

// Puts a control where its design position lands when read from the right.
// A position the code gave since is taken as the new design position; one
// the code kept while changing the size keeps its design left edge.
void Mirror(QWidget* control) {
    const QRect now = control->geometry();
    const QVariant shown = control->property(kShownRect);
    QRect design = now;
    if (shown.isValid()) {
        const QRect last = shown.toRect();
        const QRect before = control->property(kDesignRect).toRect();
        if (now == last)
            design = before;
        else if (now.x() == last.x())
            design = QRect(before.x(), now.y(), now.width(), now.height());
    }
    const int width = control->parentWidget()->width();
    const QRect target(width - design.x() - design.width(), design.y(), design.width(),
                       design.height());
    control->setProperty(kDesignRect, design);
    control->setProperty(kShownRect, target);
    if (target != now)
        control->setGeometry(target);
}

void Unmirror(QWidget* control) {
    const QVariant shown = control->property(kShownRect);
    if (!shown.isValid())
        return;
    const QRect design = control->property(kDesignRect).toRect();
    control->setProperty(kShownRect, QVariant());
    control->setProperty(kDesignRect, QVariant());
    if (control->geometry() == shown.toRect())
        control->setGeometry(design);
}

void MirrorWindow(QWidget* window, bool rtl) {
    for (QWidget* control : window->findChildren<QWidget*>())
        if (Mirrorable(control) || control->property(kShownRect).isValid())
            rtl ? Mirror(control) : Unmirror(control);
}

// Draws two things right to left that the base style misplaces there: a
// button's icon with its caption (the caption went to the button's edge) and
// a progress bar's percentage (hidden until the bar was half full).
class RightToLeftStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (option->direction == Qt::RightToLeft) {
            const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            if (element == CE_PushButtonLabel && button && !button->icon.isNull() &&
                !button->text.isEmpty()) {
                drawButtonLabel(*button, painter, widget);
                return;
            }
            const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
            if (element == CE_ProgressBarLabel && bar && bar->textVisible) {
                drawBarLabel(*bar, painter);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    // Icon and caption side by side in the middle, the icon on the right.
    void drawButtonLabel(const QStyleOptionButton& button, QPainter* painter,
                         const QWidget* widget) const {
        const QRect area = subElementRect(SE_PushButtonContents, &button, widget);
        const QIcon::Mode mode = button.state & State_Enabled ? QIcon::Normal : QIcon::Disabled;
        const QIcon::State state = button.state & State_On ? QIcon::On : QIcon::Off;
        const QPixmap pixmap =
            button.icon.pixmap(button.iconSize, painter->device()->devicePixelRatio(), mode, state);
        const QSize icon = pixmap.deviceIndependentSize().toSize();
        const int spacing = 4;
        const int textWidth = button.fontMetrics.horizontalAdvance(DrawnCaption(button.text));
        const int left = area.x() + (area.width() - icon.width() - spacing - textWidth) / 2;
        painter->drawPixmap(left + textWidth + spacing,
                            area.y() + (area.height() - icon.height()) / 2, pixmap);
        drawItemText(painter, QRect(left, area.y(), textWidth, area.height()),
                     Qt::AlignCenter | Qt::TextShowMnemonic, button.palette,
                     button.state & State_Enabled, button.text, QPalette::ButtonText);
    }

    // The percentage in the middle of the whole bar, dark over the empty
    // part and light over the filled one.
    void drawBarLabel(const QStyleOptionProgressBar& bar, QPainter* painter) const {
        const QRect rect = bar.rect;
        const qint64 range = qint64(bar.maximum) - bar.minimum;
        const int filled =
            range > 0 ? int((qint64(bar.progress) - bar.minimum) * rect.width() / range) : 0;
        const bool fromRight = (bar.direction == Qt::RightToLeft) != bar.invertedAppearance;
        const QRect chunk(fromRight ? rect.right() + 1 - filled : rect.x(), rect.y(), filled,
                          rect.height());
        const bool enabled = bar.state & State_Enabled;
        painter->save();
        painter->setClipRegion(QRegion(rect) - QRegion(chunk));
        drawItemText(painter, rect, Qt::AlignCenter, bar.palette, enabled, bar.text,
                     QPalette::Text);
        painter->setClipRect(chunk);
        drawItemText(painter, rect, Qt::AlignCenter, bar.palette, enabled, bar.text,
                     QPalette::HighlightedText);
        painter->restore();
    }
};

} // namespace

int TextOverflow(const QWidget* control) {
    const int needed = NeededWidth(control, control->font());
    return needed < 0 ? 0 : needed - AvailableWidth(control);
}

void FitTexts(QWidget* window) {
    for (QWidget* control : window->findChildren<QWidget*>())
        FitControl(control);
}

bool RightToLeftLanguage(const QString& code) {
    return code == "he";
}

void TextFitter::Install() {
    static TextFitter* fitter = nullptr;
    if (!fitter && qApp) {
        QApplication::setStyle(new RightToLeftStyle);
        fitter = new TextFitter(qApp);
        qApp->installEventFilter(fitter);
    }
}

bool TextFitter::eventFilter(QObject* watched, QEvent* event) {
    if (busy_ || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const bool rtl = QApplication::layoutDirection() == Qt::RightToLeft;
    switch (event->type()) {
    case QEvent::Show:
        if (widget->isWindow() && OurWindow(widget)) {
            busy_ = true;
            widget->setProperty(kKeepsDesign, widget->objectName() == "Form12");
            MirrorWindow(widget, rtl);
            FitTexts(widget);
            busy_ = false;
        }
        break;
    case QEvent::LayoutDirectionChange:
        if (widget->isWindow() && OurWindow(widget)) {
            busy_ = true;
            widget->setProperty(kKeepsDesign, widget->objectName() == "Form12");
            MirrorWindow(widget, widget->layoutDirection() == Qt::RightToLeft);
            FitTexts(widget);
            busy_ = false;
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (!rtl)
            break;
        busy_ = true;
        if (Mirrorable(widget))
            Mirror(widget);
        // A wider or narrower parent moves its mirrored controls.
        if (event->type() == QEvent::Resize)
            for (QObject* child : widget->children())
                if (child->isWidgetType() && Mirrorable(static_cast<QWidget*>(child)))
                    Mirror(static_cast<QWidget*>(child));
        busy_ = false;
        break;
    case QEvent::LayoutRequest:
        // A caption changed inside this widget.
        if (!widget->layout() && OurWindow(widget->window())) {
            busy_ = true;
            for (QObject* child : widget->children())
                if (child->isWidgetType())
                    FitControl(static_cast<QWidget*>(child));
            busy_ = false;
        }
        break;
    default:
        break;
    }
    return false;
}
