// The input information window on real media probed by the real engine,
// and the windows that hold the main window: each gives it back however it
// closes. Windows under the offscreen platform.
#include "app/analysis/inputinfowindow.h"
#include "app/analysis/trackchooser.h"
#include "app/analysis/uihelpers.h"
#include "app/devices/devicechooser.h"
#include "app/frame/mainhold.h"
#include "app/frame/mainwindow.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/encodingsession.h"
#include "app/lang/helpwindow.h"
#include "app/monitor/mail.h"
#include "common/fileio.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"

#include "qtprint.h"
#include "windowsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <sys/stat.h>

// Receives the addresses the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every address handed to open(), in arrival order; the report test expects exactly one.
    QList<QUrl> urls;
public slots:
    // QDesktopServices::setUrlHandler is given this slot by the name "open" as a string, so
    // renaming it would break the lookup without any compile error.
    void open(const QUrl& url) { urls << url; }
};

namespace {

// Fixture: a workspace and a media folder under a test home, with the engine tools carried into
// the workspace and a main window plus the information window over it.
class InfoWindow : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        workspace = home.path("ws/");
        media = home.path("media/");
        QDir().mkpath(Q(workspace));
        QDir().mkpath(Q(media));
        CarryTool(workspace, "mencodersh", "mencodersh");
        CarryTool(workspace, "mplayenc", "mplayer");
        mainWin = std::make_unique<MainWindow>(QStringList{});
        infoWin = std::make_unique<InputInfoWindow>();
        mainWin->building = 0;
        mainWin->workspaceDir = Q(workspace);
        // Analysis messages go into messages instead of being shown, so a test can read the text a
        // click on a mark produces.
        SetAnalysisMessageSink([this](const QString&, const QString& text) { messages << text; });
    }
    void TearDown() override {
        // The sink captures this, so it is cleared first; no message raised while the windows are
        // destroyed reaches a fixture that is going away.
        SetAnalysisMessageSink({});
        infoWin.reset();
        mainWin.reset();
    }

    // Returns null when no label has that name, which the test uses to show that a row has no
    // mark; Field dereferences at once, so its edit must exist.
    QLabel* Mark(const char* name) { return infoWin->findChild<QLabel*>(name); }
    QString Field(const char* name) { return infoWin->findChild<QLineEdit*>(name)->text(); }

    TestHome home;
    std::string workspace, media;
    std::unique_ptr<MainWindow> mainWin;
    std::unique_ptr<InputInfoWindow> infoWin;
    QStringList messages;
};

} // namespace

