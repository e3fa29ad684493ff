/*
 * Turns device settings, slider positions and mouse offsets into the numbers the player window
 * shows, with no widgets. LayoutForDevice picks the picture, the screen rectangle and the
 * device-to-window scale. The slider, span, label and fill functions then work in that scale,
 * where a slider position stands for two device pixels and a coefficient of 10000 means one window
 * pixel per device pixel. Divisors go through Positive, so a zero or missing value never divides
 * by zero.
 */
#include "picturegeometry.h"

#include "app/frame/qtstrings.h"
#include "app/player/playerscreens.h"
#include "common/words.h"

#include <algorithm>
#include <cstdlib>

namespace {

const PlayerScreen& ScreenOf(const QString& picture) {
    for (const PlayerScreen& s : kPlayerScreens)
        if (picture == s.picture)
            return s;
    // Any picture not in the table falls back to the table's last entry.
    return kPlayerScreens[std::size(kPlayerScreens) - 1]; // the generic screen
}

int Positive(int value) {
    return std::max(1, value);
}

} // namespace

PlayerLayout LayoutForDevice(DeviceState device) {
    PlayerLayout l;
    const QStringList size = device.getResolution().split('x');
    // A missing or non-numeric part of "WxH" reads as 0 and becomes 1.
    l.lMax = Positive(size.value(0).toInt());
    l.hMax = Positive(size.value(1).toInt());
    const bool generic = PlayerBackground(device) == "EcranPDA.jpg" || device.templateApplied();
    if (device.templateApplied() && device.DevHeight < device.DevWidth && device.DevHeight > 360) {
        // A wide template: the home cinema, its screen shaped like the template's.
        const int n = l.hMax * 512 / l.lMax;
        l.picture = "Fond_HomeCinema.jpg";
        l.image = {51, 1};
        l.screen = QRect(89, 44 * n / 320, 512, n);
        l.stretchNum = n, l.stretchDen = 320;
    } else if (device.templateApplied()) {
        // A 320x240 template gives n = 240: a 320x240 screen at top 56 + 55 = 111, and the picture
        // is not stretched.
        const int n = l.hMax * 320 / l.lMax;
        l.picture = "EcranPDA.jpg";
        l.image = {96, 56};
        l.screen = QRect(210, 56 + 55 * n / 240, 320, n);
        l.stretchNum = n, l.stretchDen = 240;
    } else {
        const PlayerScreen& s = ScreenOf(PlayerBackground(device));
        l.picture = s.picture;
        l.image = {s.imageLeft, s.imageTop};
        l.screen = QRect(s.left, s.top, s.width, s.height);
    }
    // Window pixels per device pixel, x 10000: a 512-wide screen for a 1280-wide device gives
    // 4000.
    l.widthCoefficient = l.screen.width() * 10000 / l.lMax;
    l.heightCoefficient = l.screen.height() * 10000 / l.hMax;
    // A generic device without a template is one whose background is EcranPDA.jpg.
    if (generic && !device.templateApplied()) {
        // Devices without a picture of their own, whose screen the generic
        // one does not match.
        if (device.Device == "Archos JBMM10/20 series")
            l.widthCoefficient = 9090, l.heightCoefficient = 8330;
        else if (device.Device == "Gemsoc Media Jukebox")
            l.widthCoefficient = 9090, l.heightCoefficient = 10000;
        else if (device.Device == "iRiver H340")
            l.widthCoefficient = 14540, l.heightCoefficient = 13630;
    }
    return l;
}

int VideoPanelSize(int coeff, int position) {
    // At coefficient 10000, position 160 gives 10000 x 320 / 9999 = 320 window pixels.
    return coeff * position * 2 / 9999;
}

int CentredOffset(int visible, int panel) {
    // Visible 320 and panel 400 give -40.
    return (visible - panel) / 2;
}

int ProportionCoefficient(int widthPosition, int heightPosition) {
    // Positions 160 and 120 give 160 x 16000 / 120 = 21333.
    return widthPosition * 16000 / Positive(heightPosition);
}

int HeightForWidth(int widthPosition, int coefficient) {
    return widthPosition * 16000 / Positive(coefficient);
}

// Round trip at 21333: width 160 gives height 2560000 / 21333 = 120, but height 120 gives width
// 159. SliderFollows tolerates that difference of 1.
int WidthForHeight(int heightPosition, int coefficient) {
    return heightPosition * coefficient / 16000;
}

bool SliderFollows(int otherPosition, int target) {
    return std::abs(otherPosition - target) > 1;
}

int VisibleDevicePixels(int visible, int coeff) {
    // Coefficient 4000 and 512 window pixels give 1280 device pixels. Coefficient 10000 and 320
    // give 320.
    return visible * 10001 / Positive(coeff);
}

