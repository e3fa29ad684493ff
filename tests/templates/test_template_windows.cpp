// The chooser's template strip and applying a template in the main window,
// offscreen, with real template files in the user's templates folder.
#include "tests/options/formfixture.h"
#include "tests/templates/templatezip.h"

#include "app/devices/imagebutton.h"
#include "app/devices/templatepicture.h"
#include "common/fileio.h"
#include "platform/registry.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>

namespace {

// Makes sure the user's templates folder exists, since the tests write files straight into it.
std::string UserTemplates() {
    const std::string folder = UserTemplatesFolder();
    QDir().mkpath(QString::fromStdString(folder));
    return folder;
}

void Hover(QWidget* widget) {
    // Sends an enter event directly, since no real pointer moves over an offscreen window.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(widget, &enter);
}

void Move(QWidget* widget, int x) {
    // A move to (x, 10) in the widget's own coordinates, with no button held.
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 10), QPointF(x, 10), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// A template INI in slider steps: 24 x 18 steps of 8 pixels is 192 x 144; the codec, B-frames,
// frame rate, FourCC and preload lines are what the click test checks.
const std::string kPsp = Ini({"[Resolution]",
                              "Width=24",
                              "Height=18",
                              "ExternalScreen=1",
                              "[Video Quality]",
                              "Min=10",
                              "Max=60",
                              "[Audio Quality]",
                              "Min=3",
                              "Max=8",
                              "[Default Quality Settings]",
                              "Video=40",
                              "Audio=5",
                              "[Supported Video Options]",
                              "DivX=0",
                              "XviD=1",
                              "B-Frames=1",
                              "Framerate=25.000 fps",
                              "[Default Video Settings]",
                              "DivX=0",
                              "XviD=1",
                              "B-Frames=1",
                              "2-pass=1",
                              "[Compatibility]",
                              "FourCC=XVID",
                              "AudioPreload=1"});

} // namespace

using TemplateStrip = FormTest;

TEST(TemplatePicture, DecodedScaledToTheButtonOrRefusedOnItsHeader) {
    // Encodes a plain w x h picture as BMP bytes in memory.
    auto bitmap = [](int w, int h) {
        QImage image(w, h, QImage::Format_RGB888);
        image.fill(Qt::blue);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return buffer.data();
    };
    struct Case {
        int w, h;
        QSize shown; // empty: refused
    } cases[] = {
        {60, 60, {60, 60}},    {100, 100, {100, 100}}, {400, 400, {100, 100}},
        {400, 200, {100, 50}}, {401, 10, {}},          {10, 401, {}},
    };
    // Pictures up to 100 x 100 are shown as they are, larger ones are scaled to fit 100 keeping
    // their shape (400 x 200 gives 100 x 50), and 401 on either side is refused.
    for (const Case& c : cases) {
        const QImage image = DecodeTemplatePicture(bitmap(c.w, c.h));
        if (c.shown.isEmpty())
            EXPECT_TRUE(image.isNull()) << c.w << " x " << c.h;
        else
            EXPECT_EQ(image.size(), c.shown) << c.w << " x " << c.h;
    }
    // Only 1200 bytes, but the header declares 5700 x 5700, which must be refused like any other
    // size over 400.
    EXPECT_TRUE(
        DecodeTemplatePicture(QByteArray::fromStdString(BitmapHeader(5700, 5700))).isNull());
    EXPECT_TRUE(DecodeTemplatePicture("not a picture").isNull());
}

