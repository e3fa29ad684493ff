// A template as a device: its folders, the limit, and what applying it does
// to the device and the options (the same core for the window and the CLI).
#include "app/devices/templates.h"
#include "app/options/optionstate.h"
#include "common/fileio.h"
#include "common/inifile.h"
#include "tests/support/testenv.h"
#include "tests/templates/templatezip.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Applied reads the INI lines into a template named "My Player" and applies it to a device that
// starts as "PDA" with screen choice 2. Each test can then see which fields the template
// overwrites.
DeviceState Applied(const std::vector<std::string>& lines) {
    IniFile ini;
    ini.parse(Ini(lines));
    LoadedTemplate t;
    t.name = "My Player";
    t.ini = ReadTemplateIni(ini);
    DeviceState device;
    device.Device = "PDA";
    device.ArchosScreen = 2;
    ApplyTemplate(device, t);
    return device;
}

} // namespace

TEST(TemplateDevice, SizesOrientationAndScreen) {
    // INI sizes are in units of 8 pixels: Width=30 and Height=40 give 240 by 320. A player taller
    // than wide is offered orientation, not a resolution choice, and reports "Encoded" as its
    // short device name.
    DeviceState tall = Applied({"[Resolution]", "Width=30", "Height=40"});
    EXPECT_EQ(tall.Device, "My Player");
    EXPECT_EQ(tall.DevFile, "My Player");
    // The screen choice of 2 set by Applied is reset to 0 once a template is applied.
    EXPECT_EQ(tall.ArchosScreen, 0);
    EXPECT_EQ(tall.DevWidth, 240);
    EXPECT_EQ(tall.DevHeight, 320);
    EXPECT_EQ(tall.getShortDevice(), "Encoded");
    EXPECT_EQ(tall.getResolution(), "320x240");
    EXPECT_TRUE(OffersOrientation(tall));
    EXPECT_FALSE(OffersResolution(tall));

    // ExternalScreen=1 swaps the offers, giving a resolution choice and no orientation.
    // ArchosScreen 0 to 2 picks one of three fixed sizes, and choice 0 is the INI size times 8
    // (60*8=480, 34*8=272).
    DeviceState tv = Applied({"[Resolution]", "Width=60", "Height=34", "ExternalScreen=1"});
    EXPECT_FALSE(OffersOrientation(tv));
    EXPECT_TRUE(OffersResolution(tv));
    const char* sizes[] = {"480x272", "512x384", "800x600"};
    for (int choice = 0; choice < 3; ++choice) {
        tv.ArchosScreen = choice;
        EXPECT_EQ(tv.getResolution(), sizes[choice]);
    }
}

