/*
 * Draws a flat push button as its picture, scaled to fit with its shape kept and centred, and
 * switches to a rollover picture while the mouse is over it. The rollover is either given with
 * setPictures or built by Brighten on the first hover after setPicture or loadPicture, through the
 * glowPending_ flag that rollover() clears. LoadButtonPicture resolves a workspace file and feeds
 * loadPicture. A button without a picture paints a framed caption of its text.
 */
#include "imagebutton.h"

#include "common/fileio.h"

#include <QEnterEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

// Each non-white pixel is raised by 255·r/50, where r is half the width minus its distance from
// the centre; a channel never drops and is capped at 254. In a 100-wide picture the centre goes to
// 254, a value of 100 at distance 25 becomes round(227.5) = 228, and pixels 50 or more away stay
// unchanged.
QImage Brighten(const QImage& picture) {
    if (picture.isNull())
        return QImage();
    // RGB888 stores three bytes per pixel, which the loop indexes as line + 3 * x.
    QImage out = picture.convertToFormat(QImage::Format_RGB888);
    const int cx = out.width() / 2;
    const int cy = out.height() / 2;
    for (int y = 0; y < out.height(); ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            uchar* px = line + 3 * x;
            if (px[0] == 255 && px[1] == 255 && px[2] == 255)
                continue;
            const double d = std::hypot(double(x - cx), double(y - cy));
            const double r = std::max(0.0, cx - d);
            for (int c = 0; c < 3; ++c) {
                const double raised = std::round(px[c] + 255.0 * r / 50.0);
                const double v = std::max(double(px[c]), raised);
                px[c] = static_cast<uchar>(std::clamp(v, 0.0, 254.0));
            }
        }
    }
    return out;
}

ImageButton::ImageButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

bool ImageButton::loadPicture(const QString& fileName) {
    QImage image;
    if (!image.load(fileName))
        return false;
    setPicture(image);
    return true;
}

void ImageButton::setPicture(const QImage& normal) {
    normal_ = normal;
    rollover_ = QImage();
    glowPending_ = !normal.isNull();
    update();
}

void ImageButton::setPictures(const QImage& normal, const QImage& rollover) {
    normal_ = normal;
    // A null rollover falls back to the picture itself, so hovering then changes nothing.
    rollover_ = rollover.isNull() ? normal : rollover;
    glowPending_ = false;
    update();
}

void ImageButton::copyPictures(const ImageButton* other) {
    if (!other)
        return;
    normal_ = other->normal_;
    rollover_ = other->rollover_;
    glowPending_ = other->glowPending_;
    update();
}

// Although this method is const, it builds the glow once, through the mutable members, when
// paintEvent first needs it.
const QImage& ImageButton::rollover() const {
    if (glowPending_) {
        glowPending_ = false;
        rollover_ = Brighten(normal_);
    }
    return rollover_;
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QImage& image = hovered_ ? rollover() : normal_;
    if (!image.isNull()) {
        const QSize size = image.size().scaled(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2),
                           size);
        p.drawImage(target, image);
    } else {
        // No picture: a framed caption keeps the button usable and legible.
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        p.setPen(QColor(hovered_ ? "#3d7cc9" : "#9aa9bb"));
        p.setBrush(QColor(hovered_ ? "#eef5ff" : "#f7f9fc"));
        p.drawRoundedRect(box, 6, 6);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(box.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, text());
    }
    if (hasFocus() && !isFlat())
        p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ImageButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    hovered_ = true;
    update();
    emit mouseEntered();
}

void ImageButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    hovered_ = false;
    update();
}

bool LoadButtonPicture(QPushButton* button, const QString& workspace, const QString& name) {
    // A plain QPushButton gives a null here and the call returns false; workspace and name are
    // joined without a separator, so workspace needs its trailing slash.
    ImageButton* image = AsImage(button);
    if (!image || name.isEmpty() || workspace.isEmpty())
        return false;
    const std::string path = ResolveCase((workspace + name).toStdString());
    return image->loadPicture(QString::fromStdString(path));
}
