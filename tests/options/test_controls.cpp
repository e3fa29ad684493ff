// The option controls of the main window, offscreen.
#include "tests/options/formfixture.h"

#include "app/frame/qtstrings.h"
#include "app/jobs/encodingsession.h"
#include "common/fileio.h"
#include "platform/registry.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

namespace {
// Reads one named value of the settings key as text; the optional is empty when the value is
// absent.
std::optional<std::string> Stored(const char* name) {
    Registry reg;
    return reg.getString(RegRoot::HKCU, kSettingsKey, name);
}
} // namespace

using Controls = FormTest;

// Choosing this device ticks and locks XviD and the fixed rate, and fixes the rate at 10.000 with
// its field shown but disabled. It also sets and locks audio quality 7, disables B-frames and
// lowers the video quality maximum to 20.
TEST_F(Controls, IRiverH340ForcesItsOptions) {
    choose("iRiver H340");
    EXPECT_TRUE(form->xvidBox->isChecked());
    EXPECT_FALSE(form->xvidBox->isEnabled());
    EXPECT_TRUE(form->fixedRateBox->isChecked());
    EXPECT_FALSE(form->fixedRateBox->isEnabled());
    EXPECT_EQ(form->frameRateEdit->text(), "10.000");
    EXPECT_FALSE(form->frameRateEdit->isEnabled());
    EXPECT_TRUE(form->fixedFrameRateOn);
    EXPECT_FALSE(form->frameRateEdit->isHidden());
    EXPECT_EQ(form->audioQualitySlider->value(), 7);
    EXPECT_FALSE(form->audioQualitySlider->isEnabled());
    EXPECT_FALSE(form->bFramesBox->isEnabled());
    EXPECT_EQ(form->videoQualitySlider->maximum(), 20);

    // Another device frees them again, and the restore unticks them.
    choose("PDA");
    // The restore that follows the device choice unticks the boxes the H340 had forced on.
    EXPECT_TRUE(form->xvidBox->isEnabled());
    EXPECT_FALSE(form->xvidBox->isChecked());
    EXPECT_TRUE(form->fixedRateBox->isEnabled());
    EXPECT_FALSE(form->fixedFrameRateOn);
    EXPECT_TRUE(form->frameRateEdit->isHidden());
    EXPECT_TRUE(form->audioQualitySlider->isEnabled());
    EXPECT_TRUE(form->bFramesBox->isEnabled());
}

// For these two Archos models, updateOptionBoxes unticks and disables B-frames even after they
// were ticked. The 504 series leaves the box usable.
TEST_F(Controls, BFramesOffForTheOlderArchos) {
    for (const char* device : {"Archos AV100/AV300 series", "Archos AV400/PMA400 series"}) {
        choose(device);
        form->bFramesBox->setChecked(true);
        form->updateOptionBoxes();
        EXPECT_FALSE(form->bFramesBox->isChecked()) << device;
        EXPECT_FALSE(form->bFramesBox->isEnabled()) << device;
    }
    choose("Archos 504 series");
    EXPECT_TRUE(form->bFramesBox->isEnabled());
}

