// The numbers of the player window and of the picture tools: the device
// picture and screen, the scale, the sliders, the arrows, the seek bar, the
// cut marks, the preview sample and the resynchronisation script.
#include "app/frame/qtstrings.h"
#include "app/jobs/taskrecord.h"
#include "app/player/pictureactions.h"
#include "app/player/picturegeometry.h"

#include <gtest/gtest.h>

namespace {

// One expected layout: the device name and screen choice passed in, then the background picture,
// the picture's offset, the screen rectangle in window pixels, and the width and height
// coefficients.
struct LayoutCase {
    const char* device;
    int screenChoice;
    const char* picture;
    QPoint image;
    QRect screen;
    int widthCoefficient, heightCoefficient;
};

// Builds a built-in device by name; the choice goes into ArchosScreen, which the cases set to 0, 1
// or 2.
DeviceState Built(const char* name, int choice = 0) {
    DeviceState d;
    d.Device = name;
    d.ArchosScreen = choice;
    return d;
}

// Builds a device from a template file with its own width and height, from which the tests below
// expect the layout to be derived.
DeviceState Template(int width, int height) {
    DeviceState d;
    d.Device = "My Player";
    d.DevFile = "/t/My Player.mvrt";
    d.DevWidth = width;
    d.DevHeight = height;
    return d;
}

} // namespace

TEST(PlayerLayout, EveryDeviceGetsItsPictureScreenAndScale) {
    // For the Archos 404, AV500 and AV100/AV300 entries, choice 2 gives another background and
    // smaller coefficients than choice 0; for the 604, choice 1 keeps the 504/604 picture.
    const LayoutCase cases[] = {
        {"PC", 0, "Fond_PC.jpg", {8, -24}, {94, 36, 512, 384}, 10000, 10000},
        {"Archos 404 series", 2, "Fond_PC.jpg", {8, -24}, {94, 36, 512, 384}, 7111, 7058},
        {"Archos AV500/Gmini500 series",
         2,
         "Fond_PC.jpg",
         {8, -24},
         {94, 36, 512, 384},
         7111,
         7058},
        {"Archos AV100/AV300 series",
         2,
         "Fond_AV300.jpg",
         {99, 49},
         {164, 102, 320, 240},
         5000,
         5000},
        {"HomeCinema", 0, "Fond_HomeCinema.jpg", {51, 1}, {89, 44, 512, 320}, 10000, 10000},
        {"High Definition TV", 0, "Fond_HomeCinema.jpg", {51, 1}, {89, 44, 512, 320}, 4740, 4444},
        {"Archos AV500/Gmini500 series",
         0,
         "Fond_AV500.jpg",
         {0, 0},
         {54, 106, 480, 272},
         10000,
         10000},
        {"Archos AV700 series", 0, "Fond_AV700.jpg", {0, 24}, {117, 78, 480, 272}, 10000, 11623},
        {"Archos 404 series", 0, "Fond_404.jpg", {132, 32}, {162, 65, 320, 240}, 10000, 10000},
        {"Archos 504 series", 0, "Fond_504_604.jpg", {20, 16}, {66, 54, 480, 272}, 10000, 10000},
        {"Archos 604 series", 1, "Fond_504_604.jpg", {20, 16}, {66, 54, 480, 272}, 10000, 10000},
        {"Archos AV100/AV300 series",
         0,
         "Fond_AV300.jpg",
         {99, 49},
         {164, 102, 320, 240},
         10000,
         10000},
        {"Archos AV400/PMA400 series",
         0,
         "Fond_AV400.jpg",
         {72, 48},
         {139, 102, 320, 240},
         10000,
         10000},
        {"Archos Gmini400", 0, "Fond_Gmini400.jpg", {56, 32}, {242, 108, 220, 176}, 10000, 10000},
        {"PDA", 0, "Fond_PocketPC.jpg", {59, 65}, {186, 103, 320, 240}, 10000, 10000},
        {"Smartphone", 0, "Fond_Smartphone.jpg", {59, 65}, {283, 113, 220, 176}, 10000, 10000},
        {"iRiver PMP100", 0, "Fond_iRiver.jpg", {48, 38}, {210, 111, 320, 240}, 10000, 10000},
        {"Palm Tungsten", 0, "Fond_Tungsten.jpg", {75, 49}, {204, 120, 320, 213}, 6666, 6656},
        {"VGA (e800)", 0, "Fond_PDA_VGA.jpg", {59, 57}, {215, 108, 320, 240}, 5000, 5000},
        // Devices without a picture: the generic screen, three with fixed scales.
        {"Archos JBMM10/20 series", 0, "EcranPDA.jpg", {96, 56}, {210, 111, 320, 240}, 9090, 8330},
        {"Gemsoc Media Jukebox", 0, "EcranPDA.jpg", {96, 56}, {210, 111, 320, 240}, 9090, 10000},
        {"iRiver H340", 0, "EcranPDA.jpg", {96, 56}, {210, 111, 320, 240}, 14540, 13630},
        {"Archos AV300 series", 0, "EcranPDA.jpg", {96, 56}, {210, 111, 320, 240}, 10000, 10000},
    };
    // Every built-in case expects stretchDen 0; only templates stretch the screen.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " choice " + std::to_string(c.screenChoice));
        const PlayerLayout l = LayoutForDevice(Built(c.device, c.screenChoice));
        EXPECT_EQ(l.picture, c.picture);
        EXPECT_EQ(l.image, c.image);
        EXPECT_EQ(l.screen, c.screen);
        EXPECT_EQ(l.stretchDen, 0);
        EXPECT_EQ(l.widthCoefficient, c.widthCoefficient);
        EXPECT_EQ(l.heightCoefficient, c.heightCoefficient);
    }
}

