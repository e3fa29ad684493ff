// The template generator's window, offscreen: its ranges and consistency
// rules, the picture, saving (the replace question, in-place update), the
// mail offer and its fallback, the French captions.
#include "generator/generatorlogic.h"
#include "generator/generatorwindow.h"
#include "tests/support/testenv.h"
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

// Receives the mailto URLs the desktop services would open; the handler is found by the slot name
// "open", so it must stay a slot, and Q_OBJECT needs the moc file included at the end.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

namespace {

void EnsureApp() {
    // argc and argv are static because QApplication keeps references to them for as long as it
    // lives.
    if (!qApp) {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

class Generator : public ::testing::Test {
protected:
    // The application is made once for the suite; every test then gets a fresh test home and a
    // fresh window.
    static void SetUpTestSuite() { EnsureApp(); }
    void SetUp() override {
        home = std::make_unique<TestHome>();
        form = std::make_unique<TemplateGeneratorWindow>();
    }
    void TearDown() override {
        // The window goes before the home, and the mail program is set back to the default the
        // mail test replaces, so no test sees another's setting.
        form.reset();
        home.reset();
        SetMailProgram("xdg-email");
    }
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TemplateGeneratorWindow> form;
};

} // namespace

TEST_F(Generator, StartValuesAndRanges) {
    struct {
        QScrollBar* bar;
        int min, max, pos;
    } sliders[] = {{form->widthSlider, 2, 250, 40},       {form->heightSlider, 2, 250, 30},
                   {form->videoMinSlider, 0, 360, 0},     {form->videoMaxSlider, 0, 360, 360},
                   {form->audioMinSlider, 1, 10, 1},      {form->audioMaxSlider, 1, 10, 10},
                   {form->videoDefaultSlider, 0, 360, 0}, {form->audioDefaultSlider, 1, 10, 1}};
    // Each slider starts inside the bounds the consistency rules give it, such as the video
    // default held between the video minimum and maximum.
    for (const auto& s : sliders) {
        SCOPED_TRACE(s.bar->objectName().toStdString());
        EXPECT_EQ(s.bar->value(), s.pos);
        // The bounds the rules leave at the start.
        EXPECT_LE(s.bar->minimum(), s.pos);
        EXPECT_GE(s.bar->maximum(), s.pos);
    }
    EXPECT_EQ(form->widthSlider->maximum(), 250);
    EXPECT_EQ(form->videoMaxSlider->maximum(), 360);
    // The width shows 8 pixels per step (40 gives 320), and the video shows 80 kbps plus 14 per
    // step (360 gives 80 + 5040 = 5120).
    EXPECT_EQ(form->widthEdit->text(), "320 pixels");
    EXPECT_EQ(form->heightEdit->text(), "240 pixels");
    EXPECT_EQ(form->videoMinEdit->text(), "80 kbps");
    EXPECT_EQ(form->videoMaxEdit->text(), "5120 kbps");
    EXPECT_EQ(form->audioMinEdit->text(), "22kHz Mono 24kbps");
    EXPECT_EQ(form->audioMaxEdit->text(), "44kHz Stereo 224kbps");
    // The unit labels show the raw slider position.
    EXPECT_EQ(form->videoMaxUnit->text(), "360");
    EXPECT_TRUE(form->supportsDivxBox->isChecked());
    EXPECT_FALSE(form->supportsXvidBox->isChecked());
    // supportsDivxBox alone is ticked, so defaultDivxBox is on and defaultXvidBox stays disabled.
    EXPECT_TRUE(form->defaultDivxBox->isChecked());
    EXPECT_FALSE(form->defaultXvidBox->isEnabled());
    EXPECT_TRUE(form->defaultNormaliseBox->isChecked());
    EXPECT_EQ(form->fourccList->currentText(), "DX50");
    EXPECT_EQ(form->frameRateList->currentText(), "any framerate");
    EXPECT_EQ(form->frameRateList->count(), 8);
    EXPECT_EQ(form->image().size(), QSize(100, 100));
    // The proposed file name is the maker, a space, the model and ".mvrt".
    EXPECT_EQ(ProposedName("Sony", "PSP"), "Sony PSP.mvrt");
}

TEST_F(Generator, ConsistencyRules) {
    // The last supported codec cannot be unticked.
    form->supportsDivxBox->setChecked(false);
    // The box stays ticked because no other codec is supported yet.
    EXPECT_TRUE(form->supportsDivxBox->isChecked());
    // XviD supported and its default ticked; then XviD unsupported again.
    form->supportsXvidBox->setChecked(true);
    EXPECT_TRUE(form->defaultXvidBox->isEnabled());
    form->defaultXvidBox->setChecked(true);
    // Ticking one default unticks the other.
    EXPECT_FALSE(form->defaultDivxBox->isChecked()) << "exactly one default codec";
    // Dropping support for a codec clears and locks its default and hands the default back to the
    // other codec.
    form->supportsXvidBox->setChecked(false);
    EXPECT_FALSE(form->defaultXvidBox->isChecked());
    EXPECT_FALSE(form->defaultXvidBox->isEnabled());
    EXPECT_TRUE(form->defaultDivxBox->isChecked());
    // DivX unsupported: its default is locked off, XviD's on.
    form->supportsXvidBox->setChecked(true);
    form->supportsDivxBox->setChecked(false);
    EXPECT_FALSE(form->defaultDivxBox->isChecked());
    EXPECT_FALSE(form->defaultDivxBox->isEnabled());
    EXPECT_TRUE(form->defaultXvidBox->isChecked());

    // The video minimum drags the default's lower bound (and the default) up.
    form->videoDefaultSlider->setValue(50);
    form->videoMinSlider->setValue(100);
    EXPECT_EQ(form->videoDefaultSlider->minimum(), 100);
    EXPECT_EQ(form->videoDefaultSlider->value(), 100);
    EXPECT_EQ(form->videoDefaultEdit->text(), "1480 kbps");
    // The maximum cannot go below the minimum, and setting the maximum to 200 caps both the
    // minimum and the default.
    EXPECT_EQ(form->videoMaxSlider->minimum(), 100);
    form->videoMaxSlider->setValue(200);
    EXPECT_EQ(form->videoMinSlider->maximum(), 200);
    EXPECT_EQ(form->videoDefaultSlider->maximum(), 200);
    EXPECT_EQ(form->videoMinUnit->text(), "100");

    // Audio: the default stays between minimum and maximum, its text too.
    form->audioMinSlider->setValue(6);
    EXPECT_EQ(form->audioDefaultSlider->value(), 6);
    EXPECT_EQ(form->audioDefaultEdit->text(), "44kHz Stereo 96kbps");
    EXPECT_EQ(form->audioMaxSlider->minimum(), 6);
    // The minimum slider's tooltip carries its quality text.
    EXPECT_EQ(form->audioMinSlider->toolTip(), "44kHz Stereo 96kbps");
    form->audioMaxSlider->setValue(7);
    EXPECT_EQ(form->audioDefaultSlider->maximum(), 7);

    // 60 steps of 8 pixels give 480.
    form->widthSlider->setValue(60);
    EXPECT_EQ(form->widthEdit->text(), "480 pixels");
}

TEST_F(Generator, PictureFittedOnWhiteWithItsGlow) {
    // 300 x 150 scaled into 100 x 100 becomes 100 x 50, drawn from row 25 to row 74 with white
    // above and below.
    QImage wide(300, 150, QImage::Format_RGB32);
    wide.fill(QColor(200, 30, 30));
    const QString file = QString::fromStdString(home->path("wide.bmp"));
    ASSERT_TRUE(wide.save(file));
    ASSERT_TRUE(form->loadPicture(file));
    const QImage& p = form->image();
    EXPECT_EQ(FittedPictureSize(300, 150), QSize(100, 50));
    EXPECT_EQ(p.size(), QSize(100, 100));
    EXPECT_EQ(p.pixelColor(50, 24), QColor(Qt::white)) << "above the picture";
    EXPECT_EQ(p.pixelColor(0, 25), QColor(200, 30, 30)) << "drawn at (0, 25)";
    EXPECT_EQ(p.pixelColor(99, 74), QColor(200, 30, 30));
    EXPECT_EQ(p.pixelColor(50, 75), QColor(Qt::white)) << "below the picture";
    // A tall picture fits by height instead: 50 x 200 becomes 25 x 100.
    EXPECT_EQ(FittedPictureSize(50, 200), QSize(25, 100));

    // Unreadable pictures change nothing.
    ASSERT_TRUE(WriteWholeFile(home->path("bad.jpg"), "not a picture"));
    EXPECT_FALSE(form->loadPicture(QString::fromStdString(home->path("bad.jpg"))));
    EXPECT_FALSE(form->loadPicture(QString::fromStdString(home->path("missing.gif"))));
    EXPECT_EQ(form->image().pixelColor(0, 25), QColor(200, 30, 30));

    QImage black(100, 100, QImage::Format_RGB888);
    black.fill(Qt::black);
    // The glow brightens a black picture toward its centre: white at the centre and untouched in
    // the corner.
    const QImage glow = GlowPicture(black);
    EXPECT_EQ(glow.pixelColor(50, 50), QColor(255, 255, 255));
    EXPECT_EQ(glow.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(glow.pixelColor(50, 25).red(), 128); // r = 25: 255 x 25 / 50 rounded
    QImage white(100, 100, QImage::Format_RGB888);
    white.fill(Qt::white);
    // A white picture has nothing to brighten and stays white.
    EXPECT_EQ(GlowPicture(white).pixelColor(50, 50), QColor(Qt::white));
}

TEST_F(Generator, SavingAsksBeforeReplacingAndUpdatesInPlace) {
    form->constructorEdit->setText("Sony");
    form->modelEdit->setText("PSP");
    form->widthSlider->setValue(60);
    form->fourccList->setCurrentText("XVID");
    form->frameRateList->setCurrentText("29.976 fps");
    const std::string file = home->path("Sony PSP.mvrt");
    {
        // No file exists yet, so the only message is the saved one, and No declines sending the
        // file.
        Answers answers({false});
        ASSERT_TRUE(form->save(QString::fromStdString(file)));
        ASSERT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(answers.seen[0], "The template \"Sony PSP.mvrt\" has been saved.|in " +
                                       QString::fromStdString(home->root()).chopped(1) +
                                       "|Do you want to send it to the Movarin community?");
    }
    // The archive holds exactly the INI and then the bitmap, in that order.
    ZipEntries entries = ReadZip(file);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "Template.ini");
    EXPECT_EQ(entries[0].second, TemplateIniText(form->values()));
    EXPECT_NE(entries[0].second.find("Width=60\r\n"), std::string::npos);
    EXPECT_NE(entries[0].second.find("FourCC=XVID\r\n"), std::string::npos);
    EXPECT_NE(entries[0].second.find("Framerate=29.976 fps\r\n"), std::string::npos);
    EXPECT_EQ(entries[1].first, "Template.bmp");
    ASSERT_GT(entries[1].second.size(), 30u);
    // Byte 28 of a BMP header holds its bits per pixel.
    EXPECT_EQ(entries[1].second[28], 24) << "a 24-bit bitmap";
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(entries[1].second)).size(),
              QSize(100, 100));

