// The device operations of the main window: applying a device, the device
// choices, orientation and resolution buttons, the start-up prompt and the
// size estimate. The rules live in catalogue.cpp.
#include "app/devices/TForm11.h"
#include "app/devices/catalogue.h"
#include "app/devices/imagebutton.h"
#include "app/frame/TForm1.h"
#include "app/lang/TForm6.h"
#include "app/lang/language.h"
#include "app/options/optionrules.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>

#include <type_traits>

// The device fields live once, in DeviceState: a field of the same name
// declared in TForm1 would silently hide them from the catalogue.
#define DEVICE_FIELD(type, name)                                                                   \
    static_assert(std::is_same_v<decltype(&TForm1::name), type DeviceState::*>,                    \
                  #name " belongs to DeviceState (app/devices/catalogue.h)");
// Each line stops the build unless TForm1::name is exactly a DeviceState member of that type. If
// TForm1 declared its own int LMax, &TForm1::LMax would have type int TForm1::* and the assertion
// would fail.
DEVICE_FIELD(QString, Device)
DEVICE_FIELD(QString, Orientation)
DEVICE_FIELD(int, ArchosScreen)
DEVICE_FIELD(int, LMax)
DEVICE_FIELD(int, HMax)
DEVICE_FIELD(int, DevWidth)
DEVICE_FIELD(int, DevHeight)
DEVICE_FIELD(bool, DevScreen)
DEVICE_FIELD(int, DevVidMin)
DEVICE_FIELD(int, DevVidMax)
DEVICE_FIELD(int, DevAudMin)
DEVICE_FIELD(int, DevAudMax)
DEVICE_FIELD(int, DevDefVid)
DEVICE_FIELD(int, DevDefAud)
DEVICE_FIELD(bool, DevSupDivX)
DEVICE_FIELD(bool, DevSupXviD)
DEVICE_FIELD(bool, DevSupBFra)
DEVICE_FIELD(QString, DevFps)
DEVICE_FIELD(bool, DevDefXviD)
DEVICE_FIELD(bool, DevDefBFra)
DEVICE_FIELD(bool, DevDef2Pas)
DEVICE_FIELD(bool, DevDefNorm)
DEVICE_FIELD(bool, DevDefNoAu)
DEVICE_FIELD(QString, DevFourCC)
DEVICE_FIELD(bool, DevPreload)
DEVICE_FIELD(QString, DevFile)
#undef DEVICE_FIELD

void TForm1::MAJDevice(bool afficher) {
    Q_UNUSED(afficher);
    // Tag 1 leaves the device display unchanged; MAJTaille opens with the same guard.
    if (Tag == 1)
        return;
    // When the device picture loads, the resolution button copies it too, because that button's
    // choice 0 shows the device.
    if (ChargerImage(futureImage11, TempRep, DevicePicture(Device)))
        if (auto* resolution = AsImage(futureImage17))
            resolution->copyPictures(AsImage(futureImage11));
    Label27->setText(DeviceTypeText(Device));
    const QString link = LienDevice(Device, Langue);
    LabelURL4->setText(link);
    // The link also goes to the help window's own label when that window exists.
    if (QWidget* help = Form6())
        if (auto* url = help->findChild<QLabel*>("LabelURL4"))
            url->setText(link);
    // The options are read from the controls, changed by the device rules and shown again only
    // after the size adjustment, so the device's rules replace what the controls showed.
    OptionState options = OptionsShown();
    ApplyDeviceToOptions(options, *this); // the name may be normalised here
    ShowChosenDevice();

    // Text that is not a number reads as 0. AjusterTaille adjusts the size against LMax and HMax,
    // and the result is written back as text and as the crop size.
    int l = VidL.toInt();
    int h = VidH.toInt();
    AjusterTaille(l, h, LMax, HMax);
    VidL = QString::number(l);
    VidH = QString::number(h);
    Crop1 = l;
    Crop2 = h;
    Label7->setText(VideoSizeText(VidL, VidH));

    ShowOptions(options);
    MAJCheckboxes();
}

void TForm1::MAJTaille() {
    if (Tag == 1)
        return;
    // Vidsize below 2 gives no estimate: the figure becomes 0 and the label is emptied.
    if (Vidsize < 2) {
        EstimationMo = 0;
        Label8->clear();
        return;
    }
    EstimationMo = EstimationTaille(Vidsize, Coup2, VidL.toInt(), ScrollBar1->value(),
                                    StaticText2->text().toInt());
    if (sCheckBox1->isChecked()) {
        // A copied video is about as large as the input.
        const qint64 megabytes = QFileInfo(Edit1->text()).size() / 1024 / 1024;
        EstimationMo = static_cast<double>(megabytes);
        Label8->setText(TexteTaille(QString::number(megabytes), Langue));
        return;
    }
    // One decimal place, so 12.34 shows as "12.3".
    Label8->setText(TexteTaille(QString::number(EstimationMo, 'f', 1), Langue));
}

// With saveFirst, the current settings are saved with screen choice 0 and orientation Normal
// before the switch. Then the new name is written, its stored configuration restored, the display
// and status bar refreshed, and the input lists and fields emptied.
void TForm1::choisirDevice(const QString& name, bool saveFirst) {
    if (saveFirst) {
        ArchosScreen = 0;
        Orientation = "Normal";
        SaveConfig();
    }
    EcrireDevice(name);
    RestoreConfig();
    MAJDevice();
    MAJBar();
    viderEntree();
}

void TForm1::viderEntree() {
    ListBox5->clear();
    ListBox6->clear();
    Edit1->clear();
    Edit2->clear();
    Label8->clear();
}

// These four devices switch without saving the current configuration; the ones from PC onwards
// call choisirDevice with saveFirst.
void TForm1::futureImage1Click() {
    choisirDevice("PDA", false);
}
void TForm1::futureImage2Click() {
    choisirDevice("VGA (e800)", false);
}
void TForm1::futureImage3Click() {
    choisirDevice("Smartphone", false);
}
void TForm1::futureImage7Click() {
    choisirDevice("Palm Tungsten", false);
}
void TForm1::futureImage8Click() {
    choisirDevice("PC", true);
}
void TForm1::futureImage10Click() {
    choisirDevice("Gemsoc Media Jukebox", true);
}
void TForm1::futureImage12Click() {
    choisirDevice("iRiver H340", true);
}
void TForm1::futureImage13Click() {
    choisirDevice("iRiver PMP100", true);
}
void TForm1::futureImage14Click() {
    choisirDevice("High Definition TV", true);
}
void TForm1::futureImage16Click() {
    choisirDevice("HomeCinema", true);
}

// Saves like the saving devices, writes the first model's name, then opens the device window's
// model page instead of restoring. enregArchos finishes the switch once a model is picked there.
void TForm1::futureImage9Click() {
    ArchosScreen = 0;
    Orientation = "Normal";
    SaveConfig();
    EcrireDevice("Archos AV100/AV300 series");
    if (TForm11* chooser = Form11())
        chooser->ouvrirPageArchos();
    // Hides the three orientation buttons and the three resolution buttons.
    for (QPushButton* b :
         {futureImage4, futureImage5, futureImage6, futureImage17, futureImage18, futureImage19})
        b->hide();
}

// Completes the model switch: restore, refresh, clear the input, enable the main window and close
// the device window.
void TForm1::enregArchos() {
    RestoreConfig();
    MAJDevice();
    MAJBar();
    viderEntree();
    setEnabled(true);
    if (TForm11* chooser = Form11())
        chooser->close();
}

void TForm1::futureImage4Click() {
    // The new orientation is saved and the configuration restored at once, so the display follows
    // the stored state.
    Orientation = OrientationSuivante(Orientation);
    SaveConfig();
    RestoreConfig();
}

namespace {
// futureImage17, 18 and 19 give choices 1, 2 and 0. The choice is shown, stored in ArchosScreen
// and saved, then MAJDevice applies the device again.
void ChoixResolution(TForm1* form, int choice) {
    form->AfficherResolution(choice);
    form->ArchosScreen = choice;
    form->SaveConfig();
    form->MAJDevice();
}
} // namespace

void TForm1::futureImage17Click() {
    ChoixResolution(this, 1);
}
void TForm1::futureImage18Click() {
    ChoixResolution(this, 2);
}
void TForm1::futureImage19Click() {
    ChoixResolution(this, 0);
}

// Called after device and template changes. Without DeviceChoice only the type label changes. The
// icon is the loaded device picture, or none when there is no picture.
void TForm1::ShowChosenDevice() {
    Label27->setText(DeviceTypeText(Device));
    if (!DeviceChoice)
        return;
    DeviceChoice->setText(Device + "   -   " +
                          LangText("Lang_ChangeDevice", "Change the device..."));
    DeviceChoice->setToolTip(LangText("Lang_ChangeDeviceHint",
                                      "Choose the device the videos are converted for"));
    const auto* picture = AsImage(futureImage11);
    DeviceChoice->setIcon(picture && !picture->picture().isNull()
                              ? QIcon(QPixmap::fromImage(picture->picture()))
                              : QIcon());
}

void TForm1::futureImage11Click() {
    Timer4->start();
    if (TForm11* chooser = Form11()) {
        // The checkbox shows the stored seen-warning value, and the main page opens at width 673.
        chooser->dxCheckbox5->setChecked(SeenDeviceWarningVaut1());
        chooser->ouvrirPagePrincipale(673);
    }
}

void TForm1::Timer5Timer() {
    Timer5->stop();
    // The first activation, with its question about an interrupted run,
    // comes before the prompt: the prompt stays on top and disables the
    // main window, which would leave the question unanswerable.
    if (Fois != 2 && isVisible())
        FormActivate();
    // While the question is still open, the timer runs again so the prompt is retried later,
    // unless the window has been closed.
    if (activationEnCours_) {
        if (!fermee_)
            Timer5->start(); // the question is still open
        return;
    }
    TForm11* chooser = Form11();
    // Once the warning has been seen there is no prompt: the templates named like the stored
    // device are applied again without showing the window.
    if (SeenDeviceWarningExiste()) {
        if (chooser) {
            chooser->dxCheckbox5->setChecked(true);
            chooser->CliquerTemplates(Device);
        }
        return;
    }
    // The main window stays disabled while the device window's main page is shown; it is enabled
    // again at once when there is no device window.
    setEnabled(false);
    if (chooser)
        chooser->ouvrirPagePrincipale(0);
    else
        setEnabled(true);
}

// Loads the orientation pictures and two of the resolution pictures from the workspace;
// futureImage17's picture comes from the device.
void TForm1::ChargerImagesIndicateurs() {
    ChargerImage(futureImage4, TempRep, "PDA_Gauche.bmp");
    ChargerImage(futureImage5, TempRep, "PDA_Normal.bmp");
    ChargerImage(futureImage6, TempRep, "PDA_Droite.bmp");
    ChargerImage(futureImage18, TempRep, "ArchosTV.bmp");
    ChargerImage(futureImage19, TempRep, "Projo.bmp");
}
