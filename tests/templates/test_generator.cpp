// The template generator's window, offscreen: its ranges and consistency
// rules, the picture, saving (the replace question, in-place update), the
// mail offer and its fallback, the French captions.
#include "generator/TGeneratorForm.h"
#include "generator/generatorlogic.h"
#include "tests/support/testenv.h"
#include "tests/support/windowapp.h"
#include "tests/templates/answers.h"
#include "tests/templates/templatezip.h"

#include "common/fileio.h"
#include "platform/mail.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

namespace {

class Generator : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    void SetUp() override {
        home = std::make_unique<TestHome>();
        form = std::make_unique<TGeneratorForm>();
    }
    void TearDown() override {
        form.reset();
        home.reset();
        SetMailProgram("xdg-email");
    }
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TGeneratorForm> form;
};

} // namespace

TEST_F(Generator, StartValuesAndRanges) {
    struct {
        QScrollBar* bar;
        int min, max, pos;
    } sliders[] = {{form->sScrollBar5, 2, 250, 40}, {form->sScrollBar6, 2, 250, 30},
                   {form->sScrollBar1, 0, 360, 0},  {form->sScrollBar2, 0, 360, 360},
                   {form->sScrollBar3, 1, 10, 1},   {form->sScrollBar4, 1, 10, 10},
                   {form->sScrollBar7, 0, 360, 0},  {form->sScrollBar8, 1, 10, 1}};
    for (const auto& s : sliders) {
        SCOPED_TRACE(s.bar->objectName().toStdString());
        EXPECT_EQ(s.bar->value(), s.pos);
        // The bounds the rules leave at the start.
        EXPECT_LE(s.bar->minimum(), s.pos);
        EXPECT_GE(s.bar->maximum(), s.pos);
    }
    EXPECT_EQ(form->sScrollBar5->maximum(), 250);
    EXPECT_EQ(form->sScrollBar2->maximum(), 360);
    EXPECT_EQ(form->sEdit5->text(), "320 pixels");
    EXPECT_EQ(form->sEdit6->text(), "240 pixels");
    EXPECT_EQ(form->sEdit1->text(), "80 kbps");
    EXPECT_EQ(form->sEdit2->text(), "5120 kbps");
    EXPECT_EQ(form->sEdit3->text(), "22kHz Mono 24kbps");
    EXPECT_EQ(form->sEdit4->text(), "44kHz Stereo 224kbps");
    EXPECT_EQ(form->Label27->text(), "360");
    EXPECT_TRUE(form->sCheckBox1->isChecked());
    EXPECT_FALSE(form->sCheckBox2->isChecked());
    EXPECT_TRUE(form->sCheckBox7->isChecked());
    EXPECT_FALSE(form->sCheckBox8->isEnabled());
    EXPECT_TRUE(form->sCheckBox12->isChecked());
    EXPECT_EQ(form->sComboBox1->currentText(), "DX50");
    EXPECT_EQ(form->sComboBox2->currentText(), "any framerate");
    EXPECT_EQ(form->sComboBox2->count(), 8);
    EXPECT_EQ(form->image().size(), QSize(100, 100));
    EXPECT_EQ(NomPropose("Sony", "PSP"), "Sony PSP.mvrt");
}

