/*
 * Draws the shared parts of the device pictures with a QPainter, blending colours with Mix and
 * shading with gradients lit from the top left. Each drawing helper saves the painter, draws, then
 * restores it, so callers can chain helpers on one painter without pens, brushes, clips or
 * transforms leaking between them. Line widths go through Look::pen, which never returns less than
 * one output pixel, and Label skips text that Look::legible rejects, so a large drawing shrunk
 * into a small button keeps its outlines and drops unreadable text.
 */
#include "paintkit.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>

namespace pic {

// Blends each channel, alpha included, and rounds to the nearest integer: t = 0 gives a and t = 1
// gives b. For example, red 200 towards 100 at t = 0.55 gives lround(200 - 55) = 145. t is not
// clamped here.
QColor Mix(QColor a, QColor b, double t) {
    auto ch = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()),
                  ch(a.alpha(), b.alpha()));
}

// Stacks ten rounded rectangles, from the widest down to the narrowest, each at alpha / 10. The
// overlaps add up, so the middle is darkest and the edge fades. With alpha 90 each layer gets 9;
// integer division makes an alpha below 10 draw nothing.
void SoftShadow(QPainter& p, const QRectF& r, double radius, double spread, int alpha) {
    p.save();
    p.setPen(Qt::NoPen);
    const int layers = 10;
    for (int i = layers; i >= 1; --i) {
        // With spread 8, the layers grow from 8 units down to 0.8. The corner radius grows by the
        // same amount, so the corners stay concentric.
        const double grow = spread * i / layers;
        p.setBrush(QColor(0, 0, 0, alpha / layers));
        p.drawRoundedRect(r.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    p.restore();
}

// The middle stop at 0.55 is the light/dark mix at that same fraction, so the body shades in two
// straight ramps. Gloss is drawn after the fill and the rim after the gloss, so each lies on top
// of the one before.
void Body(QPainter& p, const QRectF& r, double radius, QColor light, QColor dark, QColor rim,
          const Look& look) {
    p.save();
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, light);
    fill.setColorAt(0.55, Mix(light, dark, 0.55));
    fill.setColorAt(1, dark);
    p.fillPath(shape, fill);

    // Gloss on the upper part.
    QPainterPath upper;
    // Intersecting this band with the rounded shape keeps the gloss inside the corners; filling
    // the band alone would spill past them.
    upper.addRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.45));
    QLinearGradient gloss(r.topLeft(), QPointF(r.left(), r.top() + r.height() * 0.45));
    gloss.setColorAt(0, QColor(255, 255, 255, 70));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(shape.intersected(upper), gloss);

    // Rim, with a bright inner edge on top.
    const double w = look.pen(r.width() * 0.006 + 1.0);
    // The rim width w grows with the body: 0.6 percent of the width plus one unit, so 240 wide
    // gives 2.44, and never less than one output pixel.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rim, w));
    // Insetting by half the pen width puts the whole stroke inside r instead of straddling its
    // edge.
    p.drawRoundedRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius, radius);
    // The inner highlight fades from alpha 150 at the top to nothing 30 percent of the way down,
    // so only the upper edge shines.
    QLinearGradient edge(r.topLeft(), r.bottomLeft());
    edge.setColorAt(0, QColor(255, 255, 255, 150));
    edge.setColorAt(0.3, QColor(255, 255, 255, 0));
    p.setPen(QPen(QBrush(edge), w));
    // The highlight sits 1.5 w inside r, just within the rim stroke. Its corner radius shrinks by
    // w so it follows the rim's curve.
    const QRectF inner = r.adjusted(w * 1.5, w * 1.5, -w * 1.5, -w * 1.5);
    p.drawRoundedRect(inner, radius - w, radius - w);
    p.restore();
}

