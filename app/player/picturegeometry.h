// The numbers of the player and picture window: where the device picture
// and its screen go, the scale between device and window pixels, the size
// sliders with their proportion lock, the arrow buttons, the seek bar and
// the cut marks. No widgets: the window calls these and shows the result.
#pragma once

#include "app/devices/catalogue.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

// The device picture, its place and the device's screen on it (window
// pixels), and the scale from device pixels to window pixels x 10000.
struct PlayerLayout {
    QString picture; // file name in the workspace
    QPoint image;    // Image1's left and top
    QRect screen;    // Panel2
    // A stretched picture keeps its width; its height becomes
    // height x stretchNum div stretchDen. 0: shown as it is.
    int stretchNum = 0;
    int stretchDen = 0;
    int widthCoefficient = 10000;
    int heightCoefficient = 10000;
    int lMax = 320; // the device's largest output
    int hMax = 240;
};

// The layout for the device, its resolution choice and applied template.
// The one place that knows which picture shows which device.
PlayerLayout LayoutForDevice(DeviceState device);

// --- size sliders (positions count 2 device pixels) ---

// Width (or height) of the video panel for a slider position.
int VideoPanelSize(int coeff, int position);
// Left (or top) of a panel of that size centred in the visible window;
// negative when it is larger.
int CentredOffset(int visible, int panel);
// The ratio of the two sliders that the proportion lock keeps, x 16000.
int ProportionCoefficient(int widthPosition, int heightPosition);
// The height position that goes with a width position, and back.
int HeightForWidth(int widthPosition, int coefficient);
int WidthForHeight(int heightPosition, int coefficient);
// The other slider follows only when it is more than 1 away, so the two
// never chase each other.
bool SliderFollows(int otherPosition, int target);
// Device pixels of a visible window of that many window pixels.
int VisibleDevicePixels(int visible, int coeff);
// A size label: the scale value alone, or the visible part (rounded down to
// even when asked), "/" and the scale value when the screen shows less.
QString SizeLabel(int position, int visible, int coeff, bool roundVisibleToEven);

// --- arrow buttons ---

// The visible window along one axis and the video panel inside it.
struct VisibleSpan {
    int start = 0; // left or top, inside the screen
    int size = 0;  // width or height
    int video = 0; // video panel's left or top, inside the visible window
};
// One step narrower (or lower); false at 8 pixels or less.
bool ShrinkSpan(VisibleSpan& span);
// One step wider (or higher); false at the screen's size.
bool GrowSpan(VisibleSpan& span, int screenSize);
// Steps of one repeat tick of a held button. counter counts the steps since
// the press (the press's own included) and grows with each step.
int StepsForTick(int& counter);

// --- fill the screen ---

struct FillScreen {
    bool height = false; // the height slider moves (else the width slider)
    int position = 0;
};
// The sources wider than the screen's shape fill its height (the sides are
// cut), the others its width.
FillScreen FillScreenPosition(int sourceWidth, int sourceHeight, int lMax, int hMax,
                              int visibleWidth, int visibleHeight, int widthCoefficient,
                              int heightCoefficient);

// --- accepting the size ---

struct AcceptedSize {
    int crop = 0;    // scale size (visibleWidth or visibleHeight): after the last "/"
    QString visible; // output size (VidL or VidH): before the first "/"
};
AcceptedSize AcceptSizeLabel(const QString& label);

// --- the seek bar ---

// The percentage a thumb at `left` asks for; not clamped.
int SeekPercent(int left, int trackWidth, int thumbWidth);
// Thumb left for a click at x (the thumb's middle goes under the mouse).
int ThumbLeftForClick(int x, int thumbWidth);
// Thumb left for a reported percentage.
int ThumbLeftForPercent(int percent, int trackWidth, int thumbWidth);
// The thumb dragged by dx, kept on the track.
int DraggedThumbLeft(int left, int dx, int trackWidth, int thumbWidth);

// --- the cut ---

struct CutRange {
    int start = 0;
    int length = 0;
};
// The cut between two marks; none when the end is not after the start.
std::optional<CutRange> CutFromMarks(int startMark, int endMark);

// --- opening the window ---

struct SliderMaxima {
    int width = 1;
    int height = 1;
};
// Slider maxima for a source: half its size, raised until the sliders
// reach past the device's largest output by `margin` (160 for resizing,
// 60 for cutting), the other following the source's shape.
SliderMaxima SliderMaximaFor(int sourceWidth, int sourceHeight, int lMax, int hMax, int margin);
// A slider position for a size, within 1 .. maximum.
int SliderPositionFor(int size, int maximum);
