// The help and settings window and the language switch, with every window
// of the program, offscreen.
#include "app/analysis/inputinfowindow.h"
#include "app/analysis/trackchooser.h"
#include "app/devices/devicechooser.h"
#include "app/frame/mainwindow.h"
#include "app/frame/qtstrings.h"
#include "app/lang/applytexts.h"
#include "app/lang/helpwindow.h"
#include "app/monitor/completionwindow.h"
#include "app/monitor/progresswindow.h"
#include "app/player/playerwindow.h"
#include "common/fileio.h"
#include "platform/desktop.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "tests/frame/frame_support.h"
#include "tests/lang/everywindow.h"
#include "tests/support/testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

// A non-ASCII letter that WriteMarkedLanguage puts at the start of every non-empty value, so any
// shown text that does not begin with it still comes from English.
const QString kMark = QString::fromUtf8("ж");

// Stands in for the browser: records what the program asks to open.
class Opened : public QObject {
    Q_OBJECT

public:
    // Each URL passed to open, in call order, in its string form; tests clear it between checks
    // that count entries.
    QStringList urls;
    // Q_INVOKABLE so that QDesktopServices::setUrlHandler can call it by the method name "open".
    Q_INVOKABLE void open(const QUrl& url) { urls << url.toString(); }
};

// openEveryWindow and closeEveryWindow come from EveryWindow, so each test starts with all windows
// built and ends with them closed.
class HelpWindowTest : public ::testing::Test, protected EveryWindow {
protected:
    // Runs once for the suite, so the application object exists before any SetUp builds a window.
    static void SetUpTestSuite() { EnsureApplication(); }

    // The home comes first, then the URL handlers, so that any file, https or mailto URL opened
    // while the windows are built is recorded in `opened` and not handed to the desktop.
    void SetUp() override {
        home = std::make_unique<TestHome>();
        for (const char* scheme : {"file", "https", "mailto"})
            QDesktopServices::setUrlHandler(scheme, &opened, "open");
        openEveryWindow();
        // Tests start from the English code whatever the windows read while they were being
        // opened.
        mainWin->languageCode = "en";
    }

