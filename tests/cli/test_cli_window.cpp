// `add` against the main window itself: the record the console converter
// appends for an input is the one the window's Add appends after a fresh
// start with the same device and the same input browsed.
#include "app/analysis/TForm5.h"
#include "app/analysis/uihelpers.h"
#include "app/frame/TForm1.h"
#include "app/jobs/taskrecord.h"
#include "app/options/optionrules.h"
#include "platform/registry.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

QApplication* App() {
    static int argc = 1;
    static char name[] = "test_cli_window";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

} // namespace

TEST(CliAgainstWindow, AddAppendsTheWindowsRecord) {
    App();
    TestHome home;
    const std::string clip = home.path("wide clip.avi");
    ClipSpec params;
    params.width = 320;
    params.height = 240;
    params.seconds = 2;
    ASSERT_TRUE(MakeClip(clip, params));

    // A settings file moves every slider and box away from its default.
    const std::string settings = home.path("mine.mvrx");
    SettingsFile s;
    s.Device = "PC";
    s.VideoQuality = 5;
    s.AudioQuality = 3;
    s.AudioChannels = 101;
    s.Brightness = 20;
    s.Saturation = 50;
    s.Contrast = 7;
    s.Sound = 40;
    s.TwoPass = true;
    s.Deinterlace = true;
    s.VHQ = false;
    s.Framerate = true;
    s.FPS = "15.000";
    s.XviD = true;
    s.live = true;
    ASSERT_TRUE(EcrireFichierReglages(QString::fromStdString(settings), s));

    for (const char* device : {"PDA", "Archos AV500/Gmini500 series", "iRiver H340", ""}) {
        const bool fromFile = *device == '\0';
        const std::string list = home.path("list.mvr");
        QFile::remove(QString::fromStdString(list));
        std::string out, err;
        std::vector<std::string> args = {"add", "--list", list};
        if (fromFile)
            args.insert(args.end(), {"--settings", settings});
        else
            args.insert(args.end(), {"--device", device});
        args.push_back(clip);
        ASSERT_EQ(RunCapture(ToolsDir() + "movarin-cli", args, &out, &err), 0) << err;
        const auto records = LoadTaskList(list);
        ASSERT_TRUE(records && !records->empty());

        // The window, on the workspace the program filled.
        Registry registry;
        const QString workspace = QString::fromStdString(
            registry.getString(RegRoot::HKCU, kSettingsKey, "TempRep").value_or(""));
        ASSERT_FALSE(workspace.isEmpty());
        SetAnalysisMessageSink([](const QString&, const QString&) {});
        auto form1 = std::make_unique<TForm1>(QStringList{});
        auto form5 = std::make_unique<TForm5>();
        form1->Tag = 0;
        form1->TempRep = workspace;
        if (fromFile) {
            form1->ReadConfig(QString::fromStdString(settings));
        } else {
            form1->Device = device;
            form1->MAJDevice();
        }
        form1->ChooseInputs({QString::fromStdString(clip)});
        ASSERT_TRUE(form1->AjouterTaches());
        ASSERT_EQ(form1->ListBox1->count(), 1);
        EXPECT_EQ(form1->ListBox1->item(0)->text().toStdString(), (*records)[0]) << device;
        if (fromFile) { // the file was read: its two passes and quality are in the record
            EXPECT_EQ(RecordField((*records)[0], 3).rfind("5-", 0), 0u) << (*records)[0];
        }
        SetAnalysisMessageSink({});
    }
}
