// The device catalogue as plain data and rules, without a display.
#include "app/devices/catalogue.h"

#include <gtest/gtest.h>

namespace {

// One expected catalogue entry: the display name, the short name that getShortDevice must return,
// the resolution string for each stored ArchosScreen choice 0, 1 and 2, and whether the
// orientation and resolution choices are offered. Devices without a resolution choice repeat one
// size three times, so any choice index yields it.
struct Row {
    const char* device;
    const char* shortName;
    const char* sizes[3];
    bool orientation; // offers the orientation choice
    bool resolution;  // offers the resolution choice
};

// The count must equal DeviceTable().size(), as asserted in the first test, so an entry added to
// one list and not the other fails at once. Every Archos model shares the short name "Archos" and
// differs only in its sizes.
const Row kRows[] = {
    {"PDA", "PocketPC", {"320x240", "320x240", "320x240"}, true, false},
    {"VGA (e800)", "PocketPcVga", {"640x480", "640x480", "640x480"}, true, false},
    {"Smartphone", "Smartphone", {"220x176", "220x176", "220x176"}, true, false},
    {"Palm Tungsten", "PalmTungsten", {"480x320", "480x320", "480x320"}, true, false},
    {"Gemsoc Media Jukebox", "GemsocMJB", {"352x240", "352x240", "352x240"}, false, false},
    {"iRiver H340", "H340", {"220x176", "220x176", "220x176"}, false, false},
    {"iRiver PMP100", "iRiver", {"320x240", "512x384", "640x480"}, false, true},
    {"PC", "PC", {"512x384", "512x384", "512x384"}, false, false},
    {"HomeCinema", "HomeCinema", {"512x320", "512x320", "512x320"}, false, false},
    {"High Definition TV", "HDTV", {"1080x720", "1080x720", "1080x720"}, false, false},
    {"Archos AV100/AV300 series", "Archos", {"320x240", "512x384", "640x480"}, false, true},
    {"Archos AV300 series", "Archos", {"320x240", "512x384", "640x480"}, false, true},
    {"Archos AV100 series", "Archos", {"320x240", "512x384", "640x480"}, false, true},
    {"Archos AV400/PMA400 series", "Archos", {"320x240", "512x384", "720x544"}, false, true},
    {"Archos AV500/Gmini500 series", "Archos", {"480x272", "480x272", "720x544"}, false, true},
    {"Archos AV700 series", "Archos", {"480x234", "480x234", "720x544"}, false, true},
    {"Archos 404 series", "Archos", {"320x240", "512x384", "720x544"}, false, true},
    {"Archos 504 series", "Archos", {"480x272", "480x272", "720x544"}, false, true},
    {"Archos 604 series", "Archos", {"480x272", "480x272", "720x544"}, false, true},
    {"Archos Gmini400", "Archos", {"220x176", "512x384", "640x480"}, false, true},
    {"Archos JBMM10/20 series", "Archos", {"352x288", "352x288", "352x288"}, false, true},
};

// Sets only Device and ArchosScreen and leaves every other field at DeviceState's defaults, so
// DevFile stays as constructed; tests that need a template fill DevFile and its sizes themselves.
DeviceState Named(const QString& device, int archosScreen = 0) {
    DeviceState s;
    s.Device = device;
    s.ArchosScreen = archosScreen;
    return s;
}

} // namespace

