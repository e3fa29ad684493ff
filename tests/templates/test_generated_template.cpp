// A template made in the generator's window is a device for Movarin's
// window and for movarin-cli, down to the file a real encode gives.
#include "tests/options/formfixture.h"
#include "tests/support/media.h"
#include "tests/templates/answers.h"
#include "tests/templates/templatezip.h"

#include "common/fileio.h"
#include "generator/generatorlogic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <random>

namespace {

// The CLI runs with no display variables, so it must work without a window system.
int RunCli(const std::vector<std::string>& args, std::string* out, std::string* err) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    return RunCapture(ToolsDir() + "movarin-cli", args, out, err);
}

// Describes a 192 x 144 player with XviD only, forced FourCC XVID, in the
// generator's window, and saves it into the user's templates folder.
std::string MakeWithGenerator() {
    // Slider positions are in steps of 8 pixels, so 24 and 18 give the 192 x 144 the checks below
    // expect.
    TemplateGeneratorWindow generator;
    generator.constructorEdit->setText("Test");
    generator.modelEdit->setText("Player 192");
    generator.widthSlider->setValue(24);
    generator.heightSlider->setValue(18);
    generator.videoMinSlider->setValue(10);
    generator.videoMaxSlider->setValue(80);
    generator.videoDefaultSlider->setValue(40);
    generator.audioMinSlider->setValue(3);
    generator.audioMaxSlider->setValue(8);
    generator.audioDefaultSlider->setValue(5);
    generator.supportsXvidBox->setChecked(true); // XviD supported
    generator.supportsDivxBox->setChecked(false);
    generator.fourccList->setCurrentText("XVID");
    generator.preloadBox->setChecked(true); // audio preload
    // An empty program folder makes SaveFolder fall back to the user's templates folder, where the
    // chooser and the CLI look.
    const QString folder = SaveFolder("");
    const QString file = folder + ProposedName("Test", "Player 192");
    // The save ends with a yes/no message; answering no declines sending, and the helper must
    // exist before save runs that modal.
    Answers answers({false});
    // An empty path tells the caller the save failed.
    return generator.save(file) ? file.toStdString() : std::string();
}

} // namespace

using GeneratedTemplate = FormTest;

TEST_F(GeneratedTemplate, DrivesTheWindowTheCliAndARealEncode) {
    const std::string file = MakeWithGenerator();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file, UserTemplatesFolder() + "Test Player 192.mvrt");

    // Movarin's window: the strip shows it and a click applies it.
    chooser->openMainPage(673);
    // The chooser finds the saved file among the user's templates; it is the only one here.
    ASSERT_EQ(chooser->templateCount, 1);
    chooser->showStrip();
    chooser->templateButtons[0]->click();
    EXPECT_EQ(form->Device, "Test Player 192");
    EXPECT_EQ(form->LMax, 192);
    EXPECT_EQ(form->HMax, 144);
    EXPECT_EQ(form->videoQualitySlider->minimum(), 10);
    EXPECT_EQ(form->videoQualitySlider->maximum(), 80);
    EXPECT_EQ(form->videoQualitySlider->value(), 40);
    EXPECT_EQ(form->audioQualitySlider->minimum(), 3);
    EXPECT_EQ(form->audioQualitySlider->maximum(), 8);
    EXPECT_EQ(form->audioQualitySlider->value(), 5);
    EXPECT_TRUE(form->xvidBox->isChecked());
    // Supporting only one codec leaves its box ticked and locked.
    EXPECT_FALSE(form->xvidBox->isEnabled());
    EXPECT_EQ(form->DevFourCC, "XVID");
    EXPECT_TRUE(form->DevPreload);

    // movarin-cli lists it after the built-in devices, in the same form.
    std::string out, err;
    // Each device is one tab-separated line; the new template must follow the last built-in line
    // directly.
    ASSERT_EQ(RunCli({"devices"}, &out, &err), 0) << err;
    EXPECT_NE(out.find("Archos JBMM10/20 series\tArchos\t352x288\t352x288\t352x288\n"
                       "Test Player 192\tEncoded\t192x144\t192x144\t192x144\n"),
              std::string::npos)
        << out;

    // A real encode by name, and by file, gives what the device needs.
    const std::string dir = home->root();
    // A 320 x 240 clip is larger than the device, so the encode must scale it down to 192 x 144.
    ClipSpec clip;
    clip.width = 320;
    clip.height = 240;
    clip.seconds = 2;
    ASSERT_TRUE(MakeClip(dir + "clip.avi", clip));
    struct Case {
        std::vector<std::string> args;
        std::string output;
    } cases[] = {
        {{"encode", "--device", "Test Player 192", dir + "clip.avi"}, dir + "clip_Encoded.avi"},
        {{"encode", "--template", file, "-o", dir + "by file.avi", dir + "clip.avi"},
         dir + "by file.avi"},
    };
    // The job the template gives: its FourCC and its audio preload.
    ASSERT_EQ(
        RunCli({"add", "--list", dir + "l.mvr", "--device", "Test Player 192", dir + "clip.avi"},
               &out, &err),
        0)
        << err;
    // script prints the command line for the list made just above, and the template's FourCC and
    // preload must appear in it.
    ASSERT_EQ(RunCli({"script", "--device", "Test Player 192", dir + "l.mvr"}, &out, &err), 0)
        << err;
    EXPECT_NE(out.find("-ffourcc XVID"), std::string::npos) << out;
    EXPECT_NE(out.find("-audio-preload 0.8"), std::string::npos) << out;
    // By device name the output is named after the clip with the _Encoded suffix; by file it goes
    // where -o says. Both must give the same result.
    for (const Case& c : cases) {
        ASSERT_EQ(RunCli(c.args, &out, &err), 0) << err;
        const MediaFacts m = ProbeMedia(c.output);
        EXPECT_TRUE(m.decodes) << c.output;
        EXPECT_EQ(m.width, 192) << c.output;
        EXPECT_EQ(m.height, 144) << c.output;
        EXPECT_EQ(m.videoCodec, "mpeg4") << c.output;
        EXPECT_EQ(m.fourcc, "XVID") << c.output;
        EXPECT_FALSE(m.audioCodec.empty()) << c.output;
        // Two seconds within 0.3, with audio no more than 0.15 s shorter than the video.
        EXPECT_NEAR(m.videoSeconds, 2.0, 0.3) << c.output;
        EXPECT_GE(m.audioSeconds, m.videoSeconds - 0.15) << c.output;
    }
}

