// The device chooser and the device operations of the main window, offscreen.
#include "app/jobs/encodingsession.h"
#include "tests/options/formfixture.h"

#include "app/devices/imagebutton.h"
#include "platform/registry.h"

#include <QCheckBox>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

namespace {
// Reads a stored setting through Registry. A missing value comes back as an empty optional, so
// EXPECT_FALSE(Stored(...)) checks that the value is absent.
std::optional<std::string> Stored(const char* name) {
    Registry reg;
    return reg.getString(RegRoot::HKCU, kSettingsKey, name);
}

// Sends a synthetic enter event at (5, 5) so hover handlers run offscreen, with no real pointer.
void Hover(QWidget* widget) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(widget, &enter);
}
} // namespace

using Chooser = FormTest;

// The requested width is applied as given, and 0 falls back to 665. The nine device buttons are
// 60x60 on a 72-pixel pitch from x = 16, and hovering a button puts its device name in the window
// title.
TEST_F(Chooser, MainPageLayout) {
    chooser->openMainPage(673);
    EXPECT_EQ(chooser->width(), 673);
    EXPECT_EQ(chooser->height(), 168);
    EXPECT_EQ(chooser->dontShowAgainBox->y(), 96);
    EXPECT_EQ(chooser->moreTemplatesLink->y(), 80);
    EXPECT_TRUE(chooser->windowFlags() & Qt::WindowStaysOnTopHint);
    const struct {
        QPushButton* button;
        int left;
    } buttons[] = {{chooser->smartphoneButton, 16}, {chooser->pdaButton, 88},
                   {chooser->palmButton, 160},      {chooser->vgaButton, 232},
                   {chooser->archosButton, 304},    {chooser->iriverPmpButton, 376},
                   {chooser->pcButton, 448},        {chooser->homeCinemaButton, 520},
                   {chooser->hdTvButton, 592}};
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->geometry(), QRect(b.left, 16, 60, 60));
        EXPECT_FALSE(b.button->isHidden());
    }
    Hover(chooser->vgaButton);
    EXPECT_EQ(chooser->windowTitle(), "Select Your Target Device Below :  VGA (E800)");
    chooser->openMainPage(0);
    EXPECT_EQ(chooser->width(), 665);
}

// Clicking a built-in device must store the name, drop any template, clear the session's input and
// selection, hide the chooser and re-enable the form. It must write no SeenDeviceWarning value,
// and it must apply the device's limits, such as LMax 220 for the Smartphone.
TEST_F(Chooser, BuiltInButtonChoosesTheDeviceAndCloses) {
    choose("Archos 404 series");
    {
        // Blocks the session's signals for this scope only, so setInput does not start an input
        // analysis.
        const QSignalBlocker noAnalysis(form->Session);
        form->Session->setInput("/videos/clip.avi");
    }
    form->Session->selection().inputs.append("/videos/clip.avi");
    form->DevFile = "Old template";
    form->setEnabled(false);
    chooser->openMainPage(673);
    chooser->smartphoneButton->click();
    EXPECT_EQ(form->Device, "Smartphone");
    EXPECT_TRUE(form->DevFile.isEmpty());
    EXPECT_EQ(Stored("Device"), "Smartphone");
    EXPECT_TRUE(form->Session->input().isEmpty());
    EXPECT_EQ(form->Session->selection().inputs.size(), 0);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(Stored("SeenDeviceWarning"));
    EXPECT_EQ(form->LMax, 220);
    EXPECT_EQ(form->deviceCaption->text(), "Select Your Target Device Below :  Smartphone");
}

// The save and restore round trip proves that "Gauche" was really stored. choosePc must then reset
// orientation and choice before it applies "PC", and must store "Normal".
TEST_F(Chooser, OtherDevicesResetOrientationAndResolutionFirst) {
    choose("PDA");
    form->Orientation = "Gauche";
    form->saveSettings();
    form->restoreSettings();
    ASSERT_EQ(form->Orientation, "Gauche");
    form->ArchosScreen = 2;
    form->choosePc(); // "PC"
    EXPECT_EQ(form->Device, "PC");
    EXPECT_EQ(form->Orientation, "Normal");
    EXPECT_EQ(form->ArchosScreen, 0);
    EXPECT_EQ(Stored("Orientation"), "Normal");
}

