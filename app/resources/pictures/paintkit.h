// Small drawing vocabulary shared by every picture: bodies, glass, screens,
// buttons and labels, all with the same light (from the top left) so the
// pictures look like one family.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace pic {

// How a device is being drawn: `video` shows a lit picture on its screen
// (the buttons), otherwise the screen is dark (the player backgrounds, where
// the video is drawn over it). `px` is one output pixel in drawing units, so
// outlines stay visible when a large drawing is shrunk into a small button.
struct Look {
    bool video = false;
    double px = 1.0;
    double pen(double width) const { return width > px ? width : px; }
    bool legible(double size) const { return size / px >= 5.5; }
};

QColor Mix(QColor a, QColor b, double t);

// A soft shadow under a rounded rectangle.
void SoftShadow(QPainter& p, const QRectF& r, double radius, double spread, int alpha);

// A moulded body: vertical gradient, glossy upper half, rim.
void Body(QPainter& p, const QRectF& r, double radius, QColor light, QColor dark, QColor rim,
          const Look& look);

// Black glass around the screen.
void Bezel(QPainter& p, const QRectF& r, double radius, const Look& look);

// The screen itself: a dark panel, or a small landscape scene when lit.
void Screen(QPainter& p, const QRectF& r, const Look& look);

// Colour of a dark screen; the player draws the video over it.
QColor ScreenColour();

void RoundButton(QPainter& p, QPointF c, double r, QColor base, const Look& look);
void PillButton(QPainter& p, const QRectF& r, QColor base, const Look& look);
// A round navigation pad with a centre button and four arrow marks.
void RingPad(QPainter& p, QPointF c, double r, QColor ring, QColor centre, const Look& look);
// A cross-shaped direction pad.
void CrossPad(QPainter& p, QPointF c, double r, QColor base, const Look& look);
// A grid of small holes.
void Grid(QPainter& p, const QRectF& r, double pitch, QColor hole);
// A small dot of light.
void Led(QPainter& p, QPointF c, double r, QColor colour);

// Text centred on a point; skipped when it would be too small to read.
void Label(QPainter& p, QPointF centre, const QString& text, double size, QColor colour,
           const Look& look, bool bold = true, double letterSpacing = 100);

QFont Font(double pixelSize, bool bold);

} // namespace pic