TEST_F(TemplateStrip, LayoutHoverAndScrolling) {
    const std::string folder = UserTemplates();
    ASSERT_TRUE(MakeTemplate(folder + "Zed.mvrt", kPsp));
    // A template with no picture still gets a button, with an empty picture.
    ASSERT_TRUE(MakeZip(folder + "alpha.mvrt", {{"Template.ini", kPsp}})); // no picture
    ASSERT_TRUE(MakeTemplate(folder + "Mid.mvrt", kPsp));
    chooser->loadTemplates();
    // Loading counts the templates but makes no buttons yet.
    ASSERT_EQ(chooser->templateCount, 3);
    // The buttons wait for the strip to be shown.
    EXPECT_TRUE(chooser->templateButtons.empty());

    chooser->openMainPage(673);
    EXPECT_EQ(chooser->height(), 324);
    EXPECT_EQ(chooser->dontShowAgainBox->y(), 248);
    EXPECT_EQ(chooser->moreTemplatesLink->y(), 240);
    EXPECT_TRUE(chooser->TemplateFrame->isVisible());
    EXPECT_EQ(chooser->TemplateFrame->width(), 633);
    // The strip waits behind "Templates List" for the mouse.
    EXPECT_FALSE(chooser->TemplateStrip->isVisible());
    EXPECT_TRUE(chooser->templatesCaption->isVisible());
    EXPECT_TRUE(chooser->templateButtons.empty());
    // Moving over the caption swaps it for the strip, and only then are the buttons made.
    Move(chooser->templatesCaption, 20);
    EXPECT_TRUE(chooser->TemplateStrip->isVisible());
    EXPECT_FALSE(chooser->templatesCaption->isVisible());

    ASSERT_EQ(chooser->templateButtons.size(), 3u);
    // Sorted without regard to case: a case-sensitive order would put "alpha" after "Zed".
    const char* names[] = {"alpha", "Mid", "Zed"};
    for (int n = 1; n <= 3; ++n) {
        QPushButton* b = chooser->templateButtons[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(b->toolTip(), names[n - 1]);
        EXPECT_EQ(b->objectName(), QString("ImTempl%1").arg(n));
        // Buttons sit 160 apart from x = 400; each caption starts 24 to the left and is 148 wide,
        // so it is centred on its 100-wide button.
        EXPECT_EQ(b->geometry(), QRect(n * 160 + 240, 15, 100, 100));
        QLabel* l = chooser->templateCaptions[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(l->text(), names[n - 1]);
        EXPECT_EQ(l->geometry(), QRect(n * 160 + 216, 112, 148, 28));
    }
    // alpha has no bitmap, so its picture is empty.
    EXPECT_TRUE(AsImage(chooser->templateButtons[0])->picture().isNull());
    EXPECT_FALSE(AsImage(chooser->templateButtons[1])->picture().isNull());
    EXPECT_EQ(chooser->TemplateStrip->width(), 3 * 160 + 240 + 400);

    Hover(chooser->templateButtons[1]);
    // Hovering a button puts its template name into the chooser's title.
    EXPECT_EQ(chooser->windowTitle(), "Select Your Target Device Below :  Mid");
    // The glow of the hovered picture: its centre brightened.
    const ImageButton* mid = AsImage(chooser->templateButtons[1]);
    EXPECT_EQ(mid->rollover().size(), mid->picture().size());
    EXPECT_NE(mid->rollover().pixelColor(50, 50), mid->picture().pixelColor(50, 50));
    // left = x * (633 - W) div W, W = 3 x 160 + 800, x in strip coordinates.
    Move(chooser->TemplateStrip, 560);
    EXPECT_EQ(chooser->TemplateStrip->x(), 560 * (633 - 1280) / 1280);
    // A move inside the third button at x = 10 is 730 in strip coordinates, giving -472310 / 1280,
    // truncated to -368.
    Move(chooser->templateButtons[2], 10);
    EXPECT_EQ(chooser->TemplateStrip->x(), (10 + 720) * (633 - 1280) / 1280);

    // The Archos page hides the strip.
    chooser->archosButton->click();
    EXPECT_FALSE(chooser->TemplateFrame->isVisible());
}

TEST_F(TemplateStrip, ClickAppliesEveryFieldAndRestoresApplyItAgain) {
    ASSERT_TRUE(MakeTemplate(UserTemplates() + "Sony PSP.mvrt", kPsp));
    chooser->loadTemplates();
    // A device is chosen, an input queued and the form disabled, so the click's effect on each can
    // be seen.
    choose("PDA");
    form->chosenInputs->addItem("/videos/clip.avi");
    form->setEnabled(false);
    chooser->openMainPage(673);
    Move(chooser->templatesCaption, 20);
    chooser->templateButtons[0]->click();

    // Applying hides the chooser, enables the form again and empties the queued inputs.
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(form->chosenInputs->count(), 0);
    EXPECT_EQ(form->Device, "Sony PSP");
    EXPECT_EQ(form->DevFile, "Sony PSP");
    // The device name is also stored under the settings key.
    Registry reg;
    EXPECT_EQ(reg.getString(RegRoot::HKCU, kSettingsKey, "Device"), "Sony PSP");
    EXPECT_EQ(form->deviceCaption->text(), "Select Your Target Device Below :  Sony PSP");
    // Width=24 and Height=18 in 8-pixel steps.
    EXPECT_EQ(form->LMax, 192);
    EXPECT_EQ(form->HMax, 144);
    EXPECT_EQ(form->outputWidth, "192");
    EXPECT_EQ(form->videoQualitySlider->minimum(), 10);
    EXPECT_EQ(form->videoQualitySlider->maximum(), 60);
    EXPECT_EQ(form->videoQualitySlider->value(), 40);
    EXPECT_EQ(form->audioQualitySlider->minimum(), 3);
    EXPECT_EQ(form->audioQualitySlider->maximum(), 8);
    EXPECT_EQ(form->audioQualitySlider->value(), 5);
    // A template frame rate fixes the rate and locks both its box and its field.
    EXPECT_TRUE(form->fixedRateBox->isChecked());
    EXPECT_FALSE(form->fixedRateBox->isEnabled());
    EXPECT_EQ(form->frameRateEdit->text(), "25.000");
    EXPECT_FALSE(form->frameRateEdit->isEnabled());
    // XviD=1 with DivX=0 locks the codec on, and B-Frames and 2-pass come from the template's
    // defaults.
    EXPECT_TRUE(form->xvidBox->isChecked());
    EXPECT_FALSE(form->xvidBox->isEnabled());
    EXPECT_TRUE(form->bFramesBox->isChecked());
    EXPECT_TRUE(form->twoPassBox->isChecked());
    EXPECT_EQ(form->DevFourCC, "XVID");
    EXPECT_TRUE(form->DevPreload);
    // An external screen shows the choice-1 button at once.
    EXPECT_FALSE(form->resolutionButton1->isHidden());
    EXPECT_TRUE(form->resolutionButton0->isHidden());
    EXPECT_FALSE(AsImage(form->devicePictureButton)->picture().isNull());

    // A restore (as at start-up) applies the stored template again.
    form->clearTemplate();
    // The stored device names a template, so restoring reads that file and applies it again.
    form->restoreSettings();
    EXPECT_EQ(form->DevFile, "Sony PSP");
    EXPECT_EQ(form->DevFourCC, "XVID");

    // A settings file naming a built-in device drops the template.
    SettingsFile pc;
    pc.Device = "PC";
    const QString file = QString::fromStdString(home->path("pc.mvrx"));
    ASSERT_TRUE(WriteSettingsFile(file, pc));
    form->loadSettingsFile(file);
    EXPECT_EQ(form->Device, "PC");
    // Loading a built-in device clears the template and its limits: the video minimum is back at 0
    // and the codec box is unlocked.
    EXPECT_TRUE(form->DevFile.isEmpty());
    EXPECT_EQ(form->videoQualitySlider->minimum(), 0);
    EXPECT_TRUE(form->xvidBox->isEnabled());
}

TEST_F(TemplateStrip, StartupPromptAppliesTheStoredTemplateSilently) {
    // The chooser has read no template yet, as at start-up.
    ASSERT_TRUE(MakeTemplate(UserTemplates() + "Sony PSP.mvrt", kPsp));
    // The warning is already seen and the stored device names the template, so no chooser is
    // shown.
    WriteSeenDeviceWarning(true);
    WriteDevice("Sony PSP");
    form->Device = "Sony PSP"; // as the first activation restored it
    // The template is found and applied even though loadTemplates has not run.
    form->promptForDevice();
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(form->DevFile, "Sony PSP");
    EXPECT_EQ(form->videoQualitySlider->value(), 40);
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(TemplateStrip, BrokenTemplatesAreSkippedWithOneStatusLine) {
    const std::string folder = UserTemplates();
    ASSERT_TRUE(MakeTemplate(folder + "good.mvrt", kPsp));
    // Starts with a ZIP local-header signature but holds nothing readable.
    ASSERT_TRUE(WriteWholeFile(folder + "broken.mvrt", "PK\x03\x04 not really"));
    // An empty archive: the end record alone.
    ASSERT_TRUE(WriteWholeFile(folder + "empty.mvrt",
                               std::string("PK\x05\x06", 4) + std::string(18, '\0')));
    chooser->loadTemplates();
    // Only good.mvrt counts; the two others are reported together on one status line.
    EXPECT_EQ(chooser->templateCount, 1);
    const QString line = form->statusBar->currentMessage();
    EXPECT_TRUE(line.startsWith("2 templates skipped: broken.mvrt: ")) << line.toStdString();
    EXPECT_TRUE(line.contains("empty.mvrt")) << line.toStdString();

    // A template gone bad while the chooser shows it changes nothing when
    // clicked.
    choose("PDA");
    chooser->openMainPage(673);
    Move(chooser->templatesCaption, 20);
    // Overwritten after its button exists, so the failure shows only at the click.
    ASSERT_TRUE(WriteWholeFile(folder + "good.mvrt", "gone"));
    chooser->templateButtons[0]->click();
    // The device chosen before stays, the skip goes to the status bar, and the chooser still
    // closes.
    EXPECT_EQ(form->Device, "PDA");
    EXPECT_TRUE(form->DevFile.isEmpty());
    EXPECT_TRUE(form->statusBar->currentMessage().startsWith("Template skipped: good.mvrt"));
    EXPECT_FALSE(chooser->isVisible());
}

TEST_F(TemplateStrip, TemplatesSavedMeanwhileAppearAtTheNextOpening) {
    const std::string folder = UserTemplates();
    ASSERT_TRUE(MakeTemplate(folder + "First.mvrt", kPsp));
    chooser->openMainPage(673);
    Move(chooser->templatesCaption, 20);
    ASSERT_EQ(chooser->templateCount, 1);
    chooser->close();

    // Saved while the program runs (as the generator does), one removed.
    ASSERT_TRUE(MakeTemplate(folder + "Second.mvrt", kPsp));
    ASSERT_TRUE(MakeTemplate(folder + "Third.mvrt", kPsp));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(folder + "First.mvrt")));
    // Each opening reads the folder again: Second and Third are in, First is out.
    chooser->openMainPage(673);
    EXPECT_EQ(chooser->templateCount, 2);
    // The strip is hidden again until the mouse reaches the caption.
    EXPECT_FALSE(chooser->TemplateStrip->isVisible());
    Move(chooser->templatesCaption, 20);
    ASSERT_EQ(chooser->templateButtons.size(), 2u);
    EXPECT_EQ(chooser->templateButtons[0]->toolTip(), "Second");
    // Buttons are numbered afresh from the first, so Third is now ImTempl2.
    EXPECT_EQ(chooser->templateButtons[1]->objectName(), "ImTempl2");
    chooser->templateButtons[1]->click();
    EXPECT_EQ(form->Device, "Third");

    // Nothing changed: the strip stays as it is.
    QPushButton* kept = chooser->templateButtons[0];
    // Reopening with the folder unchanged keeps the same button objects rather than making new
    // ones.
    chooser->openMainPage(673);
    EXPECT_EQ(chooser->templateButtons[0], kept);
}
