// Start-up and shutdown of the main window, in this process: the language,
// the command line, the first activation, the close handler.
#include "app/analysis/inputinfowindow.h"
#include "app/analysis/trackchooser.h"
#include "app/devices/devicechooser.h"
#include "app/frame/instance.h"
#include "app/frame/instancechannel.h"
#include "app/frame/mainhold.h"
#include "app/frame/mainwindow.h"
#include "app/frame/qtstrings.h"
#include "app/frame/startup.h"
#include "app/frame/workspace.h"
#include "app/jobs/encodingsession.h"
#include "app/jobs/taskrecord.h"
#include "app/lang/helpwindow.h"
#include "app/monitor/completionwindow.h"
#include "app/monitor/progresswindow.h"
#include "app/player/playerwindow.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/desktop.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "tests/frame/frame_support.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A fresh home whose workspace passes the start-up check even before the
// build carries every picture.
struct StartedHome {
    // Declared before workspace, and members are built in declaration order, so this home is set
    // up before PrivateTempDir() runs for the next member.
    TestHome home;
    // Ends with a separator: names are joined to it directly, as in workspace + "Changelog.txt",
    // and the tests compare it with form.workspaceDir unchanged.
    std::string workspace = PrivateTempDir();
    // Runs before any MainWindow in the test is built, because the window's constructor checks and
    // fills the workspace; Changelog.txt is already there right after construction.
    StartedHome() { PlaceMissingPicture(workspace, "PDA_gauche.bmp"); }
};

// A real 176 by 144 clip of one second, for tests that need a file the analysis can open; its
// content never matters.
ClipSpec SmallClip() {
    ClipSpec clip;
    clip.width = 176;
    clip.height = 144;
    clip.seconds = 1;
    return clip;
}

// Opens a new Registry on each call, so it reads what the window stored; an absent value gives
// nullopt, which never equals the expected string.
std::optional<std::string> Value(RegRoot root, const char* path, const char* name) {
    Registry registry;
    return registry.getString(root, path, name);
}

} // namespace

// A stored Locale wins only when a Version is stored beside it; otherwise the POSIX locale
// decides. For example "fr_FR.UTF-8" with "de" but no Version gives "fr". The language prefix is
// matched without case ("FR_ca" gives "fr"), the region counts for Portuguese ("pt_BR" gives
// "pt_br"), and "C" falls back to "en".
TEST(Startup, LanguageFromLocaleOrStoredChoice) {
    struct Case {
        const char* posix;
        const char* storedLocale; // nullptr: none
        // Whether a "Version" value is stored too; without one the stored Locale is ignored.
        bool version;
        const char* expected;
    } cases[] = {
        {"fr_FR.UTF-8", nullptr, false, "fr"},    {"FR_ca", nullptr, false, "fr"},
        {"en_US.UTF-8", nullptr, false, "en"},    {"C", nullptr, false, "en"},
        {"pt_BR.UTF-8", nullptr, false, "pt_br"}, {"nl_BE", nullptr, false, "du"},
        {"cs_CZ", nullptr, false, "cz"},          {"hu_HU", nullptr, false, "hu"},
        {"fr_FR.UTF-8", "de", true, "de"},        {"C", "de", true, "de"},
        {"fr_FR.UTF-8", "de", false, "fr"},
    };
    // Each case makes its own TestHome before its Registry, so a Locale or Version stored for one
    // case is not seen by the next.
    for (const Case& c : cases) {
        TestHome home;
        Registry registry;
        if (c.storedLocale)
            EXPECT_TRUE(registry.setString(RegRoot::HKCU, kSettingsKey, "Locale", c.storedLocale));
        if (c.version)
            EXPECT_TRUE(registry.setString(RegRoot::HKCU, kSettingsKey, "Version", "2.0"));
        // Labels any failure with the locale and the stored choice, "-" when none is stored.
        SCOPED_TRACE(std::string(c.posix) + " / " + (c.storedLocale ? c.storedLocale : "-"));
        EXPECT_EQ(ChooseLanguage(registry, c.posix).toStdString(), c.expected);
    }
}

// The part after the dot picks the encoding: any UTF-8 spelling ("UTF-8", "utf8", even followed by
// "@euro") gives "utf8". Any other code set, or none at all as in "fr_FR" and "C", falls back to
// the language's code page, with "latin1" as the default.
TEST(Startup, SubtitleEncodingFromTheLocale) {
    const std::pair<const char*, const char*> cases[] = {
        // A UTF-8 system reads UTF-8 subtitles, whatever its language.
        {"fr_FR.UTF-8", "utf8"},
        {"C.utf8", "utf8"},
        {"he_IL.UTF-8@euro", "utf8"},
        // Other character sets keep their language's code page.
        {"fr_FR.ISO-8859-1", "latin1"},
        {"cs_CZ.ISO-8859-2", "latin2"},
        {"he_IL.ISO-8859-8", "iso8859-8-i"},
        {"ru_RU.KOI8-R", "cp1251"},
        {"ja_JP.eucJP", "cp932"},
        {"fr_FR", "latin1"},
        {"C", "latin1"}};
    for (const auto& [locale, encoding] : cases)
        EXPECT_EQ(EncodingForLocale(locale).toStdString(), encoding) << locale;
}

