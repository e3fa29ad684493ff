// The input information window on real media probed by the real engine,
// and the windows that hold the main window: each gives it back however it
// closes. Windows under the offscreen platform.
#include "app/analysis/TForm5.h"
#include "app/analysis/TForm7.h"
#include "app/analysis/uihelpers.h"
#include "app/devices/TForm11.h"
#include "app/frame/TForm1.h"
#include "app/frame/mainhold.h"
#include "app/frame/qtstrings.h"
#include "app/lang/TForm6.h"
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
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

namespace {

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
        form1 = std::make_unique<TForm1>(QStringList{});
        form7 = std::make_unique<TForm7>();
        form1->Tag = 0;
        form1->TempRep = Q(workspace);
        SetAnalysisMessageSink([this](const QString&, const QString& text) { messages << text; });
    }
    void TearDown() override {
        SetAnalysisMessageSink({});
        form7.reset();
        form1.reset();
    }

    QLabel* Mark(const char* name) { return form7->findChild<QLabel*>(name); }
    QString Field(const char* name) { return form7->findChild<QLineEdit*>(name)->text(); }

    TestHome home;
    std::string workspace, media;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm7> form7;
    QStringList messages;
};

} // namespace

TEST_F(InfoWindow, H264AgainstAnArchosIsRefused) {
    const std::string clip = media + "it's $HOME `x`; 50%.avi";
    ClipSpec rowInfo;
    rowInfo.width = 720;
    rowInfo.height = 576;
    rowInfo.videoCodec = "libx264";
    rowInfo.sampleRate = 48000;
    ASSERT_TRUE(MakeClip(clip, rowInfo));
    form1->Device = "Archos AV100/AV300 series";
    form1->ChooseInputs({Q(clip)});
    ASSERT_EQ(form1->Edit1->text(), Q(clip));

    form1->dxButton17Click();
    ASSERT_TRUE(form7->isVisible());
    EXPECT_FALSE(form1->isEnabled());
    EXPECT_EQ(Field("Edit5"), "H264");
    EXPECT_EQ(Field("Edit6"), "720");
    EXPECT_EQ(Field("Edit10"), "MP3");
    EXPECT_EQ(Field("Edit13"), "Stereo");
    EXPECT_EQ(Field("Edit11"), "48000");
    EXPECT_FALSE(Field("Edit3").isEmpty()); // the system's name
    const QString codec = "This video codec is not supported by your Archos";
    for (const char* name : {"Image3", "Image6"}) {
        EXPECT_EQ(Mark(name)->toolTip(), codec) << name;
        EXPECT_FALSE(Mark(name)->pixmap().isNull()) << name;
    }
    EXPECT_EQ(Mark("Image4")->toolTip(), "This video width is too high for your Archos");
    EXPECT_EQ(Mark("Image10")->toolTip(), "This parameter seems to be compatible with your Archos");
    // Rows without a verdict have no mark control.
    EXPECT_EQ(form7->findChild<QLabel*>("Image1"), nullptr);

    // A click on a mark explains it.
    QTest::mouseClick(Mark("Image3"), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{codec});

    // Readable: every caption and value fits its control, all on the screen.
    const QRect screen = form7->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(form7->geometry())) << form7->geometry().x();
    for (QLineEdit* edit : form7->findChildren<QLineEdit*>())
        if (edit->objectName() != "Edit3")
            EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()))
                << S(edit->objectName());
    for (QLabel* label : form7->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << S(label->objectName());

    // The same file, another device: values and no marks.
    form1->Device = "PDA";
    form7->FormActivate();
    EXPECT_EQ(Field("Edit5"), "H264");
    EXPECT_TRUE(Mark("Image3")->toolTip().isEmpty());

    // The problem report opens the mailto address of the sheet.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("mailto", &catcher, "open");
    QTest::mouseClick(form7->dxButton15, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("mailto");
    ASSERT_EQ(catcher.urls.size(), 1);
    const std::string expected =
        MailtoAddress(kProblemReportAddress, "Bug report",
                      ToStdLines(ProblemReportLines(form7->sheet(), "Input file information",
                                                    Q(clip), form1->windowTitle())));
    EXPECT_EQ(catcher.urls[0].toEncoded().toStdString(), expected);
    EXPECT_NE(expected.find("File%20%3A%20" + QUrl::toPercentEncoding(Q(clip)).toStdString()),
              std::string::npos);

    QTest::mouseClick(form7->dxButton5, Qt::LeftButton);
    EXPECT_FALSE(form7->isVisible());
    EXPECT_TRUE(form1->isEnabled());
}

TEST_F(InfoWindow, PlayHandsTheInputToThePlayerUnchanged) {
    const std::string clip = media + "quote\" dollar$ tick` semi; 100%.avi";
    ClipSpec rowInfo;
    rowInfo.seconds = 1;
    ASSERT_TRUE(MakeClip(clip, rowInfo));
    form1->Device = "PDA";
    form1->ChooseInputs({Q(clip)});
    // A player that only writes down its arguments.
    const std::string args = home.path("args");
    QFile::remove(Q(workspace + "mplayer"));
    ASSERT_TRUE(WriteWholeFile(workspace + "mplayer", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" +
                                                          args + ".tmp'\nmv '" + args + ".tmp' '" +
                                                          args + "'\n"));
    ::chmod((workspace + "mplayer").c_str(), 0755);

    form1->dxButton17Click();
    QTest::mouseClick(form7->dxButton13, Qt::LeftButton);
    QElapsedTimer wait;
    wait.start();
    while (!FileExists(args) && wait.elapsed() < 5000)
        QTest::qWait(20);
    const auto written = ReadWholeFile(args);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, "-vo\ndirectx\n" + clip + "\n");
    EXPECT_TRUE(messages.isEmpty());
}

// Each window that disables the main window gives it back however it
// closes: by the title bar (a close event from the window system), by
// Escape, or by its own button.
TEST_F(InfoWindow, EveryHoldingWindowGivesTheMainWindowBack) {
    TForm5 form5;
    TForm6 form6;
    TForm11 form11;
    const std::vector<QWidget*> windows = {form7.get(), &form5, &form6, &form11};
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
            ASSERT_TRUE(window->isVisible()) << S(window->objectName());
            ASSERT_FALSE(form1->isEnabled());
            close(window);
            EXPECT_FALSE(window->isVisible()) << S(window->objectName()) << " " << way;
            EXPECT_TRUE(form1->isEnabled()) << S(window->objectName()) << " " << way;
            form1->setEnabled(true);
        }
    }

    // The way the program opens them: Help, Information, the track chooser.
    form1->dxButton15Click();
    EXPECT_FALSE(form1->isEnabled());
    form6.windowHandle()->close();
    EXPECT_TRUE(form1->isEnabled());
    form5.ShowMode(TForm5::Mode::Audio);
    EXPECT_FALSE(form1->isEnabled());
    form5.windowHandle()->close();
    EXPECT_TRUE(form1->isEnabled());

    // While two are shown, closing one keeps the main window disabled.
    form1->dxButton17Click();
    form1->dxButton15Click();
    form7->close();
    EXPECT_FALSE(form1->isEnabled());
    form6.close();
    EXPECT_TRUE(form1->isEnabled());

    // Minimising is no closing.
    form1->dxButton17Click();
    form7->showMinimized();
    EXPECT_FALSE(form1->isEnabled());
    form7->close();
    EXPECT_TRUE(form1->isEnabled());
}

#include "test_info_window.moc"