// The audio panel is slid fully open to x 0 first, so the jump back caused by audio copy can be
// seen.
TEST_F(Controls, NoAudioAndAudioCopyExcludeEachOther) {
    choose("PDA");
    form->toggleAudioPanel();
    runTimer(
        form->audioPanelOpenTimer, [&] { form->openAudioPanelStep(); },
        [&] { return form->audioPanel->x(); });
    ASSERT_EQ(form->audioPanel->x(), 0);

    // The click closes the panel at once rather than through the timer: x -346, link ">" at x 346
    // and the size label back at y 54. It also locks the audio quality and normalise controls and
    // saves the setting immediately.
    form->audioCopyBox->click(); // audio copy, by the user
    EXPECT_FALSE(form->noAudioBox->isEnabled());
    EXPECT_EQ(form->audioPanel->x(), -346);
    EXPECT_EQ(form->audioPanelLink->text(), ">");
    EXPECT_EQ(form->audioPanelLink->x(), 346);
    EXPECT_EQ(form->sizeEstimateLabel->y(), 54);
    EXPECT_FALSE(form->audioQualitySlider->isEnabled());
    EXPECT_FALSE(form->normaliseBox->isEnabled());
    EXPECT_EQ(form->statusPanels[6]->text(), form->audioCopyBox->text());
    EXPECT_EQ(Stored("audiodirectstreamcopy"), "yes");

    // Both ticked (as a settings file may do): no audio wins.
    form->noAudioBox->setChecked(true);
    // setChecked does not emit clicked, so the click handler is called directly with the box to
    // reach the both-ticked state.
    form->optionBoxClick(form->noAudioBox);
    EXPECT_FALSE(form->audioCopyBox->isChecked());
    EXPECT_FALSE(form->audioCopyBox->isEnabled());
    EXPECT_TRUE(form->noAudioBox->isEnabled());
    EXPECT_EQ(form->statusPanels[6]->text(), form->noAudioBox->text());
    // Status panels 7 to 9 hold the audio details and are hidden while no audio is chosen.
    for (int i = 7; i < 10; ++i)
        EXPECT_TRUE(form->statusPanels[i]->isHidden()) << i;

    form->noAudioBox->click(); // untick
    EXPECT_TRUE(form->audioCopyBox->isEnabled());
    EXPECT_TRUE(form->audioQualitySlider->isEnabled());
    EXPECT_TRUE(form->audioPanelLink->isEnabled());
    EXPECT_FALSE(form->statusPanels[7]->isHidden());
}

// Any change of the spinner flips the text, whichever way it moves: 100 to 101 gives Stereo, back
// to 100 gives Mono, and down to 99 gives Stereo again. Status panel 7 mirrors the result.
TEST_F(Controls, ChannelSpinnerFlipsEitherWay) {
    EXPECT_EQ(form->channelsValue->text(), "Mono");
    form->channelsSpinner->setValue(101);
    EXPECT_EQ(form->channelsValue->text(), "Stereo");
    form->channelsSpinner->setValue(100);
    EXPECT_EQ(form->channelsValue->text(), "Mono");
    form->channelsSpinner->setValue(99);
    EXPECT_EQ(form->channelsValue->text(), "Stereo");
    EXPECT_EQ(form->statusPanels[7]->text(), "Stereo");
}

// Position 0 shows "Original" with no unit, and status panel 6 ends in "Original ". Position 7
// maps to 11025 Hz. Bit-rate position 0 is the highest, 256, shown in panel 8 as "256 kbps".
TEST_F(Controls, SampleRateAndBitRateSpinners) {
    form->sampleRateSpinner->setValue(0);
    EXPECT_EQ(form->sampleRateValue->text(), "Original");
    EXPECT_EQ(form->sampleRateUnit->text(), "");
    EXPECT_TRUE(form->statusPanels[6]->text().endsWith("Original "));
    form->sampleRateSpinner->setValue(7);
    EXPECT_EQ(form->sampleRateValue->text(), "11025");
    EXPECT_EQ(form->sampleRateUnit->text(), "Hz");
    form->audioBitrateSpinner->setValue(0);
    EXPECT_EQ(form->audioBitrateValue->text(), "256");
    EXPECT_EQ(form->statusPanels[8]->text(), "256 kbps");
}

// PC is chosen because its audio slider reaches 9. Each quality position sets all three spinners:
// 4 gives 44100, 64 and Stereo, and 1 gives 22050, 24 and Mono. The slider and its caption share
// the tooltip.
TEST_F(Controls, AudioQualityMovesTheSpinners) {
    choose("PC"); // audio slider up to 9
    form->audioQualitySlider->setValue(4);
    EXPECT_EQ(form->audioQualityValue->text(), "4");
    EXPECT_EQ(form->sampleRateValue->text(), "44100");
    EXPECT_EQ(form->audioBitrateValue->text(), "64");
    EXPECT_EQ(form->channelsValue->text(), "Stereo");
    EXPECT_EQ(form->audioQualitySlider->toolTip(), "44 KHz - 16 bits - Stereo (64 kbps)");
    EXPECT_EQ(form->audioQualityCaption->toolTip(), form->audioQualitySlider->toolTip());
    form->audioQualitySlider->setValue(1);
    EXPECT_EQ(form->sampleRateValue->text(), "22050");
    EXPECT_EQ(form->audioBitrateValue->text(), "24");
    EXPECT_EQ(form->channelsValue->text(), "Mono");
}