// Each case applies a template to a device. It then checks two things: the options FreshOptions
// builds for that device, and which boxes ApplyTemplateToOptions leaves free for the user to
// change.
TEST(TemplateDevice, DrivesSlidersAndBoxes) {
    struct Case {
        std::vector<std::string> lines;
        std::function<void(const OptionState&, const TemplateBoxes&)> check;
        const char* what;
    } cases[] = {
        {{"[Video Quality]", "Min=10", "Max=50", "[Audio Quality]", "Min=2", "Max=5",
          "[Default Quality Settings]", "Video=30", "Audio=4"},
         [](const OptionState& o, const TemplateBoxes&) {
             // Slider ranges and starting positions are taken straight from the quality sections,
             // with no rescaling.
             EXPECT_EQ(o.videoMin, 10);
             EXPECT_EQ(o.videoMax, 50);
             EXPECT_EQ(o.videoQuality, 30);
             EXPECT_EQ(o.audioMin, 2);
             EXPECT_EQ(o.audioMax, 5);
             EXPECT_EQ(o.audioQuality, 4);
         },
         "slider ranges and positions"},
        {{"[Supported Video Options]", "Framerate=25.000 fps"},
         [](const OptionState& o, const TemplateBoxes& free) {
             // A listed frame rate turns on the fixed-fps switch and keeps only the number,
             // without " fps". It locks the frame-rate box but leaves XviD free.
             EXPECT_TRUE(o.switches.fixedFps);
             EXPECT_EQ(o.fixedFrameRate, "25.000");
             EXPECT_FALSE(free.frameRateFree);
             EXPECT_TRUE(free.xvidFree);
         },
         "a fixed frame rate locks the box"},
        {{"[Supported Video Options]", "DivX=0", "XviD=1", "[Default Video Settings]", "XviD=0"},
         [](const OptionState& o, const TemplateBoxes& free) {
             // When XviD is the only codec the template supports, its box is locked and the tick
             // follows the template's default.
             EXPECT_FALSE(free.xvidFree);
             EXPECT_FALSE(o.switches.xvid);
         },
         "XviD only, default off: locked and unticked"},
        {{"[Supported Video Options]", "DivX=0", "XviD=1", "[Default Video Settings]", "XviD=1"},
         [](const OptionState& o, const TemplateBoxes& free) {
             EXPECT_FALSE(free.xvidFree);
             EXPECT_TRUE(o.switches.xvid);
         },
         "XviD only, default on: locked and ticked"},
        {{"[Supported Video Options]", "B-Frames=0", "[Default Video Settings]", "B-Frames=1",
          "2-pass=1", "[Default Audio Settings]", "Normalisation=0", "NoAudio=1"},
         [](const OptionState& o, const TemplateBoxes&) {
             // B-frames stay off even with a default of 1, because the template marks them
             // unsupported.
             EXPECT_FALSE(o.switches.bFrames) << "an unsupported B-frames default";
             EXPECT_TRUE(o.switches.twoPass);
             EXPECT_FALSE(o.switches.normalize);
             EXPECT_TRUE(o.switches.noAudio);
         },
         "the default boxes"},
    };
    // SCOPED_TRACE labels any failure with the case text. The boxes come from a separate scratch
    // OptionState, so the checked options are only those FreshOptions built.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceState device = Applied(c.lines);
        const OptionState o = FreshOptions(device);
        OptionState scratch;
        c.check(o, ApplyTemplateToOptions(scratch, device));
    }
}

// TemplateFolders gives the program folder first and the user's data folder under the test home
// second. The test relies on that order.
TEST(TemplateFolders, BothFoldersSortedWithoutCaseAndAtMost600) {
    TestHome home;
    const QString program = QString::fromStdString(home.path("program/"));
    QDir().mkpath(program);
    const QStringList folders = TemplateFolders(program);
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[1], QString::fromStdString(home.root() + ".local/share/movarin/templates/"));
    QDir().mkpath(folders[1]);
    const std::string good = Ini({"[Resolution]"});
    // notes.txt lacks the template extension and must not be listed.
    for (const char* name : {"beta.mvrt", "Alpha.mvrt", "same.mvrt", "notes.txt"})
        ASSERT_TRUE(MakeTemplate(program.toStdString() + name, good));
    for (const char* name : {"gamma.mvrt", "ALPHA2.mvrt", "same.mvrt"})
        ASSERT_TRUE(MakeTemplate(folders[1].toStdString() + name, good));
    const QStringList files = ListTemplateFiles(folders);
    QStringList names;
    for (const QString& f : files)
        names << QFileInfo(f).fileName();
    // Names sort without regard to case, so "Alpha" comes before "ALPHA2", which comes before
    // "beta". same.mvrt exists in both folders but is listed once.
    EXPECT_EQ(names,
              QStringList({"Alpha.mvrt", "ALPHA2.mvrt", "beta.mvrt", "gamma.mvrt", "same.mvrt"}));
    EXPECT_TRUE(files.last().startsWith(folders[1])) << "the user's own copy wins";

    // Past the limit the rest is left out and said once.
    for (int i = 0; i < kMaxTemplates; ++i)
        ASSERT_TRUE(MakeTemplate(
            folders[1].toStdString() + "t" + std::to_string(1000 + i) + ".mvrt", good));
    // The folders already hold five templates (Alpha, ALPHA2, beta, gamma, same). Adding
    // kMaxTemplates more leaves exactly five past the limit, so only kMaxTemplates reach the
    // callback and the report counts the other five as left out.
    int calls = 0;
    const TemplatesReport report = LoadTemplates(folders, [&](const LoadedTemplate&) { ++calls; });
    EXPECT_EQ(calls, kMaxTemplates);
    EXPECT_EQ(report.loaded, kMaxTemplates);
    EXPECT_EQ(report.leftOut, 5);
    EXPECT_EQ(TemplatesLeftOutText(report), "5 more templates not loaded (at most 600)");
}