// The suffixes are matched with case: "WEEK.MVR" is a video. They are found anywhere in the path,
// not only at its end: "/my.mvr.films/clip.avi" is a task list. ".mvrx" is tested before ".mvr",
// so "/my.mvrx.films/week.mvr" counts as settings. "-play" must be lowercase, and an empty
// argument means none.
TEST(Startup, FirstArgumentDispatch) {
    struct Case {
        const char* argument;
        ArgumentKind kind;
        bool noDevicePrompt;
    } cases[] = {
        {"/lists/week.mvr", ArgumentKind::TaskList, false},
        {"/x/Settings.mvrx", ArgumentKind::Settings, true},
        {"/x/old.mv~", ArgumentKind::Settings, false},
        {"/x/WEEK.MVR", ArgumentKind::Video, false},
        {"/x/Settings.MVRX", ArgumentKind::Video, false},
        {"/my.mvr.films/clip.avi", ArgumentKind::TaskList, false},
        {"/my.mvrx.films/week.mvr", ArgumentKind::Settings, true},
        {"/videos/clip.avi", ArgumentKind::Video, false},
        {"-play", ArgumentKind::Play, false},
        {"-PLAY", ArgumentKind::Video, false},
        {"", ArgumentKind::None, false},
    };
    for (const Case& c : cases) {
        // SuppressesDevicePrompt is checked separately from the kind: "old.mv~" counts as settings
        // yet still gets the prompt; only the ".mvrx" spellings suppress it.
        EXPECT_EQ(KindOfArgument(c.argument), c.kind) << c.argument;
        EXPECT_EQ(SuppressesDevicePrompt(c.argument), c.noDevicePrompt) << c.argument;
    }
}

// Construction alone, with no arguments and no activation, sets the defaults, stores the program
// folder, fills the workspace and writes both the registry associations and the desktop file
// types.
TEST(Startup, CreationPreparesWorkspaceSettingsAndFileTypes) {
    StartedHome h;
    MainWindow form({});
    EXPECT_FALSE(form.abandoned);
    EXPECT_EQ(form.workspaceDir.toStdString(), h.workspace);
    // The default cut length is a single space, not an empty string.
    EXPECT_EQ(form.cutLength, " ");
    EXPECT_EQ(form.building, 1);
    EXPECT_EQ(form.outputWidth, "320");
    EXPECT_EQ(form.visibleHeight, 240);
    EXPECT_EQ(form.subtitleSize, "auto");
    EXPECT_EQ(form.fontFile.toStdString(), h.workspace + "Vera.ttf");
    EXPECT_EQ(form.programFolder.toStdString(), ProgramDirectory());
    // The program folder is kept both on the window and in the store as "Path".
    EXPECT_EQ(Value(RegRoot::HKCU, kSettingsKey, "Path"), ProgramDirectory());
    EXPECT_TRUE(FileExists(h.workspace + "Changelog.txt"));

    const std::string program = ProgramPath();
    // Both extensions point to one class, mvrx_auto_file, so a single open command and icon serve
    // task lists and settings.
    EXPECT_EQ(Value(RegRoot::HKLM, "SOFTWARE\\CLASSES\\.mvrx", ""), "mvrx_auto_file");
    EXPECT_EQ(Value(RegRoot::HKLM, "SOFTWARE\\CLASSES\\.mvr", ""), "mvrx_auto_file");
    EXPECT_EQ(Value(RegRoot::HKLM, "SOFTWARE\\CLASSES\\mvrx_auto_file\\Shell\\open\\command", ""),
              "\"" + program + "\" \"%1\"");
    EXPECT_EQ(Value(RegRoot::HKLM, "SOFTWARE\\CLASSES\\mvrx_auto_file\\DefaultIcon", ""),
              program + ",0");

    const auto mime = ReadWholeFile(MimePackagePath());
    ASSERT_TRUE(mime);
    EXPECT_NE(mime->find("<glob pattern=\"*.mvrx\"/>"), std::string::npos);
    EXPECT_NE(mime->find("application/x-movarin-tasklist"), std::string::npos);
    const auto entry = ReadWholeFile(DesktopEntryPath());
    ASSERT_TRUE(entry);
    // The Exec line quotes the program path and passes the file as %f; DesktopEntryQuotesAnyPath
    // covers the quoting.
    EXPECT_NE(entry->find("Exec=\"" + program + "\" %f\n"), std::string::npos);
    EXPECT_NE(
        entry->find("MimeType=application/x-movarin-settings;application/x-movarin-tasklist;"),
        std::string::npos);

    // The uninstall hooks take back what was added.
    Registry registry;
    // Registry entries and desktop files are removed by separate hooks; only the registry one
    // takes the store.
    RemoveAssociations(registry);
    RemoveFileTypes();
    EXPECT_FALSE(registry.keyExists(RegRoot::HKLM, "SOFTWARE\\CLASSES\\mvrx_auto_file"));
    EXPECT_FALSE(registry.keyExists(RegRoot::HKLM, "SOFTWARE\\CLASSES\\.mvr"));
    EXPECT_FALSE(FileExists(MimePackagePath()));
    EXPECT_FALSE(FileExists(DesktopEntryPath()));
}

TEST(Startup, DesktopEntryQuotesAnyPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/Movarin", "\"/opt/Movarin\""},
        {"/my apps/Movarin", "\"/my apps/Movarin\""},
        {"/a\"b/$x/`c`/d\\e/100%", "\"/a\\\"b/\\$x/\\`c\\`/d\\\\e/100%%\""},
    };
    for (const auto& [path, quoted] : cases)
        EXPECT_EQ(DesktopExecArgument(path), quoted) << path;
}

// Each answer gets a fresh home and workspace. Yes keeps the list file (its tasks are taken up),
// No deletes it.
TEST(Startup, LeftoverTaskListQuestion) {
    for (const int answer : {int(QMessageBox::No), int(QMessageBox::Yes)}) {
        StartedHome h;
        EXPECT_TRUE(WriteWholeFile(h.workspace + "movarinTaches.txt",
                                   "/v/a.avi,/v/a_x.avi,1-2, 320x240, \r\n"));
        MainWindow form({});
        QString title;
        // Queued before onActivation() because the question is a modal box opened inside that
        // call; the box's title is captured for the check.
        AnswerNextDialog(answer, &title);
        form.onActivation();
        EXPECT_EQ(title, "Movarin");
        // One onActivation() call brings the counter to 2.
        EXPECT_EQ(form.activations, 2);
        EXPECT_EQ(FileExists(h.workspace + "movarinTaches.txt"), answer == QMessageBox::Yes);
        // Later activations ask nothing.
        form.onActivation();
    }
}

// After a killed run the question comes before the device prompt (which
// stays on top and disables the main window), and closing it answers
// nothing: the list stays and the question comes again at the next start.
TEST(Startup, LeftoverQuestionComesFirstAndClosingKeepsTheList) {
    // The window is shown here, unlike in the other start-up tests, so the question and the device
    // prompt happen as they would for a user.
    StartedHome h;
    const std::string taskList = h.workspace + "movarinTaches.txt";
    ASSERT_TRUE(WriteWholeFile(taskList, "/v/a.avi,/v/a_x.avi,1-2, 320x240, \r\n"));
    {
        MainWindow form({});
        // Owned by the test, so its visibility can be read when the question comes and waited for
        // afterwards.
        DeviceChooser chooser;
        form.show();
        bool asked = false, chooserShown = true, answerable = false;
        // Runs when the question opens: it records that the chooser was not yet visible and that
        // the box could be answered, then closes the box without choosing a button.
        OnNextDialog([&](QWidget* modal) {
            asked = true;
            chooserShown = chooser.isVisible();
            answerable = modal->isEnabled() && modal->isVisible();
            modal->close(); // the title bar's close
        });
        // Waiting runs the event loop, during which the question and then the prompt appear; the
        // five-second limit covers a slow machine.
        EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.isVisible(); }, 5000));
        EXPECT_TRUE(asked);
        EXPECT_FALSE(chooserShown);
        EXPECT_TRUE(answerable);
        EXPECT_EQ(form.activations, 2);
        EXPECT_TRUE(FileExists(taskList));
        // Closing the box loaded nothing, yet the list file stays.
        EXPECT_TRUE(form.Session->tasks().empty());
        chooser.close();
        // Re-enables the window, since the prompt disables it.
        form.setEnabled(true);
    }
    // A second window on the same workspace finds the kept list and asks again; Yes loads its
    // single record into the session and the visible list.
    MainWindow again({});
    AnswerNextDialog(QMessageBox::Yes);
    again.onActivation();
    EXPECT_EQ(again.Session->tasks().size(), 1u);
    EXPECT_EQ(again.taskList->model()->rowCount(), 1);
}

