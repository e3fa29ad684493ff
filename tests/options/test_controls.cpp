// The option controls of the main window, offscreen.
#include "tests/options/formfixture.h"

#include "app/frame/qtstrings.h"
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
#include <QTimer>

namespace {
std::optional<std::string> Stored(const char* name) {
    Registry reg;
    return reg.getString(RegRoot::HKCU, kSettingsKey, name);
}
} // namespace

using Controls = FormTest;

TEST_F(Controls, IRiverH340ForcesItsOptions) {
    choose("iRiver H340");
    EXPECT_TRUE(form->dxCheckbox10->isChecked());
    EXPECT_FALSE(form->dxCheckbox10->isEnabled());
    EXPECT_TRUE(form->dxCheckbox2->isChecked());
    EXPECT_FALSE(form->dxCheckbox2->isEnabled());
    EXPECT_EQ(form->Edit3->text(), "10.000");
    EXPECT_FALSE(form->Edit3->isEnabled());
    EXPECT_FALSE(form->Edit3->isHidden());
    EXPECT_EQ(form->ScrollBar4->value(), 7);
    EXPECT_FALSE(form->ScrollBar4->isEnabled());
    EXPECT_FALSE(form->dxCheckbox12->isEnabled());
    EXPECT_EQ(form->ScrollBar1->maximum(), 20);

    // Another device frees them again, and the restore unticks them.
    choose("PDA");
    EXPECT_TRUE(form->dxCheckbox10->isEnabled());
    EXPECT_FALSE(form->dxCheckbox10->isChecked());
    EXPECT_TRUE(form->dxCheckbox2->isEnabled());
    EXPECT_TRUE(form->Edit3->isHidden());
    EXPECT_TRUE(form->ScrollBar4->isEnabled());
    EXPECT_TRUE(form->dxCheckbox12->isEnabled());
}

TEST_F(Controls, BFramesOffForTheOlderArchos) {
    for (const char* device : {"Archos AV100/AV300 series", "Archos AV400/PMA400 series"}) {
        choose(device);
        form->dxCheckbox12->setChecked(true);
        form->MAJCheckboxes();
        EXPECT_FALSE(form->dxCheckbox12->isChecked()) << device;
        EXPECT_FALSE(form->dxCheckbox12->isEnabled()) << device;
    }
    choose("Archos 504 series");
    EXPECT_TRUE(form->dxCheckbox12->isEnabled());
}

TEST_F(Controls, NoAudioAndAudioCopyExcludeEachOther) {
    choose("PDA");
    form->Label30Click();
    runTimer(
        form->Timer3, [&] { form->Timer3Timer(); }, [&] { return form->Panel8->x(); });
    ASSERT_EQ(form->Panel8->x(), 0);

    form->dxCheckbox6->click(); // audio copy, by the user
    EXPECT_FALSE(form->dxCheckbox3->isEnabled());
    EXPECT_EQ(form->Panel8->x(), -346);
    EXPECT_EQ(form->Label30->text(), ">");
    EXPECT_EQ(form->Label30->x(), 346);
    EXPECT_EQ(form->Label8->y(), 54);
    EXPECT_FALSE(form->ScrollBar4->isEnabled());
    EXPECT_FALSE(form->sCheckBox3->isEnabled());
    EXPECT_EQ(form->StatusPanel[6]->text(), form->dxCheckbox6->text());
    EXPECT_EQ(Stored("audiodirectstreamcopy"), "yes");

    // Both ticked (as a settings file may do): no audio wins.
    form->dxCheckbox3->setChecked(true);
    form->optionBoxClick(form->dxCheckbox3);
    EXPECT_FALSE(form->dxCheckbox6->isChecked());
    EXPECT_FALSE(form->dxCheckbox6->isEnabled());
    EXPECT_TRUE(form->dxCheckbox3->isEnabled());
    EXPECT_EQ(form->StatusPanel[6]->text(), form->dxCheckbox3->text());
    for (int i = 7; i < 10; ++i)
        EXPECT_TRUE(form->StatusPanel[i]->isHidden()) << i;

    form->dxCheckbox3->click(); // untick
    EXPECT_TRUE(form->dxCheckbox6->isEnabled());
    EXPECT_TRUE(form->ScrollBar4->isEnabled());
    EXPECT_TRUE(form->Label30->isEnabled());
    EXPECT_FALSE(form->StatusPanel[7]->isHidden());
}