QString SizeLabel(int position, int visible, int coeff, bool roundVisibleToEven) {
    const int w = position * 2;
    int shown = VisibleDevicePixels(visible, coeff);
    // Position 160 (320 pixels) with 300 visible gives "300/320". With 320 or more visible it
    // gives just "320". When rounding is asked for, an odd 301 shows as 300.
    if (shown >= w)
        return QString::number(w);
    if (roundVisibleToEven)
        shown = shown / 2 * 2;
    return QString::number(shown) + "/" + QString::number(w);
}

bool ShrinkSpan(VisibleSpan& span) {
    if (span.size <= 8)
        return false;
    // The window narrows by one pixel on each side and the panel moves back by one. So start +
    // video, the panel's place on the screen, does not change.
    span.size -= 2;
    span.start += 1;
    span.video -= 1;
    return true;
}

bool GrowSpan(VisibleSpan& span, int screenSize) {
    // The mirror of ShrinkSpan, again keeping start + video fixed.
    if (span.size >= screenSize)
        return false;
    span.size += 2;
    span.start -= 1;
    span.video += 1;
    return true;
}

int StepsForTick(int& counter) {
    int steps = 1;
    ++counter;
    // Traced from a press that left counter at 1: the ticks give 1, 2, 3, 4, 4, 5 steps, and at
    // most 6. Each extra step also raises counter, so the next threshold comes sooner.
    for (int threshold : {2, 4, 8, 16, 32}) {
        if (counter > threshold) {
            ++steps;
            ++counter;
        }
    }
    return steps;
}

FillScreen FillScreenPosition(int sourceWidth, int sourceHeight, int lMax, int hMax,
                              int visibleWidth, int visibleHeight, int widthCoefficient,
                              int heightCoefficient) {
    FillScreen f;
    // Source 720x576 on a 320x240 device: 576 x 240 / 320 = 432, less than 720, so the height
    // slider moves. With a visible height of 240 at coefficient 10000 it goes to 120.
    f.height = sourceWidth > sourceHeight * hMax / Positive(lMax);
    f.position = f.height ? visibleHeight * 10000 / Positive(heightCoefficient) / 2
                          : visibleWidth * 10000 / Positive(widthCoefficient) / 2;
    return f;
}

AcceptedSize AcceptSizeLabel(const QString& label) {
    const std::string text = S(label);
    AcceptedSize a;
    // For "300/320", crop is 320 and visible is "300". A label without "/" gives the same number
    // to both.
    a.crop = Q(ExtractWord(text, CountWords(text, '/'), '/')).toInt();
    a.visible = Q(ExtractWord(text, 1, '/'));
    return a;
}

int SeekPercent(int left, int trackWidth, int thumbWidth) {
    // Adding 50 rounds to the nearest percent. Track 445 and thumb 12 leave 433: left 216 gives
    // 21650 / 433 = 50.
    return (left * 100 + 50) / Positive(trackWidth - thumbWidth);
}

int ThumbLeftForClick(int x, int thumbWidth) {
    return x - thumbWidth / 2;
}

int ThumbLeftForPercent(int percent, int trackWidth, int thumbWidth) {
    // The way back: 433 x 50 / 100 = 216.
    return (trackWidth - thumbWidth) * percent / 100;
}

int DraggedThumbLeft(int left, int dx, int trackWidth, int thumbWidth) {
    // std::clamp needs its upper bound at or above 0, and max(0, ...) keeps it there when the
    // thumb is wider than the track.
    return std::clamp(left + dx, 0, std::max(0, trackWidth - thumbWidth));
}

std::optional<CutRange> CutFromMarks(int startMark, int endMark) {
    // Marks 30 and 90 give start 30 and length 60. Equal marks give none.
    if (endMark - startMark <= 0)
        return std::nullopt;
    return CutRange{startMark, endMark - startMark};
}

SliderMaxima SliderMaximaFor(int sourceWidth, int sourceHeight, int lMax, int hMax, int margin) {
    const int w = Positive(sourceWidth), h = Positive(sourceHeight);
    SliderMaxima m{Positive(w / 2), Positive(h / 2)};
    bool raised = false;
    // Source 176x144, device 320x240, margin 160. The halves are 88x72. The width rises to 240 and
    // the height follows to 196. Since 196 x 2 - 160 = 232 is short of 240, the height rises to
    // 200 and the width follows to 244. A 720x576 source keeps 360x288.
    while (m.width * 2 - margin < lMax)
        ++m.width, raised = true;
    if (raised)
        m.height = Positive(m.width * h / w);
    raised = false;
    while (m.height * 2 - margin < hMax)
        ++m.height, raised = true;
    if (raised)
        m.width = Positive(m.height * w / h);
    return m;
}

int SliderPositionFor(int size, int maximum) {
    // Size 320 gives 160 and size 0 gives 1. Any size above twice the maximum gives the maximum.
    return std::clamp(size / 2, 1, std::max(1, maximum));
}
