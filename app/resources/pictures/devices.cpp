// Device drawings. Each device is drawn around its screen rectangle S in
// its natural orientation, at the scale of its player background (one unit
// = one pixel there); the buttons are the same drawing shrunk, turned and
// with a lit screen.
#include "paintkit.h"
#include "pictures.h"

#include <QMarginsF>
#include <QTransform>
#include <cmath>
#include <functional>

namespace pic {
namespace {

using Painter = std::function<void(QPainter&, const QRectF& S, const QRectF& B, const Look&)>;

// One entry of the table Find returns. The body rectangle is B = S.marginsAdded(margins), with S
// placed at the origin, and paint draws everything from S and B alone. A default-built Device has
// an empty paint, which DeviceButton and PlayerBackground take to mean the name is unknown.
struct Device {
    QSizeF screen;          // natural orientation, drawing units
    // QMarginsF runs left, top, right, bottom. Handhelds with controls below the screen therefore
    // carry a large fourth value, such as PocketPC's 124 for its ring pad and buttons.
    QMarginsF margins;      // from the screen to the outer edge of the drawing
    // Only PlayerBackground reads this. Any non-zero value also makes it swap the screen's width
    // and height before drawing, so the portrait drawing fills a landscape screen rectangle.
    // RenderButton takes its own turn instead.
    int backgroundTurn = 0; // degrees that make the screen landscape
    Painter paint;
    // When true, PlayerBackground skips its generic soft shadow under the body. Only the PC entry
    // sets it, and PcMonitor shadows its own frame and foot.
    bool ownShadow = false; // shaped devices cast their own shadow
};

// Light text for the dark Archos bodies.
const QColor kArchosText(205, 208, 214);

// The two texts every Archos model carries: the maker above the screen and
// the model below it.
void ArchosMarks(QPainter& p, const QRectF& S, const QRectF& B, const QString& model, QColor colour,
                 double size, const Look& look, QColor modelColour = {}) {
    // Each text sits midway between an outer body edge and the matching screen edge, with the
    // maker's name raised one unit. For the AV300, whose top margin is 35, the name lands at S.top
    // - 18.5.
    Label(p, QPointF(S.center().x(), (B.top() + S.top()) / 2 - 1), "ARCHOS", size, colour, look,
          true, 118);
    // An empty model draws only the maker's name. An invalid modelColour, which is the default,
    // falls back to colour; of the callers here, only AV700 passes a separate colour.
    if (!model.isEmpty())
        Label(p, QPointF(S.center().x(), (B.bottom() + S.bottom()) / 2), model, size * 0.95,
              modelColour.isValid() ? modelColour : colour, look, true, 105);
}

// The bezel is painted first and the screen over it. The screen thus stays exactly S, while the
// bezel shows as a ring pad units wide around it.
void ScreenWithBezel(QPainter& p, const QRectF& S, double pad, double radius, const Look& look) {
    Bezel(p, S.adjusted(-pad, -pad, pad, pad), radius, look);
    Screen(p, S, look);
}

// Handhelds, natural orientation portrait, controls below the screen.

void PocketPc(QPainter& p, const QRectF& S, const QRectF& B, const Look& look) {
    // In every drawing here, painter order sets the layering: the body goes first, and each later
    // button, label or LED covers what lies under it.
    Body(p, B, 34, QColor(232, 235, 240), QColor(140, 148, 160), QColor(100, 106, 118), look);
    ScreenWithBezel(p, S, 10, 8, look);
    const double cx = S.center().x();
    // The speaker slot sits 22 units below the body top, inside PocketPC's 84-unit top margin and
    // above the "Pocket PC" label at S.top - 34.
    PillButton(p, QRectF(cx - 32, B.top() + 22, 64, 9), QColor(70, 74, 82), look);
    Led(p, QPointF(B.left() + 36, B.top() + 27), 4, QColor(60, 200, 90));
    Label(p, QPointF(cx, S.top() - 34), "Pocket PC", 17, QColor(70, 78, 92), look, true, 102);
    // The control row sits 62 below the screen. The ring pad's radius of 40 reaches S.bottom +
    // 102, inside the 124-unit bottom margin, and the four app buttons mirror each other about cx.
    const double y = S.bottom() + 62;
    const QColor app(74, 106, 158);
    RingPad(p, QPointF(cx, y), 40, QColor(178, 184, 196), QColor(214, 218, 226), look);
    RoundButton(p, QPointF(cx - 78, y - 14), 16, app, look);
    RoundButton(p, QPointF(cx + 78, y - 14), 16, app, look);
    RoundButton(p, QPointF(cx - 114, y + 18), 15, app, look);
    RoundButton(p, QPointF(cx + 114, y + 18), 15, app, look);
}

void VgaPda(QPainter& p, const QRectF& S, const QRectF& B, const Look& look) {
    Body(p, B, 26, QColor(128, 134, 146), QColor(40, 44, 52), QColor(22, 24, 28), look);
    // Brushed silver face plate around the screen.
    Body(p, S.adjusted(-18, -52, 18, 20), 16, QColor(210, 214, 220), QColor(150, 156, 166),
         QColor(90, 96, 106), look);
    // The face plate drawn just before reaches 52 above the screen, which gives room for the "VGA"
    // label at S.top - 28. The bezel and screen are painted over the plate.
    ScreenWithBezel(p, S, 9, 6, look);
    const double cx = S.center().x();
    Label(p, QPointF(cx, S.top() - 28), "VGA", 34, QColor(30, 36, 48), look, true, 110);
    Grid(p, QRectF(B.left() + 14, B.top() + 20, 28, 40), 8, QColor(20, 22, 26));
    Led(p, QPointF(B.right() - 26, B.top() + 26), 4, QColor(255, 150, 40));
    // A 104-wide centre pill carries a round button. It is flanked by two pairs of side pills
    // spanning cx - 124 to cx - 76 and cx + 76 to cx + 124.
    const double y = S.bottom() + 64;
    PillButton(p, QRectF(cx - 52, y - 24, 104, 48), QColor(165, 172, 184), look);
    RoundButton(p, QPointF(cx, y), 13, QColor(90, 96, 108), look);
    const QColor side(88, 96, 112);
    PillButton(p, QRectF(cx - 124, y - 34, 48, 22), side, look);
    PillButton(p, QRectF(cx - 124, y + 12, 48, 22), side, look);
    PillButton(p, QRectF(cx + 76, y - 34, 48, 22), side, look);
    PillButton(p, QRectF(cx + 76, y + 12, 48, 22), side, look);
}

void PalmTungsten(QPainter& p, const QRectF& S, const QRectF& B, const Look& look) {
    Body(p, B, 28, QColor(182, 194, 214), QColor(72, 86, 114), QColor(44, 52, 72), look);
    ScreenWithBezel(p, S, 9, 6, look);
    const double cx = S.center().x();
    Label(p, QPointF(cx, B.top() + 36), "palm", 30, QColor(28, 36, 58), look, true, 100);
    // The ring pad and buttons are mirrored about cx. The outer pair sits 6 units lower than the
    // inner pair.
    const double y = S.bottom() + 56;
    RingPad(p, QPointF(cx, y), 30, QColor(206, 212, 224), QColor(110, 124, 154), look);
    const QColor button(50, 64, 96);
    RoundButton(p, QPointF(cx - 58, y + 4), 15, button, look);
    RoundButton(p, QPointF(cx + 58, y + 4), 15, button, look);
    RoundButton(p, QPointF(cx - 98, y + 10), 15, button, look);
    RoundButton(p, QPointF(cx + 98, y + 10), 15, button, look);
}

void Smartphone(QPainter& p, const QRectF& S, const QRectF& B, const Look& look) {
    Body(p, B, 32, QColor(84, 86, 94), QColor(14, 14, 18), QColor(0, 0, 0), look);
    ScreenWithBezel(p, S, 7, 5, look);
    const double cx = S.center().x();
    PillButton(p, QRectF(cx - 26, B.top() + 20, 52, 9), QColor(150, 154, 162), look);
    // Soft keys sit at each screen edge, with the ring pad between them, 30 below the screen.
    const double y = S.bottom() + 30;
    PillButton(p, QRectF(S.left() + 4, y - 9, 44, 18), QColor(200, 204, 212), look);
    PillButton(p, QRectF(S.right() - 48, y - 9, 44, 18), QColor(200, 204, 212), look);
    RingPad(p, QPointF(cx, y), 22, QColor(206, 210, 218), QColor(150, 156, 166), look);
    // The twelve labels are read row by row. The index row * 3 + col runs from 0 to 11, which
    // matches the array.
    static const char* keys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) {
            // Columns start at cx - 76, with a 52 pitch and 48 width, so the keypad spans cx - 76
            // to cx + 76 around the centre. The last row ends at S.bottom + 58 + 3 * 29 + 23 =
            // S.bottom + 168, inside Smartphone's 178-unit bottom margin.
            const QRectF key(cx - 76 + col * 52, S.bottom() + 58 + row * 29, 48, 23);
            PillButton(p, key, QColor(212, 215, 222), look);
            Label(p, key.center(), keys[row * 3 + col], 15, QColor(30, 30, 36), look);
        }
}

// Archos players: landscape, screen on the left.

void ArchosAv300(QPainter& p, const QRectF& S, const QRectF& B, const Look& look) {
    Body(p, B, 26, QColor(226, 228, 232), QColor(132, 136, 144), QColor(88, 92, 100), look);
    ScreenWithBezel(p, S, 9, 7, look);
    ArchosMarks(p, S, B, "AV 300", QColor(64, 68, 76), 16, look);
    // The joystick sits 88 right of the screen, and its radius of 44 reaches S.right + 132, inside
    // AV300's 175-unit right margin. The three buttons hang 86 to 98 below its centre, and the LED
    // sits 8 above the screen.
    const QPointF joy(S.right() + 88, S.center().y() - 22);
    RoundButton(p, joy, 44, QColor(96, 100, 108), look);
    RoundButton(p, joy, 18, QColor(196, 200, 206), look);
    const QColor b(70, 74, 82);
    RoundButton(p, joy + QPointF(-44, 86), 12, b, look);
    RoundButton(p, joy + QPointF(0, 98), 12, b, look);
    RoundButton(p, joy + QPointF(44, 86), 12, b, look);
    Led(p, QPointF(joy.x(), S.top() - 8), 3.5, QColor(60, 140, 255));
}

void ArchosAv400(QPainter& p, const QRectF& S, const QRectF& B, const Look& look) {
    Body(p, B, 22, QColor(118, 122, 132), QColor(34, 36, 42), QColor(16, 16, 20), look);
    ScreenWithBezel(p, S, 9, 6, look);
    ArchosMarks(p, S, B, "AV 400", kArchosText, 16, look);
    // The cross pad sits 88 right of the screen. The three buttons run down the body's right edge,
    // 64 apart, around the screen's centre line.
    const QPointF pad(S.right() + 88, S.center().y());
    CrossPad(p, pad, 50, QColor(160, 164, 172), look);
    const QColor b(176, 180, 188);
    for (int i = -1; i <= 1; ++i)
        RoundButton(p, QPointF(B.right() - 24, S.center().y() + i * 64), 11, b, look);
}

void ArchosAv500(QPainter& p, const QRectF& S, const QRectF& B, const Look& look) {
    Body(p, B, 24, QColor(72, 74, 82), QColor(8, 8, 10), QColor(0, 0, 0), look);
    ScreenWithBezel(p, S, 8, 6, look);
    ArchosMarks(p, S, B, "AV 500", kArchosText, 16, look);
    // The ring pad sits 72 right of the screen, with a button 96 above and another 96 below. At
    // radius 52 it reaches S.right + 124 of AV500's 140-unit right margin.
    const QPointF pad(S.right() + 72, S.center().y());
    RingPad(p, pad, 52, QColor(176, 180, 188), QColor(86, 90, 98), look);
    const QColor b(150, 154, 162);
    RoundButton(p, pad + QPointF(0, -96), 11, b, look);
    RoundButton(p, pad + QPointF(0, 96), 11, b, look);
}

void ArchosAv700(QPainter& p, const QRectF& S, const QRectF& B, const Look& look) {
    Body(p, B, 30, QColor(170, 174, 182), QColor(56, 58, 64), QColor(30, 32, 36), look);
    Body(p, S.adjusted(-14, -14, 14, 14), 12, QColor(40, 42, 48), QColor(12, 12, 14),
         QColor(0, 0, 0), look);
    ScreenWithBezel(p, S, 8, 5, look);
    ArchosMarks(p, S, B, "AV 700", QColor(30, 32, 38), 16, look, QColor(214, 218, 224));
    // AV700 has equal 85-unit side margins, so the controls sit 46 out from either screen edge: a
    // grille and ring pad on the left, a grille and three buttons on the right.
    const double lx = S.left() - 46, rx = S.right() + 46;
    RingPad(p, QPointF(lx, S.center().y() + 20), 34, QColor(196, 200, 208), QColor(80, 84, 92),
            look);
    Grid(p, QRectF(lx - 24, S.top() + 2, 48, 64), 10, QColor(40, 42, 48));
    Grid(p, QRectF(rx - 24, S.top() + 2, 48, 64), 10, QColor(40, 42, 48));
    const QColor b(84, 88, 96);
    for (int i = 0; i < 3; ++i)
        RoundButton(p, QPointF(rx, S.center().y() + 8 + i * 44), 13, b, look);
}

// The fourth generation (404, 504, 604): black with a metal trim.
void ArchosGen4(QPainter& p, const QRectF& S, const QRectF& B, const QString& model, QColor trim,
                double padRadius, const Look& look) {
    // The body is always black; only the trim colour, the model text and the pad size vary between
    // the 404, 504 and 604.
    Body(p, B, 22, QColor(70, 72, 80), QColor(10, 10, 12), QColor(0, 0, 0), look);
    p.save();
    p.setBrush(Qt::NoBrush);
    // The trim ring, inset 5 from the body edge, is stroked with no fill so the body shows
    // through. save and restore keep this pen and brush away from the later shapes.
    p.setPen(QPen(trim, look.pen(3)));
    p.drawRoundedRect(B.adjusted(5, 5, -5, -5), 18, 18);
    p.restore();
    ScreenWithBezel(p, S, 6, 4, look);
    ArchosMarks(p, S, B, model, kArchosText, 13, look);
    // The control cluster centres midway between the screen's right edge and the body's right
    // edge, then 2 units further right. For the 404, with its right margin of 120, that is S.right
    // + 62.
    const double ctrlX = (S.right() + B.right()) / 2 + 2;
    const QPointF c(ctrlX, S.center().y());
    // The four buttons sit d = 2.6 radii from the centre. With pad 12 that is 31.2, so the cluster
    // spans S.right + 18.8 to S.right + 105.2 on the 404, inside the body.
    const double d = padRadius * 2.6;
    const QColor b(150, 154, 162);
    RoundButton(p, c + QPointF(0, -d), padRadius, b, look);
    RoundButton(p, c + QPointF(0, d), padRadius, b, look);
    RoundButton(p, c + QPointF(-d, 0), padRadius, b, look);
    RoundButton(p, c + QPointF(d, 0), padRadius, b, look);
    // The orange centre button is 1.2 radii and drawn after the four, so nothing covers it. The
    // two small buttons line up 10 inside the screen's top and bottom.
    RoundButton(p, c, padRadius * 1.2, QColor(232, 136, 40), look);
    RoundButton(p, QPointF(ctrlX, S.top() + 10), padRadius * 0.6, b, look);
    RoundButton(p, QPointF(ctrlX, S.bottom() - 10), padRadius * 0.6, b, look);
}

void ArchosGmini400(QPainter& p, const QRectF& S, const QRectF& B, const Look& look) {
    Body(p, B, 36, QColor(250, 250, 252), QColor(178, 186, 198), QColor(130, 138, 152), look);
    ScreenWithBezel(p, S, 8, 6, look);
    ArchosMarks(p, S, B, "Gmini 400", QColor(70, 84, 110), 14, look);
    // The joystick with its blue centre sits 74 right of the screen. Two small buttons sit 27 left
    // of the screen, inside the 54-unit left margin.
    const QPointF joy(S.right() + 74, S.center().y());
    RoundButton(p, joy, 46, QColor(206, 212, 222), look);
    RoundButton(p, joy, 24, QColor(66, 116, 196), look);
    const QColor b(150, 160, 176);
    RoundButton(p, QPointF(S.left() - 27, S.center().y() - 30), 10, b, look);
    RoundButton(p, QPointF(S.left() - 27, S.center().y() + 30), 10, b, look);
}

void IriverPmp(QPainter& p, const QRectF& S, const QRectF& B, const Look& look) {
    Body(p, B, 42, QColor(242, 244, 248), QColor(164, 172, 186), QColor(116, 124, 140), look);
    ScreenWithBezel(p, S, 9, 6, look);
    const QColor accent(36, 104, 196);
    // The maker's name sits midway between the body top and the screen top, 2 units higher. The
    // model name sits midway below the screen.
    Label(p, QPointF(S.center().x(), (B.top() + S.top()) / 2 - 2), "iriver", 22, accent, look, true,
          104);
    Label(p, QPointF(S.center().x(), (B.bottom() + S.bottom()) / 2), "PMP", 15, QColor(90, 98, 114),
          look, true, 110);
    // lx is the middle of the left margin, S.left - 55 for iRiver's 110-unit margin. The grille
    // and both accent pills centre on it.
    const double lx = (B.left() + S.left()) / 2;
    Grid(p, QRectF(lx - 36, S.top() + 6, 72, 96), 11, QColor(110, 118, 134));
    PillButton(p, QRectF(lx - 28, S.bottom() - 84, 56, 18), accent, look);
    PillButton(p, QRectF(lx - 28, S.bottom() - 50, 56, 18), accent, look);
    // The joystick centres in the right margin, at S.right + 63 for the 126-unit margin.
    const QPointF joy((B.right() + S.right()) / 2, S.center().y());
    RoundButton(p, joy, 46, QColor(206, 212, 222), look);
    RoundButton(p, joy, 19, accent, look);
}

void GenericHandheld(QPainter& p, const QRectF& S, const QRectF& B, const Look& look) {
    Body(p, B, 30, QColor(112, 120, 134), QColor(36, 40, 48), QColor(18, 20, 24), look);
    ScreenWithBezel(p, S, 10, 7, look);
    const double cx = S.center().x();
    Grid(p, QRectF(B.left() + 14, S.top() + 20, 20, 60), 8, QColor(20, 22, 26));
    Grid(p, QRectF(B.right() - 34, S.top() + 20, 20, 60), 8, QColor(20, 22, 26));
    // The controls centre in the bottom margin, plus 2 units. With Generic's 55-unit margin that
    // gives y = S.bottom + 29.5, and the loop draws each pill pair once per side, mirrored about
    // cx.
    const double y = (S.bottom() + B.bottom()) / 2 + 2;
    RingPad(p, QPointF(cx, y), 21, QColor(176, 182, 194), QColor(96, 102, 114), look);
    const QColor b(150, 156, 168);
    for (int s : {-1, 1}) {
        PillButton(p, QRectF(cx + s * 64 - 20, y - 7, 40, 14), b, look);
        PillButton(p, QRectF(cx + s * 118 - 20, y - 7, 40, 14), b, look);
    }
}

// Screens and sets.

void PcMonitor(QPainter& p, const QRectF& S, const QRectF& B, const Look& look) {
    // The frame reaches 22 around the screen and 56 below it. This leaves room for the chin strip,
    // which runs from S.bottom + 22 to S.bottom + 50.
    const QRectF frame = S.adjusted(-22, -22, 22, 56);
    const double cx = S.center().x();
    // Stand first, the screen hides its top.
    const QRectF foot(cx - 140, B.bottom() - 28, 280, 26);
    // The frame shadow is skipped when look.video is set, as RenderButton sets it. The foot's
    // shadow is always drawn.
    if (!look.video)
        SoftShadow(p, frame.adjusted(6, 12, -6, 8), 24, 14, 90);
    SoftShadow(p, foot.adjusted(6, 10, -6, 6), 12, 8, 70);
    QLinearGradient metal(foot.topLeft(), foot.bottomLeft());
    metal.setColorAt(0, QColor(226, 228, 232));
    metal.setColorAt(1, QColor(132, 136, 144));
    p.save();
    p.setPen(QPen(QColor(96, 100, 108), look.pen(1.5)));
    p.setBrush(metal);
    p.drawRoundedRect(foot, 13, 13);
    // With PC's 116-unit bottom margin, the foot's top is S.bottom + 88. The neck therefore spans
    // S.bottom + 52 to S.bottom + 94, and the frame painted later hides its top 4 units.
    QPolygonF neck;
    neck << QPointF(cx - 34, frame.bottom() - 4) << QPointF(cx + 34, frame.bottom() - 4)
         << QPointF(cx + 24, foot.top() + 6) << QPointF(cx - 24, foot.top() + 6);
    QLinearGradient neckFill(QPointF(cx - 34, 0), QPointF(cx + 34, 0));
    neckFill.setColorAt(0, QColor(120, 124, 132));
    neckFill.setColorAt(0.5, QColor(214, 218, 224));
    neckFill.setColorAt(1, QColor(110, 114, 122));
    p.setBrush(neckFill);
    p.drawPolygon(neck);
    p.restore();

    // The frame is drawn after the stand, so it sits in front of the neck.
    Body(p, frame, 14, QColor(74, 78, 86), QColor(16, 16, 20), QColor(0, 0, 0), look);
    const QRectF chin(frame.left() + 6, S.bottom() + 22, frame.width() - 12, 28);
    Body(p, chin, 8, QColor(214, 218, 224), QColor(150, 156, 166), QColor(110, 116, 126), look);
    Led(p, QPointF(chin.right() - 24, chin.center().y()), 4, QColor(80, 170, 255));
    Screen(p, S, look);
    // The task bar and three icon squares are painted over the screen only when look.video is set.
    if (look.video) {
        // A task bar says "computer".
        p.fillRect(QRectF(S.left(), S.bottom() - 30, S.width(), 30), QColor(36, 52, 84, 230));
        p.fillRect(QRectF(S.left() + 6, S.bottom() - 25, 70, 20), QColor(70, 170, 90));
        for (int i = 0; i < 3; ++i)
            p.fillRect(QRectF(S.left() + 26, S.top() + 26 + i * 70, 44, 44),
                       QColor(240, 244, 250, 220));
    }
}

// A flat television; optional tower speakers on both sides.
void Television(QPainter& p, const QRectF& S, const QRectF& B, bool hd, bool cabinet, bool towers,
                const Look& look) {
    const double cx = S.center().x();
    // HD sets get a thinner frame. The frame's bottom lies 22 below the screen for HD and 26 below
    // otherwise.
    const QRectF frame = hd ? S.adjusted(-14, -14, 14, 22) : S.adjusted(-20, -20, 20, 26);
    if (cabinet) {
        // The cabinet starts 36 below the screen and is 56 tall, so it ends at S.bottom + 92, the
        // bottom margin of both home-cinema entries. It overhangs the screen by 28 on each side.
        const QRectF unit(S.left() - 28, S.bottom() + 36, S.width() + 56, 56);
        QLinearGradient wood(unit.topLeft(), unit.bottomLeft());
        wood.setColorAt(0, QColor(134, 92, 60));
        wood.setColorAt(1, QColor(78, 50, 32));
        p.save();
        p.setPen(QPen(QColor(56, 36, 22), look.pen(1.5)));
        p.setBrush(wood);
        p.drawRoundedRect(unit, 6, 6);
        p.restore();
        // Centre speaker and the receiver with its display.
        const QRectF centre(cx - 90, unit.top() + 10, 180, unit.height() - 20);
        Body(p, centre, 10, QColor(64, 66, 72), QColor(20, 20, 24), QColor(0, 0, 0), look);
        Grid(p, centre.adjusted(8, 6, -8, -6), 8, QColor(120, 124, 132));
        // The receiver sits on the left, with its blue display and a knob; the disc player sits on
        // the right, with its slot and LED. Each is 150 wide and 24 in from its end of the
        // cabinet.
        const QRectF amp(unit.left() + 24, unit.top() + 12, 150, unit.height() - 24);
        Body(p, amp, 6, QColor(70, 72, 78), QColor(24, 24, 28), QColor(0, 0, 0), look);
        p.fillRect(QRectF(amp.left() + 14, amp.top() + 9, 72, amp.height() - 18),
                   QColor(30, 90, 150));
        RoundButton(p, QPointF(amp.right() - 26, amp.center().y()), 11, QColor(150, 154, 162),
                    look);
        const QRectF player(unit.right() - 174, unit.top() + 12, 150, unit.height() - 24);
        Body(p, player, 6, QColor(70, 72, 78), QColor(24, 24, 28), QColor(0, 0, 0), look);
        p.fillRect(QRectF(player.left() + 12, player.center().y() - 3, 90, 6), QColor(8, 8, 8));
        Led(p, QPointF(player.right() - 18, player.center().y()), 3.5, QColor(80, 200, 255));
    } else {
        // Without a cabinet the set stands on a post and a foot 24 below the frame. For HD the
        // frame's bottom is S.bottom + 22, so the foot spans S.bottom + 46 to S.bottom + 62,
        // matching HDTV's 62-unit bottom margin.
        const double footTop = frame.bottom() + 24;
        p.save();
        QLinearGradient metal(QPointF(cx - 20, 0), QPointF(cx + 20, 0));
        metal.setColorAt(0, QColor(110, 114, 122));
        metal.setColorAt(0.5, QColor(210, 214, 220));
        metal.setColorAt(1, QColor(100, 104, 112));
        p.setPen(Qt::NoPen);
        p.setBrush(metal);
        // The post runs from 4 above the frame bottom to 4 into the foot. The foot, drawn next,
        // covers its lower end, and the frame, drawn later, covers its upper end.
        p.drawRect(QRectF(cx - 20, frame.bottom() - 4, 40, footTop - frame.bottom() + 8));
        const QRectF foot(cx - 130, footTop, 260, 16);
        QLinearGradient base(foot.topLeft(), foot.bottomLeft());
        base.setColorAt(0, QColor(70, 72, 80));
        base.setColorAt(1, QColor(14, 14, 16));
        p.setBrush(base);
        p.drawRoundedRect(foot, 8, 8);
        p.restore();
    }
    if (towers) {
        for (int s : {-1, 1}) {
            // Each tower is 64 wide and hugs an outer body edge. With HomeCinemaTowers' 112-unit
            // side margins, the left tower spans S.left - 112 to S.left - 48, clear of the frame,
            // which starts at S.left - 20.
            const double x = s < 0 ? B.left() : B.right() - 64;
            // A tower runs from S.top + 10 to S.bottom + 96. Its three drivers sit at its centre
            // and at 30% of its height above and below.
            const QRectF tower(x, S.top() + 10, 64, S.bottom() + 96 - (S.top() + 10));
            Body(p, tower, 10, QColor(76, 78, 86), QColor(18, 18, 22), QColor(0, 0, 0), look);
            const QPointF c = tower.center();
            for (double dy : {-tower.height() * 0.3, 0.0, tower.height() * 0.3}) {
                RoundButton(p, c + QPointF(0, dy), 22, QColor(60, 62, 70), look);
                RoundButton(p, c + QPointF(0, dy), 9, QColor(150, 154, 162), look);
            }
        }
    }
    // The frame comes after the stand or cabinet and the towers, so it sits in front of them. The
    // LED and the "HD" mark sit 11 above the frame's bottom edge.
    Body(p, frame, hd ? 8 : 12, QColor(78, 82, 92), QColor(12, 12, 14), QColor(0, 0, 0), look);
    Led(p, QPointF(frame.right() - 22, frame.bottom() - 11), 3.5, QColor(80, 200, 255));
    if (hd)
        Label(p, QPointF(cx, frame.bottom() - 11), "HD", 13, QColor(200, 204, 212), look);
    Screen(p, S, look);
    if (hd && look.video) {
        // The red badge takes 30% of the screen in each direction. It sits 6% of the width in from
        // the right and 8% of the height down, and its label is 72% of the badge's height.
        const QRectF badge(S.right() - S.width() * 0.36, S.top() + S.height() * 0.08,
                           S.width() * 0.3, S.height() * 0.3);
        p.save();
        p.setPen(QPen(QColor(255, 255, 255), look.pen(4)));
        p.setBrush(QColor(200, 30, 40));
        p.drawRoundedRect(badge, 14, 14);
        p.restore();
        Label(p, badge.center(), "HD", badge.height() * 0.72, Qt::white, look);
    }
}

void HomeCinemaSet(QPainter& p, const QRectF& S, const QRectF& B, const Look& look) {
    // look.video is passed as the towers flag. Towers therefore appear only in video looks such as
    // RenderButton's, even for the HomeCinemaTowers entry, and the set always stands on its
    // cabinet.
    Television(p, S, B, false, true, look.video, look);
}

void HighDefinitionTv(QPainter& p, const QRectF& S, const QRectF& B, const Look& look) {
    // The HD set stands on the post and foot, with no cabinet and no towers.
    Television(p, S, B, true, false, false, look);
}

// A classic television with an Archos player plugged into it.
void ArchosOnTv(QPainter& p, const QRectF& S, const QRectF& B, const Look& look) {
    // The set reaches 110 units right of the screen for the knobs and grille at S.right + 56, and
    // 30 to 34 on the other sides.
    const QRectF set = S.adjusted(-34, -30, 110, 34);
    p.save();
    p.setPen(QPen(QColor(40, 40, 44), look.pen(7)));
    // The antenna rods run from the set's top middle to points near B.top. The set's body, painted
    // after them, hides their lower ends and the lower part of the knob at their base.
    p.drawLine(QPointF(set.center().x(), set.top() + 4), QPointF(set.left() + 40, B.top() + 6));
    p.drawLine(QPointF(set.center().x(), set.top() + 4), QPointF(set.right() - 60, B.top() + 14));
    p.restore();
    RoundButton(p, QPointF(set.center().x(), set.top() + 2), 14, QColor(60, 60, 66), look);
    Body(p, set, 30, QColor(196, 146, 96), QColor(108, 70, 40), QColor(70, 44, 24), look);
    Bezel(p, S.adjusted(-14, -14, 14, 14), 26, look);
    Screen(p, S, look);
    const double kx = S.right() + 56;
    RoundButton(p, QPointF(kx, S.top() + 40), 24, QColor(60, 60, 66), look);
    RoundButton(p, QPointF(kx, S.top() + 104), 24, QColor(60, 60, 66), look);
    Grid(p, QRectF(kx - 30, S.top() + 144, 60, 90), 12, QColor(70, 44, 24));
    // The player in front, its cable running to the set.
    const QRectF player(B.right() - 190, B.bottom() - 110, 190, 110);
    // The player takes the bottom-right 190 x 110 of B, whose right and bottom lie at S.right +
    // 130 and S.bottom + 70. It therefore starts at S.right - 60 and S.bottom - 40, in front of
    // the set.
    p.save();
    QPainterPath cable;
    cable.moveTo(player.left() + 10, player.center().y());
    // The cable leaves the player's left side, dips below the set and ends 8 inside the set's
    // bottom edge. It is drawn before the player body, which covers its start.
    cable.cubicTo(player.left() - 60, player.center().y() + 40, set.right() - 20, set.bottom() + 30,
                  set.right() - 30, set.bottom() - 8);
    p.setPen(QPen(QColor(30, 30, 34), look.pen(8), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cable);
    p.restore();
    SoftShadow(p, player.adjusted(6, 10, 6, 10), 16, 10, 90);
    Body(p, player, 16, QColor(72, 74, 82), QColor(8, 8, 10), QColor(0, 0, 0), look);
    // The player's own small screen, 116 wide, sits 14 in from its left edge.
    Screen(p, QRectF(player.left() + 14, player.top() + 16, 116, player.height() - 32), look);
    RoundButton(p, QPointF(player.right() - 30, player.center().y()), 18, QColor(176, 180, 188),
                look);
}

// A projector throwing the picture onto a wall screen.
void Projector(QPainter& p, const QRectF& S, const QRectF& B, const Look& look) {
    // A cloth 10 units around the picture hangs from a line up to the body top. The rail above it
    // is 18 high and starts 14 above the cloth.
    const QRectF cloth = S.adjusted(-10, -10, 10, 10);
    p.save();
    p.setPen(QPen(QColor(70, 72, 80), look.pen(6)));
    p.drawLine(QPointF(cloth.center().x(), cloth.top()), QPointF(cloth.center().x(), B.top()));
    p.restore();
    Body(p, QRectF(cloth.left() - 14, cloth.top() - 14, cloth.width() + 28, 18), 8,
         QColor(120, 124, 132), QColor(50, 52, 58), QColor(30, 30, 34), look);
    p.fillRect(cloth, QColor(236, 238, 242));
    Screen(p, S, look);
    // The box is 280 wide, starting 50 left of the picture's centre, and ends 8 above the body
    // bottom. With Projo's 180-unit bottom margin it spans S.bottom + 68 to S.bottom + 172.
    const QRectF box(S.center().x() - 50, B.bottom() - 112, 280, 104);
    const QPointF lens(box.left() + 70, box.center().y() + 4);
    // Light beam from the lens to the picture.
    QPainterPath beam;
    // The beam is a quadrilateral from two points near the lens to the screen's bottom corners. It
    // is painted before the box, which covers its narrow end.
    beam.moveTo(lens + QPointF(-10, -30));
    beam.lineTo(S.bottomLeft());
    beam.lineTo(S.bottomRight());
    beam.lineTo(lens + QPointF(30, -10));
    beam.closeSubpath();
    // The glow runs from the lens to the picture's centre and fades in alpha from 235 to 110.
    QLinearGradient glow(lens, S.center());
    glow.setColorAt(0, QColor(255, 236, 140, 235));
    glow.setColorAt(1, QColor(255, 244, 190, 110));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawPath(beam);
    p.restore();
    SoftShadow(p, box.adjusted(4, 10, -4, 8), 18, 10, 80);
    Body(p, box, 20, QColor(236, 238, 242), QColor(150, 156, 166), QColor(100, 106, 118), look);
    Grid(p, QRectF(box.right() - 90, box.top() + 18, 70, 50), 10, QColor(90, 96, 106));
    // The lens is a dark ring of radius 42 with glass of radius 28. The glass highlight is offset
    // 8 up and to the left.
    RoundButton(p, lens, 42, QColor(50, 52, 58), look);
    QRadialGradient glass(lens - QPointF(8, 8), 34);
    glass.setColorAt(0, QColor(200, 230, 255));
    glass.setColorAt(0.5, QColor(70, 110, 170));
    glass.setColorAt(1, QColor(20, 30, 50));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawEllipse(lens, 28, 28);
    p.restore();
}

// The name is matched by exact string. An unknown name, including an empty one, returns a default
// Device whose empty paint callers check for.
Device Find(const QString& name) {
    using M = QMarginsF;
    // Worked B: a 240 x 320 screen with margins 30, 84, 30, 124 gives B from (-30, -84) to (270,
    // 444), a body 300 x 528. The -90 turn lays it on its side in the player.
    if (name == "PocketPC")
        return {QSizeF(240, 320), M(30, 84, 30, 124), -90, PocketPc};
    if (name == "PDA_VGA")
        return {QSizeF(240, 320), M(32, 90, 32, 120), -90, VgaPda};
    if (name == "Tungsten")
        return {QSizeF(213, 320), M(30, 70, 30, 112), -90, PalmTungsten};
    if (name == "Smartphone")
        return {QSizeF(176, 220), M(24, 56, 24, 178), -90, Smartphone};
    if (name == "AV300")
        return {QSizeF(320, 240), M(45, 35, 175, 45), 0, ArchosAv300};
    if (name == "AV400")
        return {QSizeF(320, 240), M(45, 36, 185, 46), 0, ArchosAv400};
    if (name == "AV500")
        return {QSizeF(480, 272), M(36, 40, 140, 40), 0, ArchosAv500};
    if (name == "AV700")
        return {QSizeF(480, 272), M(85, 38, 85, 44), 0, ArchosAv700};
    // gen4 copies model, trim and pad into the returned lambda. The Painter stored in the Device
    // thus owns them and outlives this call.
    auto gen4 = [](const QString& model, QColor trim, double pad) {
        return [model, trim, pad](QPainter& p, const QRectF& S, const QRectF& B, const Look& look) {
            ArchosGen4(p, S, B, model, trim, pad, look);
        };
    };
    if (name == "404")
        return {QSizeF(320, 240), M(24, 25, 120, 30), 0, gen4("404", QColor(150, 156, 166), 12)};
    if (name == "504")
        return {QSizeF(480, 272), M(30, 26, 130, 30), 0, gen4("504", QColor(150, 156, 166), 14)};
    if (name == "604")
        return {QSizeF(480, 272), M(30, 26, 130, 30), 0, gen4("604", QColor(214, 178, 110), 14)};
    if (name == "504_604")
        return {QSizeF(480, 272), M(30, 26, 130, 30), 0,
                gen4("504 / 604", QColor(150, 156, 166), 14)};
    if (name == "Gmini400")
        return {QSizeF(220, 176), M(54, 36, 150, 40), 0, ArchosGmini400};
    if (name == "iRiver")
        return {QSizeF(320, 240), M(110, 46, 126, 40), 0, IriverPmp};
    if (name == "Generic")
        return {QSizeF(320, 240), M(44, 35, 44, 55), 0, GenericHandheld};
    // The fifth value sets ownShadow, because PcMonitor draws its own shadows.
    if (name == "PC")
        return {QSizeF(512, 384), M(22, 22, 22, 116), 0, PcMonitor, true};
    if (name == "HomeCinema")
        return {QSizeF(512, 320), M(28, 20, 28, 92), 0, HomeCinemaSet};
    // This is the same drawing as HomeCinema, with 112-unit side margins so the towers have room
    // beside the frame.
    if (name == "HomeCinemaTowers")
        return {QSizeF(512, 320), M(112, 20, 112, 92), 0, HomeCinemaSet};
    if (name == "HDTV")
        return {QSizeF(512, 288), M(14, 14, 14, 62), 0, HighDefinitionTv};
    // The 120-unit top margin holds the antenna rods; the 130-unit right margin holds the knobs
    // and the player in front.
    if (name == "ArchosTV")
        return {QSizeF(320, 240), M(34, 120, 130, 70), 0, ArchosOnTv};
    if (name == "Projo")
        return {QSizeF(300, 200), M(60, 50, 60, 180), 0, Projector};
    return {};
}

// Which drawing each button picture shows.
QString ButtonDevice(const QString& button) {
    // This maps each button picture's name to a Find name. Several buttons share one drawing:
    // "Archos" and "AV500" both show the AV500.
    static const std::pair<const char*, const char*> table[] = {{"PDA_normal", "PocketPC"},
                                                                {"VGA", "PDA_VGA"},
                                                                {"Smartphone", "Smartphone"},
                                                                {"Archos", "AV500"},
                                                                {"Palm", "Tungsten"},
                                                                {"Screen", "PC"},
                                                                {"HomeCinema", "HomeCinemaTowers"},
                                                                {"HighDefinitionTV", "HDTV"},
                                                                {"PMP", "iRiver"},
                                                                {"ArchosTV", "ArchosTV"},
                                                                {"Projo", "Projo"},
                                                                {"AV300", "AV300"},
                                                                {"AV400", "AV400"},
                                                                {"AV500", "AV500"},
                                                                {"AV700", "AV700"},
                                                                {"A404", "404"},
                                                                {"A504", "504"},
                                                                {"A604", "604"},
                                                                {"Gmini400", "Gmini400"}};
    // The first match returns. An unknown button yields an empty string, which Find does not
    // match, so DeviceButton then returns a null image.
    for (const auto& [b, d] : table)
        if (button == b)
            return d;
    return {};
}

// A word across the lower part of a lit screen, large enough to read on
// the smallest buttons.
void ScreenBadge(QPainter& p, const QRectF& S, const QString& text) {
    // The band is the lower 38% of the screen, in translucent black.
    const QRectF band(S.left(), S.bottom() - S.height() * 0.38, S.width(), S.height() * 0.38);
    p.fillRect(band, QColor(0, 0, 0, 150));
    QFont f = Font(100, true);
    QPainterPath path;
    // The text is laid out at size 100 near the origin. Its bounding box b sets the fit below.
    path.addText(0, 0, f, text);
    const QRectF b = path.boundingRect();
    // k is the largest uniform scale that keeps the text within 86% of the screen width and 66% of
    // the band height. Example: a 240 x 320 screen gives a band 121.6 tall, so text boxed 300 x 80
    // gets k = min(206.4 / 300, 80.26 / 80) = 0.688.
    const double k = std::min(S.width() * 0.86 / b.width(), band.height() * 0.66 / b.height());
    p.save();
    // Read the three transforms bottom-up for a point: the text's centre moves to the origin, is
    // scaled by k, then lands on the band's centre.
    p.translate(band.center());
    p.scale(k, k);
    p.translate(-b.center());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.restore();
}

QImage RenderButton(const Device& dev, int side, int turn, const QString& badge,
                    const QString& caption) {
    // The image is RGB32 filled white, so the button has no transparency.
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    // S and B are built exactly as PlayerBackground builds them, in drawing units with the screen
    // at the origin.
    const QRectF S(QPointF(0, 0), dev.screen);
    const QRectF B = S.marginsAdded(dev.margins);
    QTransform rot;
    rot.rotate(turn);
    // B is centred on the origin and turned by the drawing angle. turned is therefore the bounding
    // box the picture must fit.
    const QRectF turned = rot.mapRect(B.translated(-B.center()));
    const double room = caption.isEmpty() ? 0.84 : 0.64;
    // Example: PocketPC at side 100, turn 0 and no caption has turned = 300 x 528. That gives
    // scale = min(90 / 300, 84 / 528) ≈ 0.159, a body about 48 x 84 pixels.
    const double scale = std::min(side * 0.9 / turned.width(), side * room / turned.height());
    // The drawing centres at 47% of the height, or at 40% with a caption so the caption at 85% has
    // room.
    const QPointF centre(side / 2.0, side * (caption.isEmpty() ? 0.47 : 0.4));

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Contact shadow on the ground.
    const double halfW = turned.width() * scale / 2;
    // bottom is the image y of the body's lowest point, where the ground shadow is centred.
    const double bottom = centre.y() + turned.height() * scale / 2;
    QRadialGradient ground(QPointF(centre.x(), bottom), halfW);
    ground.setColorAt(0, QColor(0, 0, 0, 70));
    ground.setColorAt(1, QColor(0, 0, 0, 0));
    p.save();
    p.translate(centre.x(), bottom);
    // The shadow circle is squashed about its own centre to side * 0.05 / halfW of its height, but
    // never below 0.08. In the example above halfW ≈ 23.9, giving a factor of 5 / 23.9 ≈ 0.21.
    p.scale(1.0, std::max(0.08, side * 0.05 / halfW));
    p.translate(-centre.x(), -bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawEllipse(QPointF(centre.x(), bottom), halfW, halfW);
    p.restore();

    // Read the transforms bottom-up for a point: B's centre moves to the origin, then is turned,
    // scaled and placed at centre.
    p.save();
    p.translate(centre);
    p.scale(scale, scale);
    p.rotate(turn);
    p.translate(-B.center());
    Look look;
    look.video = true;
    // px is the size of one image pixel in drawing units, about 6.3 in the example above.
    look.px = 1.0 / scale;
    dev.paint(p, S, B, look);
    // The badge uses the same transform, so it lies on the device's own screen and turns with it.
    if (!badge.isEmpty())
        ScreenBadge(p, S, badge);
    p.restore();

    // The caption is drawn after restore, in plain image pixels, at 13% of the side.
    if (!caption.isEmpty()) {
        Look plain;
        Label(p, QPointF(side / 2.0, side * 0.85), caption, side * 0.13, QColor(48, 54, 66), plain,
              true, 102);
    }
    return image;
}

} // namespace

QImage DeviceButton(const QString& button, int side) {
    const QString name = ButtonDevice(button);
    const Device dev = Find(name);
    // An unknown button, or one whose device has no drawing, gives a null QImage.
    if (!dev.paint)
        return {};
    static const std::pair<const char*, const char*> captions[] = {
        {"AV300", "AV300"}, {"AV400", "AV400"}, {"AV500", "AV500"}, {"AV700", "AV700"},
        {"A404", "404"},    {"A504", "504"},    {"A604", "604"},    {"Gmini400", "Gmini 400"}};
    QString caption;
    // Only the numbered models get a caption. The loop does not stop at a match, but the keys are
    // distinct, so at most one applies.
    for (const auto& [b, text] : captions)
        if (button == b)
            caption = text;
    // Families that look alike at button size carry their name on the screen.
    const QString badge = button == "Archos" ? "ARCHOS"
                          : button == "VGA"  ? "VGA"
                          : button == "Palm" ? "palm"
                                             : "";
    // Buttons always show the drawing in its natural orientation; only HandheldOrientation turns
    // one.
    return RenderButton(dev, side, 0, badge, caption);
}

QImage HandheldOrientation(int degrees, int side) {
    // The PocketPC drawing is turned by the given degrees, with no badge or caption.
    return RenderButton(Find("PocketPC"), side, degrees, {}, {});
}

// Qt's default window colour, so the picture meets the player window
// without a seam.
QColor BackdropColour() {
    return QColor(239, 239, 239);
}

// The device is drawn one drawing unit per pixel, turned and placed so that S falls exactly on
// screen in image pixels. screen therefore decides both the picture's size and where the video
// goes.
QImage PlayerBackground(const QString& name, const QRect& screen, int pictureLeft, QString* why) {
    const Device dev = Find(name);
    if (!dev.paint) {
        *why = "no drawing for " + name;
        return {};
    }
    const bool turned = dev.backgroundTurn != 0;
    // For a turned drawing, the screen's width and height swap. A 320 x 240 screen becomes a
    // portrait S of 240 x 320, which the -90 turn lays back over the 320 x 240 rectangle.
    const QSizeF natural = turned ? QSizeF(screen.height(), screen.width()) : QSizeF(screen.size());
    const QRectF S(QPointF(0, 0), natural);
    const QRectF B = S.marginsAdded(dev.margins);
    const QPointF centre = QRectF(screen).center();
    // Read bottom-up for a point: S's centre moves to the origin, is turned, and lands on the
    // screen rectangle's centre. Example: screen (100, 150, 320, 240) puts S's centre at (260,
    // 270).
    QTransform place;
    place.translate(centre.x(), centre.y());
    place.rotate(dev.backgroundTurn);
    place.translate(-S.center().x(), -S.center().y());
    // Continuing the example with PocketPC's B: relative to S's centre, B spans x -150 to 150 and
    // y -244 to 284. The -90 turn maps (x, y) to (y, -x), so body spans (16, 120) to (544, 420).
    const QRectF body = place.mapRect(B);
    // The image runs from 0 to 14 past the body's right edge and 22 past its bottom. In the
    // example that is 558 x 442, which fits when pictureLeft is at most 142.
    const int width = int(std::ceil(body.right() + 14));
    const int height = int(std::ceil(body.bottom() + 22));
    // The player shows its background unscaled in a 696 x 593 area, and
    // the window is about 700 wide.
    if (body.left() < 2 || body.top() < 2 || width > 696 || height > 593 ||
        width + pictureLeft > 700) {
        *why = QString("%1 does not fit: body %2,%3 to %4,%5")
                   .arg(name)
                   .arg(body.left())
                   .arg(body.top())
                   .arg(body.right())
                   .arg(body.bottom());
        return {};
    }

    QImage image(width, height, QImage::Format_RGB32);
    // The flat backdrop comes first, then the pool of light and the device on top.
    image.fill(BackdropColour());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A soft pool of light behind the device, fading to the flat backdrop
    // before the picture's edges so it meets the window without a seam.
    const QPointF mid = body.center();
    // reach is the distance from the body's centre to the nearest image edge. The gradient reaches
    // the backdrop colour there, and QRadialGradient's default pad spread keeps that colour
    // beyond.
    const double reach = std::min({mid.x(), mid.y(), width - mid.x(), height - mid.y()});
    QRadialGradient pool(mid, reach);
    pool.setColorAt(0, QColor(252, 252, 253));
    pool.setColorAt(1, BackdropColour());
    p.fillRect(image.rect(), pool);
    // Devices without their own shadow get a generic one offset below the body.
    if (!dev.ownShadow)
        SoftShadow(p, body.adjusted(6, 12, -6, 8), 24, 14, 90);

    p.save();
    // setTransform replaces any earlier transform with place, so drawing units map onto image
    // pixels turned but unscaled.
    p.setTransform(place);
    Look look;
    dev.paint(p, S, B, look);
    p.restore();
    // The screen exactly where the player puts the video, edges crisp, and
    // the panel's grey edge right around it so its limits show.
    p.setRenderHint(QPainter::Antialiasing, false);
    Screen(p, QRectF(screen), look);
    const QColor edge(82, 88, 100);
    const int x = screen.x(), y = screen.y(), w = screen.width(), h = screen.height();
    // The 2-pixel edge strips lie just outside the screen. The top and bottom strips are w + 4
    // wide to cover the corners, and the side strips are only h tall.
    p.fillRect(QRect(x - 2, y - 2, w + 4, 2), edge);
    p.fillRect(QRect(x - 2, y + h, w + 4, 2), edge);
    p.fillRect(QRect(x - 2, y, 2, h), edge);
    p.fillRect(QRect(x + w, y, 2, h), edge);
    return image;
}

} // namespace pic