// The proposed output drops the last suffix and adds "_" + device + ".avi": "clip.v1.avi" gives
// "clip.v1_Archos.avi", so the inner dot stays. A file already named "clip.v1_Archos_.AVI" beside
// it brings an "Attention !" box, and the proposal is kept anyway.
TEST(Startup, InputVideoArgumentProposesTheOutput) {
    StartedHome h;
    std::filesystem::create_directories(h.home.path("videos"));
    const std::string video = h.home.path("videos/clip.v1.avi");
    ASSERT_TRUE(MakeClip(video, SmallClip()));
    // The proposed output exists already in its "_Archos_" spelling.
    EXPECT_TRUE(WriteWholeFile(h.home.path("videos/clip.v1_Archos_.AVI"), "x"));
    MainWindow form({QString::fromStdString(video)});
    // The device and both edit fields are set before activation, because handling the argument
    // reads the device and writes into these fields; the edits are children of the form.
    form.Device = "Archos";
    form.inputsEdit = new QLineEdit(&form);
    form.outputNamesEdit = new QLineEdit(&form);
    QString title;
    // The warning box is answered with Ok and its title captured.
    AnswerNextDialog(QMessageBox::Ok, &title);
    form.onActivation();
    EXPECT_EQ(form.Session->input().toStdString(), video);
    EXPECT_EQ(form.inputsEdit->text().toStdString(), video);
    ASSERT_EQ(form.Session->selection().inputs.size(), 1);
    const std::string output = h.home.path("videos/clip.v1_Archos.avi");
    EXPECT_EQ(form.Session->output().toStdString(), output);
    EXPECT_EQ(form.outputNamesEdit->text().toStdString(), output);
    ASSERT_EQ(form.Session->selection().outputs.size(), 1);
    EXPECT_EQ(title, "Attention !");
}

// A video handed over by a second start opens as one given at start-up,
// its output following it rather than the previous video.
TEST(Startup, HandedOverVideoOpensAsAtStartUp) {
    // The output follows the new input into its own folder: "a/one_Archos.avi" first, then
    // "b/two_Archos.avi" once the second video is handed over.
    StartedHome h;
    std::filesystem::create_directories(h.home.path("a"));
    std::filesystem::create_directories(h.home.path("b"));
    const std::string first = h.home.path("a/one.avi");
    const std::string second = h.home.path("b/two.avi");
    ASSERT_TRUE(MakeClip(first, SmallClip()));
    ASSERT_TRUE(MakeClip(second, SmallClip()));
    MainWindow form({QString::fromStdString(first)});
    form.Device = "Archos";
    form.inputsEdit = new QLineEdit(&form);
    form.outputNamesEdit = new QLineEdit(&form);
    form.onActivation();
    ASSERT_EQ(form.Session->output().toStdString(), h.home.path("a/one_Archos.avi"));
    // Also the slot connected to InstanceChannel::received in
    // TheRunningWindowComesForwardAndTakesTheFile.
    form.takeHandedOverArguments({QString::fromStdString(second)});
    EXPECT_EQ(form.Session->input().toStdString(), second);
    EXPECT_EQ(form.Session->selection().inputs, QStringList{QString::fromStdString(second)});
    EXPECT_EQ(form.Session->output().toStdString(), h.home.path("b/two_Archos.avi"));
    EXPECT_EQ(form.outputNamesEdit->text().toStdString(), h.home.path("b/two_Archos.avi"));
}

// Progress values sit under kSettingsKey and at the store's root; the close removes the first
// group by name and every value at the root.
TEST(Startup, CloseCleansWorkspaceAndProgressValues) {
    StartedHome h;
    MainWindow form({});
    Registry registry;
    for (const char* name : {"Etat", "NumEtape", "Stopper"})
        EXPECT_TRUE(registry.setString(RegRoot::HKCU, kSettingsKey, name, "1"));
    for (const char* name : {"MencoderPos", "MencoderSize", "MencoderTrem", "MencoderSpeed"})
        EXPECT_TRUE(registry.setString(RegRoot::HKCU, "", name, "5"));
    EXPECT_TRUE(WriteWholeFile(h.workspace + "00000001.jpg", "x"));
    EXPECT_TRUE(WriteWholeFile(h.workspace + "movarinTaches.txt", "x"));
    // close() runs the close handler synchronously, so the checks below need no wait.
    form.close();
    EXPECT_TRUE(form.Closing);
    EXPECT_FALSE(FileExists(h.workspace + "Changelog.txt"));
    EXPECT_FALSE(FileExists(h.workspace + "00000001.jpg"));
    // The task list survives the close while the other workspace files, pictures included, go.
    EXPECT_TRUE(FileExists(h.workspace + "movarinTaches.txt"));
    // Every value at the root is gone, not just the four set above.
    EXPECT_TRUE(registry.valueNames(RegRoot::HKCU, "").empty());
    for (const char* name : {"Etat", "NumEtape", "Stopper"})
        EXPECT_FALSE(registry.valueExists(RegRoot::HKCU, kSettingsKey, name)) << name;
    // Settings that are not progress values, such as the stored workspace, are kept.
    EXPECT_TRUE(registry.valueExists(RegRoot::HKCU, kSettingsKey, "TempRep"));
}