// Opening the Archos page stores the generic "Archos AV100/AV300 series" name at once. The page
// resizes the chooser to 440x306 and hides the main-page buttons. The 3600-wide panel scrolls
// inside a 401x217 frame, with the model buttons placed 232 pixels apart from x = 288.
TEST_F(Chooser, ArchosPageAndModels) {
    form->setEnabled(false);
    chooser->openMainPage(673);
    chooser->archosButton->click();
    EXPECT_TRUE(chooser->onArchosPage());
    EXPECT_EQ(chooser->size(), QSize(440, 306));
    EXPECT_EQ(chooser->dontShowAgainBox->y(), 241);
    EXPECT_EQ(chooser->ArchosFrame->size(), QSize(401, 217));
    EXPECT_EQ(chooser->ArchosPanel->width(), 3600);
    EXPECT_TRUE(chooser->smartphoneButton->isHidden());
    EXPECT_EQ(Stored("Device"), "Archos AV100/AV300 series");
    EXPECT_TRUE(form->resolutionButton0->isHidden());

    const struct {
        QPushButton* button;
        int left;
    } models[] = {{chooser->av300Button, 288},      {chooser->av400Button, 520},
                  {chooser->gmini400Button, 752},   {chooser->av500Button, 984},
                  {chooser->av700Button, 1216},     {chooser->archos404Button, 1448},
                  {chooser->archos504Button, 1680}, {chooser->archos604Button, 1912}};
    for (const auto& m : models)
        EXPECT_EQ(m.button->geometry().size(), QSize(200, 200)) << m.left;
    for (const auto& m : models)
        EXPECT_EQ(m.button->x(), m.left);

    Hover(chooser->av500Button);
    EXPECT_EQ(chooser->windowTitle(),
              "Select Your Target Device Below :  Archos AV500/Gmini500 series");

    // The panel follows the mouse: left = -(x * 6 div 7), x in panel coordinates.
    chooser->scrollArchos(700);
    EXPECT_EQ(chooser->ArchosPanel->x(), -600);
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // The event is in button coordinates, so the panel x is 520 + 10 = 530, giving -(530 x 6 / 7)
    // = -454 in integer division.
    QCoreApplication::sendEvent(chooser->av400Button, &move); // 520 + 10
    EXPECT_EQ(chooser->ArchosPanel->x(), -(530 * 6 / 7));

    chooser->archos404Button->click();
    EXPECT_EQ(form->Device, "Archos 404 series");
    EXPECT_EQ(Stored("Device"), "Archos 404 series");
    EXPECT_EQ(form->LMax, 320);
    EXPECT_EQ(form->videoQualitySlider->maximum(), 80);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(chooser->isVisible());
}

