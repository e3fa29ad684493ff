// The help and settings window and the language switch, with every window
// of the program, offscreen.
#include "app/analysis/TForm5.h"
#include "app/analysis/TForm7.h"
#include "app/devices/TForm11.h"
#include "app/frame/TForm1.h"
#include "app/frame/qtstrings.h"
#include "app/lang/TForm6.h"
#include "app/lang/applytexts.h"
#include "app/monitor/TForm2.h"
#include "app/monitor/TForm8.h"
#include "app/player/TForm12.h"
#include "common/fileio.h"
#include "platform/desktop.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "tests/frame/frame_support.h"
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

#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace {

// Prefix that WriteMarkedLanguage adds to every value, so a shown text that starts with it came
// from the marked file and not from the built-in English.
const QString kMark = QString::fromUtf8("ж");

// Stands in for the browser: records what the program asks to open.
class Opened : public QObject {
    Q_OBJECT

public:
    // Each URL asked for, as a string, in request order. Tests clear it between rounds.
    QStringList urls;
    // Invokable because QDesktopServices calls the handler by the method name given as "open".
    Q_INVOKABLE void open(const QUrl& url) { urls << url.toString(); }
};

// Every test gets a fresh TestHome and all the program's windows. Opening file, https and mailto
// URLs is routed to opened instead of the desktop.
class HelpWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    void SetUp() override {
        home = std::make_unique<TestHome>();
        // Handlers are installed before any window exists, so nothing done while the windows are
        // built reaches the real desktop.
        for (const char* scheme : {"file", "https", "mailto"})
            QDesktopServices::setUrlHandler(scheme, &opened, "open");
        PlaceMissingPicture(PrivateTempDir(), "PDA_gauche.bmp");
        form1 = std::make_unique<TForm1>(QStringList{});
        // Timer5 is stopped at once so its timeout cannot fire in the middle of a test.
        form1->Timer5->stop();
        form2 = std::make_unique<TForm2>();
        form6 = std::make_unique<TForm6>();
        form7 = std::make_unique<TForm7>();
        form5 = std::make_unique<TForm5>();
        form8 = std::make_unique<TForm8>();
        form11 = std::make_unique<TForm11>();
        form12 = std::make_unique<TForm12>();
        // Tag 0 and English are the starting state every test assumes.
        form1->Tag = 0;
        form1->Langue = "en";
    }

    // Windows go in reverse order of creation, main window last. The URL handlers are removed
    // next, and the home is removed only after nothing uses its files.
    void TearDown() override {
        form12.reset();
        form11.reset();
        form8.reset();
        form5.reset();
        form7.reset();
        form6.reset();
        form2.reset();
        form1.reset();
        for (const char* scheme : {"file", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(scheme);
        home.reset();
    }

    // The main window's TempRep as a std::string, used as a prefix for workspace file names.
    std::string Workspace() const { return S(form1->TempRep); }

    // en.ini with every value marked, as a translation would change them.
    void WriteMarkedLanguage(const std::string& code) {
        // Assumes en.ini is already present in the workspace.
        const std::string english = *ReadWholeFile(Workspace() + "en.ini");
        std::string marked;
        std::size_t start = 0;
        while (start < english.size()) {
            // Splits on \n only, so a \r ending stays in line. A last piece without a newline
            // still counts as a line.
            std::size_t end = english.find('\n', start);
            if (end == std::string::npos)
                end = english.size();
            std::string line = english.substr(start, end - start);
            const std::size_t equals = line.find('=');
            // Section headers and lines without '=' are copied unchanged.
            if (equals != std::string::npos && line[0] != '[') {
                std::string value = line.substr(equals + 1);
                if (!value.empty() && value.back() == '\r')
                    value.pop_back();
                // Inside the quotes of a quoted value.
                const std::size_t at =
                    value.size() > 1 && value.front() == '"' && value.back() == '"' ? 1 : 0;
                // Empty values and a pair of empty quotes stay unmarked, matching the test below
                // that only requires the mark on non-empty texts. For example, Caption=Add\r
                // becomes Caption=<mark>Add\r: the \r is removed before marking and put back
                // after.
                if (!value.empty() && value != "\"\"")
                    line = line.substr(0, equals + 1) + value.insert(at, S(kMark)) + "\r";
            }
            marked += line + "\n";
            // Every line is written back with \n, so input that does not end in a newline gains
            // one.
            start = end + 1;
        }
        ASSERT_TRUE(WriteWholeFile(Workspace() + code + ".ini", marked));
    }

    std::unique_ptr<TestHome> home;
    Opened opened;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm6> form6;
    std::unique_ptr<TForm7> form7;
    std::unique_ptr<TForm5> form5;
    std::unique_ptr<TForm8> form8;
    std::unique_ptr<TForm11> form11;
    std::unique_ptr<TForm12> form12;
};

// Returns what a control shows as its caption: the window title for the window itself, otherwise
// button text, label text or group title, tried in that order. Any other widget type gives a fixed
// placeholder that matches no assignment.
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

TEST_F(HelpWindow, ALanguageSwitchRelabelsEveryWindow) {
    WriteMarkedLanguage("xx");
    form1->Device = "Smartphone";
    form1->Coup2 = " ";
    form1->Version.clear();
    form1->setWindowTitle("Movarin");
    Apply_Language("xx");

    EXPECT_EQ(form1->windowTitle(), "");
    EXPECT_EQ(form1->Version, "0.4.5");
    int checked = 0;
    // Only caption and hint assignments are checked, and more than 100 must be checked. This way a
    // loop that skips everything cannot pass.
    for (const LangAssignment& a : CurrentLanguage().assignments()) {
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
        // An empty control name means the assignment belongs to the window itself. target ==
        // window then makes CaptionOf read the title.
        QWidget* target = a.control.isEmpty() ? window : ChildNamed(window, a.control);
        SCOPED_TRACE((a.window + "/" + a.control).toStdString());
        ASSERT_NE(target, nullptr) << "no control of that name";
        const QString shown = a.property == LangProperty::Hint
                                  ? target->toolTip()
                                  : CaptionOf(target, target == window);
        // The size label shows the size after its caption.
        if (a.control != "Label7")
            EXPECT_EQ(shown, a.text);
        // Every non-empty text must carry the mark, so an English text left in the pack fails even
        // where the shown value matches.
        if (!a.text.isEmpty())
            EXPECT_TRUE(a.text.startsWith(kMark)) << "English left: " << a.text.toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 100);

    // The main window's own steps and the duration label without a cut.
    EXPECT_TRUE(form1->Label27->text().startsWith(kMark + "Select"));
    EXPECT_TRUE(form1->Label27->text().endsWith(" Smartphone"));
    EXPECT_TRUE(form1->Label36->text().contains("Smartphone"));
    EXPECT_TRUE(form1->Label15->text().startsWith(kMark));
    EXPECT_TRUE(form1->Label7->text().startsWith(kMark));
    // With Coup2 a single space, Label14 is rebuilt as the Form7 Label4 caption followed by a zero
    // duration.
    EXPECT_EQ(form1->Label14->text(), LangCaption("Form7", "Label4") + " 00:00:00");
    EXPECT_TRUE(form1->Label14->text().startsWith(kMark));

    // Back to English; a cut of 10 s leaves the duration as it is.
    form1->Coup2 = "10";
    form1->Label14->setText("kept");
    // With Coup2 at 10, Label14 keeps the text placed on it, while the other controls return to
    // English.
    Apply_Language("en");
    EXPECT_EQ(form1->dxButton3->text(), "Add to the list");
    EXPECT_EQ(form6->dxButton4->text(), "Add a right-click menu");
    EXPECT_EQ(form1->Label14->text(), "kept");

    // A code without a file changes nothing but the duration rule.
    form1->Coup2 = "5";
    // zz has no file in the workspace, so captions stay English. With Coup2 at 5, unlike 10,
    // Label14 is still rebuilt as English duration text.
    Apply_Language("zz");
    EXPECT_EQ(form1->dxButton3->text(), "Add to the list");
    EXPECT_EQ(form1->Label14->text(), "Duration : 00:00:00");
}

TEST_F(HelpWindow, ChoosingALanguageStoresItAndSetsTheCodePage) {
    Registry registry;
    // A system whose character set is not UTF-8: the language sets the code page.
    const char* ctype = std::getenv("LC_ALL");
    const std::string savedCtype = ctype ? ctype : "";
    ::setenv("LC_ALL", "C", 1);
    WriteMarkedLanguage("ru");
    form6->show();
    // ComboBox1Change takes the code as if it were picked in the box. It stores the locale and
    // version under the settings key and pushes the code page into the main window and into
    // ComboBox2 of Form5.
    form6->ComboBox1Change("ru");
    EXPECT_EQ(form1->Langue, "ru");
    EXPECT_EQ(registry.getString(RegRoot::HKCU, kSettingsKey, "Locale"), "ru");
    EXPECT_EQ(registry.getString(RegRoot::HKCU, kSettingsKey, "Version"), "0.4.5");
    EXPECT_TRUE(form6->dxButton3->text().startsWith(kMark));
    EXPECT_EQ(form1->encoding, "cp1251");
    EXPECT_EQ(form5->findChild<QComboBox*>("ComboBox2")->currentText(), "cp1251");
    // The English read-me, its version filled in, and no read-me left behind.
    EXPECT_TRUE(form6->Memo1->toPlainText().startsWith("Movarin 0.4.5\n"));
    EXPECT_FALSE(FileExists(Workspace() + "readme.txt"));

    // French has its own read-me; the change log shows on its link.
    WriteMarkedLanguage("fr");
    form6->ComboBox1Change("fr");
    EXPECT_TRUE(form6->Memo1->toPlainText().contains(QString::fromUtf8("vidéos")));
    EXPECT_EQ(form1->encoding, "latin1");
    // On a UTF-8 system the subtitles stay UTF-8 whatever the language.
    ::setenv("LC_ALL", "ru_RU.UTF-8", 1);
    form1->encoding = "utf8";
    form6->ComboBox1Change("ru");
    EXPECT_EQ(form1->encoding, "utf8");
    form6->ComboBox1Change("fr");
    EXPECT_EQ(form1->encoding, "utf8");
    // LC_ALL is restored before the change-log link so the rest of the test runs with the caller's
    // locale.
    savedCtype.empty() ? ::unsetenv("LC_ALL") : ::setenv("LC_ALL", savedCtype.c_str(), 1);
    form6->LabelURL9Click();
    // Either text is accepted for the change log.
    EXPECT_TRUE(form6->Memo1->toPlainText().contains("Changelog") ||
                form6->Memo1->toPlainText().contains("Movarin for Linux"));

    // "test": a working copy of English, made once and never replaced.
    form6->ComboBox1Change("test");
    EXPECT_EQ(ReadWholeFile(Workspace() + "test.ini"), ReadWholeFile(Workspace() + "en.ini"));
    WriteWholeFile(Workspace() + "test.ini", "[Form1]\r\ndxButton3.Caption=Mine\r\n");
    form6->ComboBox1Change("test");
    EXPECT_EQ(form1->dxButton3->text(), "Mine");
    EXPECT_EQ(ReadWholeFile(Workspace() + "test.ini"),
              std::optional<std::string>("[Form1]\r\ndxButton3.Caption=Mine\r\n"));
    form6->close();
    // While the help window was open the main window was disabled. Closing it must enable it
    // again.
    EXPECT_TRUE(form1->isEnabled());
}

TEST_F(HelpWindow, TheHelpPageHasItsPicturesAndOpens) {
    for (const char* langue : {"en", "fr"}) {
        SCOPED_TRACE(langue);
        form1->Langue = langue;
        // dxButton15Click returns true once it has written Help.htm into the workspace, shown the
        // help window, disabled the main window and asked exactly once to open the page.
        ASSERT_TRUE(form6->dxButton15Click());
        const auto page = ReadWholeFile(Workspace() + "Help.htm");
        ASSERT_TRUE(page.has_value());
        // rfind from position 0 can only match at the start, so this checks that the page begins
        // with these bytes.
        EXPECT_EQ(page->rfind("\xEF\xBB\xBF<HTML><TITLE>Movarin help</TITLE>", 0), 0u);
        const QString text = QString::fromUtf8(page->data(), static_cast<qsizetype>(page->size()));
        EXPECT_EQ(text.contains(QString::fromUtf8("Fichiers d'entrée")),
                  std::string(langue) == "fr");
        // Each IMG src names a file in the workspace that must exist and be non-empty, and more
        // than 20 must be found.
        static const QRegularExpression image("<IMG [^>]*src=([^ >]+)>",
                                              QRegularExpression::CaseInsensitiveOption);
        int images = 0;
        for (const auto& m : image.globalMatch(text)) {
            const std::string file = Workspace() + S(m.captured(1));
            struct stat st;
            EXPECT_TRUE(::stat(file.c_str(), &st) == 0 && st.st_size > 0) << file;
            ++images;
        }
        EXPECT_GT(images, 20);
        // A capture is a picture of the control.
        EXPECT_EQ(ReadWholeFile(Workspace() + "Button1.bmp")->substr(0, 2), "BM");
        EXPECT_TRUE(form6->isVisible());
        EXPECT_FALSE(form1->isEnabled());
        ASSERT_EQ(opened.urls.size(), 1);
        EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(form1->TempRep + "Help.htm").toString());
        opened.urls.clear();
    }
}