// Each current name must keep its short name and size for every choice and must not be rewritten
// in Device. For example "iRiver PMP100" with choice 1 must give "512x384", and "Archos 404
// series" with choice 2 must give "720x544".
TEST(Catalogue, EveryDeviceAndResolutionChoice) {
    ASSERT_EQ(DeviceTable().size(), std::size(kRows));
    for (const Row& row : kRows) {
        for (int choice = 0; choice < 3; ++choice) {
            SCOPED_TRACE(std::string(row.device) + " choice " + std::to_string(choice));
            DeviceState s = Named(row.device, choice);
            EXPECT_EQ(s.getShortDevice(), row.shortName);
            EXPECT_EQ(s.getResolution(), row.sizes[choice]);
            EXPECT_EQ(s.Device, row.device);
        }
        // A stored choice other than 1 or 2 counts as 0.
        DeviceState odd = Named(row.device, 7);
        // Choice 7 falls back to the first size, so "iRiver PMP100" gives "320x240" here.
        EXPECT_EQ(odd.getResolution(), row.sizes[0]) << row.device;
        // The free function on a bare name must agree with the member function on a state holding
        // that name.
        EXPECT_EQ(getShortDevice(row.device), row.shortName);
    }
}

// Each stored legacy name must be rewritten in Device to its current name. The test expects this
// from getShortDevice and from getResolution alike.
TEST(Catalogue, LegacyNamesBecomeTheirCurrentNames) {
    const struct {
        const char* stored;
        const char* current;
        const char* size;
    } cases[] = {
        {"PDA-VGA", "VGA (e800)", "640x480"},
        {"Generic screen", "PC", "512x384"},
        {"Archos AV400 series", "Archos AV400/PMA400 series", "320x240"},
        {"Archos AV500 series", "Archos AV500/Gmini500 series", "480x272"},
        {"Tungsten T3", "Palm Tungsten", "480x320"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        DeviceState s = Named(c.stored);
        // Called only for its side effect on Device; the returned short name is ignored.
        s.getShortDevice();
        EXPECT_EQ(s.Device, c.current);
        // getResolution replaces them too, the AV500 name included.
        DeviceState r = Named(c.stored);
        EXPECT_EQ(r.getResolution(), c.size);
        EXPECT_EQ(r.Device, c.current);
    }
    // Legacy names map to the picture of their current device; devices with no picture give an
    // empty name.
    EXPECT_EQ(DevicePicture("PDA-VGA"), "VGA.bmp");
    EXPECT_EQ(DevicePicture("Archos AV400 series"), "AV400.bmp");
    EXPECT_EQ(DevicePicture("Archos AV500 series"), "AV500.bmp");
    EXPECT_EQ(DevicePicture("Gemsoc Media Jukebox"), "");
    EXPECT_EQ(DevicePicture("iRiver H340"), "");
}

TEST(Catalogue, UnknownNamesAndTemplates) {
    // A name outside the table, with no template, falls back to the PDA entry and rewrites Device
    // to "PDA".
    DeviceState plain = Named("Nokia N95");
    EXPECT_EQ(plain.getShortDevice(), "PocketPC");
    EXPECT_EQ(plain.Device, "PDA");
    // Differs from "Archos 404 series" only in case, and still falls back.
    EXPECT_EQ(getShortDevice("archos 404 series"), "PocketPC"); // names compare exactly

    // A non-empty DevFile marks a template, whose short name is "Encoded". This tall 240x320
    // template must be reported as "320x240" and must offer orientation but not resolution.
    DeviceState tall = Named("Sony PSP");
    tall.DevFile = "Sony PSP";
    tall.DevWidth = 240;
    tall.DevHeight = 320;
    EXPECT_EQ(tall.getShortDevice(), "Encoded");
    EXPECT_EQ(tall.getResolution(), "320x240");
    EXPECT_TRUE(OffersOrientation(tall));
    EXPECT_FALSE(OffersResolution(tall));

    // With DevScreen set, choice 0 reports the template's own size and copies DevFile into Device,
    // while choices 1 and 2 give the fixed sizes 512x384 and 800x600.
    DeviceState screen = Named("Something else");
    screen.DevFile = "My Player";
    screen.DevWidth = 480;
    screen.DevHeight = 272;
    screen.DevScreen = true;
    EXPECT_EQ(screen.getResolution(), "480x272");
    EXPECT_EQ(screen.Device, "My Player");
    screen.ArchosScreen = 1;
    EXPECT_EQ(screen.getResolution(), "512x384");
    screen.ArchosScreen = 2;
    EXPECT_EQ(screen.getResolution(), "800x600");
    EXPECT_FALSE(OffersOrientation(screen));
    EXPECT_TRUE(OffersResolution(screen));

    // clearTemplate must empty DevFile and restore each default checked below, so the state stops
    // counting as a template.
    screen.clearTemplate();
    EXPECT_TRUE(screen.DevFile.isEmpty());
    EXPECT_EQ(screen.DevWidth, 320);
    EXPECT_EQ(screen.DevHeight, 240);
    EXPECT_FALSE(screen.DevScreen);
    EXPECT_EQ(screen.DevVidMax, 80);
    EXPECT_EQ(screen.DevDefAud, 7);
    EXPECT_EQ(screen.DevFps, "any framerate");
    EXPECT_EQ(screen.DevFourCC, "DX50");
    EXPECT_TRUE(screen.DevSupBFra);
}

TEST(Catalogue, OfferedChoices) {
    for (const Row& row : kRows) {
        DeviceState s = Named(row.device);
        EXPECT_EQ(OffersOrientation(s), row.orientation) << row.device;
        EXPECT_EQ(OffersResolution(s), row.resolution) << row.device;
    }
    // Orientations cycle Normal, Droite, Gauche and back to Normal; any unknown value restarts the
    // cycle at Droite.
    EXPECT_EQ(NextOrientation("Normal"), "Droite");
    EXPECT_EQ(NextOrientation("Droite"), "Gauche");
    EXPECT_EQ(NextOrientation("Gauche"), "Normal");
    EXPECT_EQ(NextOrientation("sideways"), "Droite");
}

// For catalogue devices the rule takes its limits from the device and choice, never from stored
// minimums. The highest rows (video max 199) also ask for a neutral picture. For example "iRiver
// PMP100" moves from 20/12 at choice 0 to 199/80 at choice 1.
TEST(Catalogue, SliderRules) {
    const struct {
        const char* device;
        int choice;
        int videoMax, videoPos, audioMax, audioPos;
        bool neutral;
    } cases[] = {
        {"PDA", 0, 20, 12, 6, 1, false},
        {"Smartphone", 0, 20, 12, 6, 1, false},
        {"iRiver PMP100", 0, 20, 12, 6, 1, false},
        {"iRiver PMP100", 1, 199, 80, 9, 7, true},
        {"iRiver H340", 0, 20, 12, 7, -1, false},
        {"VGA (e800)", 0, 199, 80, 9, 7, true},
        {"Gemsoc Media Jukebox", 0, 36, 20, 9, 6, false},
        {"Archos JBMM10/20 series", 2, 36, 20, 9, 6, false},
        {"Archos AV100/AV300 series", 0, 80, 36, 9, 7, false},
        {"Archos AV100/AV300 series", 1, 199, 80, 9, 7, true},
        {"Archos Gmini400", 0, 80, 36, 9, 7, false},
        {"Archos 404 series", 0, 80, 36, 9, 7, false},
        {"Archos AV700 series", 0, 199, 80, 9, 7, true},
        {"High Definition TV", 0, 199, 80, 9, 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.choice));
        DeviceState s = Named(c.device, c.choice);
        const SliderRule r = SliderRuleFor(s);
        EXPECT_FALSE(r.useMinimums);
        EXPECT_EQ(r.videoMax, c.videoMax);
        EXPECT_EQ(r.videoPos, c.videoPos);
        EXPECT_EQ(r.audioMax, c.audioMax);
        EXPECT_EQ(r.audioPos, c.audioPos);
        EXPECT_EQ(r.neutralPicture, c.neutral);
    }
    DeviceState t = Named("Zen");
    t.DevFile = "Zen";
    // A template with a DevFile switches to useMinimums and copies its minimum, maximum and
    // default values unchanged. The comma operator sets three fields per line.
    t.DevVidMin = 10, t.DevVidMax = 300, t.DevDefVid = 150;
    t.DevAudMin = 3, t.DevAudMax = 10, t.DevDefAud = 8;
    const SliderRule r = SliderRuleFor(t);
    EXPECT_TRUE(r.useMinimums);
    EXPECT_EQ(r.videoMin, 10);
    EXPECT_EQ(r.videoMax, 300);
    EXPECT_EQ(r.videoPos, 150);
    EXPECT_EQ(r.audioMin, 3);
    EXPECT_EQ(r.audioMax, 10);
    EXPECT_EQ(r.audioPos, 8);
}

