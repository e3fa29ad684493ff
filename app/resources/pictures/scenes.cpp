// The pictures that are not devices: the task-list glass, the help page
// pictures and the program icon.
#include "paintkit.h"
#include "pictures.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace pic {
namespace {

// A new QImage holds undefined pixel data, so the fill is what makes untouched areas transparent.
// Premultiplied ARGB keeps antialiased edges partly see-through.
QImage Transparent(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Every picture here turns on shape and text antialiasing before drawing.
void Begin(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

// Drawn back to front: the chimney first, so the roof covers its lower part, then walls, roof,
// door and windows. Half-unit edges such as 6.5 put the 1-unit outline on pixel centres so it
// stays sharp.
QImage Home() {
    QImage image = Transparent(32, 32);
    QPainter p(&image);
    Begin(p);
    // Chimney, walls, roof, door, windows.
    p.fillRect(QRectF(21, 5, 4, 8), QColor(150, 60, 40));
    QLinearGradient wall(QPointF(0, 14), QPointF(0, 29));
    wall.setColorAt(0, QColor(255, 246, 222));
    wall.setColorAt(1, QColor(226, 204, 160));
    p.setPen(QPen(QColor(120, 90, 50), 1));
    p.setBrush(wall);
    p.drawRect(QRectF(6.5, 14.5, 19, 14));
    QPolygonF roof;
    roof << QPointF(2.5, 16) << QPointF(16, 3.5) << QPointF(29.5, 16);
    QLinearGradient tile(QPointF(0, 3), QPointF(0, 16));
    tile.setColorAt(0, QColor(236, 80, 60));
    tile.setColorAt(1, QColor(168, 36, 28));
    p.setPen(QPen(QColor(110, 24, 18), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(tile);
    p.drawPolygon(roof);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 74, 36));
    p.drawRoundedRect(QRectF(13.5, 19, 6, 9.5), 1.5, 1.5);
    p.setBrush(QColor(90, 160, 230));
    p.drawRect(QRectF(21, 18.5, 3.5, 3.5));
    p.drawRect(QRectF(8, 18.5, 3.5, 3.5));
    return image;
}

QImage Bullet(QColor colour) {
    QImage image = Transparent(16, 16);
    QPainter p(&image);
    Begin(p);
    // The gradient centre (6, 5.5) sits up and left of the ball's centre (8, 8), and the white
    // ellipse near it adds the highlight, matching the top-left light.
    QRadialGradient g(QPointF(6, 5.5), 9);
    g.setColorAt(0, colour.lighter(190));
    g.setColorAt(0.5, colour);
    g.setColorAt(1, colour.darker(170));
    p.setPen(QPen(colour.darker(220), 0.8));
    p.setBrush(g);
    p.drawEllipse(QPointF(8, 8), 6.2, 6.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(QPointF(6.3, 5.6), 2.2, 1.5);
    return image;
}

QImage Smiley() {
    QImage image = Transparent(24, 24);
    QPainter p(&image);
    Begin(p);
    QRadialGradient g(QPointF(9, 8), 14);
    g.setColorAt(0, QColor(255, 248, 150));
    g.setColorAt(0.6, QColor(255, 212, 40));
    g.setColorAt(1, QColor(226, 150, 10));
    p.setPen(QPen(QColor(150, 96, 0), 1));
    p.setBrush(g);
    p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 40, 10));
    p.drawEllipse(QPointF(8.5, 9.5), 1.6, 2.2);
    p.drawEllipse(QPointF(15.5, 9.5), 1.6, 2.2);
    p.setPen(QPen(QColor(60, 40, 10), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree. Starting at -20 degrees and sweeping -140 runs
    // clockwise under the centre, from lower right to lower left, making the smile.
    p.drawArc(QRectF(6.5, 7, 11, 10), -20 * 16, -140 * 16);
    return image;
}

QImage Bulb() {
    QImage image = Transparent(32, 32);
    QPainter p(&image);
    Begin(p);
    // The halo is drawn first so the bulb covers it. Its outer stop is transparent, so it fades
    // into the transparent background.
    QRadialGradient halo(QPointF(16, 12), 15);
    halo.setColorAt(0, QColor(255, 255, 200, 200));
    halo.setColorAt(1, QColor(255, 255, 200, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(QPointF(16, 12), 15, 15);
    QPainterPath glass;
    glass.moveTo(12, 21);
    glass.cubicTo(12, 17, 7, 15.5, 7, 11);
    glass.cubicTo(7, 6, 11, 2.5, 16, 2.5);
    glass.cubicTo(21, 2.5, 25, 6, 25, 11);
    glass.cubicTo(25, 15.5, 20, 17, 20, 21);
    glass.closeSubpath();
    QRadialGradient g(QPointF(13, 8), 12);
    g.setColorAt(0, QColor(255, 255, 230));
    g.setColorAt(0.6, QColor(255, 230, 90));
    g.setColorAt(1, QColor(236, 170, 20));
    p.setPen(QPen(QColor(160, 110, 0), 1));
    p.setBrush(g);
    p.drawPath(glass);
    // The two filament lines are drawn after the glass so they show on top of it.
    p.setPen(QPen(QColor(200, 120, 0), 1));
    p.drawLine(QPointF(14, 20), QPointF(14.5, 13));
    p.drawLine(QPointF(18, 20), QPointF(17.5, 13));
    QLinearGradient metal(QPointF(12, 0), QPointF(20, 0));
    metal.setColorAt(0, QColor(120, 124, 132));
    metal.setColorAt(0.5, QColor(230, 232, 236));
    metal.setColorAt(1, QColor(110, 114, 122));
    p.setPen(QPen(QColor(80, 84, 92), 0.8));
    p.setBrush(metal);
    // The base's two lines suggest the screw thread, and the small dark rounded rectangle under it
    // is the contact.
    p.drawRoundedRect(QRectF(12, 21, 8, 7), 1.5, 1.5);
    p.setPen(QPen(QColor(80, 84, 92), 0.8));
    p.drawLine(QPointF(12, 23.5), QPointF(20, 23.5));
    p.drawLine(QPointF(12, 25.8), QPointF(20, 25.8));
    p.setBrush(QColor(70, 72, 80));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(14, 28, 4, 2.5), 1, 1);
    return image;
}

QImage Warning() {
    QImage image = Transparent(32, 32);
    QPainter p(&image);
    Begin(p);
    QPainterPath sign;
    sign.moveTo(16, 2.5);
    sign.lineTo(30, 28.5);
    sign.lineTo(2, 28.5);
    sign.closeSubpath();
    QLinearGradient g(QPointF(0, 3), QPointF(0, 29));
    g.setColorAt(0, QColor(255, 236, 110));
    g.setColorAt(1, QColor(248, 180, 0));
    // Rounded joins soften the triangle's corners. The exclamation mark is a bar narrowing
    // downwards, with a dot below it.
    p.setPen(QPen(QColor(40, 30, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(sign);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 24, 10));
    QPainterPath bar;
    bar.moveTo(14.2, 10);
    bar.lineTo(17.8, 10);
    bar.lineTo(17, 21);
    bar.lineTo(15, 21);
    bar.closeSubpath();
    p.drawPath(bar);
    p.drawEllipse(QPointF(16, 24.6), 1.8, 1.8);
    return image;
}

QImage Logo() {
    const int w = 240, h = 64;
    QImage image = Transparent(w, h);
    QPainter p(&image);
    Begin(p);
    Look look;
    const QRectF badge(1, 1, w - 2, h - 2);
    Body(p, badge, 14, QColor(70, 140, 235), QColor(18, 48, 130), QColor(10, 30, 90), look);
    // A strip of film with perforations on the left.
    const QRectF film(12, 10, 50, 44);
    p.fillRect(film, QColor(30, 30, 34));
    // Four holes per side, 10 apart and starting 4 below the film's top, so their tops fall at 14,
    // 24, 34 and 44 on a film from 10 to 54.
    for (int i = 0; i < 4; ++i) {
        p.fillRect(QRectF(film.left() + 3, film.top() + 4 + i * 10, 5, 5), QColor(230, 230, 236));
        p.fillRect(QRectF(film.right() - 8, film.top() + 4 + i * 10, 5, 5), QColor(230, 230, 236));
    }
    Look lit;
    lit.video = true;
    Screen(p, QRectF(film.left() + 11, film.top() + 5, 28, 34), lit);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 170, 40));
    QPolygonF arrow;
    arrow << QPointF(68, 26) << QPointF(76, 26) << QPointF(76, 21) << QPointF(86, 32)
          << QPointF(76, 43) << QPointF(76, 38) << QPointF(68, 38);
    p.drawPolygon(arrow);
    // The default px of 1 makes size 30 legible, so the label is always drawn.
    Label(p, QPointF(160, 32), "Movarin", 30, Qt::white, look, true, 100);
    return image;
}

// One frame of a road scene with a car at horizontal offset `carX`.
QImage RoadFrame(int w, int h, double carX) {
    // No fill is needed: the sky gradient covers the whole image, so every pixel is set.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    Begin(p);
    QLinearGradient sky(QPointF(0, 0), QPointF(0, h));
    sky.setColorAt(0, QColor(60, 120, 210));
    sky.setColorAt(1, QColor(180, 214, 246));
    p.fillRect(image.rect(), sky);
    p.fillRect(QRectF(0, h - 26, w, 26), QColor(70, 74, 82));
    p.fillRect(QRectF(0, h - 14, w, 2), QColor(240, 240, 240));
    // base is the car's ground line. For h = 100 the road covers 74 to 100, and the wheels,
    // centred at 75 with radius 9, span 66 to 84, on the road.
    const double base = h - 20;
    QPainterPath body;
    body.addRoundedRect(QRectF(carX, base - 26, 84, 20), 7, 7);
    QPainterPath cabin;
    cabin.moveTo(carX + 18, base - 24);
    cabin.lineTo(carX + 28, base - 44);
    cabin.lineTo(carX + 58, base - 44);
    cabin.lineTo(carX + 70, base - 24);
    cabin.closeSubpath();
    QLinearGradient paint(QPointF(0, base - 44), QPointF(0, base - 6));
    paint.setColorAt(0, QColor(240, 70, 60));
    paint.setColorAt(1, QColor(160, 20, 20));
    p.setPen(QPen(QColor(100, 10, 10), 1));
    p.setBrush(paint);
    // Uniting body and cabin gives one outline, with no stroke where they overlap.
    p.drawPath(body.united(cabin));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 226, 250));
    QPolygonF front;
    front << QPointF(carX + 46, base - 40) << QPointF(carX + 57, base - 40)
          << QPointF(carX + 65, base - 27) << QPointF(carX + 46, base - 27);
    QPolygonF rear;
    rear << QPointF(carX + 30, base - 40) << QPointF(carX + 42, base - 40)
         << QPointF(carX + 42, base - 27) << QPointF(carX + 23, base - 27);
    p.drawPolygon(front);
    p.drawPolygon(rear);
    // The wheels come after the body so they cover its lower edge.
    for (double x : {carX + 20, carX + 64}) {
        p.setBrush(QColor(24, 24, 26));
        p.drawEllipse(QPointF(x, base - 5), 9, 9);
        p.setBrush(QColor(180, 184, 190));
        p.drawEllipse(QPointF(x, base - 5), 4, 4);
    }
    return image;
}

// An interlaced frame (its two fields taken at different moments, so the
// moving car shows comb edges) beside the clean, deinterlaced result.
QImage Deinterlace() {
    const int w = 320, h = 120, fw = 128, fh = 100;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QImage early = RoadFrame(fw, fh, 14);
    const QImage late = RoadFrame(fw, fh, 26);
    // Each odd row is replaced by the later frame's row, so even rows show the car at 14 and odd
    // rows at 26, producing the comb edges. Copying whole rows works because both frames come from
    // RoadFrame with the same size and format.
    QImage combed = early.copy();
    for (int y = 1; y < fh; y += 2)
        std::copy_n(late.constScanLine(y), late.bytesPerLine(), combed.scanLine(y));
    QPainter p(&image);
    Begin(p);
    // The frames span 8 to 136 and 184 to 312. The arrow, from 144 to 178, sits in the gap between
    // them.
    const QRect left(8, 10, fw, fh), right(184, 10, fw, fh);
    p.drawImage(left.topLeft(), combed);
    p.drawImage(right.topLeft(), late);
    p.setPen(QPen(QColor(40, 44, 52), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(left).adjusted(-1, -1, 1, 1));
    p.drawRect(QRectF(right).adjusted(-1, -1, 1, 1));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 130, 220));
    QPolygonF arrow;
    arrow << QPointF(144, 52) << QPointF(160, 52) << QPointF(160, 42) << QPointF(178, 60)
          << QPointF(160, 78) << QPointF(160, 68) << QPointF(144, 68);
    p.drawPolygon(arrow);
    return image;
}

} // namespace