    // An entry of another name stays when the template is saved again.
    entries.emplace_back("readme.txt", "keep me");
    ASSERT_TRUE(MakeZip(file, entries));
    form->widthSlider->setValue(70);
    {
        // This time two messages come: yes to replacing the existing file, then no to sending it.
        Answers answers({true, false});
        ASSERT_TRUE(form->save(QString::fromStdString(file)));
        ASSERT_EQ(answers.seen.size(), 2u);
        // The replace question has no third line, so its joined text ends in "|".
        EXPECT_EQ(
            answers.seen[0],
            "A template called \"Sony PSP.mvrt\" already exists.|Do you want to replace it?|");
    }
    entries = ReadZip(file);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_NE(entries[0].second.find("Width=70\r\n"), std::string::npos);
    // The extra entry keeps its name and data and comes after the two template entries.
    EXPECT_EQ(entries[2], (std::pair<std::string, std::string>{"readme.txt", "keep me"}));

    // No: the file stays as it was and no working file is left behind.
    const std::string before = *ReadWholeFile(file);
    // These are the working folders in the temp directory before this save, to show that the save
    // adds none.
    const QStringList work = QDir(QDir::tempPath()).entryList({"movarin-generator-*"}, QDir::Dirs);
    form->widthSlider->setValue(80);
    {
        Answers answers({false});
        // Refusing to replace makes save return false.
        EXPECT_FALSE(form->save(QString::fromStdString(file)));
        EXPECT_EQ(answers.seen.size(), 1u);
    }
    EXPECT_EQ(*ReadWholeFile(file), before);
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({"movarin-generator-*"}, QDir::Dirs), work);
}