// FitSize scales the width to lMax and the height in proportion, caps the height at hMax, then
// rounds both down to even. For 640x360 into 220x176: 360 x 220 / 640 = 123.75, truncated to 123,
// then made even as 122.
TEST(Catalogue, FittingTheOutputSize) {
    const struct {
        int l, h, lMax, hMax, wantL, wantH;
    } cases[] = {
        {640, 360, 220, 176, 220, 122}, // 220 x 360 div 640 = 123, rounded down to even
        {320, 240, 640, 480, 640, 480},
        {720, 576, 320, 240, 320, 240}, // the height is capped
        {352, 288, 1080, 720, 1080, 720},
        {321, 241, 321, 480, 320, 240}, // both rounded down to even
        {0, 240, 320, 240, 320, 240},   // no width yet: no division by zero
    };
    // l and h are passed by reference and changed in place, so copies are taken to keep the inputs
    // for the failure messages.
    for (const auto& c : cases) {
        int l = c.l, h = c.h;
        FitSize(l, h, c.lMax, c.hMax);
        EXPECT_EQ(l, c.wantL) << c.l << "x" << c.h;
        EXPECT_EQ(h, c.wantH) << c.l << "x" << c.h;
    }
}

// The table's boundaries fix the overhead steps: up to 259 wide gives 96 percent, 260 to 320 gives
// 100, 321 to 512 gives 112, and 513 upward gives 118.
TEST(Catalogue, SizeEstimate) {
    const struct {
        int width, percent;
    } overheads[] = {{176, 96},  {259, 96},  {260, 100}, {320, 100},
                     {321, 112}, {512, 112}, {513, 118}, {640, 118}};
    for (const auto& o : overheads)
        EXPECT_EQ(ContainerOverhead(o.width), o.percent) << o.width;

    // Ten minutes, quality 12, 24 kbps: V = 176 x 6000 / 60000, A = 25 x 6000 / 60000.
    EXPECT_NEAR(EstimateSize(600000, " ", 320, 12, 24), 20.1, 1e-9);
    // Width 640 falls in the 118 percent band, and width 400 in the 112 percent band, which
    // multiply the same base of 20.1.
    EXPECT_NEAR(EstimateSize(600000, " ", 640, 12, 24), 20.1 * 1.18, 1e-9);
    EXPECT_NEAR(EstimateSize(600000, " ", 400, 12, 24), 20.1 * 1.12, 1e-9);
    // A cut of 10 seconds: D = 100.
    EXPECT_NEAR(EstimateSize(600000, "10", 320, 12, 24), (176.0 + 25.0) * 100 / 60000, 1e-9);
    // Only the unit changes with the language: MB in English and Mo in French.
    EXPECT_EQ(SizeText("20.1", "en"), ">Estimated size : 20.1MB");
    EXPECT_EQ(SizeText("20.1", "fr"), ">Estimated size : 20.1Mo");
}