TEST_F(HelpWindow, UninstallRemovesTheSettingsAndEndsWithoutSavingThem) {
    Registry registry;
    form1->show();
    // AnswerNextDialog queues the reply for the next modal box, so it is set before the click that
    // raises the box.
    AnswerNextDialog(QMessageBox::Ok);
    // Creates the EncodeEntryPath file and the settings key, which the uninstall below must
    // remove.
    form6->dxButton4Click();
    EXPECT_TRUE(FileExists(EncodeEntryPath()));
    EXPECT_TRUE(registry.keyExists(RegRoot::HKCU, kSettingsKey));

    // Uninstall asks first: No leaves everything in place.
    form6->show();
    AnswerNextDialog(QMessageBox::No);
    form6->dxButton3Click();
    EXPECT_TRUE(form6->Uninstall.isEmpty());
    EXPECT_TRUE(FileExists(EncodeEntryPath()));
    EXPECT_TRUE(form1->isVisible());

    // Yes is clicked from inside the question box. The Ok for the report box is queued first,
    // because the report appears only after the question closes.
    OnNextDialog([](QWidget* modal) {
        AnswerNextDialog(QMessageBox::Ok); // the report that follows
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
    });
    form6->dxButton3Click();
    // Only the Yes path sets Uninstall to Oui, hides the main window, removes both entries and
    // leaves the settings key without values.
    EXPECT_EQ(form6->Uninstall, "Oui");
    EXPECT_FALSE(form1->isVisible());
    EXPECT_FALSE(FileExists(EncodeEntryPath()));
    EXPECT_FALSE(FileExists(PlayEntryPath()));
    // The close handler did not write the settings back.
    EXPECT_TRUE(registry.valueNames(RegRoot::HKCU, kSettingsKey).empty());
}

