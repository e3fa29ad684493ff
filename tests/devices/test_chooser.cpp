// The device chooser and the device operations of the main window, offscreen.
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
#include <QTimer>

namespace {
std::optional<std::string> Stored(const char* name) {
    Registry reg;
    return reg.getString(RegRoot::HKCU, kSettingsKey, name);
}

void Hover(QWidget* widget) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(widget, &enter);
}
} // namespace

using Chooser = FormTest;

TEST_F(Chooser, MainPageLayout) {
    chooser->ouvrirPagePrincipale(673);
    EXPECT_EQ(chooser->width(), 673);
    EXPECT_EQ(chooser->height(), 168);
    EXPECT_EQ(chooser->dxCheckbox5->y(), 96);
    EXPECT_EQ(chooser->LabelURL1->y(), 80);
    EXPECT_TRUE(chooser->windowFlags() & Qt::WindowStaysOnTopHint);
    const struct {
        QPushButton* button;
        int left;
    } buttons[] = {
        {chooser->futureImage3, 16},  {chooser->futureImage1, 88},   {chooser->futureImage7, 160},
        {chooser->futureImage2, 232}, {chooser->futureImage9, 304},  {chooser->futureImage13, 376},
        {chooser->futureImage8, 448}, {chooser->futureImage16, 520}, {chooser->futureImage17, 592}};
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->geometry(), QRect(b.left, 16, 60, 60));
        EXPECT_FALSE(b.button->isHidden());
    }
    Hover(chooser->futureImage2);
    EXPECT_EQ(chooser->windowTitle(), "Select Your Target Device Below :  VGA (E800)");
    chooser->ouvrirPagePrincipale(0);
    EXPECT_EQ(chooser->width(), 665);
}

TEST_F(Chooser, BuiltInButtonChoosesTheDeviceAndCloses) {
    choose("Archos 404 series");
    form->Edit1->blockSignals(true);
    form->Edit1->setText("/videos/clip.avi");
    form->Edit1->blockSignals(false);
    form->ListBox5->addItem("/videos/clip.avi");
    form->DevFile = "Old template";
    form->setEnabled(false);
    chooser->ouvrirPagePrincipale(673);
    chooser->futureImage3->click();
    EXPECT_EQ(form->Device, "Smartphone");
    EXPECT_TRUE(form->DevFile.isEmpty());
    EXPECT_EQ(Stored("Device"), "Smartphone");
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    EXPECT_EQ(form->ListBox5->count(), 0);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(Stored("SeenDeviceWarning"));
    EXPECT_EQ(form->LMax, 220);
    EXPECT_EQ(form->Label27->text(), "Select Your Target Device Below :  Smartphone");
}

TEST_F(Chooser, OtherDevicesResetOrientationAndResolutionFirst) {
    choose("PDA");
    form->Orientation = "Gauche";
    form->SaveConfig();
    form->RestoreConfig();
    ASSERT_EQ(form->Orientation, "Gauche");
    form->ArchosScreen = 2;
    form->futureImage8Click(); // "PC"
    EXPECT_EQ(form->Device, "PC");
    EXPECT_EQ(form->Orientation, "Normal");
    EXPECT_EQ(form->ArchosScreen, 0);
    EXPECT_EQ(Stored("Orientation"), "Normal");
}