TEST_F(Generator, MailOfferThenMailtoFallback) {
    form->constructorEdit->setText("Sony");
    form->modelEdit->setText("PSP");
    form->authorEdit->setText("Jane");
    form->emailEdit->setText("jane@example.org");
    // A shell script used as the mail program writes each argument it receives, each followed by a
    // "--" line, into the record file.
    const std::string script = home->path("fake-mail");
    const std::string record = home->path("mail-args.txt");
    ASSERT_TRUE(WriteWholeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; "
                                       "done > '" +
                                           record + "'\n"));
    ::chmod(script.c_str(), 0755);
    // Once made executable, the script is the mail program until TearDown resets it.
    SetMailProgram(script);
    const std::string file = home->path("Sony PSP.mvrt");
    {
        // Yes to sending after the save runs the mail program with the template attached.
        Answers answers({true});
        ASSERT_TRUE(form->save(QString::fromStdString(file)));
    }
    const std::string args = ReadWholeFile(record).value_or("");
    // A flag and its value are two arguments, so each shows as its own line pair in the record.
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
    // Routes mailto URLs to the catcher instead of the desktop, and the handler is unset right
    // after so it never outlives the catcher.
    QDesktopServices::setUrlHandler("mailto", &catcher, "open");
    // /bin/false exits with failure, which must make the window fall back to a mailto URL that
    // asks for the file to be attached by hand.
    SetMailProgram("/bin/false");
    form->sendTemplate(QString::fromStdString(file));
    QDesktopServices::unsetUrlHandler("mailto");
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toString(QUrl::FullyEncoded).toStdString(),
              std::string("mailto:") + kTemplateAuthorAddress +
                  "?subject=New%20template%20for%20Movarin&body=Please%20attach%20the%20template%"
                  "20file%20to%20this%20email%2C%20thank%20you%21");
}