TEST_F(HelpWindow, LinksOpenThePagesOfTheLanguage) {
    // pt_br is expected to give BR at the end of the product link.
    form1->Langue = "pt_br";
    form6->LabelURL2Click();
    form6->LabelURL5Click();
    form6->LabelURL1Click();
    // LabelURL4 opens a page chosen from its caption. The player caption opens one, the website
    // caption opens none, so five clicks give four URLs.
    form6->LabelURL4->setText("Download \"TCPMP\", the recommended player for your PDA");
    form6->LabelURL4Click();
    form6->LabelURL4->setText("Visit iRiver Website !");
    form6->LabelURL4Click();
    ASSERT_EQ(opened.urls.size(), 4);
    EXPECT_TRUE(opened.urls[0].endsWith("lang=BR"));
    EXPECT_TRUE(opened.urls[1].contains("donation_en"));
    EXPECT_TRUE(opened.urls[2].startsWith("mailto:"));
    EXPECT_TRUE(opened.urls[3].contains("tcpmp"));
}

TEST_F(HelpWindow, ADoubleClickOnTheCornerLabelExportsTheSources) {
    form1->show();
    QString title;
    AnswerNextDialog(QMessageBox::Ok, &title);
    // The double click on Label6 exports the sources under the home, and the title of the message
    // box that follows is captured.
    QTest::mouseDClick(form1->Label6, Qt::LeftButton);
    EXPECT_EQ(title, "Movarin");
    EXPECT_TRUE(FileExists(home->path("Sources_Movarin/app/lang/TForm6.cpp")));
    EXPECT_TRUE(FileExists(home->path("Sources_Movarin/Vera.ttf")));
}

#include "test_form6.moc"