// The startup prompt disables the form while the chooser shows at the default width of 665.
// Closing with the box checked stores "1" and re-enables the form.
TEST_F(Chooser, StartupPromptUnlessDeclined) {
    form->promptForDevice();
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_FALSE(form->isEnabled());
    EXPECT_EQ(chooser->width(), 665);
    EXPECT_EQ(chooser->height(), 168);
    chooser->dontShowAgainBox->setChecked(true);
    chooser->close();
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(Stored("SeenDeviceWarning"), "1");

    // Once SeenDeviceWarning is stored, the prompt shows nothing and leaves the form enabled. A
    // newly built chooser already starts with the box checked.
    DeviceChooser second;
    form->promptForDevice(); // SeenDeviceWarning present: nothing shown
    EXPECT_FALSE(second.isVisible());
    EXPECT_TRUE(second.dontShowAgainBox->isChecked());
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(Chooser, ClosingWritesOrDeletesSeenDeviceWarning) {
    chooser->openMainPage(673);
    chooser->dontShowAgainBox->setChecked(true);
    chooser->close();
    EXPECT_EQ(Stored("SeenDeviceWarning"), "1");
    chooser->openMainPage(673);
    chooser->dontShowAgainBox->setChecked(false);
    chooser->close();
    EXPECT_FALSE(Stored("SeenDeviceWarning"));

    // While the program shuts down, closing changes nothing.
    form->Closing = true;
    form->setEnabled(false);
    chooser->openMainPage(673);
    chooser->dontShowAgainBox->setChecked(true);
    chooser->close();
    EXPECT_FALSE(Stored("SeenDeviceWarning"));
    EXPECT_FALSE(form->isEnabled());
}

// The picture button opens the chooser even after the warning was seen. The box starts checked
// only when the stored value is exactly 1, so a stored 7 leaves it unchecked.
TEST_F(Chooser, DevicePictureOpensTheChooser) {
    Registry reg;
    EXPECT_TRUE(reg.setDword(RegRoot::HKCU, kSettingsKey, "SeenDeviceWarning", 1));
    form->openDeviceChooser();
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->width(), 673);
    EXPECT_TRUE(chooser->dontShowAgainBox->isChecked());
    chooser->hide();
    EXPECT_TRUE(reg.setDword(RegRoot::HKCU, kSettingsKey, "SeenDeviceWarning", 7));
    form->openDeviceChooser();
    EXPECT_FALSE(chooser->dontShowAgainBox->isChecked());
}

// A legacy name read from the settings is replaced when the device is applied. The current name's
// limits (480x320) and link caption follow, and the next save writes the current name back.
TEST_F(Chooser, LegacyStoredNameIsReplaced) {
    WriteDevice("Tungsten T3");
    form->restoreSettings();
    form->applyDevice();
    EXPECT_EQ(form->Device, "Palm Tungsten");
    EXPECT_EQ(form->LMax, 480);
    EXPECT_EQ(form->HMax, 320);
    EXPECT_EQ(form->deviceLink->text(), "Download \"TCPMP\", the recommended player for your Palm");
    form->saveSettings();
    EXPECT_EQ(Stored("Device"), "Palm Tungsten");
}

// Switching to the Smartphone refits the current 640x360 output into 220x176, giving 220x122 as in
// the FitSize case. The new size must reach the stored strings, the visible size and the label.
TEST_F(Chooser, SwitchingToSmartphoneFitsTheOutput) {
    choose("VGA (e800)");
    form->outputWidth = "640";
    form->outputHeight = "360";
    form->chooseSmartphone();
    EXPECT_EQ(form->outputWidth, "220");
    EXPECT_EQ(form->outputHeight, "122");
    EXPECT_EQ(form->visibleWidth, 220);
    EXPECT_EQ(form->visibleHeight, 122);
    EXPECT_EQ(form->outputSizeLabel->text(), "Video size : 220x122");
}

// The sliders take their maximum and position from the catalogue rule for the chosen device and
// choice. The test expects the High Definition TV choice to reset brightness to 0 and saturation
// to 36.
TEST_F(Chooser, DeviceSlidersFollowTheCatalogue) {
    choose("Archos Gmini400");
    EXPECT_EQ(form->videoQualitySlider->maximum(), 80);
    EXPECT_EQ(form->videoQualitySlider->value(), 36);
    EXPECT_EQ(form->audioQualitySlider->maximum(), 9);
    EXPECT_EQ(form->audioQualitySlider->value(), 7);
    EXPECT_EQ(form->videoQualityValue->text(), "36");
    EXPECT_EQ(form->LMax, 220);

    form->brightnessSlider->setValue(50);
    form->saturationSlider->setValue(10);
    choose("High Definition TV");
    EXPECT_EQ(form->videoQualitySlider->maximum(), 199);
    EXPECT_EQ(form->videoQualitySlider->value(), 80);
    EXPECT_EQ(form->brightnessSlider->value(), 0);
    EXPECT_EQ(form->saturationSlider->value(), 36);

    choose("iRiver H340");
    EXPECT_EQ(form->audioQualitySlider->maximum(), 7);

    choose("Archos JBMM10/20 series", 2);
    EXPECT_EQ(form->LMax, 352);
    EXPECT_EQ(form->HMax, 288);
    EXPECT_EQ(form->videoQualitySlider->maximum(), 36);
    EXPECT_EQ(form->audioQualitySlider->value(), 6);
}