TEST(PlayerLayout, TemplatesStretchTheHomeCinemaOrTheGenericScreen) {
    // Wide and tall enough: the home cinema with a 512 x 307 screen.
    PlayerLayout l = LayoutForDevice(Template(800, 480));
    EXPECT_EQ(l.picture, "Fond_HomeCinema.jpg");
    EXPECT_EQ(l.image, QPoint(51, 1));
    // The screen keeps the home cinema's width 512 and takes the template's shape: 512*480/800 is
    // 307.2, kept as 307, over the usual height 320. The width coefficient is 512/800 in units of
    // 10000, 6400, and the height one 307/480, 6395 after truncation.
    EXPECT_EQ(l.screen, QRect(89, 42, 512, 307));
    EXPECT_EQ(l.stretchNum, 307);
    EXPECT_EQ(l.stretchDen, 320);
    EXPECT_EQ(l.widthCoefficient, 6400);
    EXPECT_EQ(l.heightCoefficient, 6395);
    EXPECT_EQ(l.lMax, 800);
    EXPECT_EQ(l.hMax, 480);

    // A portrait handheld: its largest output is 220 x 176 on the generic screen.
    l = LayoutForDevice(Template(176, 220));
    EXPECT_EQ(l.picture, "EcranPDA.jpg");
    // Turned to landscape the template is 220 x 176, so the generic 320-wide screen gets
    // 320*176/220 = 256 rows over its usual 240, and both coefficients are 320/220, 14545 per
    // 10000 after truncation.
    EXPECT_EQ(l.screen, QRect(210, 114, 320, 256));
    EXPECT_EQ(l.stretchNum, 256);
    EXPECT_EQ(l.stretchDen, 240);
    EXPECT_EQ(l.widthCoefficient, 14545);
    EXPECT_EQ(l.heightCoefficient, 14545);
}