TEST(TemplateCli, BrokenTemplatesNeverStopIt) {
    // TestHome gives the CLI a home of its own, so only the templates written here are found.
    TestHome home;
    const std::string folder = UserTemplatesFolder();
    QDir().mkpath(QString::fromStdString(folder));
    const std::string ini = Ini({"[Resolution]", "Width=40", "Height=30"});
    ASSERT_TRUE(MakeTemplate(folder + "Good One.mvrt", ini));
    const std::string bytes = *ReadWholeFile(folder + "Good One.mvrt");
    ASSERT_TRUE(WriteWholeFile(folder + "empty.mvrt", ""));
    // An entry whose name climbs out of the folder; the check that no Template.ini appears in home
    // shows it was never written there.
    ASSERT_TRUE(MakeZip(folder + "escape.mvrt", {{"../../Template.ini", ini}}));
    // Damaged copies of the good one, all in the folder at once.
    std::mt19937 random(14);
    for (int i = 0; i < 30; ++i) {
        std::string damaged = bytes;
        for (int k = 0; k < 4; ++k)
            damaged[random() % damaged.size()] = static_cast<char>(random() & 255);
        // Every third copy is also cut to a random length, possibly to nothing.
        if (i % 3 == 0)
            damaged.resize(random() % damaged.size());
        ASSERT_TRUE(WriteWholeFile(folder + "damaged" + std::to_string(i) + ".mvrt", damaged));
    }
    std::string out, err;
    EXPECT_EQ(RunCli({"devices"}, &out, &err), 0) << err;
    // Width=40 and Height=30 are slider steps of 8 pixels, so the device shows as 320 x 240.
    EXPECT_NE(out.find("Good One\tEncoded\t320x240\t320x240\t320x240\n"), std::string::npos) << out;
    EXPECT_NE(err.find("movarin-cli: template skipped: empty.mvrt: not a readable ZIP archive"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("movarin-cli: template skipped: escape.mvrt: no usable Template.ini"),
              std::string::npos)
        << err;
    EXPECT_FALSE(FileExists(home.path("Template.ini")));

    // A one-byte clip is enough: both runs below must stop with code 2 over the template or the
    // device.
    ASSERT_TRUE(WriteWholeFile(home.path("clip.avi"), "x"));
    EXPECT_EQ(
        RunCli({"encode", "--template", folder + "empty.mvrt", home.path("clip.avi")}, &out, &err),
        2);
    EXPECT_NE(err.find("cannot use template"), std::string::npos) << err;
    EXPECT_EQ(RunCli({"encode", "--device", "No Such", home.path("clip.avi")}, &out, &err), 2);
    EXPECT_NE(err.find("unknown device \"No Such\""), std::string::npos) << err;
}