    // Undoes SetUp in reverse order: the windows close while the handlers still catch URLs, and
    // the home is deleted last.
    void TearDown() override {
        closeEveryWindow();
        for (const char* scheme : {"file", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(scheme);
        home.reset();
    }

    // Paths below are built by appending a file name to this, as "Help.htm" is at the end of the
    // help page test, so the directory ends in a separator.
    std::string Workspace() const { return S(mainWin->workspaceDir); }

    // en.ini with every value marked, as a translation would change them.
    void WriteMarkedLanguage(const std::string& code) {
        // en.ini must already be in the workspace; the result of the read is dereferenced
        // directly.
        const std::string english = *ReadWholeFile(Workspace() + "en.ini");
        std::string marked;
        std::size_t start = 0;
        // Splits the text on '\n' only, so a CR LF line keeps its '\r': "a=b\r\n" gives the line
        // "a=b\r". When no '\n' is left, the rest is the last line.
        while (start < english.size()) {
            std::size_t end = english.find('\n', start);
            if (end == std::string::npos)
                end = english.size();
            std::string line = english.substr(start, end - start);
            const std::size_t equals = line.find('=');
            // Only key lines are changed; a section header starts with '['. A line reaching here
            // contains '=', so it is not empty and line[0] can be read.
            if (equals != std::string::npos && line[0] != '[') {
                std::string value = line.substr(equals + 1);
                // The CR is dropped first so that a closing quote is value.back() and the quote
                // test below sees it.
                if (!value.empty() && value.back() == '\r')
                    value.pop_back();
                // Inside the quotes of a quoted value.
                const std::size_t at =
                    value.size() > 1 && value.front() == '"' && value.back() == '"' ? 1 : 0;
                // Empty values and "" stay as they are, so they stay empty in the translation. For
                // example, X="Hi" becomes X="жHi" and Y=Hi becomes Y=жHi. A changed line gets its
                // "\r" back; the line below adds the "\n".
                if (!value.empty() && value != "\"\"")
                    line = line.substr(0, equals + 1) + value.insert(at, S(kMark)) + "\r";
            }
            marked += line + "\n";
            start = end + 1;
        }
        // The file is written beside en.ini under the code's name, where ApplyLanguage and
        // languageChosen look for it.
        ASSERT_TRUE(WriteWholeFile(Workspace() + code + ".ini", marked));
    }

    std::unique_ptr<TestHome> home;
    Opened opened;
};

// Windows report their title and controls report their text by widget type. "(no caption)" never
// starts with the mark, so a widget type not handled here fails the comparison.
QString CaptionOf(QWidget* widget, bool isWindow) {
    if (isWindow)
        return widget->windowTitle();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return group->title();
    return "(no caption)";
}

} // namespace

TEST_F(HelpWindowTest, ALanguageSwitchRelabelsEveryWindow) {
    WriteMarkedLanguage("xx");
    // The device name feeds the device caption and the resolution hint checked after the loop.
    mainWin->Device = "Smartphone";
    // With a blank cut length the duration label is rewritten; with "10" it is kept and with "5"
    // it is rewritten, as the checks at the end show.
    mainWin->cutLength = " ";
    // Cleared so that the version seen afterwards can only have come from ApplyLanguage.
    mainWin->languageVersion.clear();
    // A non-empty title, so the empty title expected after the switch must have been set by
    // ApplyLanguage.
    mainWin->setWindowTitle("Movarin");
    ApplyLanguage("xx");

    EXPECT_EQ(mainWin->windowTitle(), "");
    EXPECT_EQ(mainWin->languageVersion, "0.4.5");
    int checked = 0;
    for (const LangAssignment& a : CurrentLanguage().assignments()) {
        // Only captions and hints are shown on widgets; other properties, such as a dialog's title
        // or filter, have no widget to read back.
        if (a.property != LangProperty::Caption && a.property != LangProperty::Hint)
            continue;
        QWidget* window = TopLevelNamed(a.window);
        ASSERT_NE(window, nullptr) << a.window.toStdString();
        // A window still without controls has nothing to relabel yet.
        if (window->findChildren<QWidget*>().isEmpty())
            continue;
        // The offer for another product has no button here, and the
        // chooser's box shows its caption without a label beside it.
        if ((a.window == "Form1" && a.control == "dxButton18") ||
            (a.window == "Form11" && a.control == "Label3"))
            continue;
        // An empty control name means the text belongs to the window itself.
        QWidget* target = a.control.isEmpty() ? window : ChildNamed(window, a.control);
        SCOPED_TRACE((a.window + "/" + a.control).toStdString());
        ASSERT_NE(target, nullptr) << "no control of that name";
        const QString shown = a.property == LangProperty::Hint
                                  ? target->toolTip()
                                  : CaptionOf(target, target == window);
        // The size label shows the size after its caption.
        if (a.control != "Label7")
            EXPECT_EQ(shown, a.text);
        // Empty values were left unmarked, so only non-empty ones must carry the mark.
        if (!a.text.isEmpty())
            EXPECT_TRUE(a.text.startsWith(kMark)) << "English left: " << a.text.toStdString();
        ++checked;
    }
    // Guards against the skips above silently passing over most assignments.
    EXPECT_GT(checked, 100);

    // The main window's own steps and the duration label without a cut.
    EXPECT_TRUE(mainWin->deviceCaption->text().startsWith(kMark + "Select"));
    EXPECT_TRUE(mainWin->deviceCaption->text().endsWith(" Smartphone"));
    EXPECT_TRUE(mainWin->resolutionHint->text().contains("Smartphone"));
    EXPECT_TRUE(mainWin->resolutionLabel->text().startsWith(kMark));
    EXPECT_TRUE(mainWin->outputSizeLabel->text().startsWith(kMark));
    // LangCaption reads the current language, now xx, so the marked caption is followed by a zero
    // duration.
    EXPECT_EQ(mainWin->durationLabel->text(), LangCaption("Form7", "Label4") + " 00:00:00");
    EXPECT_TRUE(mainWin->durationLabel->text().startsWith(kMark));

    // Back to English; a cut of 10 s leaves the duration as it is.
    mainWin->cutLength = "10";
    mainWin->durationLabel->setText("kept");
    ApplyLanguage("en");
    EXPECT_EQ(mainWin->addButton->text(), "Add to the list");
    EXPECT_EQ(helpWin->fileTypesButton->text(), "Add a right-click menu");
    EXPECT_EQ(mainWin->durationLabel->text(), "kept");

    // A code without a file changes nothing but the duration rule.
    mainWin->cutLength = "5";
    // No zz.ini exists, so the English texts stay; with a cut of 5 the label still goes back to
    // the English empty duration.
    ApplyLanguage("zz");
    EXPECT_EQ(mainWin->addButton->text(), "Add to the list");
    EXPECT_EQ(mainWin->durationLabel->text(), "Duration : 00:00:00");
}

TEST_F(HelpWindowTest, ChoosingALanguageStoresItAndSetsTheCodePage) {
    // Reads the same settings the program writes, so the stored code and version can be checked.
    Registry registry;
    // A system whose character set is not UTF-8: the language sets the code page.
    const char* ctype = std::getenv("LC_ALL");
    const std::string savedCtype = ctype ? ctype : "";
    ::setenv("LC_ALL", "C", 1);
    WriteMarkedLanguage("ru");
    helpWin->show();
    // One call stores the code in the main window and under the settings key, relabels the windows
    // with the marked ru texts, and picks the subtitle encoding, cp1251 here.
    helpWin->languageChosen("ru");
    EXPECT_EQ(mainWin->languageCode, "ru");
    EXPECT_EQ(registry.getString(RegRoot::HKCU, kSettingsKey, "Locale"), "ru");
    EXPECT_EQ(registry.getString(RegRoot::HKCU, kSettingsKey, "Version"), "0.4.5");
    EXPECT_TRUE(helpWin->uninstallButton->text().startsWith(kMark));
    EXPECT_EQ(mainWin->subtitleEncoding, "cp1251");
    // The track chooser's combo box follows the encoding the main window chose.
    EXPECT_EQ(tracksWin->findChild<QComboBox*>("ComboBox2")->currentText(), "cp1251");
    // The English read-me, its version filled in, and no read-me left behind.
    EXPECT_TRUE(helpWin->textView->toPlainText().startsWith("Movarin 0.4.5\n"));
    EXPECT_FALSE(FileExists(Workspace() + "readme.txt"));

    // French has its own read-me; the change log shows on its link.
    WriteMarkedLanguage("fr");
    helpWin->languageChosen("fr");
    // French has a read-me of its own, so the view shows French text, and the encoding becomes
    // latin1.
    EXPECT_TRUE(helpWin->textView->toPlainText().contains(QString::fromUtf8("vidéos")));
    EXPECT_EQ(mainWin->subtitleEncoding, "latin1");
    // On a UTF-8 system the subtitles stay UTF-8 whatever the language.
    ::setenv("LC_ALL", "ru_RU.UTF-8", 1);
    // Set by hand first, so the checks below show that choosing a language left it untouched on a
    // UTF-8 system.
    mainWin->subtitleEncoding = "utf8";
    helpWin->languageChosen("ru");
    EXPECT_EQ(mainWin->subtitleEncoding, "utf8");
    helpWin->languageChosen("fr");
    EXPECT_EQ(mainWin->subtitleEncoding, "utf8");
    // Restores LC_ALL, or removes it if it was unset before the test.
    savedCtype.empty() ? ::unsetenv("LC_ALL") : ::setenv("LC_ALL", savedCtype.c_str(), 1);
    helpWin->showChangelog();
    // Either text is accepted as a sign that the change log is shown.
    EXPECT_TRUE(helpWin->textView->toPlainText().contains("Changelog") ||
                helpWin->textView->toPlainText().contains("Movarin for Linux"));

    // "test": a working copy of English, made once and never replaced.
    helpWin->languageChosen("test");
    // The first time "test" is chosen, test.ini is made as a byte-for-byte copy of en.ini.
    EXPECT_EQ(ReadWholeFile(Workspace() + "test.ini"), ReadWholeFile(Workspace() + "en.ini"));
    WriteWholeFile(Workspace() + "test.ini", "[Form1]\r\ndxButton3.Caption=Mine\r\n");
    // Choosing "test" again reads the edited file and does not copy English over it: the add
    // button, dxButton3 in Form1, shows "Mine".
    helpWin->languageChosen("test");
    EXPECT_EQ(mainWin->addButton->text(), "Mine");
    EXPECT_EQ(ReadWholeFile(Workspace() + "test.ini"),
              std::optional<std::string>("[Form1]\r\ndxButton3.Caption=Mine\r\n"));
    helpWin->close();
    // Closing the help window enables the main window again; the help page test shows it disabled
    // while help is open.
    EXPECT_TRUE(mainWin->isEnabled());
}

TEST_F(HelpWindowTest, TheHelpPageHasItsPicturesAndOpens) {
    for (const char* langue : {"en", "fr"}) {
        SCOPED_TRACE(langue);
        mainWin->languageCode = langue;
        // Writes Help.htm into the workspace and asks the desktop to open it.
        ASSERT_TRUE(helpWin->openHelpPage());
        const auto page = ReadWholeFile(Workspace() + "Help.htm");
        ASSERT_TRUE(page.has_value());
        // rfind(..., 0) == 0 tests for a prefix: the page must start with the UTF-8 byte order
        // mark and then the HTML header.
        EXPECT_EQ(page->rfind("\xEF\xBB\xBF<HTML><TITLE>Movarin help</TITLE>", 0), 0u);
        const QString text = QString::fromUtf8(page->data(), static_cast<qsizetype>(page->size()));
        EXPECT_EQ(text.contains(QString::fromUtf8("Fichiers d'entrée")),
                  std::string(langue) == "fr");
        // Captures the src value up to the next blank or '>', so it expects unquoted names
        // relative to the workspace. static compiles the pattern once for both loop passes.
        static const QRegularExpression image("<IMG [^>]*src=([^ >]+)>",
                                              QRegularExpression::CaseInsensitiveOption);
        int images = 0;
        for (const auto& m : image.globalMatch(text)) {
            const std::string file = Workspace() + S(m.captured(1));
            struct stat st;
            // Each picture named by the page must exist in the workspace and not be empty.
            EXPECT_TRUE(::stat(file.c_str(), &st) == 0 && st.st_size > 0) << file;
            ++images;
        }
        EXPECT_GT(images, 20);
        // A capture is a picture of the control.
        EXPECT_EQ(ReadWholeFile(Workspace() + "Button1.bmp")->substr(0, 2), "BM");
        EXPECT_TRUE(helpWin->isVisible());
        EXPECT_FALSE(mainWin->isEnabled());
        // Exactly one URL, the local file URL of the page, is opened for each language; the list
        // is cleared for the next pass.
        ASSERT_EQ(opened.urls.size(), 1);
        EXPECT_EQ(opened.urls[0],
                  QUrl::fromLocalFile(mainWin->workspaceDir + "Help.htm").toString());
        opened.urls.clear();
    }
}

TEST_F(HelpWindowTest, UninstallRemovesTheSettingsAndEndsWithoutSavingThem) {
    Registry registry;
    mainWin->show();
    // Answers the confirmation that installFileTypes shows, so the call does not block.
    AnswerNextDialog(QMessageBox::Ok);
    helpWin->installFileTypes();
    EXPECT_TRUE(FileExists(EncodeEntryPath()));
    EXPECT_TRUE(registry.keyExists(RegRoot::HKCU, kSettingsKey));

    // Uninstall asks first: No leaves everything in place.
    helpWin->show();
    AnswerNextDialog(QMessageBox::No);
    helpWin->uninstall();
    // Answering No leaves `uninstalled` empty, the entry file in place and the main window shown.
    EXPECT_TRUE(helpWin->uninstalled.isEmpty());
    EXPECT_TRUE(FileExists(EncodeEntryPath()));
    EXPECT_TRUE(mainWin->isVisible());

    // The Ok answer is queued before Yes is clicked, because the click leads to a report dialog
    // that would otherwise wait for input.
    OnNextDialog([](QWidget* modal) {
        AnswerNextDialog(QMessageBox::Ok); // the report that follows
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
    });
    helpWin->uninstall();
    EXPECT_EQ(helpWin->uninstalled, "Oui");
    EXPECT_FALSE(mainWin->isVisible());
    EXPECT_FALSE(FileExists(EncodeEntryPath()));
    EXPECT_FALSE(FileExists(PlayEntryPath()));
    // The close handler did not write the settings back.
    EXPECT_TRUE(registry.valueNames(RegRoot::HKCU, kSettingsKey).empty());
}

TEST_F(HelpWindowTest, LinksOpenThePagesOfTheLanguage) {
    // The product page URL carries the language as "lang=BR" for pt_br; the donation page still
    // uses its English version.
    mainWin->languageCode = "pt_br";
    helpWin->openProductPage();
    helpWin->openDonation();
    helpWin->mailAuthor();
    helpWin->deviceLink->setText("Download \"TCPMP\", the recommended player for your PDA");
    // The link's text decides where it goes. Five calls give four URLs, the fourth from the first
    // link text, so the second link text opens nothing here.
    helpWin->openDeviceLink();
    helpWin->deviceLink->setText("Visit iRiver Website !");
    helpWin->openDeviceLink();
    ASSERT_EQ(opened.urls.size(), 4);
    EXPECT_TRUE(opened.urls[0].endsWith("lang=BR"));
    EXPECT_TRUE(opened.urls[1].contains("donation_en"));
    EXPECT_TRUE(opened.urls[2].startsWith("mailto:"));
    EXPECT_TRUE(opened.urls[3].contains("tcpmp"));
}

TEST_F(HelpWindowTest, ADoubleClickOnTheCornerLabelExportsTheSources) {
    mainWin->show();
    QString title;
    // Captures the title of the message that follows the export.
    AnswerNextDialog(QMessageBox::Ok, &title);
    // A double click on the corner label writes the sources under the test home, in a folder
    // beside the program's own files.
    QTest::mouseDClick(mainWin->cornerLabel, Qt::LeftButton);
    EXPECT_EQ(title, "Movarin");
    EXPECT_TRUE(FileExists(home->path("Sources_Movarin/app/lang/helpwindow.cpp")));
    EXPECT_TRUE(FileExists(home->path("Sources_Movarin/Vera.ttf")));
}

#include "test_helpwindow.moc"