QImage TaskListGlass(int width, int height) {
    // RGB32 is opaque, and the base gradient sets every pixel before the translucent layers blend
    // onto it.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    Begin(p);
    QLinearGradient base(QPointF(0, 0), QPointF(0, height));
    base.setColorAt(0, QColor(250, 252, 255));
    base.setColorAt(0.5, QColor(232, 240, 250));
    base.setColorAt(1, QColor(214, 226, 242));
    p.fillRect(image.rect(), base);
    // Broad diagonal reflection, as on a sheet of glass.
    QPainterPath band;
    // The band leans left: it runs from 18 to 52 percent across the top and from -12 to 22 percent
    // across the bottom, so it is cut off at the left edge.
    band.moveTo(width * 0.18, 0);
    band.lineTo(width * 0.52, 0);
    band.lineTo(width * 0.22, height);
    band.lineTo(-width * 0.12, height);
    band.closeSubpath();
    QLinearGradient shine(QPointF(0, 0), QPointF(width * 0.5, height * 0.3));
    shine.setColorAt(0, QColor(255, 255, 255, 0));
    shine.setColorAt(0.5, QColor(255, 255, 255, 120));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(band, shine);
    // The glow is centred near the bottom-right corner with radius half the width, and fades to
    // nothing.
    QRadialGradient glow(QPointF(width * 0.85, height * 0.9), width * 0.5);
    glow.setColorAt(0, QColor(170, 200, 240, 90));
    glow.setColorAt(1, QColor(170, 200, 240, 0));
    p.fillRect(image.rect(), glow);
    p.setPen(QColor(190, 204, 224));
    p.drawLine(0, 0, width, 0);
    return image;
}