TEST(PlayerSliders, PanelSizeLabelsAndProportionLock) {
    // 9999, not 10000: a full-scale slider reaches just past the screen.
    EXPECT_EQ(VideoPanelSize(10000, 160), 320);
    EXPECT_EQ(VideoPanelSize(9999, 1), 2);
    // The offset is half the difference, (320-300)/2 = 10, and goes negative when the panel is
    // larger than the screen, so the overflow is split evenly between both sides.
    EXPECT_EQ(CentredOffset(320, 300), 10);
    EXPECT_EQ(CentredOffset(320, 400), -40);

    // The visible part in device pixels: 478 window pixels at 6666 are 717.
    EXPECT_EQ(SizeLabel(360, 478, 6666, true), "716/720");
    // The last flag changes the visible count by one, 716 with true and 717 with false, against
    // the full 720, twice 360.
    EXPECT_EQ(SizeLabel(360, 478, 6666, false), "717/720");
    // When the visible part equals the full size one number is shown; 170 gives a full 340 with
    // 320 visible, so both appear.
    EXPECT_EQ(SizeLabel(160, 320, 10000, true), "320");
    EXPECT_EQ(SizeLabel(170, 320, 10000, true), "320/340");

    const int coefficient = ProportionCoefficient(160, 120); // 4:3
    EXPECT_EQ(coefficient, 21333);
    // Truncation costs a pixel on the way back: 200 wide gives 150 high, but 150 high gives 199.
    EXPECT_EQ(HeightForWidth(200, coefficient), 150);
    EXPECT_EQ(WidthForHeight(150, coefficient), 199);
    EXPECT_FALSE(SliderFollows(200, 199)); // one apart: no chase
    EXPECT_TRUE(SliderFollows(200, 197));
}

TEST(PlayerArrows, StepsStopAtTheLimitsAndSpeedUpWhileHeld) {
    VisibleSpan s{0, 10, 0};
    // Shrinking takes one from each end, size 10 to 8 and start 0 to 1, and moves video back by
    // one; at size 8 it refuses and changes nothing.
    EXPECT_TRUE(ShrinkSpan(s));
    EXPECT_EQ(s.size, 8);
    EXPECT_EQ(s.start, 1);
    EXPECT_EQ(s.video, -1); // the picture keeps its place on the screen
    EXPECT_FALSE(ShrinkSpan(s));
    EXPECT_EQ(s.size, 8);

    s = {1, 318, -1};
    // Growing adds one at each end, so 318 reaches the limit 320 and start and video return to 0;
    // a further grow is refused.
    EXPECT_TRUE(GrowSpan(s, 320));
    EXPECT_EQ(s.size, 320);
    EXPECT_EQ(s.start, 0);
    EXPECT_EQ(s.video, 0);
    EXPECT_FALSE(GrowSpan(s, 320));

    // The press is step 1; each tick adds one step per threshold passed.
    int counter = 1;
    std::vector<int> perTick;
    for (int tick = 0; tick < 8; ++tick)
        perTick.push_back(StepsForTick(counter));
    // counter carries the state between calls, so the ninth tick gives 6.
    EXPECT_EQ(perTick, (std::vector<int>{1, 2, 3, 4, 4, 5, 5, 5}));
    EXPECT_EQ(StepsForTick(counter), 6);
}

TEST(PlayerSizes, FillTheScreenAndAcceptTheLabels) {
    // 16:9 source on a 4:3 screen: the height fills, the sides are cut.
    FillScreen f = FillScreenPosition(720, 404, 320, 240, 320, 240, 10000, 10000);
    // The 16:9 source is wider than the 4:3 screen, so it fills by height.
    EXPECT_TRUE(f.height);
    EXPECT_EQ(f.position, 120);
    // A portrait source, 240 x 480, fills by width instead.
    f = FillScreenPosition(240, 480, 320, 240, 300, 240, 10000, 10000);
    EXPECT_FALSE(f.height);
    EXPECT_EQ(f.position, 150);

    // A single number sets both crop and visible size; "visible/crop" gives each its own part, the
    // form SizeLabel writes.
    AcceptedSize a = AcceptSizeLabel("480");
    EXPECT_EQ(a.crop, 480);
    EXPECT_EQ(a.visible, "480");
    a = AcceptSizeLabel("300/480");
    EXPECT_EQ(a.crop, 480);
    EXPECT_EQ(a.visible, "300");
}