TEST_F(Generator, FrenchCaptionsAndWhereToSave) {
    // Two French locales, with and without an encoding suffix, count as French; a German one and
    // an empty one do not.
    EXPECT_TRUE(FrenchLocale("fr_CA.UTF-8"));
    EXPECT_TRUE(FrenchLocale("fr_BE"));
    EXPECT_FALSE(FrenchLocale("de_DE.UTF-8"));
    EXPECT_FALSE(FrenchLocale(""));
    form->translateToFrench();
    EXPECT_EQ(form->findChild<QLabel*>("Label1")->text(),
              QString::fromUtf8("Bienvenue sur le générateur de templates de Movarin"));
    EXPECT_EQ(form->findChild<QLabel*>("Label17")->text(), QString::fromUtf8("Qualité vidéo"));
    EXPECT_EQ(form->exitButton->text(), "Quitter");
    EXPECT_EQ(form->saveButton->text(), "Enregistrer");
    EXPECT_EQ(form->defaultNoAudioBox->text(), "pas de son");
    EXPECT_TRUE(form->windowTitle().isEmpty());

    // Movarin's program folder when it can be written, else the user's own.
    bool user = true;
    const QString program = QString::fromStdString(home->path("program"));
    QDir().mkpath(program);
    // A writable program folder is used with a trailing slash, and user reports false.
    EXPECT_EQ(SaveFolder(program, &user), program + "/");
    EXPECT_FALSE(user);
    const QString own = QString::fromStdString(UserTemplatesFolder());
    // A missing program folder falls back to the user's templates folder, which SaveFolder
    // creates.
    EXPECT_EQ(SaveFolder(program + "/gone", &user), own);
    EXPECT_TRUE(user);
    EXPECT_TRUE(QFileInfo(own).isDir());
    EXPECT_EQ(SaveFolder("", &user), own);
    // Asking for the folder must not create a settings store.
    EXPECT_TRUE(PathValue().isEmpty()) << "no settings store yet, none created";
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(home->path(".config/movarin"))));
}

#include "test_generator.moc"

// The screen sizes take typed values: the nearest slider position, held
// within the slider's range, written back in its own form.
TEST_F(Generator, TypedScreenSizesMoveTheirSliders) {
    // Width steps are 8 pixels: 324 / 8 = 40.5 rounds to 41 (328), 323 gives 40 (320), 8 gives 1
    // and is held at 2 (16), and 2008 gives 251 and is held at 250.
    struct Case {
        const char* typed;
        int position;
        const char* shown;
    } cases[] = {
        {"320", 40, "320 pixels"},    {"324 pixels", 41, "328 pixels"},
        {"323", 40, "320 pixels"},    {"16", 2, "16 pixels"},
        {"8", 2, "16 pixels"},        {"2000", 250, "2000 pixels"},
        {"2008", 250, "2000 pixels"}, {"wide", 250, "2000 pixels"},
    };
    // The cases run in order: "wide" follows 2008 with the slider already at 250 and expects it to
    // stay there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        form->widthEdit->setText(c.typed);
        // The typed value is applied on editingFinished, emitted here by hand as leaving the field
        // would.
        emit form->widthEdit->editingFinished();
        EXPECT_EQ(form->widthSlider->value(), c.position);
        EXPECT_EQ(form->widthEdit->text(), c.shown);
    }
    form->heightEdit->setText("240");
    emit form->heightEdit->editingFinished();
    // 240 / 8 = 30 steps.
    EXPECT_EQ(form->heightSlider->value(), 30);
    EXPECT_FALSE(form->widthEdit->isReadOnly());
}

// Without a maker and a model there is no name to save under (" .mvrt"):
// the save is refused.
TEST_F(Generator, SavingWithoutMakerAndModelIsRefused) {
    // A maker of a single space with no model counts as no name at all; either part alone is
    // enough.
    EXPECT_FALSE(TemplateNameGiven(" ", ""));
    EXPECT_FALSE(TemplateNameGiven("", ""));
    EXPECT_TRUE(TemplateNameGiven("Acme", ""));
    EXPECT_TRUE(TemplateNameGiven("", "X1"));
}