QImage HelpPicture(const QString& name, QColor* matte) {
    *matte = Qt::white;
    if (name == "gohome")
        return Home();
    if (name == "mvr")
        return Logo();
    static const std::pair<const char*, QColor> bullets[] = {{"puce1", QColor(40, 110, 220)},
                                                             {"puce2", QColor(40, 170, 70)},
                                                             {"puce3", QColor(245, 140, 20)},
                                                             {"puce4", QColor(215, 40, 40)},
                                                             {"puce5", QColor(140, 60, 200)}};
    // The names are compared in table order; the first match picks the bullet colour.
    for (const auto& [n, c] : bullets)
        if (name == n)
            return Bullet(c);
    if (name == "smiley")
        return Smiley();
    if (name == "astuce") {
        *matte = QColor(0xAA, 0xCC, 0xFF); // the tip box
        return Bulb();
    }
    if (name == "attention") {
        *matte = QColor(0xFF, 0xBB, 0xDD); // the warning box
        return Warning();
    }
    if (name == "deinterlace")
        return Deinterlace();
    return {};
}

QImage ProgramIcon(int side) {
    QImage image = Transparent(side, side);
    QPainter p(&image);
    Begin(p);
    // The icon is drawn in a fixed 256-unit space. px is one output pixel in those units, so side
    // 32 gives px 8, and a pen asked for 1 unit becomes 8 units, one real pixel.
    p.scale(side / 256.0, side / 256.0);
    Look look;
    look.px = 256.0 / side;
    const QRectF tile(8, 8, 240, 240);
    Body(p, tile, 48, QColor(76, 150, 240), QColor(16, 44, 128), QColor(10, 28, 86), look);

    // Film strip coming in from the top left, kept inside the tile.
    p.save();
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, 48, 48);
    // Clipping to the tile's rounded shape keeps the rotated film inside the corners. The matching
    // restore removes both the clip and the rotation before the arrow is drawn.
    p.setClipPath(tileShape);
    p.translate(92, 84);
    p.rotate(-18);
    const QRectF film(-80, -40, 160, 80);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(28, 28, 32));
    p.drawRoundedRect(film, 6, 6);
    // Eight holes 19.5 apart along both edges; their left edges run from -74 to 62.5, and the last
    // one ends at 72.5, inside the film's 80.
    for (int i = 0; i < 8; ++i) {
        p.setBrush(QColor(236, 236, 240));
        p.drawRoundedRect(QRectF(film.left() + 6 + i * 19.5, film.top() + 5, 10, 8), 2, 2);
        p.drawRoundedRect(QRectF(film.left() + 6 + i * 19.5, film.bottom() - 13, 10, 8), 2, 2);
    }
    Look lit;
    lit.video = true;
    // lit copies px so the screens' outlines and text scale like the rest of the icon.
    lit.px = look.px;
    Screen(p, QRectF(film.left() + 6, film.top() + 18, 70, 44), lit);
    Screen(p, QRectF(film.left() + 84, film.top() + 18, 70, 44), lit);
    p.restore();

    // Arrow into the player.
    p.save();
    QPainterPath arrow;
    arrow.moveTo(150, 112);
    arrow.cubicTo(196, 104, 212, 124, 206, 146);
    p.setPen(QPen(QColor(255, 176, 40), 14, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(arrow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 176, 40));
    QPolygonF head;
    head << QPointF(188, 140) << QPointF(224, 140) << QPointF(206, 166);
    p.drawPolygon(head);
    p.restore();

    // The portable player.
    const QRectF player(40, 150, 180, 82);
    // The shadow rectangle is narrowed by 4 on each side and moved down by 8 at the top and 6 at
    // the bottom, so it shows mostly under the player.
    SoftShadow(p, player.adjusted(4, 8, -4, 6), 16, 8, 90);
    Body(p, player, 16, QColor(76, 78, 86), QColor(8, 8, 10), QColor(0, 0, 0), look);
    const QRectF screen(52, 160, 108, 62);
    // The player's screen uses lit, so it shows the scene, with a translucent white play triangle
    // drawn over it.
    Screen(p, screen, lit);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 210));
    QPolygonF play;
    play << QPointF(96, 177) << QPointF(96, 205) << QPointF(120, 191);
    p.drawPolygon(play);
    RingPad(p, QPointF(190, 191), 20, QColor(180, 184, 192), QColor(90, 94, 102), look);
    return image;
}

} // namespace pic