TEST(PlayerSeekBar, ThumbPlacesGiveSeekPercentages) {
    // A bar of 445 with a thumb of 12 leaves 433 pixels of travel: thumb left 0 is 0% and 433 is
    // 100%. A click at 222 centres the thumb there, left 216, which is 50%; a click at 0 gives
    // left -6 and -1%, and dragging clamps to 0..433.
    EXPECT_EQ(SeekPercent(0, 445, 12), 0);
    EXPECT_EQ(SeekPercent(433, 445, 12), 100);
    EXPECT_EQ(SeekPercent(ThumbLeftForClick(222, 12), 445, 12), 50);
    EXPECT_EQ(SeekPercent(ThumbLeftForClick(0, 12), 445, 12), -1); // not clamped
    EXPECT_EQ(ThumbLeftForPercent(50, 445, 12), 216);
    EXPECT_EQ(DraggedThumbLeft(430, 20, 445, 12), 433);
    EXPECT_EQ(DraggedThumbLeft(5, -20, 445, 12), 0);
}

TEST(PlayerCut, MarksGiveStartAndLength) {
    // Marks 12 and 47 give start 12 and length 35; equal or reversed marks give no cut.
    const auto cut = CutFromMarks(12, 47);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->start, 12);
    EXPECT_EQ(cut->length, 35);
    EXPECT_FALSE(CutFromMarks(12, 12));
    EXPECT_FALSE(CutFromMarks(20, 12));

    QString error;
    // The bad inputs show that a missing or extra part, a zero second number, a negative first
    // one, letters or an empty text are each refused.
    const auto parsed = ParseCut("5,12", &error);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->first, 5);
    EXPECT_EQ(parsed->second, 12);
    for (const char* bad : {"5", "5,0", "-1,3", "a,3", "5,3,2", ""})
        EXPECT_FALSE(ParseCut(bad, &error)) << bad;
}

TEST(PlayerOpening, SliderMaximaReachPastTheDevice) {
    // A source larger than the device gives maxima equal to the device size.
    SliderMaxima m = SliderMaximaFor(640, 480, 320, 240, 160);
    EXPECT_EQ(m.width, 320);
    EXPECT_EQ(m.height, 240);
    // 88 grows to 240, the height follows (196) and grows to 200, the width follows.
    m = SliderMaximaFor(176, 144, 320, 240, 160);
    EXPECT_EQ(m.width, 244);
    EXPECT_EQ(m.height, 200);
    // Cutting needs less room.
    m = SliderMaximaFor(176, 144, 320, 240, 60);
    EXPECT_EQ(m.width, 190);
    EXPECT_EQ(m.height, 155);
    // No source size yet: no division by zero.
    m = SliderMaximaFor(0, 0, 320, 240, 160);
    EXPECT_GE(m.width, 240);
    // Results stay between 1 and the maximum: 1000 gives 244 and 0 gives 1.
    EXPECT_EQ(SliderPositionFor(320, 244), 160);
    EXPECT_EQ(SliderPositionFor(1000, 244), 244);
    EXPECT_EQ(SliderPositionFor(0, 244), 1);
}

TEST(Preview, StartLiesInTheInputAndTheSampleLastsTenSeconds) {
    // For a 600-second input the start runs from 60 to 434, or to 359 with the flag set, as the
    // third argument goes from 0 to 599; an empty input gives 0.
    EXPECT_EQ(PreviewStart(600, false, 0), 60);
    EXPECT_EQ(PreviewStart(600, false, 599), 434);
    EXPECT_EQ(PreviewStart(600, true, 0), 60);
    EXPECT_EQ(PreviewStart(600, true, 599), 359);
    EXPECT_EQ(PreviewStart(0, false, 0), 0);
    for (int i = 0; i < 50; ++i) {
        // Random starts must stay in the same range; fifty draws check it loosely.
        const int start = RandomPreviewStart(600, false);
        EXPECT_GE(start, 60);
        EXPECT_LE(start, 434);
    }
}