TEST_F(Controls, ChannelSpinnerFlipsEitherWay) {
    EXPECT_EQ(form->StaticText3->text(), "Mono");
    form->ScrollBar3->setValue(101);
    EXPECT_EQ(form->StaticText3->text(), "Stereo");
    form->ScrollBar3->setValue(100);
    EXPECT_EQ(form->StaticText3->text(), "Mono");
    form->ScrollBar3->setValue(99);
    EXPECT_EQ(form->StaticText3->text(), "Stereo");
    EXPECT_EQ(form->StatusPanel[7]->text(), "Stereo");
}

TEST_F(Controls, SampleRateAndBitRateSpinners) {
    form->ScrollBar9->setValue(0);
    EXPECT_EQ(form->StaticText1->text(), "Original");
    EXPECT_EQ(form->Label32->text(), "");
    EXPECT_TRUE(form->StatusPanel[6]->text().endsWith("Original "));
    form->ScrollBar9->setValue(7);
    EXPECT_EQ(form->StaticText1->text(), "11025");
    EXPECT_EQ(form->Label32->text(), "Hz");
    form->ScrollBar8->setValue(0);
    EXPECT_EQ(form->StaticText2->text(), "256");
    EXPECT_EQ(form->StatusPanel[8]->text(), "256 kbps");
}

TEST_F(Controls, AudioQualityMovesTheSpinners) {
    choose("PC"); // audio slider up to 9
    form->ScrollBar4->setValue(4);
    EXPECT_EQ(form->Label13->text(), "4");
    EXPECT_EQ(form->StaticText1->text(), "44100");
    EXPECT_EQ(form->StaticText2->text(), "64");
    EXPECT_EQ(form->StaticText3->text(), "Stereo");
    EXPECT_EQ(form->ScrollBar4->toolTip(), "44 KHz - 16 bits - Stereo (64 kbps)");
    EXPECT_EQ(form->Label12->toolTip(), form->ScrollBar4->toolTip());
    form->ScrollBar4->setValue(1);
    EXPECT_EQ(form->StaticText1->text(), "22050");
    EXPECT_EQ(form->StaticText2->text(), "24");
    EXPECT_EQ(form->StaticText3->text(), "Mono");
}

TEST_F(Controls, VideoQualityLabelsAndHints) {
    choose("PC");
    form->ScrollBar1->setValue(100);
    EXPECT_EQ(form->Label5->text(), "100");
    EXPECT_EQ(form->Label4->toolTip(), "1480 kbps");
    EXPECT_EQ(form->ScrollBar1->toolTip(), "Bitrate : 1480");
    EXPECT_EQ(form->StatusPanel[2]->text(), "Bitrate : 1480");
}

TEST_F(Controls, SaturationAndVolumeLabels) {
    form->ScrollBar6->setValue(30);
    EXPECT_EQ(form->Label29->text(), "-");
    EXPECT_EQ(form->Label21->text(), "6");
    form->ScrollBar6->setValue(36);
    EXPECT_EQ(form->Label29->text(), "+");
    EXPECT_EQ(form->Label21->text(), "0");
    form->ScrollBar5->setValue(100);
    EXPECT_EQ(form->Label18->text(), "100");
    EXPECT_EQ(form->Label19->x(), 0);
    form->ScrollBar5->setValue(99);
    EXPECT_EQ(form->Label19->x(), 8);
    form->ScrollBar2->setValue(40);
    EXPECT_EQ(form->Label9->text(), "40");
    form->ScrollBar7->setValue(60);
    EXPECT_EQ(form->Label25->text(), "60");
}

TEST_F(Controls, NothingMovesWhileTheWindowIsBuilt) {
    form->Tag = 1;
    form->ScrollBar1->setValue(3);
    form->ScrollBar6->setValue(10);
    EXPECT_EQ(form->Label5->text(), "12");
    EXPECT_EQ(form->Label21->text(), "0");
    form->ScrollBar9->setValue(1); // the spinners always follow
    EXPECT_EQ(form->StaticText1->text(), "48000");
}