TEST_F(Chooser, ArchosPageAndModels) {
    form->setEnabled(false);
    chooser->ouvrirPagePrincipale(673);
    chooser->futureImage9->click();
    EXPECT_TRUE(chooser->pageArchos());
    EXPECT_EQ(chooser->size(), QSize(440, 306));
    EXPECT_EQ(chooser->dxCheckbox5->y(), 241);
    EXPECT_EQ(chooser->ArchosFrame->size(), QSize(401, 217));
    EXPECT_EQ(chooser->ArchosPanel->width(), 3600);
    EXPECT_TRUE(chooser->futureImage3->isHidden());
    EXPECT_EQ(Stored("Device"), "Archos AV100/AV300 series");
    EXPECT_TRUE(form->futureImage17->isHidden());

    const struct {
        QPushButton* button;
        int left;
    } models[] = {{chooser->futureImage5, 288},   {chooser->futureImage6, 520},
                  {chooser->futureImage11, 752},  {chooser->futureImage14, 984},
                  {chooser->futureImage15, 1216}, {chooser->futureImage18, 1448},
                  {chooser->futureImage19, 1680}, {chooser->futureImage20, 1912}};
    for (const auto& m : models)
        EXPECT_EQ(m.button->geometry().size(), QSize(200, 200)) << m.left;
    for (const auto& m : models)
        EXPECT_EQ(m.button->x(), m.left);

    Hover(chooser->futureImage14);
    EXPECT_EQ(chooser->windowTitle(),
              "Select Your Target Device Below :  Archos AV500/Gmini500 series");

    // The panel follows the mouse: left = -(x * 6 div 7), x in panel coordinates.
    chooser->defilerArchos(700);
    EXPECT_EQ(chooser->ArchosPanel->x(), -600);
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chooser->futureImage6, &move); // 520 + 10
    EXPECT_EQ(chooser->ArchosPanel->x(), -(530 * 6 / 7));

    chooser->futureImage18->click();
    EXPECT_EQ(form->Device, "Archos 404 series");
    EXPECT_EQ(Stored("Device"), "Archos 404 series");
    EXPECT_EQ(form->LMax, 320);
    EXPECT_EQ(form->ScrollBar1->maximum(), 80);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(chooser->isVisible());
}

TEST_F(Chooser, StartupPromptUnlessDeclined) {
    form->Timer5Timer();
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_FALSE(form->isEnabled());
    EXPECT_EQ(chooser->width(), 665);
    EXPECT_EQ(chooser->height(), 168);
    chooser->dxCheckbox5->setChecked(true);
    chooser->close();
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(Stored("SeenDeviceWarning"), "1");

    TForm11 second;
    form->Timer5Timer(); // SeenDeviceWarning present: nothing shown
    EXPECT_FALSE(second.isVisible());
    EXPECT_TRUE(second.dxCheckbox5->isChecked());
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(Chooser, ClosingWritesOrDeletesSeenDeviceWarning) {
    chooser->ouvrirPagePrincipale(673);
    chooser->dxCheckbox5->setChecked(true);
    chooser->close();
    EXPECT_EQ(Stored("SeenDeviceWarning"), "1");
    chooser->ouvrirPagePrincipale(673);
    chooser->dxCheckbox5->setChecked(false);
    chooser->close();
    EXPECT_FALSE(Stored("SeenDeviceWarning"));

    // While the program shuts down, closing changes nothing.
    form->Closing = true;
    form->setEnabled(false);
    chooser->ouvrirPagePrincipale(673);
    chooser->dxCheckbox5->setChecked(true);
    chooser->close();
    EXPECT_FALSE(Stored("SeenDeviceWarning"));
    EXPECT_FALSE(form->isEnabled());
}

TEST_F(Chooser, DevicePictureOpensTheChooser) {
    Registry reg;
    reg.setDword(RegRoot::HKCU, kSettingsKey, "SeenDeviceWarning", 1);
    form->futureImage11Click();
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->width(), 673);
    EXPECT_TRUE(chooser->dxCheckbox5->isChecked());
    chooser->hide();
    reg.setDword(RegRoot::HKCU, kSettingsKey, "SeenDeviceWarning", 7);
    form->futureImage11Click();
    EXPECT_FALSE(chooser->dxCheckbox5->isChecked());
}

TEST_F(Chooser, LegacyStoredNameIsReplaced) {
    EcrireDevice("Tungsten T3");
    form->RestoreConfig();
    form->MAJDevice();
    EXPECT_EQ(form->Device, "Palm Tungsten");
    EXPECT_EQ(form->LMax, 480);
    EXPECT_EQ(form->HMax, 320);
    EXPECT_EQ(form->LabelURL4->text(), "Download \"TCPMP\", the recommended player for your Palm");
    form->SaveConfig();
    EXPECT_EQ(Stored("Device"), "Palm Tungsten");
}

TEST_F(Chooser, SwitchingToSmartphoneFitsTheOutput) {
    choose("VGA (e800)");
    form->VidL = "640";
    form->VidH = "360";
    form->futureImage3Click();
    EXPECT_EQ(form->VidL, "220");
    EXPECT_EQ(form->VidH, "122");
    EXPECT_EQ(form->Crop1, 220);
    EXPECT_EQ(form->Crop2, 122);
    EXPECT_EQ(form->Label7->text(), "Video size : 220x122");
}