TEST(Preview, TaskAlignsTheSizeCropsAndCuts) {
    OptionState options;
    DeviceState archos = Built("Archos 404 series");
    AnalysedInput in;
    in.input = "/v/clip.avi";
    in.output = "/v/clip_Archos.avi";
    in.vidL = 317, in.vidH = 239, in.scaledL = 320, in.scaledH = 240;
    in.fourCC = "XVID";
    in.vidsize = 5400000;
    TaskSettings t = PreviewTask(options, archos, in, false, 77);
    // The odd source size 317 x 239 comes out as the crop 318:240, and the sample starts at the
    // given 77 and lasts 10 seconds.
    EXPECT_EQ(t.crop, "318:240");
    EXPECT_EQ(t.scaledWidth, 320);
    EXPECT_EQ(t.scaledHeight, 240);
    EXPECT_EQ(t.cutStart, "77");
    EXPECT_EQ(t.cutLength, "10");
    EXPECT_EQ(t.sizeWeight, 1000);
    EXPECT_EQ(t.inputFourCC, "XVID");
    EXPECT_FALSE(t.dvd);

    DeviceState pda = Built("PDA");
    in.vidL = 320, in.vidH = 240;
    // A source already 320 x 240 on the PDA gives a crop of a single space, and with the fourth
    // argument set the input FourCC becomes VOB.
    t = PreviewTask(options, pda, in, true, 5);
    EXPECT_EQ(t.crop, " ");
    EXPECT_EQ(t.inputFourCC, "VOB");
    EXPECT_FALSE(t.dvd); // the first part, read as a plain file
    EXPECT_FALSE(IsDvdRecord(MakeTaskRecord(t)));
}

TEST(Resync, TargetScriptAndLauncher) {
    // The .avi ending is matched regardless of case and replaced in lower case; a name without it
    // keeps its own ending with _resynched.avi appended.
    EXPECT_EQ(ResyncTarget("/films/Clip.AVI"), "/films/Clip_resynched.avi");
    // Only the name changes; a name without ".avi" never becomes the input.
    EXPECT_EQ(ResyncTarget("/x.avi/clip.avi"), "/x.avi/clip_resynched.avi");
    EXPECT_EQ(ResyncTarget("/films/clip.mkv"), "/films/clip.mkv_resynched.avi");

    const std::string tilde(55, '~');
    // Every command appends its output to 1.txt and 2.txt, and both paths are in double quotes;
    // for the PDA the mencoder line adds -audio-preload 1.0 -delay 0.2, which the AV100/AV300 line
    // below does not.
    const std::vector<std::string> expected = {
        "./Stagor 100 1 \"AVI resynchronization\"",
        "./mencoder \"/f/a b.avi\" -noodml -audio-preload 1.0 -delay 0.2 -ovc copy -oac copy "
        "-ffourcc XVID -o \"/f/a b_resynched.avi\" >> 1.txt 2>> 2.txt",
        "echo RIEN >> 1.txt 2>> 2.txt",
        "echo RIEN >> 1.txt 2>> 2.txt",
        "echo " + tilde + " >> 1.txt",
        "echo " + tilde + " >> 2.txt",
        "echo RIEN >> 1.txt 2>> 2.txt",
        "echo RIEN >> 1.txt 2>> 2.txt",
        "./Stagor 100 5 \"/f/a b.avi\""};
    EXPECT_EQ(ResyncScript("/f/a b.avi", "/f/a b_resynched.avi", "PDA"), expected);
    EXPECT_EQ(ResyncScript("/f/a.avi", "/f/a_r.avi", "Archos AV100/AV300 series")[1],
              "./mencoder \"/f/a.avi\" -noodml -ovc copy -oac copy -ffourcc XVID -o "
              "\"/f/a_r.avi\" >> 1.txt 2>> 2.txt");
    // The launcher gets -e, 100 and the folder that holds the input.
    EXPECT_EQ(ResyncLauncherArguments("/f/a b.avi"), (std::vector<std::string>{"-e", "100", "/f"}));
}