TEST_F(InfoWindow, H264AgainstAnArchosIsRefused) {
    // The name holds a quote, a dollar, backticks, a semicolon and a percent, so the path must
    // survive the probe script and the mail address unchanged.
    const std::string clip = media + "it's $HOME `x`; 50%.avi";
    ClipSpec rowInfo;
    rowInfo.width = 720;
    rowInfo.height = 576;
    rowInfo.videoCodec = "libx264";
    rowInfo.sampleRate = 48000;
    // A real 720x576 clip with libx264 video at 48000 Hz, probed later by the real engine.
    ASSERT_TRUE(MakeClip(clip, rowInfo));
    mainWin->Device = "Archos AV100/AV300 series";
    mainWin->ChooseInputs({Q(clip)});
    // The test stops here if the session did not take the clip as its input.
    ASSERT_EQ(mainWin->Session->input(), Q(clip));

    mainWin->showInputInfo();
    ASSERT_TRUE(infoWin->isVisible());
    // While the information window is shown the main window is disabled.
    EXPECT_FALSE(mainWin->isEnabled());
    EXPECT_EQ(Field("Edit5"), "H264");
    EXPECT_EQ(Field("Edit6"), "720");
    EXPECT_EQ(Field("Edit10"), "MP3");
    EXPECT_EQ(Field("Edit13"), "Stereo");
    EXPECT_EQ(Field("Edit11"), "48000");
    // The system's name differs per machine, so only its presence is checked, and it is left out
    // of the width check below.
    EXPECT_FALSE(Field("Edit3").isEmpty()); // the system's name
    const QString codec = "This video codec is not supported by your Archos";
    // Both rows carry the same codec verdict, each with a picture as well as the tooltip.
    for (const char* name : {"Image3", "Image6"}) {
        EXPECT_EQ(Mark(name)->toolTip(), codec) << name;
        EXPECT_FALSE(Mark(name)->pixmap().isNull()) << name;
    }
    EXPECT_EQ(Mark("Image4")->toolTip(), "This video width is too high for your Archos");
    EXPECT_EQ(Mark("Image10")->toolTip(), "This parameter seems to be compatible with your Archos");
    // Rows without a verdict have no mark control.
    EXPECT_EQ(infoWin->findChild<QLabel*>("Image1"), nullptr);

    // A click on a mark explains it.
    QTest::mouseClick(Mark("Image3"), Qt::LeftButton);
    // The click produces exactly one message, the verdict text itself, through the sink set in
    // SetUp.
    EXPECT_EQ(messages, QStringList{codec});

    // Readable: every caption and value fits its control, all on the screen.
    const QRect screen = infoWin->screen()->availableGeometry();
    // On failure the window's x position is printed to show which way it left the screen.
    EXPECT_TRUE(screen.contains(infoWin->geometry())) << infoWin->geometry().x();
    for (QLineEdit* edit : infoWin->findChildren<QLineEdit*>())
        if (edit->objectName() != "Edit3")
            EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()))
                << S(edit->objectName());
    for (QLabel* label : infoWin->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << S(label->objectName());

    // The same file, another device: values and no marks.
    mainWin->Device = "PDA";
    // Refilling after the device changes keeps the probed values but clears the verdict tooltips.
    infoWin->fillSheet();
    EXPECT_EQ(Field("Edit5"), "H264");
    EXPECT_TRUE(Mark("Image3")->toolTip().isEmpty());

    // The problem report opens the mailto address of the sheet.
    UrlCatcher catcher;
    // mailto is routed to the catcher only around the click and unset right after, so no later
    // test reaches it.
    QDesktopServices::setUrlHandler("mailto", &catcher, "open");
    QTest::mouseClick(infoWin->reportButton, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("mailto");
    ASSERT_EQ(catcher.urls.size(), 1);
    // The expected address is rebuilt from the same sheet, caption, input and window title, so
    // this compares the button's output with MailtoAddress rather than with fixed text.
    const std::string expected =
        MailtoAddress(kProblemReportAddress, "Bug report",
                      ToStdLines(ProblemReportLines(infoWin->sheet(), "Input file information",
                                                    Q(clip), mainWin->windowTitle())));
    EXPECT_EQ(catcher.urls[0].toEncoded().toStdString(), expected);
    // The clip path must also appear percent-encoded after "File : ", which encodes as
    // "File%20%3A%20".
    EXPECT_NE(expected.find("File%20%3A%20" + QUrl::toPercentEncoding(Q(clip)).toStdString()),
              std::string::npos);

    QTest::mouseClick(infoWin->closeButton, Qt::LeftButton);
    EXPECT_FALSE(infoWin->isVisible());
    EXPECT_TRUE(mainWin->isEnabled());
}

TEST_F(InfoWindow, PlayHandsTheInputToThePlayerUnchanged) {
    // Again quote, dollar, backtick, semicolon and percent: the player must receive the path as
    // one unchanged argument.
    const std::string clip = media + "quote\" dollar$ tick` semi; 100%.avi";
    ClipSpec rowInfo;
    rowInfo.seconds = 1;
    ASSERT_TRUE(MakeClip(clip, rowInfo));
    mainWin->Device = "PDA";
    mainWin->ChooseInputs({Q(clip)});
    // A player that only writes down its arguments.
    const std::string args = home.path("args");
    // The carried player is replaced by a script that writes each argument on its own line to a
    // temporary file and then renames it, so the file appears only when complete and the loop
    // below never reads half of it.
    QFile::remove(Q(workspace + "mplayer"));
    ASSERT_TRUE(WriteWholeFile(workspace + "mplayer", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" +
                                                          args + ".tmp'\nmv '" + args + ".tmp' '" +
                                                          args + "'\n"));
    ::chmod((workspace + "mplayer").c_str(), 0755);

    mainWin->showInputInfo();
    QTest::mouseClick(infoWin->playButton, Qt::LeftButton);
    QElapsedTimer wait;
    wait.start();
    // The player runs as a separate process; the loop waits up to 5000 ms in 20 ms steps while
    // processing events.
    while (!FileExists(args) && wait.elapsed() < 5000)
        QTest::qWait(20);
    const auto written = ReadWholeFile(args);
    ASSERT_TRUE(written);
    // Exactly three arguments: "-vo", "directx" and the path as given.
    EXPECT_EQ(*written, "-vo\ndirectx\n" + clip + "\n");
    EXPECT_TRUE(messages.isEmpty());
}

// Each window that disables the main window gives it back however it
// closes: by the title bar (a close event from the window system), by
// Escape, or by its own button.
TEST_F(InfoWindow, EveryHoldingWindowGivesTheMainWindowBack) {
    // Four windows times two ways of closing make eight rounds below.
    TrackChooser tracksWin;
    HelpWindow helpWin;
    DeviceChooser chooserWin;
    const std::vector<QWidget*> windows = {infoWin.get(), &tracksWin, &helpWin, &chooserWin};
    // The title bar case closes through the QWindow, so the widget gets a close event as from the
    // window system; Escape first activates the window so the key reaches it.
    const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> ways = {
        {"title bar", [](QWidget* w) { ASSERT_TRUE(w->windowHandle()->close()); }},
        {"Escape",
         [](QWidget* w) {
             w->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(w));
             QTest::keyClick(w, Qt::Key_Escape);
         }},
    };
    for (QWidget* window : windows) {
        for (const auto& [way, close] : ways) {
            ShowOverMainWindow(window);
            // Each round starts with the window shown and the main window disabled.
            ASSERT_TRUE(window->isVisible()) << S(window->objectName());
            ASSERT_FALSE(mainWin->isEnabled());
            close(window);
            EXPECT_FALSE(window->isVisible()) << S(window->objectName()) << " " << way;
            EXPECT_TRUE(mainWin->isEnabled()) << S(window->objectName()) << " " << way;
            // Re-enabled after each round so a failed round does not carry into the next one's
            // assertions.
            mainWin->setEnabled(true);
        }
    }

    // The way the program opens them: Help, Information, the track chooser.
    mainWin->showHelp();
    // Help opened the program's way also disables the main window.
    EXPECT_FALSE(mainWin->isEnabled());
    helpWin.windowHandle()->close();
    EXPECT_TRUE(mainWin->isEnabled());
    // The track chooser holds the main window when shown in audio mode.
    tracksWin.ShowMode(TrackChooser::Mode::Audio);
    EXPECT_FALSE(mainWin->isEnabled());
    tracksWin.windowHandle()->close();
    EXPECT_TRUE(mainWin->isEnabled());

    // While two are shown, closing one keeps the main window disabled.
    mainWin->showInputInfo();
    // Two holding windows at once: closing one must not release the main window while the other is
    // still shown.
    mainWin->showHelp();
    infoWin->close();
    EXPECT_FALSE(mainWin->isEnabled());
    helpWin.close();
    EXPECT_TRUE(mainWin->isEnabled());

    // Minimising is no closing.
    mainWin->showInputInfo();
    // A minimised window is still shown, so it keeps holding the main window until it is closed.
    infoWin->showMinimized();
    EXPECT_FALSE(mainWin->isEnabled());
    infoWin->close();
    EXPECT_TRUE(mainWin->isEnabled());
}

#include "test_info_window.moc"