// The main window closes whatever windows are still found; one that has
// gone must not be found any more.
TEST(Startup, WindowsThatHaveGoneAreNotFound) {
    // The form only has to exist while each kind of window is made and deleted; it is closed at
    // the end.
    StartedHome h;
    MainWindow form({});
    // Each pair holds a factory and the finder for that window type; a finder must return the live
    // window and nullptr once it is deleted.
    const std::vector<std::pair<std::function<QWidget*()>, std::function<QWidget*()>>> windows = {
        {[] { return new CompletionWindow; }, [] { return completionWindow(); }},
        {[] { return new HelpWindow; }, [] { return helpWindow(); }},
        {[] { return new InputInfoWindow; }, [] { return inputInfoWindow(); }},
        {[] { return new TrackChooser; }, [] { return trackChooser(); }},
        {[] { return new PlayerWindow; }, [] { return playerWindow(); }},
        {[] { return new DeviceChooser; }, [] { return deviceChooser(); }},
        {[] { return new ProgressWindow; }, [] { return progressWindow(); }},
    };
    for (const auto& [make, find] : windows) {
        QWidget* window = make();
        const std::string name = window->metaObject()->className();
        EXPECT_EQ(find(), window) << name;
        delete window;
        // Deleting the window directly, without close(), must already clear what the finder
        // returns.
        EXPECT_EQ(find(), nullptr) << name;
    }
    form.close();
}

// Three traps: an encoder running in the workspace, a same-named program of the user's running
// elsewhere, and a non-empty folder where a workspace file would be removed.
TEST(Startup, FailedCleanupEndsTheEncoders) {
    StartedHome h;
    MainWindow form({});
    Registry registry;
    EXPECT_TRUE(registry.setString(RegRoot::HKCU, kSettingsKey, "Etat", "3"));
    // An encoder still running in the workspace, and a folder that cannot go.
    std::filesystem::copy_file("/bin/sleep", h.workspace + "xmencoder");
    ::chmod((h.workspace + "xmencoder").c_str(), 0755);
    SpawnOptions options;
    options.workingDirectory = h.workspace;
    // A copy of sleep named xmencoder, started in the workspace, so it counts as the workspace's
    // encoder.
    const pid_t encoder = SpawnProcess(h.workspace + "xmencoder", {"60"}, options).valueOr(-1);
    ASSERT_GT(encoder, 0);
    // And one of the user's, elsewhere, that must survive.
    std::filesystem::copy_file("/bin/sleep", h.home.path("mencoder"));
    ::chmod(h.home.path("mencoder").c_str(), 0755);
    options.workingDirectory = h.home.root();
    // Named mencoder but run from the home; only the workspace process is ended, so the name alone
    // does not pick what is killed.
    const pid_t users = SpawnProcess(h.home.path("mencoder"), {"60"}, options).valueOr(-1);
    ASSERT_GT(users, 0);
    // The folder stands where the player program would be.
    ::unlink((h.workspace + "mplayer").c_str());
    std::filesystem::create_directories(h.workspace + "mplayer");
    EXPECT_TRUE(WriteWholeFile(h.workspace + "mplayer/kept", "x"));
    EXPECT_TRUE(WriteWholeFile(h.workspace + "00000001.jpg", "x"));

    form.close();
    // 128 + 9 is the shell-style status of a process ended by signal 9 (SIGKILL): the close killed
    // the encoder rather than letting sleep 60 run out.
    EXPECT_EQ(WaitProcess(encoder), 128 + 9);
    EXPECT_TRUE(form.Closing);
    // What follows the failure stays.
    EXPECT_TRUE(FileExists(h.workspace + "00000001.jpg"));
    // Cleanup stops at the failed removal, so the picture and the progress value written after it
    // stay.
    EXPECT_TRUE(registry.valueExists(RegRoot::HKCU, kSettingsKey, "Etat"));
    // Signal 0 only checks that the user's process still exists.
    EXPECT_EQ(::kill(users, 0), 0);
    ::kill(users, SIGKILL);
    WaitProcess(users);
}