TEST_F(Chooser, DeviceSlidersFollowTheCatalogue) {
    choose("Archos Gmini400");
    EXPECT_EQ(form->ScrollBar1->maximum(), 80);
    EXPECT_EQ(form->ScrollBar1->value(), 36);
    EXPECT_EQ(form->ScrollBar4->maximum(), 9);
    EXPECT_EQ(form->ScrollBar4->value(), 7);
    EXPECT_EQ(form->Label5->text(), "36");
    EXPECT_EQ(form->LMax, 220);

    form->ScrollBar2->setValue(50);
    form->ScrollBar6->setValue(10);
    choose("High Definition TV");
    EXPECT_EQ(form->ScrollBar1->maximum(), 199);
    EXPECT_EQ(form->ScrollBar1->value(), 80);
    EXPECT_EQ(form->ScrollBar2->value(), 0);
    EXPECT_EQ(form->ScrollBar6->value(), 36);

    choose("iRiver H340");
    EXPECT_EQ(form->ScrollBar4->maximum(), 7);

    choose("Archos JBMM10/20 series", 2);
    EXPECT_EQ(form->LMax, 352);
    EXPECT_EQ(form->HMax, 288);
    EXPECT_EQ(form->ScrollBar1->maximum(), 36);
    EXPECT_EQ(form->ScrollBar4->value(), 6);
}

TEST(Rollover, CentreGlowsWhiteStays) {
    QImage image(100, 100, QImage::Format_RGB888);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(50, 49, Qt::white);
    image.setPixelColor(0, 99, QColor(255, 0, 0));
    const QImage over = AugmenterLuminosite(image);
    ASSERT_EQ(over.size(), image.size());
    EXPECT_EQ(over.pixelColor(50, 50), QColor(254, 254, 254)); // the centre, r = 50
    EXPECT_EQ(over.pixelColor(50, 49), QColor(Qt::white));     // white stays white
    EXPECT_EQ(over.pixelColor(75, 50), QColor(138, 148, 158)); // r = 25: + 127.5
    EXPECT_EQ(over.pixelColor(0, 0), QColor(10, 20, 30));      // outside the glow
    EXPECT_EQ(over.pixelColor(0, 99), QColor(254, 0, 0));      // clamped to 254
    EXPECT_TRUE(AugmenterLuminosite(QImage()).isNull());
}

TEST_F(Chooser, PicturesComeFromTheWorkspace) {
    const QString workspace = QString::fromStdString(home->path("work/"));
    QDir().mkpath(workspace);
    QImage picture(40, 40, QImage::Format_RGB888);
    picture.fill(QColor(40, 60, 80));
    ASSERT_TRUE(picture.save(workspace + "PDA_normal.bmp"));
    ASSERT_TRUE(picture.save(workspace + "AV300.bmp"));
    form->TempRep = workspace;

    // Start-up loaded the carried pictures; begin from empty buttons.
    AsImage(form->futureImage4)->setPictures(QImage(), QImage());
    AsImage(form->futureImage5)->setPictures(QImage(), QImage());
    // "PDA_Normal.bmp" is found although the file is named in lower case.
    form->ChargerImagesIndicateurs();
    ASSERT_FALSE(AsImage(form->futureImage5)->picture().isNull());
    EXPECT_TRUE(AsImage(form->futureImage4)->picture().isNull()); // missing: left as it was

    choose("PDA");
    const ImageButton* device = AsImage(form->futureImage11);
    ASSERT_FALSE(device->picture().isNull());
    EXPECT_NE(device->rollover(), device->picture());
    EXPECT_EQ(AsImage(form->futureImage17)->picture(), device->picture());

    // A device without a picture keeps the previous one.
    choose("Gemsoc Media Jukebox");
    EXPECT_FALSE(AsImage(form->futureImage11)->picture().isNull());

    chooser->ouvrirPagePrincipale(673);
    EXPECT_FALSE(AsImage(chooser->futureImage1)->picture().isNull());
    EXPECT_TRUE(AsImage(chooser->futureImage8)->picture().isNull());
    chooser->ouvrirPageArchos();
    EXPECT_FALSE(AsImage(chooser->futureImage5)->picture().isNull());
}