void Bezel(QPainter& p, const QRectF& r, double radius, const Look& look) {
    p.save();
    QLinearGradient glass(r.topLeft(), r.bottomRight());
    glass.setColorAt(0, QColor(58, 62, 70));
    glass.setColorAt(0.5, QColor(22, 24, 28));
    glass.setColorAt(1, QColor(12, 13, 16));
    p.setPen(QPen(QColor(8, 8, 10), look.pen(1.0)));
    p.setBrush(glass);
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

// Screen's dark gradient ends on this colour, so video painted over the screen meets the same
// colour.
QColor ScreenColour() {
    return QColor(10, 12, 18);
}

// Vertical sizes are fractions of the height u and horizontal ones of the width, so the scene
// scales with r. Layers go back to front: sky, sun, far hills, near hills, reflection.
void Screen(QPainter& p, const QRectF& r, const Look& look) {
    p.save();
    p.setPen(Qt::NoPen);
    if (!look.video) {
        QLinearGradient dark(r.topLeft(), r.bottomLeft());
        dark.setColorAt(0, QColor(14, 17, 25));
        dark.setColorAt(1, ScreenColour());
        p.fillRect(r, dark);
        // Restoring before the early return keeps the NoPen change from reaching the caller.
        p.restore();
        return;
    }
    // The clip keeps anything that reaches past the rectangle, such as the sun's soft edge on a
    // narrow screen, inside it.
    p.setClipRect(r);
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(40, 110, 215));
    sky.setColorAt(0.65, QColor(150, 200, 245));
    p.fillRect(r, sky);
    const double u = r.height();
    // The sun sits 74 percent across and 28 percent down, with radius 0.16 u. Its last stop is
    // transparent, so the rim blends into the sky.
    QRadialGradient sun(QPointF(r.left() + r.width() * 0.74, r.top() + u * 0.28), u * 0.16);
    sun.setColorAt(0, QColor(255, 246, 170));
    sun.setColorAt(0.7, QColor(255, 214, 70));
    sun.setColorAt(1, QColor(255, 200, 60, 0));
    p.setBrush(sun);
    p.drawEllipse(QPointF(r.left() + r.width() * 0.74, r.top() + u * 0.28), u * 0.16, u * 0.16);

    // The far hill's top runs left to right through two cubic curves, then the path closes along
    // the bottom edge so the fill reaches it.
    QPainterPath far;
    far.moveTo(r.left(), r.top() + u * 0.72);
    far.cubicTo(r.left() + r.width() * 0.25, r.top() + u * 0.48, r.left() + r.width() * 0.45,
                r.top() + u * 0.56, r.left() + r.width() * 0.62, r.top() + u * 0.66);
    far.cubicTo(r.left() + r.width() * 0.8, r.top() + u * 0.74, r.right(), r.top() + u * 0.6,
                r.right(), r.top() + u * 0.6);
    far.lineTo(r.bottomRight());
    far.lineTo(r.bottomLeft());
    far.closeSubpath();
    p.setBrush(QColor(70, 165, 80));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(r.left(), r.top() + u * 0.9);
    near.cubicTo(r.left() + r.width() * 0.35, r.top() + u * 0.7, r.left() + r.width() * 0.7,
                 r.top() + u * 0.8, r.right(), r.top() + u * 0.76);
    near.lineTo(r.bottomRight());
    near.lineTo(r.bottomLeft());
    near.closeSubpath();
    p.setBrush(QColor(38, 122, 58));
    p.drawPath(near);

    // Glass reflection across the upper left.
    QPainterPath sheen;
    // A slanted quadrilateral: along the top to 55 percent across, down to 30 percent across at
    // the bottom, then back up the left edge.
    sheen.moveTo(r.topLeft());
    sheen.lineTo(r.left() + r.width() * 0.55, r.top());
    sheen.lineTo(r.left() + r.width() * 0.3, r.bottom());
    sheen.lineTo(r.bottomLeft());
    sheen.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 34));
    p.drawPath(sheen);
    p.restore();
}

void RoundButton(QPainter& p, QPointF c, double r, QColor base, const Look& look) {
    p.save();
    // Offsetting the gradient centre up and left by (0.35 r, 0.4 r), with radius 1.4 r, puts the
    // highlight towards the top-left light.
    QRadialGradient g(c - QPointF(r * 0.35, r * 0.4), r * 1.4);
    g.setColorAt(0, base.lighter(160));
    g.setColorAt(0.55, base);
    g.setColorAt(1, base.darker(160));
    p.setBrush(g);
    p.setPen(QPen(base.darker(230), look.pen(r * 0.08)));
    p.drawEllipse(c, r, r);
    p.restore();
}

void PillButton(QPainter& p, const QRectF& r, QColor base, const Look& look) {
    p.save();
    // Half the shorter side rounds the short ends fully. For example, 60 by 20 gives radius 10.
    const double rad = std::min(r.width(), r.height()) / 2;
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, base.lighter(150));
    g.setColorAt(1, base.darker(140));
    p.setBrush(g);
    p.setPen(QPen(base.darker(230), look.pen(rad * 0.12)));
    p.drawRoundedRect(r, rad, rad);
    p.restore();
}