// A workspace that is refused or cannot be filled is named with its reason,
// then another folder is asked for; cancelling ends the program. Nothing
// is written to or changed in what the refused path points at.
TEST(Startup, RefusedWorkspaceIsNamedThenAnotherFolderAsked) {
    // Each case builds a refused workspace in a fresh home and stores it as TempRep; the message
    // must hold both the reason and the stored path.
    struct Case {
        const char* what;
        std::function<std::string(TestHome&)> make; // gives the stored TempRep
        const char* message;
        // Changing a folder's owner needs root; such a case is passed over otherwise.
        bool needsRoot;
    } cases[] = {
        {"a file",
         [](TestHome& h) {
             EXPECT_TRUE(WriteWholeFile(h.path("ws"), "x"));
             return h.path("ws/");
         },
         "is a file, not a folder", false},
        {"under a file",
         [](TestHome& h) {
             EXPECT_TRUE(WriteWholeFile(h.path("file"), "x"));
             return h.path("file/ws/");
         },
         "cannot be created", false},
        {"a symlink",
         [](TestHome& h) {
             std::filesystem::create_directories(h.path("target"));
             ::chmod(h.path("target").c_str(), 0755);
             ::symlink(h.path("target").c_str(), h.path("ws").c_str());
             return h.path("ws/");
         },
         "is a symbolic link", false},
        {"another user's",
         [](TestHome& h) {
             std::filesystem::create_directories(h.path("ws"));
             ::chmod(h.path("ws").c_str(), 0777);
             EXPECT_EQ(::chown(h.path("ws").c_str(), 4321, 4321), 0);
             return h.path("ws/");
         },
         "belongs to another user", true},
    };
    // Every case must end with the window abandoned after the folder prompt is cancelled.
    for (const Case& c : cases) {
        if (c.needsRoot && !RunningAsRoot(c.what))
            continue;
        TestHome home;
        // The returned path ends with a separator, like a workspace.
        const std::string stored = c.make(home);
        EXPECT_TRUE(Registry().setString(RegRoot::HKCU, kSettingsKey, "TempRep", stored));
        // What the user keeps beside the store and the caches.
        auto userFiles = [&] {
            // Entries starting with a dot are left out, so the store and caches may change while
            // the user's own files may not.
            std::string kept;
            for (const std::string& line : SplitLines(TreeListing(home.root())))
                if (!line.empty() && line[0] != '.')
                    kept += line + "\n";
            // The symlink case also records the target's mode, so making the refused folder
            // private must not reach through the link.
            struct stat target {};
            if (::stat(home.path("target").c_str(), &target) == 0)
                kept += "target mode " + std::to_string(target.st_mode & 0777);
            return kept;
        };
        const std::string before = userFiles();
        QString text;
        // Clicks Ok on the refusal box and, from inside that handler, queues a cancel (0) for the
        // folder prompt that comes next.
        OnNextDialog([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                text = box->text(), box->button(QMessageBox::Ok)->click();
            AnswerNextDialog(0); // the folder prompt: cancelled
        });
        MainWindow form({});
        EXPECT_TRUE(form.abandoned) << c.what;
        EXPECT_TRUE(text.contains(c.message)) << c.what << ": " << text.toStdString();
        // The path is named without its trailing separator, hence chopped(1).
        EXPECT_TRUE(text.contains(QString::fromStdString(stored).chopped(1))) << text.toStdString();
        EXPECT_EQ(userFiles(), before) << c.what;
    }
    // Shared by the two blocks below, which both read a folder mode.
    struct stat st {};
    {
        // The user's own plain folder open to others is made private.
        TestHome home;
        // Open to everyone (0777) but owned by the user: accepted, then narrowed to 0700.
        std::filesystem::create_directories(home.path("ws"));
        ::chmod(home.path("ws").c_str(), 0777);
        PlaceMissingPicture(home.path("ws/"), "PDA_gauche.bmp");
        EXPECT_TRUE(Registry().setString(RegRoot::HKCU, kSettingsKey, "TempRep", home.path("ws/")));
        // The picture was placed first, so the start-up check passes and the workspace is filled
        // (Stagor appears).
        MainWindow form({});
        EXPECT_FALSE(form.abandoned);
        ASSERT_EQ(::stat(home.path("ws").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(FileExists(home.path("ws/Stagor")));
    }
    {
        // Chosen: "Temp/" inside it becomes the stored workspace.
        TestHome home;
        // The stored path goes under a plain file, so it cannot be created and a folder is asked
        // for.
        EXPECT_TRUE(WriteWholeFile(home.path("file"), "x"));
        std::filesystem::create_directories(home.path("chosen"));
        Registry registry;
        EXPECT_TRUE(
            registry.setString(RegRoot::HKCU, kSettingsKey, "TempRep", home.path("file/ws/")));
        const std::string chosen = home.path("chosen");
        QString title;
        // Nested: the refusal box is answered first, and only then is a handler queued for the
        // file dialog that follows it.
        OnNextDialog([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                box->button(QMessageBox::Ok)->click();
            // In the dialog the chosen folder gets its picture under "Temp/" before accept(), so
            // the new workspace passes the check.
            OnNextDialog([&](QWidget* modal) {
                title = modal->windowTitle();
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                ASSERT_NE(dialog, nullptr);
                PlaceMissingPicture(chosen + "/Temp/", "PDA_gauche.bmp");
                dialog->setDirectory(QString::fromStdString(chosen));
                QMetaObject::invokeMethod(dialog, "accept");
            });
        });
        MainWindow form({});
        EXPECT_FALSE(form.abandoned);
        EXPECT_EQ(title, "Select a temporary directory for extracting files");
        // "Temp/" is appended to the chosen folder, and that path is what is stored as TempRep and
        // made private.
        EXPECT_EQ(form.workspaceDir.toStdString(), chosen + "/Temp/");
        EXPECT_EQ(Value(RegRoot::HKCU, kSettingsKey, "TempRep"), chosen + "/Temp/");
        EXPECT_TRUE(FileExists(chosen + "/Temp/Changelog.txt"));
        ASSERT_EQ(::stat((chosen + "/Temp").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

// Two separate starts: a task list that cannot be read, and a video whose analysis never ends.
TEST(Startup, BadArgumentsAreReported) {
    {
        // A task list that cannot be read: a message, the program goes on.
        StartedHome h;
        MainWindow form({QString::fromStdString(h.home.path("missing/week.mvr"))});
        QString title;
        AnswerNextDialog(QMessageBox::Ok, &title);
        form.onActivation();
        EXPECT_EQ(title, "Movarin");
        EXPECT_EQ(form.activations, 2);
    }
    {
        // An analysis that never finishes: given up after the wait (10 s,
        // shortened here), fields kept.
        StartedHome h;
        ASSERT_TRUE(MakeClip(h.home.path("broken.avi"), SmallClip()));
        // A valid clip; the unending analysis comes from forcing analysing below, not from the
        // file.
        MainWindow form({QString::fromStdString(h.home.path("broken.avi"))});
        // 100 polls make up the 10 s wait, so one poll is 100 ms.
        EXPECT_EQ(form.analysisWaitPolls, 100);
        // Three polls give up after about 0.3 s, so the test does not wait ten seconds.
        form.analysisWaitPolls = 3;
        // Forced on, so every poll sees an analysis still running until the wait runs out.
        form.analysing = true;
        QString text;
        OnNextDialog([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            text = box->text();
            box->accept();
        });
        form.onActivation();
        EXPECT_EQ(text, "Sorry, can't open this file : file format not recognized.");
        EXPECT_EQ(form.Session->input().toStdString(), h.home.path("broken.avi"));
        // The input is kept, but no output is proposed for a file that was not recognised.
        EXPECT_EQ(form.Session->output(), "");
    }
}

// A job that went on after Movarin ended and finished meanwhile: its task
// is not offered again; the tasks after it still are.
TEST(Startup, LeftoverListWithoutTheTaskThatFinishedSince) {
    // The list lives in the home here; DropFinishedTask and LoadTaskList only get its path.
    TestHome home;
    const std::string list = home.path("movarinTaches.txt");
    auto record = [&](const std::string& output) {
        TaskSettings t;
        t.input = home.path("in.avi");
        t.output = home.path(output);
        return MakeTaskRecord(t);
    };
    // offered is what DropFinishedTask returns, whether anything is left to offer; left is the
    // number of records that remain.
    struct Case {
        const char* what;
        std::vector<std::string> outputs;
        const char* written; // written after the list, or ""
        bool offered;
        std::size_t left;
    } cases[] = {
        {"first finished, one left", {"a_PC.avi", "b_PC.avi"}, "a_PC.avi", true, 1},
        {"only task finished", {"a_PC.avi"}, "a_PC.avi", false, 0},
        {"Archos variant written", {"a_Archos.avi", "b_Archos.avi"}, "a_Archos_.avi", true, 1},
        {"a later task's output does not count", {"a_PC.avi", "b_PC.avi"}, "b_PC.avi", true, 2},
        {"nothing written", {"a_PC.avi", "b_PC.avi"}, "", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The outputs are deleted as the records are made, so files from the previous case cannot
        // pass for finished work.
        std::vector<std::string> records;
        for (const std::string& o : c.outputs) {
            records.push_back(record(o));
            ::unlink(home.path(o).c_str());
        }
        ::unlink(home.path("a_Archos_.avi").c_str());
        // Each case overwrites the list, so its modification time is newer than any output removed
        // above.
        ASSERT_TRUE(SaveTaskList(list, records));
        // The pause puts the written output's time clearly after the list's.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (*c.written)
            ASSERT_TRUE(WriteWholeFile(home.path(c.written), "video"));
        // Only the first task's output counts, including its "_Archos_" spelling: "a_Archos.avi"
        // is finished when "a_Archos_.avi" is newer than the list.
        EXPECT_EQ(DropFinishedTask(list), c.offered);
        const auto left = LoadTaskList(list);
        // When the only task is dropped, the load may give no list or an empty one; both count as
        // zero.
        EXPECT_EQ(left ? left->size() : 0u, c.left);
        if (c.left == 1)
            EXPECT_EQ(left->front(), records[1]);
    }
    // An output older than the list (an earlier run's) does not count.
    ASSERT_TRUE(WriteWholeFile(home.path("a_PC.avi"), "old"));
    // Here the output is written first, so its time is older than the list's and the one task
    // stays.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(SaveTaskList(list, {record("a_PC.avi")}));
    EXPECT_TRUE(DropFinishedTask(list));
    EXPECT_EQ(LoadTaskList(list)->size(), 1u);
}

// A second Movarin hands its arguments over whole, whatever the names hold.
TEST(Startup, ArgumentsReachTheRunningInstance) {
    // The channel is keyed by the workspace folder, which must exist first.
    TestHome home;
    const QString folder = QString::fromStdString(home.path("ws/"));
    std::filesystem::create_directories(home.path("ws"));
    // Receives on this thread; the result reaches got through the received signal.
    InstanceChannel channel;
    ASSERT_TRUE(channel.listen(folder));
    QStringList got;
    QObject::connect(&channel, &InstanceChannel::received,
                     [&](const QStringList& arguments) { got = arguments; });
    const QStringList sent = {QString::fromUtf8("/v/it's a \"clip\"\n$x;`é`.avi")};
    bool delivered = false;
    // Send runs on a second thread because delivery needs this thread's event loop, which the loop
    // below runs.
    std::thread second([&] { delivered = InstanceChannel::Send(folder, sent); });
    // Up to 300 waits of 10 ms, about 3 s, ending as soon as the arguments arrive.
    for (int i = 0; i < 300 && got.isEmpty(); ++i)
        QTest::qWait(10);
    second.join();
    EXPECT_TRUE(delivered);
    EXPECT_EQ(got, sent);
    // Nobody listening: the second start learns it at once.
    EXPECT_FALSE(InstanceChannel::Send(QString::fromStdString(home.path("none/")), sent));
}

// "Encode with Movarin" while Movarin runs: the running window comes forward,
// no longer minimised and active, and takes the file; a window busy with a
// run, or with another of its windows in front, only comes forward.
TEST(Startup, TheRunningWindowComesForwardAndTakesTheFile) {
    // No: an idle window; Run: a job in progress; WindowInFront: another of its windows shown over
    // it.
    enum class Busy { No, Run, WindowInFront };
    for (const Busy busy : {Busy::No, Busy::Run, Busy::WindowInFront}) {
        SCOPED_TRACE(static_cast<int>(busy));
        StartedHome h;
        const std::string video = h.home.path("it's a \"clip\" $x;`id`.avi");
        ASSERT_TRUE(MakeClip(video, SmallClip()));
        MainWindow form({});
        // Stopped so the device prompt does not open and take the front.
        form.devicePromptTimer->stop();
        form.show();
        form.onActivation();
        ASSERT_EQ(form.activations, 2);
        InstanceChannel channel;
        ASSERT_TRUE(channel.listen(form.workspaceDir));
        QObject::connect(&channel, &InstanceChannel::received, &form,
                         &MainWindow::takeHandedOverArguments);
        // The workspace as a std::string, kept for the script and the final process kill.
        const std::string workspace = S(form.workspaceDir);
        if (busy == Busy::Run) {
            // A job that only waits.
            ASSERT_TRUE(WriteWholeFile(workspace + "Stagor", "#!/bin/sh\nexec sleep 30\n"));
            // Only the owner may run it; the session runs this script as the job, and it only
            // sleeps.
            std::filesystem::permissions(workspace + "Stagor", std::filesystem::perms::owner_all);
            TaskSettings t;
            t.input = video;
            t.output = h.home.path("out.avi");
            t.scaledWidth = 160;
            t.scaledHeight = 120;
            form.Session->setRecords({MakeTaskRecord(t)});
            ASSERT_TRUE(form.Session->encodeAll().ok());
            ASSERT_TRUE(form.Session->running());
        }
        // Another window is in front and Movarin is minimised.
        QWidget other;
        // Shown over the main window in the WindowInFront case, as a plain top-level window
        // otherwise.
        if (busy == Busy::WindowInFront)
            ShowOverMainWindow(&other);
        else
            other.show();
        form.showMinimized();
        other.activateWindow();
        // The setup is checked first: the other window really is active while Movarin is
        // minimised.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }));

        bool delivered = false;
        // As in ArgumentsReachTheRunningInstance, the send needs this thread's event loop to
        // complete.
        std::thread second([&] {
            delivered = InstanceChannel::Send(form.workspaceDir, {QString::fromStdString(video)});
        });
        // The result is not asserted here; the checks below state what must hold once the wait
        // ends.
        QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, 5000);
        second.join();
        EXPECT_TRUE(delivered);
        EXPECT_FALSE(form.isMinimized());
        EXPECT_EQ(QApplication::activeWindow(), &form);
        // Only the idle window takes the video; a running job or a window in front leaves the
        // input empty.
        EXPECT_EQ(form.Session->input().toStdString(), busy == Busy::No ? video : "");
        form.Session->stop();
        // Ends the sleep started by the Stagor script in the Run case so it does not outlive the
        // case.
        KillProcess("sleep", workspace);
    }
}