// Legacy names get the caption of their current device, so "PDA-VGA" reads as E800 and "Tungsten
// T3" as Palm. Any device without a caption of its own, template names included, ends with
// "device".
TEST(Catalogue, HelpLinkCaptions) {
    const QString tcpmp = "Download \"TCPMP\", the recommended player for your ";
    const struct {
        const char* device;
        QString caption;
    } cases[] = {
        {"PDA", tcpmp + "PDA"},
        {"VGA (e800)", tcpmp + "E800"},
        {"PDA-VGA", tcpmp + "E800"},
        {"Smartphone", tcpmp + "Smartphone"},
        {"Generic screen", "Make a donation"},
        {"High Definition TV", "Make a donation"},
        {"Archos 404 series", "Archos website"},
        {"Archos AV400 series", "Archos website"},
        {"Archos AV100 series", tcpmp + "device"},
        {"Gemsoc Media Jukebox", "Visit Gemsoc Website !"},
        {"iRiver PMP100", "Visit iRiver Website !"},
        {"Tungsten T3", tcpmp + "Palm"},
        {"iRiver H340", tcpmp + "device"},
        {"Sony PSP", tcpmp + "device"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceLink(c.device, "en"), c.caption) << c.device;
    EXPECT_EQ(DeviceLink("PDA", "fr"),
              QString::fromUtf8("Téléchargez \"TCPMP\", pour lire les DivX sur votre PDA"));
    EXPECT_EQ(DeviceLink("PC", "fr"), "Faire une donation");
    EXPECT_EQ(DeviceLink("Archos 504 series", "fr"),
              "Allez visiter ce forum pour les machines Archos");
}

// A choice other than 1 or 2, such as 5, reads as Medium. The hint names the short device, except
// "Encoded", which becomes "the device".
TEST(Catalogue, ResolutionTexts) {
    ResolutionTexts medium = ResolutionTextsFor(0, "Smartphone");
    EXPECT_EQ(medium.label, "Maximum resolution : Medium");
    EXPECT_EQ(medium.hint, "(for viewing movies on the Smartphone screen)");
    EXPECT_EQ(ResolutionTextsFor(0, "Archos").hint, "(for viewing movies on the Archos screen)");
    EXPECT_EQ(ResolutionTextsFor(0, "Encoded").hint, "(for viewing movies on the device screen)");
    EXPECT_EQ(ResolutionTextsFor(5, "iRiver").label, "Maximum resolution : Medium");
    EXPECT_EQ(ResolutionTextsFor(1, "Archos").label, "Maximum resolution : High");
    EXPECT_EQ(ResolutionTextsFor(2, "Archos").hint,
              "(for viewing movies on a high resolution screen - not recommended)");
    // In this French hint, the test expects "ARCHOS" to become "appareil" and "Encoded" to become
    // "PMP" when the short device is "Encoded".
    EXPECT_EQ(AdaptHint("l'ARCHOS et Encoded", "Encoded"), "l'appareil et PMP");
}

// The background depends on the device and, for some Archos models, on the choice: the 504 uses
// its own picture at choice 1 and the PC picture at choice 2. A template 800 wide gets the
// home-cinema background at height 480 and the PDA screen at height 360.
TEST(Catalogue, PlayerBackgrounds) {
    EXPECT_EQ(PlayerBackground(Named("PDA")), "Fond_PocketPC.jpg");
    EXPECT_EQ(PlayerBackground(Named("High Definition TV")), "Fond_HomeCinema.jpg");
    EXPECT_EQ(PlayerBackground(Named("Archos 504 series", 1)), "Fond_504_604.jpg");
    EXPECT_EQ(PlayerBackground(Named("Archos 504 series", 2)), "Fond_PC.jpg");
    EXPECT_EQ(PlayerBackground(Named("Archos AV400/PMA400 series", 2)), "Fond_AV400.jpg");
    EXPECT_EQ(PlayerBackground(Named("Tungsten T3")), "Fond_Tungsten.jpg");
    DeviceState wide = Named("Big");
    wide.DevFile = "Big";
    wide.DevWidth = 800;
    wide.DevHeight = 480;
    EXPECT_EQ(PlayerBackground(wide), "Fond_HomeCinema.jpg");
    wide.DevHeight = 360;
    EXPECT_EQ(PlayerBackground(wide), "EcranPDA.jpg");
}