TEST_F(Generator, ConsistencyRules) {
    // The last supported codec cannot be unticked.
    form->sCheckBox1->setChecked(false);
    EXPECT_TRUE(form->sCheckBox1->isChecked());
    // XviD supported and its default ticked; then XviD unsupported again.
    form->sCheckBox2->setChecked(true);
    EXPECT_TRUE(form->sCheckBox8->isEnabled());
    form->sCheckBox8->setChecked(true);
    EXPECT_FALSE(form->sCheckBox7->isChecked()) << "exactly one default codec";
    form->sCheckBox2->setChecked(false);
    EXPECT_FALSE(form->sCheckBox8->isChecked());
    EXPECT_FALSE(form->sCheckBox8->isEnabled());
    EXPECT_TRUE(form->sCheckBox7->isChecked());
    // DivX unsupported: its default is locked off, XviD's on.
    form->sCheckBox2->setChecked(true);
    form->sCheckBox1->setChecked(false);
    EXPECT_FALSE(form->sCheckBox7->isChecked());
    EXPECT_FALSE(form->sCheckBox7->isEnabled());
    EXPECT_TRUE(form->sCheckBox8->isChecked());

    // The video minimum drags the default's lower bound (and the default) up.
    form->sScrollBar7->setValue(50);
    form->sScrollBar1->setValue(100);
    EXPECT_EQ(form->sScrollBar7->minimum(), 100);
    EXPECT_EQ(form->sScrollBar7->value(), 100);
    EXPECT_EQ(form->sEdit7->text(), "1480 kbps");
    EXPECT_EQ(form->sScrollBar2->minimum(), 100);
    form->sScrollBar2->setValue(200);
    EXPECT_EQ(form->sScrollBar1->maximum(), 200);
    EXPECT_EQ(form->sScrollBar7->maximum(), 200);
    EXPECT_EQ(form->Label26->text(), "100");

    // Audio: the default stays between minimum and maximum, its text too.
    form->sScrollBar3->setValue(6);
    EXPECT_EQ(form->sScrollBar8->value(), 6);
    EXPECT_EQ(form->sEdit8->text(), "44kHz Stereo 96kbps");
    EXPECT_EQ(form->sScrollBar4->minimum(), 6);
    EXPECT_EQ(form->sScrollBar3->toolTip(), "44kHz Stereo 96kbps");
    form->sScrollBar4->setValue(7);
    EXPECT_EQ(form->sScrollBar8->maximum(), 7);

    form->sScrollBar5->setValue(60);
    EXPECT_EQ(form->sEdit5->text(), "480 pixels");
}