// On PC, position 100 maps to 1480 kbps, which is shown in the caption tooltip, the slider tooltip
// and status panel 2.
TEST_F(Controls, VideoQualityLabelsAndHints) {
    choose("PC");
    form->videoQualitySlider->setValue(100);
    EXPECT_EQ(form->videoQualityValue->text(), "100");
    EXPECT_EQ(form->videoQualityCaption->toolTip(), "1480 kbps");
    EXPECT_EQ(form->videoQualitySlider->toolTip(), "Bitrate : 1480");
    EXPECT_EQ(form->statusPanels[2]->text(), "Bitrate : 1480");
}

// Saturation is shown as a sign plus a distance from 36: 30 gives "-" and 6, and 36 gives "+" and
// 0. The volume caption sits at x 0 for 100 and moves to x 8 for 99.
TEST_F(Controls, SaturationAndVolumeLabels) {
    form->saturationSlider->setValue(30);
    EXPECT_EQ(form->saturationSign->text(), "-");
    EXPECT_EQ(form->saturationValue->text(), "6");
    form->saturationSlider->setValue(36);
    EXPECT_EQ(form->saturationSign->text(), "+");
    EXPECT_EQ(form->saturationValue->text(), "0");
    form->volumeSlider->setValue(100);
    EXPECT_EQ(form->volumeValue->text(), "100");
    EXPECT_EQ(form->volumeCaption->x(), 0);
    form->volumeSlider->setValue(99);
    EXPECT_EQ(form->volumeCaption->x(), 8);
    form->brightnessSlider->setValue(40);
    EXPECT_EQ(form->brightnessValue->text(), "40");
    form->contrastSlider->setValue(60);
    EXPECT_EQ(form->contrastValue->text(), "60");
}

// With building set, the sliders' labels keep their starting "12" and "0" even though the sliders
// move. Only the spinner updates its text.
TEST_F(Controls, NothingMovesWhileTheWindowIsBuilt) {
    form->building = 1;
    form->videoQualitySlider->setValue(3);
    form->saturationSlider->setValue(10);
    EXPECT_EQ(form->videoQualityValue->text(), "12");
    EXPECT_EQ(form->saturationValue->text(), "0");
    form->sampleRateSpinner->setValue(1); // the spinners always follow
    EXPECT_EQ(form->sampleRateValue->text(), "48000");
}