void RingPad(QPainter& p, QPointF c, double r, QColor ring, QColor centre, const Look& look) {
    p.save();
    RoundButton(p, c, r, ring, look);
    // Arrow marks on the ring.
    p.setPen(Qt::NoPen);
    // The marks contrast with the ring: darker on light rings (lightness over 128), lighter on
    // dark ones.
    p.setBrush(ring.lightness() > 128 ? ring.darker(220) : ring.lighter(260));
    // For r = 20: a = 2.6 and d = 14.8, so each tip lies 17.4 from c and each base 13.24, outside
    // the 9-unit centre button drawn afterwards.
    const double a = r * 0.13, d = r * 0.74;
    for (int k = 0; k < 4; ++k) {
        // Saving on each pass makes every rotation start from the unrotated frame. Accumulated
        // rotations of 90 k would give 0, 90, 270 and 540 degrees instead of the four directions.
        p.save();
        p.translate(c);
        p.rotate(90.0 * k);
        QPolygonF tri;
        tri << QPointF(0, -d - a) << QPointF(-a, -d + a * 0.6) << QPointF(a, -d + a * 0.6);
        p.drawPolygon(tri);
        p.restore();
    }
    RoundButton(p, c, r * 0.45, centre, look);
    p.restore();
}

void CrossPad(QPainter& p, QPointF c, double r, QColor base, const Look& look) {
    p.save();
    const double w = r * 0.36;
    QPainterPath cross;
    // The two bars have half-width w = 0.36 r and half-length r. simplified() merges them into one
    // outline, so the stroke does not cross the middle.
    cross.addRoundedRect(QRectF(c.x() - w, c.y() - r, 2 * w, 2 * r), w * 0.5, w * 0.5);
    cross.addRoundedRect(QRectF(c.x() - r, c.y() - w, 2 * r, 2 * w), w * 0.5, w * 0.5);
    cross = cross.simplified();
    QLinearGradient g(c - QPointF(0, r), c + QPointF(0, r));
    g.setColorAt(0, base.lighter(150));
    g.setColorAt(1, base.darker(150));
    p.setBrush(g);
    p.setPen(QPen(base.darker(250), look.pen(r * 0.05)));
    p.drawPath(cross);
    p.setPen(Qt::NoPen);
    p.setBrush(base.darker(180));
    p.drawEllipse(c, w * 0.5, w * 0.5);
    p.restore();
}

void Grid(QPainter& p, const QRectF& r, double pitch, QColor hole) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(hole);
    // The grid holds as many whole pitches as fit, at least one each way, and centres the block on
    // r. For example, width 100 at pitch 12 gives 8 columns, and x0 = centre - 42.
    const int cols = std::max(1, int(r.width() / pitch));
    const int rows = std::max(1, int(r.height() / pitch));
    const double x0 = r.center().x() - (cols - 1) * pitch / 2;
    const double y0 = r.center().y() - (rows - 1) * pitch / 2;
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j)
            p.drawEllipse(QPointF(x0 + i * pitch, y0 + j * pitch), pitch * 0.28, pitch * 0.28);
    p.restore();
}

void Led(QPainter& p, QPointF c, double r, QColor colour) {
    p.save();
    // The plain colour is reached at 0.4 of 2.2 r (about 0.88 r), then fades to fully transparent
    // at 2.2 r, which draws the glow around the dot.
    QRadialGradient g(c, r * 2.2);
    g.setColorAt(0, colour.lighter(150));
    g.setColorAt(0.4, colour);
    g.setColorAt(1, QColor(colour.red(), colour.green(), colour.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r * 2.2, r * 2.2);
    p.restore();
}

QFont Font(double pixelSize, bool bold) {
    QFont f("DejaVu Sans");
    // The size is rounded and kept at 1 or more. Hinting is turned off so glyph shapes do not snap
    // to pixels, which suits text that Label scales with the painter.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void Label(QPainter& p, QPointF centre, const QString& text, double size, QColor colour,
           const Look& look, bool bold, double letterSpacing) {
    // Returns before save(), so a skipped label leaves the painter untouched.
    if (!look.legible(size))
        return;
    p.save();
    QFont f = Font(size, bold);
    f.setLetterSpacing(QFont::PercentageSpacing, letterSpacing);
    // Draw through a path so the text scales smoothly with the painter.
    QPainterPath path;
    path.addText(0, 0, f, text);
    const QRectF b = path.boundingRect();
    // The text is laid out on a baseline at the origin. Shifting by centre minus the centre of its
    // bounding box centres the drawn ink itself, not the font's line box, on centre.
    p.translate(centre - b.center());
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
    p.restore();
}

} // namespace pic