TEST_F(Generator, PictureFittedOnWhiteWithItsGlow) {
    QImage wide(300, 150, QImage::Format_RGB32);
    wide.fill(QColor(200, 30, 30));
    const QString file = QString::fromStdString(home->path("wide.bmp"));
    ASSERT_TRUE(wide.save(file));
    ASSERT_TRUE(form->ChargerImage(file));
    const QImage& p = form->image();
    EXPECT_EQ(TailleAjustee(300, 150), QSize(100, 50));
    EXPECT_EQ(p.size(), QSize(100, 100));
    EXPECT_EQ(p.pixelColor(50, 24), QColor(Qt::white)) << "above the picture";
    EXPECT_EQ(p.pixelColor(0, 25), QColor(200, 30, 30)) << "drawn at (0, 25)";
    EXPECT_EQ(p.pixelColor(99, 74), QColor(200, 30, 30));
    EXPECT_EQ(p.pixelColor(50, 75), QColor(Qt::white)) << "below the picture";
    EXPECT_EQ(TailleAjustee(50, 200), QSize(25, 100));

    // Unreadable pictures change nothing.
    ASSERT_TRUE(WriteWholeFile(home->path("bad.jpg"), "not a picture"));
    EXPECT_FALSE(form->ChargerImage(QString::fromStdString(home->path("bad.jpg"))));
    EXPECT_FALSE(form->ChargerImage(QString::fromStdString(home->path("missing.gif"))));
    EXPECT_EQ(form->image().pixelColor(0, 25), QColor(200, 30, 30));

    QImage black(100, 100, QImage::Format_RGB888);
    black.fill(Qt::black);
    const QImage glow = ImageLueur(black);
    EXPECT_EQ(glow.pixelColor(50, 50), QColor(255, 255, 255));
    EXPECT_EQ(glow.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(glow.pixelColor(50, 25).red(), 128); // r = 25: 255 x 25 / 50 rounded
    QImage white(100, 100, QImage::Format_RGB888);
    white.fill(Qt::white);
    EXPECT_EQ(ImageLueur(white).pixelColor(50, 50), QColor(Qt::white));
}

TEST_F(Generator, SavingAsksBeforeReplacingAndUpdatesInPlace) {
    form->sEdit9->setText("Sony");
    form->sEdit10->setText("PSP");
    form->sScrollBar5->setValue(60);
    form->sComboBox1->setCurrentText("XVID");
    form->sComboBox2->setCurrentText("29.976 fps");
    const std::string file = home->path("Sony PSP.mvrt");
    {
        Answers answers({false});
        ASSERT_TRUE(form->Enregistrer(QString::fromStdString(file)));
        ASSERT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(answers.seen[0], "The template \"Sony PSP.mvrt\" has been saved.|in " +
                                       QString::fromStdString(home->root()).chopped(1) +
                                       "|Do you want to send it to the Movarin community?");
    }
    ZipEntries entries = ReadZip(file);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "Template.ini");
    EXPECT_EQ(entries[0].second, TexteTemplateIni(form->Valeurs()));
    EXPECT_NE(entries[0].second.find("Width=60\r\n"), std::string::npos);
    EXPECT_NE(entries[0].second.find("FourCC=XVID\r\n"), std::string::npos);
    EXPECT_NE(entries[0].second.find("Framerate=29.976 fps\r\n"), std::string::npos);
    EXPECT_EQ(entries[1].first, "Template.bmp");
    ASSERT_GT(entries[1].second.size(), 30u);
    EXPECT_EQ(entries[1].second[28], 24) << "a 24-bit bitmap";
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(entries[1].second)).size(),
              QSize(100, 100));

    // An entry of another name stays when the template is saved again.
    entries.emplace_back("readme.txt", "keep me");
    ASSERT_TRUE(MakeZip(file, entries));
    form->sScrollBar5->setValue(70);
    {
        Answers answers({true, false});
        ASSERT_TRUE(form->Enregistrer(QString::fromStdString(file)));
        ASSERT_EQ(answers.seen.size(), 2u);
        EXPECT_EQ(
            answers.seen[0],
            "A template called \"Sony PSP.mvrt\" already exists.|Do you want to replace it?|");
    }
    entries = ReadZip(file);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_NE(entries[0].second.find("Width=70\r\n"), std::string::npos);
    EXPECT_EQ(entries[2], (std::pair<std::string, std::string>{"readme.txt", "keep me"}));

    // No: the file stays as it was and no working file is left behind.
    const std::string before = *ReadWholeFile(file);
    const QStringList work = QDir(QDir::tempPath()).entryList({"movarin-generator-*"}, QDir::Dirs);
    form->sScrollBar5->setValue(80);
    {
        Answers answers({false});
        EXPECT_FALSE(form->Enregistrer(QString::fromStdString(file)));
        EXPECT_EQ(answers.seen.size(), 1u);
    }
    EXPECT_EQ(*ReadWholeFile(file), before);
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({"movarin-generator-*"}, QDir::Dirs), work);
}

TEST_F(Generator, MailOfferThenMailtoFallback) {
    form->sEdit9->setText("Sony");
    form->sEdit10->setText("PSP");
    form->sEdit11->setText("Jane");
    form->sEdit12->setText("jane@example.org");
    const std::string script = home->path("fake-mail");
    const std::string record = home->path("mail-args.txt");
    ASSERT_TRUE(WriteWholeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; "
                                       "done > '" +
                                           record + "'\n"));
    ::chmod(script.c_str(), 0755);
    SetMailProgram(script);
    const std::string file = home->path("Sony PSP.mvrt");
    {
        Answers answers({true});
        ASSERT_TRUE(form->Enregistrer(QString::fromStdString(file)));
    }
    const std::string args = ReadWholeFile(record).value_or("");
    EXPECT_NE(args.find("--subject\n--\nHey! I've made a template for Movarin!\n--\n"),
              std::string::npos)
        << args;
    EXPECT_NE(args.find("--attach\n--\n" + file + "\n--\n"), std::string::npos) << args;
    EXPECT_NE(args.find(std::string(kTemplateAuthorAddress) + "\n--\n"), std::string::npos);
    EXPECT_NE(args.find("Dear Movarin author,\n\nI just made a great template file for the "
                        "\"Sony PSP\" device and attached it to this email.\n"),
              std::string::npos)
        << args;
    EXPECT_NE(args.find("Bye\n\nJane\njane@example.org\n"), std::string::npos) << args;

    // A mail program that fails or is missing: the mailto address instead.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("mailto", &catcher, "open");
    SetMailProgram("/bin/false");
    form->EnvoyerTemplate(QString::fromStdString(file));
    QDesktopServices::unsetUrlHandler("mailto");
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toString(QUrl::FullyEncoded).toStdString(),
              std::string("mailto:") + kTemplateAuthorAddress +
                  "?subject=New%20template%20for%20Movarin&body=Please%20attach%20the%20template%"
                  "20file%20to%20this%20email%2C%20thank%20you%21");
}