TEST_F(Controls, TaskListPanelSteps) {
    for (QTimer* t : {form->Timer1, form->Timer2, form->Timer3, form->Timer4})
        EXPECT_EQ(t->interval(), 36);
    ASSERT_EQ(form->sPanel5->height(), 401);
    ASSERT_EQ(form->sPanel5->x(), 396);
    ASSERT_EQ(form->sPanel5->width(), 420);
    ASSERT_EQ(form->Panel10->height(), 310);

    form->dxButton14Click();
    ASSERT_TRUE(form->Timer1->isActive());
    EXPECT_TRUE(form->dxButton14->toolTip().isEmpty());
    EXPECT_EQ(form->Panel10->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const std::vector<int> closing = runTimer(
        form->Timer1, [&] { form->Timer1Timer(); }, [&] { return form->sPanel5->height(); });
    ASSERT_EQ(closing.size(), 24u);
    for (size_t i = 0; i < 23; ++i)
        EXPECT_EQ(closing[i], 401 - 16 * int(i + 1));
    EXPECT_EQ(closing.back(), 0);
    EXPECT_TRUE(form->dxButton7->isHidden());
    EXPECT_FALSE(form->Label27->isHidden());
    EXPECT_FALSE(form->futureImage11->isHidden());
    EXPECT_FALSE(form->dxButton14->toolTip().isEmpty());

    form->dxButton14Click();
    ASSERT_TRUE(form->Timer2->isActive());
    const std::vector<int> opening = runTimer(
        form->Timer2, [&] { form->Timer2Timer(); }, [&] { return form->sPanel5->height(); });
    ASSERT_EQ(opening.size(), 16u);
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ(opening[i], 24 * int(i + 1));
    EXPECT_EQ(opening.back(), 401);
    EXPECT_FALSE(form->dxButton7->isHidden());
    EXPECT_EQ(form->Panel10->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST_F(Controls, AudioPanelSteps) {
    ASSERT_EQ(form->Panel8->x(), -346);
    ASSERT_EQ(form->Panel8->y(), 63);
    ASSERT_EQ(form->Panel8->width(), 357);
    form->Label30Click();
    const std::vector<int> opening = runTimer(
        form->Timer3, [&] { form->Timer3Timer(); }, [&] { return form->Panel8->x(); });
    const std::vector<int> expectOpen = {-310, -274, -238, -202, -166, -130, -94, -58, -22, 0};
    EXPECT_EQ(opening, expectOpen);
    EXPECT_EQ(form->Label30->text(), "<");
    EXPECT_EQ(form->Label30->x(), 0);
    EXPECT_EQ(form->Label8->y(), 40);

    form->Label30Click();
    const std::vector<int> closing = runTimer(
        form->Timer4, [&] { form->Timer4Timer(); }, [&] { return form->Panel8->x(); });
    const std::vector<int> expectClose = {-36, -72, -108, -144, -180, -216, -252, -288, -324, -346};
    EXPECT_EQ(closing, expectClose);
    EXPECT_EQ(form->Label30->text(), ">");
    EXPECT_EQ(form->Label30->x(), 346);
    EXPECT_EQ(form->Label8->y(), 54);

    // The device picture starts the closing slide.
    form->Label30Click();
    runTimer(
        form->Timer3, [&] { form->Timer3Timer(); }, [&] { return 0; });
    form->futureImage11Click();
    EXPECT_TRUE(form->Timer4->isActive());
}

TEST_F(Controls, SizeEstimateAndVideoCopy) {
    choose("PDA");
    form->Vidsize = 600000;
    form->MAJTaille();
    EXPECT_EQ(form->Label8->text(), TexteTaille("20.1", "en"));
    EXPECT_NEAR(form->EstimationMo, 20.1, 1e-9);

    const std::string input = home->path("clip.avi");
    EXPECT_TRUE(WriteWholeFile(input, std::string(3 * 1024 * 1024 + 10, 'x')));
    form->Edit1->blockSignals(true); // no input analysis here
    form->Edit1->setText(Q(input));
    form->Edit1->blockSignals(false);
    form->sCheckBox1->click();
    EXPECT_EQ(form->Label8->text(), TexteTaille("3", "en"));
    EXPECT_EQ(form->EstimationMo, 3.0);
    EXPECT_FALSE(form->ScrollBar1->isEnabled());
    EXPECT_FALSE(form->dxButton6->isEnabled());
    EXPECT_EQ(form->StatusPanel[1]->text(), form->sCheckBox1->text());
    EXPECT_TRUE(form->StatusPanel[2]->isHidden());
    form->sCheckBox1->click();
    EXPECT_EQ(form->Label8->text(), TexteTaille("20.1", "en"));
    EXPECT_TRUE(form->ScrollBar1->isEnabled());
    EXPECT_TRUE(form->dxButton21->isEnabled()); // an input is chosen

    form->Vidsize = 1;
    form->MAJTaille();
    EXPECT_EQ(form->Label8->text(), "");
    EXPECT_EQ(form->EstimationMo, 0.0);
}

TEST_F(Controls, TickingABoxSavesEverythingButARestartResetsIt) {
    choose("PDA");
    form->dxCheckbox7->click();
    EXPECT_EQ(Stored("ivtc"), "yes");
    EXPECT_EQ(Stored("Device"), "PDA");
    Registry reg;
    // The saved settings and what start-up writes (Path, TempRep, FontFile2).
    EXPECT_EQ(reg.valueNames(RegRoot::HKCU, kSettingsKey).size(), 16u + 3u);

    TForm1 again(QStringList{});
    again.Tag = 0;
    again.dxCheckbox7->setChecked(true);
    again.RestoreConfig();
    EXPECT_FALSE(again.dxCheckbox7->isChecked());
    EXPECT_TRUE(again.sCheckBox3->isChecked());
    EXPECT_EQ(again.Device, "PDA");
}

TEST_F(Controls, RestoreWithoutKeyUsesTheDefaults) {
    form->Device = "PC";
    form->Orientation = "Gauche";
    form->RestoreConfig();
    EXPECT_EQ(form->Device, "Archos AV100/AV300 series");
    EXPECT_EQ(form->Orientation, "Normal");
    EXPECT_EQ(form->ArchosScreen, 0);
    EXPECT_FALSE(form->Label15->isHidden());
    EXPECT_TRUE(form->Label28->isHidden());
}

TEST_F(Controls, SettingsFileWithOnlyADevice) {
    const std::string file = home->path("pc.mvrx");
    EXPECT_TRUE(WriteWholeFile(file, "[AdvancedOptions]\r\nDevice=PC\r\n"));
    form->dxCheckbox1->setChecked(true);
    form->ReadConfig(Q(file));
    EXPECT_EQ(form->Device, "PC");
    EXPECT_EQ(Stored("Device"), "PC");
    for (QCheckBox* box :
         {form->dxCheckbox1, form->dxCheckbox2, form->dxCheckbox3, form->dxCheckbox6,
          form->dxCheckbox7, form->dxCheckbox8, form->dxCheckbox10, form->dxCheckbox12,
          form->sCheckBox1, form->sCheckBox2, form->sCheckBox3})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_TRUE(form->dxCheckbox9->isChecked()); // VHQ missing: ticked
    EXPECT_EQ(form->ScrollBar1->maximum(), 199);
    EXPECT_EQ(form->ScrollBar1->value(), 12);
    EXPECT_EQ(form->ScrollBar2->value(), 16);
    EXPECT_EQ(form->ScrollBar6->value(), 42);
    EXPECT_EQ(form->LMax, 512);
}

// A file holding numbers no control can show is refused whole with the
// key named: nothing of it is applied or stored.
TEST_F(Controls, SettingsFileBeyondBoundsIsRefused) {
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
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                shown = box->text(), box->accept();
        });
        form->ReadConfig(Q(file));
        EXPECT_TRUE(shown.contains(c.named)) << shown.toStdString();
        EXPECT_EQ(form->Device, "PDA");
        EXPECT_EQ(Stored("Device"), "PDA");
    }
}