// All four slide timers tick every 36 ms. The panel starts 401 high at x 396 and 420 wide.
TEST_F(Controls, TaskListPanelSteps) {
    for (QTimer* t : {form->taskPanelCloseTimer, form->taskPanelOpenTimer,
                      form->audioPanelOpenTimer, form->audioPanelCloseTimer})
        EXPECT_EQ(t->interval(), 36);
    ASSERT_EQ(form->taskListPanel->height(), 401);
    ASSERT_EQ(form->taskListPanel->x(), 396);
    ASSERT_EQ(form->taskListPanel->width(), 420);
    ASSERT_EQ(form->taskListScroll->height(), 310);

    // Folding clears the advanced button's tooltip and switches the list's scroll bar off until
    // the panel is open again.
    form->toggleTaskListPanel();
    ASSERT_TRUE(form->taskPanelCloseTimer->isActive());
    EXPECT_TRUE(form->advancedButton->toolTip().isEmpty());
    EXPECT_EQ(form->taskListScroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const std::vector<int> closing = runTimer(
        form->taskPanelCloseTimer, [&] { form->closeTaskPanelStep(); },
        [&] { return form->taskListPanel->height(); });
    // Closing shrinks the panel by 16 per step, from 385 down to 33 after 23 steps. The 24th step
    // ends at 0 rather than 17.
    ASSERT_EQ(closing.size(), 24u);
    for (size_t i = 0; i < 23; ++i)
        EXPECT_EQ(closing[i], 401 - 16 * int(i + 1));
    EXPECT_EQ(closing.back(), 0);
    EXPECT_TRUE(form->openListButton->isHidden());
    EXPECT_FALSE(form->deviceCaption->isHidden());
    EXPECT_FALSE(form->devicePictureButton->isHidden());
    EXPECT_FALSE(form->advancedButton->toolTip().isEmpty());

    form->toggleTaskListPanel();
    ASSERT_TRUE(form->taskPanelOpenTimer->isActive());
    const std::vector<int> opening = runTimer(
        form->taskPanelOpenTimer, [&] { form->openTaskPanelStep(); },
        [&] { return form->taskListPanel->height(); });
    // Opening grows the panel by 24 per step, from 24 to 360 after 15 steps. The 16th step ends at
    // the full 401 rather than 384.
    ASSERT_EQ(opening.size(), 16u);
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ(opening[i], 24 * int(i + 1));
    EXPECT_EQ(opening.back(), 401);
    EXPECT_FALSE(form->openListButton->isHidden());
    EXPECT_EQ(form->taskListScroll->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

// The closed audio panel sits at x -346, leaving 11 of its 357 pixels in view.
TEST_F(Controls, AudioPanelSteps) {
    ASSERT_EQ(form->audioPanel->x(), -346);
    ASSERT_EQ(form->audioPanel->y(), 63);
    ASSERT_EQ(form->audioPanel->width(), 357);
    form->toggleAudioPanel();
    const std::vector<int> opening = runTimer(
        form->audioPanelOpenTimer, [&] { form->openAudioPanelStep(); },
        [&] { return form->audioPanel->x(); });
    // Each step moves 36 pixels. From -22 the next step would reach 14, so it stops at 0; closing
    // likewise stops at -346 instead of -360.
    const std::vector<int> expectOpen = {-310, -274, -238, -202, -166, -130, -94, -58, -22, 0};
    EXPECT_EQ(opening, expectOpen);
    EXPECT_EQ(form->audioPanelLink->text(), "<");
    EXPECT_EQ(form->audioPanelLink->x(), 0);
    EXPECT_EQ(form->sizeEstimateLabel->y(), 40);

    form->toggleAudioPanel();
    const std::vector<int> closing = runTimer(
        form->audioPanelCloseTimer, [&] { form->closeAudioPanelStep(); },
        [&] { return form->audioPanel->x(); });
    const std::vector<int> expectClose = {-36, -72, -108, -144, -180, -216, -252, -288, -324, -346};
    EXPECT_EQ(closing, expectClose);
    EXPECT_EQ(form->audioPanelLink->text(), ">");
    EXPECT_EQ(form->audioPanelLink->x(), 346);
    EXPECT_EQ(form->sizeEstimateLabel->y(), 54);

    // The device picture starts the closing slide.
    form->toggleAudioPanel();
    runTimer(
        form->audioPanelOpenTimer, [&] { form->openAudioPanelStep(); }, [&] { return 0; });
    // Opening the device chooser while the audio panel is open starts its closing timer.
    form->openDeviceChooser();
    EXPECT_TRUE(form->audioPanelCloseTimer->isActive());
}

// With PDA settings and this input duration, the estimate is 20.1 MB, formatted by SizeText for
// English.
TEST_F(Controls, SizeEstimateAndVideoCopy) {
    choose("PDA");
    form->inputSeconds = 600000;
    form->updateSizeEstimate();
    EXPECT_EQ(form->sizeEstimateLabel->text(), SizeText("20.1", "en"));
    EXPECT_NEAR(form->estimatedMegabytes, 20.1, 1e-9);

    const std::string input = home->path("clip.avi");
    EXPECT_TRUE(WriteWholeFile(input, std::string(3 * 1024 * 1024 + 10, 'x')));
    {
        // Session's signals are blocked while the input is set, so only the stored input changes.
        const QSignalBlocker noAnalysis(form->Session);
        form->Session->setInput(Q(input));
    }
    // Video copy makes the estimate the input file's size: 3145738 bytes are shown as 3. It also
    // disables the quality and resize controls and hides status panel 2.
    form->videoCopyBox->click();
    EXPECT_EQ(form->sizeEstimateLabel->text(), SizeText("3", "en"));
    EXPECT_EQ(form->estimatedMegabytes, 3.0);
    EXPECT_FALSE(form->videoQualitySlider->isEnabled());
    EXPECT_FALSE(form->resizeButton->isEnabled());
    EXPECT_EQ(form->statusPanels[1]->text(), form->videoCopyBox->text());
    EXPECT_TRUE(form->statusPanels[2]->isHidden());
    form->videoCopyBox->click();
    EXPECT_EQ(form->sizeEstimateLabel->text(), SizeText("20.1", "en"));
    EXPECT_TRUE(form->videoQualitySlider->isEnabled());
    EXPECT_TRUE(form->subtitlesButton->isEnabled()); // an input is chosen

    // A duration of 1 is too short to estimate: the label is cleared and the estimate becomes 0.
    form->inputSeconds = 1;
    form->updateSizeEstimate();
    EXPECT_EQ(form->sizeEstimateLabel->text(), "");
    EXPECT_EQ(form->estimatedMegabytes, 0.0);
}

// One click stores every setting, not just ivtc, together with the device.
TEST_F(Controls, TickingABoxSavesEverythingButARestartResetsIt) {
    choose("PDA");
    form->ivtcBox->click();
    EXPECT_EQ(Stored("ivtc"), "yes");
    EXPECT_EQ(Stored("Device"), "PDA");
    Registry reg;
    // The saved settings and what start-up writes (Path, TempRep, FontFile2).
    EXPECT_EQ(reg.valueNames(RegRoot::HKCU, kSettingsKey).size(), 16u + 3u);

    // A new window's restore leaves ivtc unticked although "yes" is stored, while normalise comes
    // back ticked and the device is kept.
    MainWindow again(QStringList{});
    again.building = 0;
    again.ivtcBox->setChecked(true);
    again.restoreSettings();
    EXPECT_FALSE(again.ivtcBox->isChecked());
    EXPECT_TRUE(again.normaliseBox->isChecked());
    EXPECT_EQ(again.Device, "PDA");
}

// The private home holds no settings key, so restore falls back to the Archos AV100/AV300 series,
// Normal orientation and screen 0. That shows the resolution label and hides the orientation
// caption.
TEST_F(Controls, RestoreWithoutKeyUsesTheDefaults) {
    form->Device = "PC";
    form->Orientation = "Gauche";
    form->restoreSettings();
    EXPECT_EQ(form->Device, "Archos AV100/AV300 series");
    EXPECT_EQ(form->Orientation, "Normal");
    EXPECT_EQ(form->ArchosScreen, 0);
    EXPECT_FALSE(form->resolutionLabel->isHidden());
    EXPECT_TRUE(form->orientationCaption->isHidden());
}

// Every option the file omits takes its default. The boxes ticked beforehand are cleared, VHQ is
// ticked, and the PC ranges give slider maximum 199 and LMax 512. The device is stored at once.
TEST_F(Controls, SettingsFileWithOnlyADevice) {
    const std::string file = home->path("pc.mvrx");
    EXPECT_TRUE(WriteWholeFile(file, "[AdvancedOptions]\r\nDevice=PC\r\n"));
    form->twoPassBox->setChecked(true);
    form->loadSettingsFile(Q(file));
    EXPECT_EQ(form->Device, "PC");
    EXPECT_EQ(Stored("Device"), "PC");
    for (QCheckBox* box :
         {form->twoPassBox, form->fixedRateBox, form->noAudioBox, form->audioCopyBox, form->ivtcBox,
          form->deinterlaceBox, form->xvidBox, form->bFramesBox, form->videoCopyBox,
          form->liveEffectBox, form->normaliseBox})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_TRUE(form->vhqBox->isChecked()); // VHQ missing: ticked
    EXPECT_EQ(form->videoQualitySlider->maximum(), 199);
    EXPECT_EQ(form->videoQualitySlider->value(), 12);
    EXPECT_EQ(form->brightnessSlider->value(), 16);
    EXPECT_EQ(form->saturationSlider->value(), 42);
    EXPECT_EQ(form->LMax, 512);
}

// A file holding numbers no control can show is refused whole with the
// key named: nothing of it is applied or stored.
TEST_F(Controls, SettingsFileBeyondBoundsIsRefused) {
    // Each case must leave both the form's device and the stored one at PDA.
    choose("PDA");
    const struct {
        const char* text;
        const char* named;
    } cases[] = {
        {"[AdvancedOptions]\nDevice=PC\nFramerate=1\nFPS=1e308\n", "FPS=1e308"},
        {"[AdvancedOptions]\nDevice=PC\nFPS=0\n", "FPS=0"},
        {"[AdvancedOptions]\nDevice=PC\nFPS=25,000.5\n", "FPS=25,000.5"},
        {"[Options]\nVideoQuality=99999999999\n[AdvancedOptions]\nDevice=PC\n",
         "VideoQuality=99999999999"},
        {"[AdvancedOptions]\nDevice=PC\nArchosScreen=9\n", "ArchosScreen=9"},
    };
    for (const auto& c : cases) {
        const std::string file = home->path("bad.mvrx");
        WriteWholeFile(file, c.text);
        QString shown;
        // A zero-delay timer runs inside the message box's own event loop. It records the text and
        // accepts the box, so loadSettingsFile can return.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                shown = box->text(), box->accept();
        });
        form->loadSettingsFile(Q(file));
        EXPECT_TRUE(shown.contains(c.named)) << shown.toStdString();
        EXPECT_EQ(form->Device, "PDA");
        EXPECT_EQ(Stored("Device"), "PDA");
    }
}

// Orientation and screen take effect in the form at once, but the key keeps Normal and 0 until the
// next saveSettings.
TEST_F(Controls, SettingsFileOrientationReachesTheKeyAtTheNextSave) {
    const std::string file = home->path("pda.mvrx");
    ASSERT_TRUE(
        WriteWholeFile(file, "[Options]\nAudioQuality=4\nAudioFrequency=0\nAudioChannels=100\n"
                             "VideoQuality=500\n[AdvancedOptions]\nDevice=PDA\nOrientation=Gauche\n"
                             "ArchosScreen=1\nVHQ=0\nFramerate=1\nFPS=23.976\n"));
    // VideoQuality 500 is beyond PDA's maximum of 20 and is clamped to it.
    form->loadSettingsFile(Q(file));
    EXPECT_EQ(form->Orientation, "Gauche");
    EXPECT_EQ(form->ArchosScreen, 1);
    EXPECT_EQ(Stored("Device"), "PDA");
    EXPECT_EQ(Stored("Orientation"), "Normal");
    EXPECT_EQ(Stored("ArchosScreen"), "0");
    EXPECT_FALSE(form->vhqBox->isChecked());
    EXPECT_TRUE(form->fixedRateBox->isChecked());
    EXPECT_EQ(form->frameRateEdit->text(), "23.976");
    EXPECT_TRUE(form->fixedFrameRateOn);
    EXPECT_FALSE(form->frameRateEdit->isHidden());
    // An out-of-range position is brought into the device's range.
    EXPECT_EQ(form->videoQualitySlider->value(), 20);
    // The audio quality moved the spinners, then the file overwrote them.
    EXPECT_EQ(form->sampleRateValue->text(), "Original");
    EXPECT_EQ(form->audioBitrateValue->text(), "24"); // AudioBitrate's default, 58
    // The channel position equals the spinner's: the text stays as quality 4 set it.
    EXPECT_EQ(form->channelsValue->text(), "Stereo");
    form->saveSettings();
    EXPECT_EQ(Stored("Orientation"), "Gauche");
    EXPECT_EQ(Stored("ArchosScreen"), "1");
}

// Each press advances Normal, Droite, Gauche and back to Normal, stores the result and unticks
// two-pass.
TEST_F(Controls, OrientationButtonCyclesAndUnticksTwoPass) {
    choose("PDA");
    form->twoPassBox->setChecked(true);
    form->nextOrientation();
    EXPECT_EQ(form->Orientation, "Droite");
    EXPECT_EQ(Stored("Orientation"), "Droite");
    EXPECT_FALSE(form->twoPassBox->isChecked());
    EXPECT_FALSE(form->orientationCaption->isHidden());
    // The picture waits for the task-list panel to fold.
    EXPECT_TRUE(form->rotateRightButton->isHidden());
    // Folding the panel to height 0 lets the orientation pictures show.
    form->taskListPanel->resize(form->taskListPanel->width(), 0);
    form->nextOrientation();
    EXPECT_EQ(form->Orientation, "Gauche");
    EXPECT_FALSE(form->rotateLeftButton->isHidden());
    EXPECT_TRUE(form->noRotationButton->isHidden());
    form->nextOrientation();
    EXPECT_EQ(form->Orientation, "Normal");
    EXPECT_FALSE(form->noRotationButton->isHidden());

    choose("PC"); // no orientation choice
    EXPECT_TRUE(form->noRotationButton->isHidden());
    EXPECT_TRUE(form->orientationCaption->isHidden());
}

// iRiver PMP100 uses the resolution buttons. Each press moves to the next screen: 0 to 1 sets LMax
// 512, 1 to 2 sets 640, and 2 back to 0 sets 320. Screen 0 is labelled Medium and screen 1 High.
TEST_F(Controls, ResolutionButtonCycles) {
    choose("iRiver PMP100");
    form->taskListPanel->resize(form->taskListPanel->width(), 0);
    form->restoreSettings();
    EXPECT_FALSE(form->resolutionButton0->isHidden());
    EXPECT_EQ(form->resolutionLabel->text(), "Maximum resolution : Medium");
    EXPECT_EQ(form->resolutionHint->text(), "(for viewing movies on the iRiver screen)");
    form->chooseResolution0();
    EXPECT_EQ(form->ArchosScreen, 1);
    EXPECT_EQ(Stored("ArchosScreen"), "1");
    EXPECT_EQ(form->LMax, 512);
    EXPECT_FALSE(form->resolutionButton1->isHidden());
    EXPECT_TRUE(form->resolutionButton0->isHidden());
    EXPECT_EQ(form->resolutionLabel->text(), "Maximum resolution : High");
    EXPECT_EQ(form->videoQualitySlider->maximum(), 199);
    form->chooseResolution1();
    EXPECT_EQ(form->ArchosScreen, 2);
    EXPECT_EQ(form->LMax, 640);
    EXPECT_FALSE(form->resolutionButton2->isHidden());
    form->chooseResolution2();
    EXPECT_EQ(form->ArchosScreen, 0);
    EXPECT_EQ(form->LMax, 320);
}

// A stored screen of 9 is outside the range, so restore uses 0, and the next save writes 0 back
// over it.
TEST_F(Controls, StoredOutOfRangeResolutionIsWrittenBackAsZero) {
    Registry reg;
    EXPECT_TRUE(reg.setDword(RegRoot::HKCU, kSettingsKey, "ArchosScreen", 9));
    WriteDevice("Archos 404 series");
    form->restoreSettings();
    EXPECT_EQ(form->ArchosScreen, 0);
    form->saveSettings();
    EXPECT_EQ(Stored("ArchosScreen"), "0");
}

// Every slider of the main window is reached with Tab and moved with the
// arrow keys; the device stays in sight with a way to change it.
TEST_F(Controls, SlidersTakeTheKeyboardAndTheDeviceShows) {
    form->show();
    // Unnamed scroll bars and Qt's own "qt_" ones are skipped, so only the window's sliders are
    // checked.
    for (QScrollBar* bar : form->findChildren<QScrollBar*>()) {
        if (bar->objectName().isEmpty() || bar->objectName().startsWith("qt_"))
            continue;
        SCOPED_TRACE(bar->objectName().toStdString());
        EXPECT_TRUE(bar->focusPolicy() & Qt::TabFocus);
    }
    form->videoQualitySlider->setFocus();
    const int before = form->videoQualitySlider->value();
    // Either direction counts, since only a one-step change is required.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(form->videoQualitySlider, &right);
    EXPECT_EQ(std::abs(form->videoQualitySlider->value() - before), 1);

    // The device is set directly and applied without a stored choice.
    form->Device = "PDA";
    form->applyDevice();
    // The task list covers the device picture; the device button does not.
    EXPECT_TRUE(form->taskListPanel->isVisible());
    EXPECT_TRUE(form->DeviceChoice->isVisible());
    EXPECT_TRUE(form->DeviceChoice->text().contains("PDA"));
    EXPECT_FALSE(form->DeviceChoice->geometry().intersects(form->taskListPanel->geometry()));
}