TEST_F(Generator, FrenchCaptionsAndWhereToSave) {
    EXPECT_TRUE(LocaleFrancaise("fr_CA.UTF-8"));
    EXPECT_TRUE(LocaleFrancaise("fr_BE"));
    EXPECT_FALSE(LocaleFrancaise("de_DE.UTF-8"));
    EXPECT_FALSE(LocaleFrancaise(""));
    form->Traduire();
    EXPECT_EQ(form->findChild<QLabel*>("Label1")->text(),
              QString::fromUtf8("Bienvenue sur le générateur de templates de Movarin"));
    EXPECT_EQ(form->findChild<QLabel*>("Label17")->text(), QString::fromUtf8("Qualité vidéo"));
    EXPECT_EQ(form->sBitBtn1->text(), "Quitter");
    EXPECT_EQ(form->sBitBtn2->text(), "Enregistrer");
    EXPECT_EQ(form->sCheckBox13->text(), "pas de son");
    EXPECT_TRUE(form->windowTitle().isEmpty());

    // Movarin's program folder when it can be written, else the user's own.
    bool user = true;
    const QString program = QString::fromStdString(home->path("program"));
    QDir().mkpath(program);
    EXPECT_EQ(DossierEnregistrement(program, &user), program + "/");
    EXPECT_FALSE(user);
    const QString own = QString::fromStdString(DossierTemplatesUtilisateur());
    EXPECT_EQ(DossierEnregistrement(program + "/gone", &user), own);
    EXPECT_TRUE(user);
    EXPECT_TRUE(QFileInfo(own).isDir());
    EXPECT_EQ(DossierEnregistrement("", &user), own);
    EXPECT_TRUE(ValeurPath().isEmpty()) << "no settings store yet, none created";
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(home->path(".config/movarin"))));
}

#include "test_generator.moc"

// The screen sizes take typed values: the nearest slider position, held
// within the slider's range, written back in its own form.
TEST_F(Generator, TypedScreenSizesMoveTheirSliders) {
    struct Case {
        const char* typed;
        int position;
        const char* shown;
    } cases[] = {
        {"320", 40, "320 pixels"},   {"324 pixels", 41, "328 pixels"},
        {"323", 40, "320 pixels"},   {"16", 2, "16 pixels"},
        {"8", 2, "16 pixels"},       {"2000", 250, "2000 pixels"},
        {"2008", 250, "2000 pixels"}, {"wide", 250, "2000 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        form->sEdit5->setText(c.typed);
        emit form->sEdit5->editingFinished();
        EXPECT_EQ(form->sScrollBar5->value(), c.position);
        EXPECT_EQ(form->sEdit5->text(), c.shown);
    }
    form->sEdit6->setText("240");
    emit form->sEdit6->editingFinished();
    EXPECT_EQ(form->sScrollBar6->value(), 30);
    EXPECT_FALSE(form->sEdit5->isReadOnly());
}

// Without a maker and a model there is no name to save under (" .mvrt"):
// the save is refused.
TEST_F(Generator, SavingWithoutMakerAndModelIsRefused) {
    EXPECT_FALSE(NomTemplateDonne(" ", ""));
    EXPECT_FALSE(NomTemplateDonne("", ""));
    EXPECT_TRUE(NomTemplateDonne("Acme", ""));
    EXPECT_TRUE(NomTemplateDonne("", "X1"));
}