TEST_F(Controls, SettingsFileOrientationReachesTheKeyAtTheNextSave) {
    const std::string file = home->path("pda.mvrx");
    ASSERT_TRUE(
        WriteWholeFile(file, "[Options]\nAudioQuality=4\nAudioFrequency=0\nAudioChannels=100\n"
                             "VideoQuality=500\n[AdvancedOptions]\nDevice=PDA\nOrientation=Gauche\n"
                             "ArchosScreen=1\nVHQ=0\nFramerate=1\nFPS=23.976\n"));
    form->ReadConfig(Q(file));
    EXPECT_EQ(form->Orientation, "Gauche");
    EXPECT_EQ(form->ArchosScreen, 1);
    EXPECT_EQ(Stored("Device"), "PDA");
    EXPECT_EQ(Stored("Orientation"), "Normal");
    EXPECT_EQ(Stored("ArchosScreen"), "0");
    EXPECT_FALSE(form->dxCheckbox9->isChecked());
    EXPECT_TRUE(form->dxCheckbox2->isChecked());
    EXPECT_EQ(form->Edit3->text(), "23.976");
    EXPECT_FALSE(form->Edit3->isHidden());
    // An out-of-range position is brought into the device's range.
    EXPECT_EQ(form->ScrollBar1->value(), 20);
    // The audio quality moved the spinners, then the file overwrote them.
    EXPECT_EQ(form->StaticText1->text(), "Original");
    EXPECT_EQ(form->StaticText2->text(), "24"); // AudioBitrate's default, 58
    // The channel position equals the spinner's: the text stays as quality 4 set it.
    EXPECT_EQ(form->StaticText3->text(), "Stereo");
    form->SaveConfig();
    EXPECT_EQ(Stored("Orientation"), "Gauche");
    EXPECT_EQ(Stored("ArchosScreen"), "1");
}

