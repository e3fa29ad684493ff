// The device operations of the main window: applying a device, the device
// choices, orientation and resolution buttons, the start-up prompt and the
// size estimate. The rules live in catalogue.cpp.
#include "app/devices/catalogue.h"
#include "app/devices/devicechooser.h"
#include "app/devices/imagebutton.h"
#include "app/frame/mainwindow.h"
#include "app/jobs/encodingsession.h"
#include "app/lang/helpwindow.h"
#include "app/lang/language.h"
#include "app/options/optionrules.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>

#include <type_traits>

// The device fields live once, in DeviceState: a field of the same name
// declared in MainWindow would silently hide them from the catalogue.
#define DEVICE_FIELD(type, name)                                                                   \
    static_assert(std::is_same_v<decltype(&MainWindow::name), type DeviceState::*>,                \
                  #name " belongs to DeviceState (app/devices/catalogue.h)");
// Each check compiles only while the field is inherited from DeviceState: &MainWindow::name then
// has type "type DeviceState::*". A member of that name declared in MainWindow itself gives "type
// MainWindow::*" and stops the build with the message below; the field type must also match
// exactly.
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

void MainWindow::applyDevice(bool show) {
    // The show flag takes no part: picture, captions, options and size are refreshed on every
    // call, except while building is 1.
    Q_UNUSED(show);
    if (building == 1)
        return;
    // The resolution button copies the device picture only when it loaded; on a missing or
    // unreadable file both keep their earlier pictures.
    if (LoadButtonPicture(devicePictureButton, workspaceDir, DevicePicture(Device)))
        if (auto* resolution = AsImage(resolutionButton0))
            resolution->copyPictures(AsImage(devicePictureButton));
    deviceCaption->setText(DeviceTypeText(Device));
    const QString link = DeviceLink(Device, languageCode);
    deviceLink->setText(link);
    if (QWidget* help = helpWindow())
        if (auto* url = help->findChild<QLabel*>("LabelURL4"))
            url->setText(link);
    // Options are read from the boxes and changed by the device, and only then is the device
    // shown, so the caption and button see any normalised name.
    OptionState options = OptionsShown();
    ApplyDeviceToOptions(options, *this); // the name may be normalised here
    ShowChosenDevice();

    // The output size goes through FitSize with LMax and HMax and is written back as both output
    // and visible size; a non-numeric text enters as 0.
    int l = outputWidth.toInt();
    int h = outputHeight.toInt();
    FitSize(l, h, LMax, HMax);
    outputWidth = QString::number(l);
    outputHeight = QString::number(h);
    visibleWidth = l;
    visibleHeight = h;
    outputSizeLabel->setText(VideoSizeText(outputWidth, outputHeight));

    ShowOptions(options);
    updateOptionBoxes();
}

void MainWindow::updateSizeEstimate() {
    if (building == 1)
        return;
    // Inputs shorter than 2 seconds get no estimate: the value is 0 and the label is emptied.
    if (inputSeconds < 2) {
        estimatedMegabytes = 0;
        sizeEstimateLabel->clear();
        return;
    }
    estimatedMegabytes =
        EstimateSize(inputSeconds, cutLength, outputWidth.toInt(), videoQualitySlider->value(),
                     audioBitrateValue->text().toInt());
    // With the video copied, the estimate is replaced by the input file's size in whole megabytes,
    // rounded down twice: 5,000,000 bytes gives 4882 KB, then 4 MB.
    if (videoCopyBox->isChecked()) {
        // A copied video is about as large as the input.
        const qint64 megabytes = QFileInfo(Session->input()).size() / 1024 / 1024;
        estimatedMegabytes = static_cast<double>(megabytes);
        sizeEstimateLabel->setText(SizeText(QString::number(megabytes), languageCode));
        return;
    }
    sizeEstimateLabel->setText(SizeText(QString::number(estimatedMegabytes, 'f', 1), languageCode));
}

// With saveFirst, the outgoing device's settings are saved with ArchosScreen 0 and orientation
// Normal. The new name is then written and the settings restored before applyDevice reads them;
// the previous input is dropped last.
void MainWindow::chooseDevice(const QString& name, bool saveFirst) {
    if (saveFirst) {
        ArchosScreen = 0;
        Orientation = "Normal";
        saveSettings();
    }
    WriteDevice(name);
    restoreSettings();
    applyDevice();
    updateStatusBar();
    clearInput();
}

void MainWindow::clearInput() {
    Session->clearInput();
    if (sizeEstimateLabel)
        sizeEstimateLabel->clear();
}

// These four pass false: the outgoing device's settings are not saved, and its ArchosScreen and
// Orientation stay as they are.
void MainWindow::choosePda() {
    chooseDevice("PDA", false);
}
void MainWindow::chooseVgaE800() {
    chooseDevice("VGA (e800)", false);
}
void MainWindow::chooseSmartphone() {
    chooseDevice("Smartphone", false);
}
void MainWindow::choosePalmTungsten() {
    chooseDevice("Palm Tungsten", false);
}
void MainWindow::choosePc() {
    chooseDevice("PC", true);
}
void MainWindow::chooseGemsoc() {
    chooseDevice("Gemsoc Media Jukebox", true);
}
void MainWindow::chooseIriverH340() {
    chooseDevice("iRiver H340", true);
}
void MainWindow::chooseIriverPmp100() {
    chooseDevice("iRiver PMP100", true);
}
void MainWindow::chooseHdTv() {
    chooseDevice("High Definition TV", true);
}
void MainWindow::chooseHomeCinema() {
    chooseDevice("HomeCinema", true);
}

// Stores the AV100/AV300 series as the device and opens the model page. Nothing is applied until
// applyArchosModel, which also enables the main window again and closes the chooser.
void MainWindow::chooseArchos() {
    ArchosScreen = 0;
    Orientation = "Normal";
    saveSettings();
    WriteDevice("Archos AV100/AV300 series");
    if (DeviceChooser* chooser = deviceChooser())
        chooser->openArchosPage();
    for (QPushButton* b : {rotateLeftButton, noRotationButton, rotateRightButton, resolutionButton0,
                           resolutionButton1, resolutionButton2})
        b->hide();
}

void MainWindow::applyArchosModel() {
    restoreSettings();
    applyDevice();
    updateStatusBar();
    clearInput();
    setEnabled(true);
    if (DeviceChooser* chooser = deviceChooser())
        chooser->close();
}

void MainWindow::nextOrientation() {
    Orientation = NextOrientation(Orientation);
    saveSettings();
    restoreSettings();
}

namespace {
// Buttons map to ArchosScreen out of order: button 0 sets 1, button 1 sets 2 and button 2 sets 0.
// The value is saved before applyDevice reads the fields.
void ChooseResolution(MainWindow* form, int choice) {
    form->showResolution(choice);
    form->ArchosScreen = choice;
    form->saveSettings();
    form->applyDevice();
}
} // namespace

void MainWindow::chooseResolution0() {
    ChooseResolution(this, 1);
}
void MainWindow::chooseResolution1() {
    ChooseResolution(this, 2);
}
void MainWindow::chooseResolution2() {
    ChooseResolution(this, 0);
}

void MainWindow::ShowChosenDevice() {
    deviceCaption->setText(DeviceTypeText(Device));
    if (!DeviceChoice)
        return;
    DeviceChoice->setText(Device + "   -   " +
                          LangText("Lang_ChangeDevice", "Change the device..."));
    DeviceChoice->setToolTip(
        LangText("Lang_ChangeDeviceHint", "Choose the device the videos are converted for"));
    const auto* picture = AsImage(devicePictureButton);
    // Without a device picture the icon is cleared, so an earlier device's icon does not remain.
    DeviceChoice->setIcon(picture && !picture->picture().isNull()
                              ? QIcon(QPixmap::fromImage(picture->picture()))
                              : QIcon());
}

void MainWindow::openDeviceChooser() {
    audioPanelCloseTimer->start();
    if (DeviceChooser* chooser = deviceChooser()) {
        chooser->dontShowAgainBox->setChecked(SeenDeviceWarningSet());
        chooser->openMainPage(673);
    }
}

void MainWindow::promptForDevice() {
    // The timer is restarted only while an activation is still in progress, so the prompt retries
    // until the question is answered and stops once the window is closed.
    devicePromptTimer->stop();
    // The first activation, with its question about an interrupted run,
    // comes before the prompt: the prompt stays on top and disables the
    // main window, which would leave the question unanswerable.
    if (activations != 2 && isVisible())
        onActivation();
    if (activating_) {
        if (!closed_)
            devicePromptTimer->start(); // the question is still open
        return;
    }
    DeviceChooser* chooser = deviceChooser();
    // Once the warning was dismissed for good, no page opens: the templates named like the current
    // device are clicked instead.
    if (SeenDeviceWarningExists()) {
        if (chooser) {
            chooser->dontShowAgainBox->setChecked(true);
            chooser->clickTemplates(Device);
        }
        return;
    }
    // The main window stays disabled while the chooser is open; without a chooser it is enabled
    // again at once.
    setEnabled(false);
    if (chooser)
        chooser->openMainPage(0);
    else
        setEnabled(true);
}

void MainWindow::loadIndicatorPictures() {
    // Failures are ignored, and resolutionButton0 gets no picture here because applyDevice gives
    // it the device's.
    LoadButtonPicture(rotateLeftButton, workspaceDir, "PDA_Gauche.bmp");
    LoadButtonPicture(noRotationButton, workspaceDir, "PDA_Normal.bmp");
    LoadButtonPicture(rotateRightButton, workspaceDir, "PDA_Droite.bmp");
    LoadButtonPicture(resolutionButton1, workspaceDir, "ArchosTV.bmp");
    LoadButtonPicture(resolutionButton2, workspaceDir, "Projo.bmp");
}