// The glow adds most at the centre and fades with distance r up to 50: at r = 25 it adds 127.5, so
// 10 becomes 138. Every channel is capped at 254, even outside the glow, as the red corner shows.
// Pure white is left as it is, and a null image gives a null result.
TEST(Rollover, CentreGlowsWhiteStays) {
    QImage image(100, 100, QImage::Format_RGB888);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(50, 49, Qt::white);
    image.setPixelColor(0, 99, QColor(255, 0, 0));
    const QImage over = Brighten(image);
    ASSERT_EQ(over.size(), image.size());
    EXPECT_EQ(over.pixelColor(50, 50), QColor(254, 254, 254)); // the centre, r = 50
    EXPECT_EQ(over.pixelColor(50, 49), QColor(Qt::white));     // white stays white
    EXPECT_EQ(over.pixelColor(75, 50), QColor(138, 148, 158)); // r = 25: + 127.5
    EXPECT_EQ(over.pixelColor(0, 0), QColor(10, 20, 30));      // outside the glow
    EXPECT_EQ(over.pixelColor(0, 99), QColor(254, 0, 0));      // clamped to 254
    EXPECT_TRUE(Brighten(QImage()).isNull());
}

// Pictures are looked up in workspaceDir without regard to case, and a missing file leaves a
// button's picture unchanged. The chooser's own buttons load theirs when each page opens, so the
// PC button, which has no file here, stays empty.
TEST_F(Chooser, PicturesComeFromTheWorkspace) {
    const QString workspace = QString::fromStdString(home->path("work/"));
    QDir().mkpath(workspace);
    QImage picture(40, 40, QImage::Format_RGB888);
    picture.fill(QColor(40, 60, 80));
    ASSERT_TRUE(picture.save(workspace + "PDA_normal.bmp"));
    ASSERT_TRUE(picture.save(workspace + "AV300.bmp"));
    form->workspaceDir = workspace;

    // Start-up loaded the carried pictures; begin from empty buttons.
    AsImage(form->rotateLeftButton)->setPictures(QImage(), QImage());
    AsImage(form->noRotationButton)->setPictures(QImage(), QImage());
    // "PDA_Normal.bmp" is found although the file is named in lower case.
    form->loadIndicatorPictures();
    ASSERT_FALSE(AsImage(form->noRotationButton)->picture().isNull());
    EXPECT_TRUE(AsImage(form->rotateLeftButton)->picture().isNull()); // missing: left as it was

    choose("PDA");
    // The rollover image must differ from the plain picture. The first resolution button must show
    // the same device picture.
    const ImageButton* device = AsImage(form->devicePictureButton);
    ASSERT_FALSE(device->picture().isNull());
    EXPECT_NE(device->rollover(), device->picture());
    EXPECT_EQ(AsImage(form->resolutionButton0)->picture(), device->picture());

    // A device without a picture keeps the previous one.
    choose("Gemsoc Media Jukebox");
    EXPECT_FALSE(AsImage(form->devicePictureButton)->picture().isNull());

    chooser->openMainPage(673);
    EXPECT_FALSE(AsImage(chooser->pdaButton)->picture().isNull());
    EXPECT_TRUE(AsImage(chooser->pcButton)->picture().isNull());
    chooser->openArchosPage();
    EXPECT_FALSE(AsImage(chooser->av300Button)->picture().isNull());
}