TEST_F(Controls, OrientationButtonCyclesAndUnticksTwoPass) {
    choose("PDA");
    form->dxCheckbox1->setChecked(true);
    form->futureImage4Click();
    EXPECT_EQ(form->Orientation, "Droite");
    EXPECT_EQ(Stored("Orientation"), "Droite");
    EXPECT_FALSE(form->dxCheckbox1->isChecked());
    EXPECT_FALSE(form->Label28->isHidden());
    // The picture waits for the task-list panel to fold.
    EXPECT_TRUE(form->futureImage6->isHidden());
    form->sPanel5->resize(form->sPanel5->width(), 0);
    form->futureImage4Click();
    EXPECT_EQ(form->Orientation, "Gauche");
    EXPECT_FALSE(form->futureImage4->isHidden());
    EXPECT_TRUE(form->futureImage5->isHidden());
    form->futureImage4Click();
    EXPECT_EQ(form->Orientation, "Normal");
    EXPECT_FALSE(form->futureImage5->isHidden());

    choose("PC"); // no orientation choice
    EXPECT_TRUE(form->futureImage5->isHidden());
    EXPECT_TRUE(form->Label28->isHidden());
}

TEST_F(Controls, ResolutionButtonCycles) {
    choose("iRiver PMP100");
    form->sPanel5->resize(form->sPanel5->width(), 0);
    form->RestoreConfig();
    EXPECT_FALSE(form->futureImage17->isHidden());
    EXPECT_EQ(form->Label15->text(), "Maximum resolution : Medium");
    EXPECT_EQ(form->Label36->text(), "(for viewing movies on the iRiver screen)");
    form->futureImage17Click();
    EXPECT_EQ(form->ArchosScreen, 1);
    EXPECT_EQ(Stored("ArchosScreen"), "1");
    EXPECT_EQ(form->LMax, 512);
    EXPECT_FALSE(form->futureImage18->isHidden());
    EXPECT_TRUE(form->futureImage17->isHidden());
    EXPECT_EQ(form->Label15->text(), "Maximum resolution : High");
    EXPECT_EQ(form->ScrollBar1->maximum(), 199);
    form->futureImage18Click();
    EXPECT_EQ(form->ArchosScreen, 2);
    EXPECT_EQ(form->LMax, 640);
    EXPECT_FALSE(form->futureImage19->isHidden());
    form->futureImage19Click();
    EXPECT_EQ(form->ArchosScreen, 0);
    EXPECT_EQ(form->LMax, 320);
}

TEST_F(Controls, StoredOutOfRangeResolutionIsWrittenBackAsZero) {
    Registry reg;
    reg.setDword(RegRoot::HKCU, kSettingsKey, "ArchosScreen", 9);
    EcrireDevice("Archos 404 series");
    form->RestoreConfig();
    EXPECT_EQ(form->ArchosScreen, 0);
    form->SaveConfig();
    EXPECT_EQ(Stored("ArchosScreen"), "0");
}

// Every slider of the main window is reached with Tab and moved with the
// arrow keys; the device stays in sight with a way to change it.
TEST_F(Controls, SlidersTakeTheKeyboardAndTheDeviceShows) {
    form->show();
    for (QScrollBar* bar : form->findChildren<QScrollBar*>()) {
        if (bar->objectName().isEmpty() || bar->objectName().startsWith("qt_"))
            continue;
        SCOPED_TRACE(bar->objectName().toStdString());
        EXPECT_TRUE(bar->focusPolicy() & Qt::TabFocus);
    }
    form->ScrollBar1->setFocus();
    const int before = form->ScrollBar1->value();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(form->ScrollBar1, &right);
    EXPECT_EQ(std::abs(form->ScrollBar1->value() - before), 1);

    form->Device = "PDA";
    form->MAJDevice();
    // The task list covers the device picture; the device button does not.
    EXPECT_TRUE(form->sPanel5->isVisible());
    EXPECT_TRUE(form->DeviceChoice->isVisible());
    EXPECT_TRUE(form->DeviceChoice->text().contains("PDA"));
    EXPECT_FALSE(form->DeviceChoice->geometry().intersects(form->sPanel5->geometry()));
}
