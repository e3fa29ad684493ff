// The main window's input analysis and the track chooser on real media made
// with ffmpeg and dvdauthor, probed by the real engine through the workspace
// tools, with windows under the offscreen platform.
#include "app/jobs/encodingsession.h"
#include "app/analysis/TForm5.h"
#include "app/analysis/inputsel.h"
#include "app/analysis/probe.h"
#include "app/analysis/uihelpers.h"
#include "app/frame/TForm1.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/taskrecord.h"
#include "common/fileio.h"
#include "platform/registry.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"

#include "qtprint.h"
#include "windowsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <sys/stat.h>

namespace {

class AnalysisWindows : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        workspace = home.path("ws/");
        QDir().mkpath(Q(workspace));
        CarryTool(workspace, "mencodersh", "mencodersh");
        CarryTool(workspace, "mplayenc", "mplayer");
        if (FileExists(ToolsDir() + "vstrip"))
            CarryTool(workspace, "vstrip", "vstrip");
        media = home.path("media/");
        QDir().mkpath(Q(media));

        form1 = std::make_unique<TForm1>(QStringList{});
        form5 = std::make_unique<TForm5>();
        form1->Tag = 0;
        form1->TempRep = Q(workspace);
        form1->Device = "Pocket PC";
        form1->LMax = 320;
        form1->HMax = 240;
        SetAnalysisMessageSink(
            [this](const QString& title, const QString& text) { messages << title + ": " + text; });
    }
    void TearDown() override {
        SetAnalysisMessageSink({});
        form5.reset();
        form1.reset();
    }

    QStringList Items(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    TestHome home;
    std::string workspace, media;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm5> form5;
    QStringList messages;
};

} // namespace

TEST_F(AnalysisWindows, WideInputFitsDeviceAndProposesOutput) {
    const std::string clip = media + "wide clip.avi";
    ClipSpec params;
    params.width = 720;
    params.height = 576;
    params.seconds = 3;
    params.extraArgs = "-aspect 16:9 -vtag DX50";
    ASSERT_TRUE(MakeClip(clip, params));

    form1->ChooseInputs({Q(clip)});
    EXPECT_EQ(form1->VidInfo.dsMediaVideoWidth, "720");
    EXPECT_EQ(form1->VidInfo.dsMediaVideoHeight, "405");
    EXPECT_EQ(form1->VidInfo.dsMediaVideoComp, "DivX 5");
    EXPECT_EQ(form1->FourCC, "DX50");
    EXPECT_EQ(form1->VidL, "320");
    EXPECT_EQ(form1->VidH, "180");
    EXPECT_EQ(form1->Crop1, 320);
    EXPECT_EQ(form1->Crop2, 180);
    EXPECT_TRUE(form1->Label7->text().endsWith(" : 320x180"));
    EXPECT_EQ(form1->Label14->text(), "Duration : 00:00:03");
    EXPECT_EQ(form1->Vidsize, 3000);
    EXPECT_EQ(form1->Framerate, "25.000");
    EXPECT_EQ(form1->nb_audio, "0");
    EXPECT_EQ(form1->sub, " ");
    EXPECT_FALSE(form1->modeDVD);
    EXPECT_FALSE(form1->Lockage);
    EXPECT_FALSE(form5->isVisible());

    const QString output = Q(media) + "wide clip_" + form1->getShortDevice() + ".avi";
    EXPECT_EQ(form1->Edit2->text(), output);
    EXPECT_EQ(form1->Edit5->text(), output);
    EXPECT_EQ(form1->Edit4->text(), Q(clip));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();

    // Choosing it again warns once the output exists; the choice stands.
    ASSERT_TRUE(WriteWholeFile(S(output), "x"));
    form1->ChooseInputs({Q(clip)});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Attention !: "));
    EXPECT_EQ(form1->Edit2->text(), output);
}

TEST_F(AnalysisWindows, SeveralInputsGetOneOutputEach) {
    ClipSpec params;
    params.seconds = 1;
    ASSERT_TRUE(MakeClip(media + "a.avi", params));
    ASSERT_TRUE(MakeClip(media + "b.mp4", params));
    form1->ChooseInputs({Q(media + "a.avi"), Q(media + "b.mp4")});
    const QString s = form1->getShortDevice();
    EXPECT_EQ(Items(form1->ListBox5), QStringList({Q(media + "a.avi"), Q(media + "b.mp4")}));
    EXPECT_EQ(Items(form1->ListBox6),
              QStringList({Q(media) + "a_" + s + ".avi", Q(media) + "b_" + s + ".avi"}));
    EXPECT_EQ(form1->Edit5->text(), Q(media) + "a_" + s + ".avi ; " + Q(media) + "b_" + s + ".avi");

    // Browsing for the output moves the chapter file along and renames every output.
    const QString outDir = Q(home.path("out"));
    QDir().mkpath(outDir);
    ASSERT_TRUE(WriteWholeFile(S(Q(media) + "a_" + s + ".chap"), "chapters"));
    form1->ChooseOutput(outDir + "/mine.avi");
    EXPECT_TRUE(QFile::exists(outDir + "/mine.chap"));
    EXPECT_EQ(form1->Repertoire_sortie, outDir);
    EXPECT_EQ(Items(form1->ListBox6),
              QStringList({outDir + "/a_" + s + ".avi", outDir + "/b_" + s + ".avi"}));
}

TEST_F(AnalysisWindows, TwoLanguagesOpenTheChooserAndSubtitlesAreChosen) {
    const std::string srt = media + "s.srt";
    ASSERT_TRUE(WriteWholeFile(srt, "1\n00:00:00,000 --> 00:00:01,000\nHello\n"));
    const std::string clip = media + "langs.mkv";
    ASSERT_EQ(RunCapture("ffmpeg", {"-y",
                                    "-v",
                                    "error",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "testsrc=size=320x240:rate=25",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "sine=sample_rate=48000",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "sine=frequency=880:sample_rate=48000",
                                    "-i",
                                    srt,
                                    "-i",
                                    srt,
                                    "-t",
                                    "1",
                                    "-map",
                                    "0",
                                    "-map",
                                    "1",
                                    "-map",
                                    "2",
                                    "-map",
                                    "3",
                                    "-map",
                                    "4",
                                    "-c:v",
                                    "mpeg4",
                                    "-c:a",
                                    "ac3",
                                    "-c:s",
                                    "srt",
                                    "-metadata:s:a:0",
                                    "language=eng",
                                    "-metadata:s:a:1",
                                    "language=fre",
                                    "-metadata:s:s:0",
                                    "language=ger",
                                    "-metadata:s:s:1",
                                    "language=spa",
                                    clip}),
              0);
    form1->ChooseInputs({Q(clip)});
    EXPECT_EQ(Items(form5->ListBox1), QStringList({"Stream 0: eng", "Stream 1: fre"}));
    EXPECT_EQ(Items(form5->ListBox3), QStringList({"Subtitle 0: ger", "Subtitle 1: spa"}));
    ASSERT_TRUE(form5->isVisible());
    EXPECT_FALSE(form1->isEnabled());
    EXPECT_EQ(form5->height(), 266);
    EXPECT_EQ(form5->windowTitle(), form5->Label27->text());
    EXPECT_TRUE(form5->ListBox1->isVisible());
    EXPECT_FALSE(form5->ListBox3->isVisible());
    EXPECT_EQ(form5->dxButton1->y(), 179);

    // Nothing selected: apply stays disabled.
    form5->Timer1Timer();
    EXPECT_FALSE(form5->dxButton1->isEnabled());
    form5->ListBox1->setCurrentRow(1);
    form5->Timer1Timer();
    EXPECT_TRUE(form5->dxButton1->isEnabled());
    QTest::mouseClick(form5->dxButton1, Qt::LeftButton);
    EXPECT_EQ(form1->nb_audio, "1");
    EXPECT_FALSE(form5->isVisible());
    EXPECT_TRUE(form1->isEnabled());

    // The subtitle button opens the embedded mode for a file with subtitle streams.
    form1->dxButton21Click();
    ASSERT_TRUE(form5->isVisible());
    EXPECT_EQ(form5->height(), 366);
    EXPECT_TRUE(form5->ListBox3->isVisible());
    EXPECT_EQ(form5->dxButton2->y(), 283);
    EXPECT_EQ(form5->Label11->y(), 191);
    form5->ListBox3->setCurrentRow(1);
    form5->Timer1Timer();
    ASSERT_TRUE(form5->dxButton2->isEnabled());
    form5->dxButton2Click();
    EXPECT_EQ(form1->sub, "-sid 1 ");
    EXPECT_TRUE(form1->isEnabled());

    // A new input resets the stream and subtitle choices.
    ClipSpec plain;
    plain.seconds = 1;
    ASSERT_TRUE(MakeClip(media + "plain.avi", plain));
    form1->ChooseInputs({Q(media + "plain.avi")});
    EXPECT_EQ(form1->nb_audio, "0");
    EXPECT_EQ(form1->sub, " ");
    EXPECT_FALSE(form5->isVisible());
    EXPECT_EQ(form5->ListBox1->count(), 1);
}

TEST_F(AnalysisWindows, LowSampleRatesMoveTheAudioSliders) {
    const struct {
        int rate, channels;
        const char* device;
        int sb4, sb9;
    } cases[] = {
        {22050, 1, "Pocket PC", -1 /* minimum */, 5},
        {11025, 2, "Pocket PC", -1, 7},
        {11025, 1, "iRiver H340", 4, 5},
    };
    for (const auto& c : cases) {
        const std::string clip = media + "rate" + std::to_string(c.rate) + ".avi";
        ClipSpec params;
        params.seconds = 1;
        params.sampleRate = c.rate;
        params.channels = c.channels;
        ASSERT_TRUE(MakeClip(clip, params));
        form1->Device = c.device;
        form1->ScrollBar4->setValue(4);
        form1->ScrollBar9->setValue(5);
        form1->ChooseInputs({Q(clip)});
        EXPECT_EQ(form1->VidInfo.dsMediaAudioHertz, QString::number(c.rate));
        const int expected4 = c.sb4 < 0 ? form1->ScrollBar4->minimum() : c.sb4;
        EXPECT_EQ(form1->ScrollBar4->value(), expected4) << c.rate << " " << c.device;
        EXPECT_EQ(form1->ScrollBar9->value(), c.sb9) << c.rate << " " << c.device;
    }
}

// A file that is no video is refused at once with a message, and the
// fields keep the input chosen before.
TEST_F(AnalysisWindows, NotAVideoIsRefusedAndTheFieldsStay) {
    ClipSpec params;
    params.seconds = 2;
    ASSERT_TRUE(MakeClip(media + "clip.avi", params));
    form1->ChooseInputs({Q(media + "clip.avi")});
    ASSERT_TRUE(messages.isEmpty()) << S(messages.join("\n"));
    const QStringList before = {form1->Edit1->text(), form1->Edit2->text(),  form1->Edit4->text(),
                                form1->Edit5->text(), form1->VidL,           form1->VidH,
                                form1->FourCC,        form1->Label14->text()};
    const int duration = form1->VidInfo.dsMediaDuration;
    ASSERT_TRUE(WriteWholeFile(media + "notes.avi", "This is not a video at all.\n"));
    ASSERT_TRUE(WriteWholeFile(media + "empty.avi", ""));
    const QStringList cases[] = {{Q(media + "notes.avi")},
                                 {Q(media + "empty.avi")},
                                 {Q(media + "clip.avi"), Q(media + "notes.avi")}};
    for (const QStringList& chosen : cases) {
        messages.clear();
        form1->ChooseInputs(chosen);
        ASSERT_EQ(messages.size(), 1) << S(chosen.join(" "));
        EXPECT_TRUE(messages[0].contains("does not recognise it as a video")) << S(messages[0]);
        EXPECT_TRUE(messages[0].endsWith(chosen.last())) << S(messages[0]);
        EXPECT_FALSE(form1->Lockage);
        EXPECT_EQ(QStringList({form1->Edit1->text(), form1->Edit2->text(), form1->Edit4->text(),
                               form1->Edit5->text(), form1->VidL, form1->VidH, form1->FourCC,
                               form1->Label14->text()}),
                  before);
        EXPECT_EQ(form1->VidInfo.dsMediaDuration, duration);
        EXPECT_EQ(Items(form1->ListBox5), QStringList{Q(media + "clip.avi")});
    }
}

TEST_F(AnalysisWindows, UnreadableInputsEndQuickly) {
    QElapsedTimer timer;
    timer.start();
    // A truncated file.
    ClipSpec params;
    params.seconds = 2;
    ASSERT_TRUE(MakeClip(media + "whole.mkv", params));
    const auto whole = ReadWholeFile(media + "whole.mkv");
    ASSERT_TRUE(whole.has_value());
    ASSERT_TRUE(WriteWholeFile(media + "cut.mkv", whole->substr(0, whole->size() / 3)));
    form1->ChooseInputs({Q(media + "cut.mkv")});
    EXPECT_FALSE(form1->Lockage);
    EXPECT_LT(timer.elapsed(), 2 * kProbeTimeoutMs);

    // A file the engine blocks on (a pipe nobody writes) is stopped at the limit.
    const std::string fifo = media + "stuck.avi";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ScriptRun run = ScriptRun::Finished;
    timer.restart();
    const ProbeOutcome stuck = ProbeInput(Q(workspace), Q(fifo), 1500, &run);
    EXPECT_EQ(run, ScriptRun::TimedOut);
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(stuck.info.dsMediaFileSize, 0);
    EXPECT_EQ(stuck.info.dsMediaVideoWidth, "720");
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();

    // Without the workspace tools the defaults stay and the user is told.
    QFile::remove(Q(workspace + "mencodersh"));
    form1->ChooseInputs({Q(media + "whole.mkv")});
    EXPECT_FALSE(form1->Lockage);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("could not be started"));
    EXPECT_EQ(form1->VidInfo.dsMediaDuration, 60);
}

TEST_F(AnalysisWindows, NamesWithQuotesAndPercentReachTheEngineWhole) {
    ClipSpec params;
    params.seconds = 2;
    params.width = 352;
    params.height = 288;
    const std::string clip = media + "it's \"100%\" $HOME `x`; a.avi";
    ASSERT_TRUE(MakeClip(clip, params));
    const ProbeOutcome probe = ProbeInput(Q(workspace), Q(clip));
    EXPECT_EQ(probe.info.dsMediaVideoWidth, "352");
    EXPECT_EQ(probe.info.dsMediaDuration, 2);

    const std::string newline = media + "two\nlines.avi";
    ASSERT_TRUE(MakeClip(newline, params));
    EXPECT_EQ(ProbeInput(Q(workspace), Q(newline)).info.dsMediaVideoHeight, "288");
}

TEST_F(AnalysisWindows, ChooserModesAndSettings) {
    const struct {
        TForm5::Mode mode;
        int height, applyTop, fontTop;
        QListWidget* TForm5::*list;
    } modes[] = {
        {TForm5::Mode::Audio, 266, 179, -1, &TForm5::ListBox1},
        {TForm5::Mode::DvdSubtitles, 266, 179, -1, &TForm5::ListBox2},
        {TForm5::Mode::EmbeddedSubtitles, 366, 283, 191, &TForm5::ListBox3},
        {TForm5::Mode::ExternalSubtitleFile, 188, 103, 11, nullptr},
    };
    for (const auto& m : modes) {
        form5->ShowMode(m.mode);
        EXPECT_EQ(form5->width(), 296);
        EXPECT_EQ(form5->height(), m.height);
        EXPECT_FALSE(form1->isEnabled());
        for (QListWidget* TForm5::*list : {&TForm5::ListBox1, &TForm5::ListBox2, &TForm5::ListBox3})
            EXPECT_EQ((form5.get()->*list)->isVisible(), list == m.list);
        EXPECT_EQ(form5->Label11->isVisible(), m.fontTop >= 0);
        if (m.fontTop >= 0) {
            EXPECT_EQ(form5->Label11->y(), m.fontTop);
        }
        QPushButton* apply = m.mode == TForm5::Mode::Audio                  ? form5->dxButton1
                             : m.mode == TForm5::Mode::ExternalSubtitleFile ? form5->dxButton3
                                                                            : form5->dxButton2;
        EXPECT_TRUE(apply->isVisible());
        EXPECT_EQ(apply->y(), m.applyTop);
        form5->close(); // closing without applying changes nothing
        EXPECT_TRUE(form1->isEnabled());
        EXPECT_EQ(form1->nb_audio, "0");
    }

    // An external subtitle file: options set by the button, drawing options here.
    form1->ChooseSubtitleFile("/subs/my film.srt");
    EXPECT_EQ(form1->sub, " -sub \"/subs/my film.srt\" ");
    EXPECT_EQ(form1->dxButton21->toolTip(), "/subs/my film.srt");
    ASSERT_TRUE(form5->isVisible());
    EXPECT_EQ(form5->windowTitle(), "Subtitles");
    form5->ComboBox3->setCurrentIndex(form5->ComboBox3->findText("5"));
    form5->ComboBox3Change();
    form5->ComboBox2->setCurrentIndex(form5->ComboBox2->findText("cp1251"));
    form5->ComboBox2Change();
    form5->ChooseFontFile("/fonts/Vera.ttf");
    form5->dxButton3Click();
    EXPECT_EQ(form1->SubSize, "5");
    EXPECT_EQ(form1->encoding, "cp1251");
    EXPECT_EQ(form1->FontFile, "/fonts/Vera.ttf");
    Registry reg;
    EXPECT_EQ(reg.getString(RegRoot::HKCU, kSettingsKey, "Subsize").value_or(""), "5");
    EXPECT_EQ(reg.getString(RegRoot::HKCU, kSettingsKey, "FontFile2").value_or(""),
              "/fonts/Vera.ttf");
    EXPECT_FALSE(form5->isVisible());

    // Cancelling the file dialog keeps the options.
    form1->ChooseSubtitleFile("");
    EXPECT_EQ(form1->sub, " -sub \"/subs/my film.srt\" ");

    // The selection was cleared after the button was enabled: no subtitles.
    form5->ListBox3->addItem("Subtitle 0");
    form5->ShowMode(TForm5::Mode::EmbeddedSubtitles);
    form5->ListBox3->setCurrentRow(0);
    form5->Timer1Timer();
    ASSERT_TRUE(form5->dxButton2->isEnabled());
    form5->ListBox3->clearSelection();
    form5->dxButton2Click();
    EXPECT_EQ(form1->sub, " ");
}

TEST_F(AnalysisWindows, FrameRateField) {
    form1->Edit3->show();
    form1->Edit3->clear();
    QTest::keyClicks(form1->Edit3, "23,976"); // a decimal comma
    EXPECT_EQ(form1->Edit3->text(), "23,976");
    EXPECT_EQ(form1->Framerate, "23.976");
    form1->Edit3->clear();
    QTest::keyClicks(form1->Edit3, "23.97.6");
    EXPECT_EQ(form1->Edit3->text(), "23.976");
    EXPECT_EQ(form1->Framerate, "23.976");
    form1->Edit3->setText("123456789");
    EXPECT_EQ(form1->Edit3->text(), "23.976");
    EXPECT_EQ(form1->Framerate, "23.976");

    // A rate the engine cannot use is refused with a message.
    for (const char* bad : {"23976", "0", "0,5", "121", ""}) {
        messages.clear();
        form1->Edit3->clear();
        QTest::keyClicks(form1->Edit3, bad);
        QTest::keyClick(form1->Edit3, Qt::Key_Return);
        EXPECT_EQ(messages.size(), 1) << bad;
    }
    messages.clear();
    form1->Edit3->setText("120");
    QTest::keyClick(form1->Edit3, Qt::Key_Return);
    EXPECT_TRUE(messages.isEmpty());

    // Add takes no task with such a rate while the rate is fixed.
    form1->dxCheckbox2->setChecked(true);
    form1->Edit1->setText(Q(media + "a.avi"));
    form1->Edit2->setText(Q(media + "a_PocketPC.avi"));
    form1->Edit3->setText("500");
    messages.clear();
    EXPECT_FALSE(form1->AjouterTaches());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(form1->Session->tasks().empty());
    form1->Edit3->setText("29,97");
    ASSERT_TRUE(form1->AjouterTaches());
    ASSERT_EQ(form1->Session->tasks().size(), 1u);
    EXPECT_EQ(Q(RecordField(form1->Session->tasks()[0].record, 5)).section(';', 13), "29.97");
}

TEST_F(AnalysisWindows, DvdTitleInPartsWithAGap) {
    ASSERT_TRUE(FileExists(ToolsDir() + "vstrip"));
    const std::string dvd = home.path("dvd");
    ASSERT_TRUE(MakeDvdFolder(dvd, media, {{"ac3", ""}, {"ac3", ""}}));
    const std::string ts = dvd + "/VIDEO_TS/";
    // Split the one part at sector boundaries into parts 1, 2 and 4.
    const auto whole = ReadWholeFile(ts + "VTS_01_1.VOB");
    ASSERT_TRUE(whole.has_value());
    const std::size_t sectors = whole->size() / 2048, third = sectors / 3 * 2048;
    ASSERT_TRUE(WriteWholeFile(ts + "VTS_01_1.VOB", whole->substr(0, third)));
    ASSERT_TRUE(WriteWholeFile(ts + "VTS_01_2.VOB", whole->substr(third, third)));
    ASSERT_TRUE(WriteWholeFile(ts + "VTS_01_4.VOB", whole->substr(2 * third)));
    ASSERT_TRUE(WriteWholeFile(ts + "VTS_01_INFO.txt",
                               "Title\r\nx\r\nx\r\nx\r\nName: My Film\r\nx\r\nFrames: 75\r\n"));

    form1->ChooseInputs({Q(ts + "VTS_01_2.VOB")});
    EXPECT_EQ(form1->Edit1->text(), Q(ts + "VTS_01_1.VOB"));
    EXPECT_EQ(Items(form1->ListBox5), QStringList({Q(ts + "VTS_01_1.VOB")}));
    EXPECT_TRUE(form1->modeDVD);
    EXPECT_EQ(form1->nbVobs, 3);
    EXPECT_EQ(form1->fich_vob, Q(ts + "VTS_01"));
    EXPECT_TRUE(FileExists(ts + "VTS_01_3.VOB"));
    EXPECT_FALSE(FileExists(ts + "VTS_01_4.VOB"));
    EXPECT_FALSE(form1->dxButton11->isEnabled()); // no cutting a title in parts
    EXPECT_EQ(form1->ScrollBar5->value(), 36);

    // Audio formats and the duration come from the DVD listing.
    EXPECT_EQ(Items(form5->ListBox1), QStringList({"Stream 128 (AC3)", "Stream 129 (AC3)"}));
    EXPECT_TRUE(form5->isVisible()); // two audio streams
    EXPECT_EQ(form1->VidInfo.dsMediaDuration, 3);
    EXPECT_EQ(form1->Vidsize, 3000);
    EXPECT_EQ(form1->VidInfo.dsMediaVideoComp, "MPEG-2");
    EXPECT_EQ(form1->Label14->text(), "Duration : 00:00:03");

    const QString output = Q(ts) + "My Film_" + form1->getShortDevice() + ".avi";
    EXPECT_EQ(form1->Edit2->text(), output);
    EXPECT_EQ(form1->Edit5->text(), output);

    form5->ListBox1->setCurrentRow(1);
    form5->dxButton1Click();
    EXPECT_EQ(form1->nb_audio, "129");

    // No DVD subtitles: the subtitle button clears the option, opens nothing.
    form1->sub = "-sid 0 ";
    form1->dxButton21Click();
    EXPECT_FALSE(form5->isVisible());
    EXPECT_EQ(form1->sub, " ");
    // With DVD subtitles: the chooser gives the IFO and the list position.
    form5->ListBox2->addItems({"1 en", "2 fr"});
    form1->dxButton21Click();
    ASSERT_TRUE(form5->isVisible());
    EXPECT_TRUE(form5->ListBox2->isVisible());
    form5->ListBox2->setCurrentRow(1);
    form5->dxButton2Click();
    EXPECT_EQ(form1->sub, " -ifo \"" + Q(ts) + "VTS_01_0.IFO\" -sid 1");
}

TEST_F(AnalysisWindows, DvdTitleUsesOnlyItsOwnFiles) {
    ASSERT_TRUE(FileExists(ToolsDir() + "vstrip"));
    const std::string dvd = home.path("dvd");
    ASSERT_TRUE(MakeDvdFolder(dvd, media, {{"ac3", ""}}));
    const std::string ts = dvd + "/VIDEO_TS/";
    const auto whole = ReadWholeFile(ts + "VTS_01_1.VOB");
    ASSERT_TRUE(whole.has_value());
    const std::size_t half = whole->size() / 2048 / 2 * 2048;
    ASSERT_TRUE(WriteWholeFile(ts + "VTS_01_1.VOB", whole->substr(0, half)));
    ASSERT_TRUE(WriteWholeFile(ts + "VTS_01_2.VOB", whole->substr(half)));
    // Another title with a gap in its parts and a description; the chosen
    // title has none.
    for (const char* name : {"VTS_02_0.IFO", "VTS_02_1.VOB", "VTS_02_3.VOB"})
        ASSERT_TRUE(WriteWholeFile(ts + name, "other title"));
    ASSERT_TRUE(WriteWholeFile(ts + "VTS_02_INFO.txt",
                               "T\r\nx\r\nx\r\nx\r\nName: Other Film\r\nx\r\nFrames: 9000\r\n"));

    form1->ChooseInputs({Q(ts + "VTS_01_1.VOB")});
    EXPECT_TRUE(form1->modeDVD);
    EXPECT_EQ(form1->fich_vob, Q(ts + "VTS_01"));
    EXPECT_EQ(form1->nbVobs, 2);
    EXPECT_TRUE(FileExists(ts + "VTS_02_3.VOB"));
    EXPECT_FALSE(FileExists(ts + "VTS_02_2.VOB"));
    EXPECT_EQ(form1->Vidsize, 3000); // the listing's duration, not 9000 frames
    EXPECT_EQ(form1->Edit2->text(), Q(ts) + "VTS_01_1_" + form1->getShortDevice() + ".avi");
}

namespace {

struct DialogSeen {
    QString folder;
    QString filter;
    QStringList names; // what the dialog lists in its folder
};

// Opens a dialog through open(), looks at it once it has listed the files
// expected, then chooses the file choose (or cancels when it is empty).
DialogSeen LookAtDialog(const std::function<void()>& open, const QStringList& expected,
                        const QString& choose = QString()) {
    DialogSeen seen;
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [&, attempt] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(20, *attempt);
            return;
        }
        seen.folder = dialog->directory().absolutePath();
        seen.filter = dialog->selectedNameFilter();
        auto* model = dialog->findChild<QFileSystemModel*>();
        auto listed = [&] {
            const QModelIndex root =
                model ? model->index(dialog->directory().absolutePath()) : QModelIndex();
            QStringList names;
            for (int i = 0; model && i < model->rowCount(root); ++i)
                names << model->index(i, 0, root).data().toString();
            return names;
        };
        auto waitFor = [&](const QStringList& wanted) {
            QTest::qWaitFor(
                [&] {
                    const QStringList names = listed();
                    return std::all_of(wanted.begin(), wanted.end(),
                                       [&](const QString& n) { return names.contains(n); });
                },
                3000);
            QTest::qWait(100);
        };
        waitFor(expected);
        seen.names = listed();
        seen.names.sort();
        if (choose.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(QFileInfo(choose).absolutePath());
        waitFor({QFileInfo(choose).fileName()});
        // As a user types the name.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
            name->setText(QFileInfo(choose).fileName());
        static_cast<QDialog*>(dialog)->accept();
        if (dialog->isVisible()) // refused: never leave the test waiting
            dialog->reject();
    };
    QTimer::singleShot(20, *attempt);
    open();
    return seen;
}

} // namespace

// Every file dialog starts in the folder last used for its kind of file,
// else the user's videos folder, else home, never in the workspace; its
// filter shows *.avi and matches names without regard to case.
TEST_F(AnalysisWindows, FileDialogsStartInTheUsersFoldersAndMatchWithoutCase) {
    const QString films = Q(home.path("Films"));
    QDir().mkpath(films);
    ASSERT_TRUE(
        WriteWholeFile(home.path(".config/user-dirs.dirs"), "XDG_VIDEOS_DIR=\"$HOME/Films\"\n"));
    for (const char* name : {"CLIP.AVI", "b.avi", "notes.txt", "s.SRT", "T.MVR", "X.MVRX"})
        ASSERT_TRUE(WriteWholeFile(S(films) + "/" + name, "x"));
    QDir::setCurrent(Q(workspace));

    struct Case {
        const char* dialog;
        std::function<void()> open;
        const char* filter;
        QStringList shown;
    } cases[] = {
        {"input",
         [&] { form1->Button1Click(); },
         "Video file (*.avi *.pva ",
         {"CLIP.AVI", "b.avi"}},
        {"subtitles", [&] { form1->dxButton21Click(); }, "Subtitle file (*.sub *.srt ", {"s.SRT"}},
        {"open list", [&] { form1->dxButton7Click(); }, "Movarin file (*.mvr)", {"T.MVR"}},
        {"save list", [&] { form1->dxButton10Click(); }, "Movarin file (*.mvr)", {"T.MVR"}},
        {"load settings",
         [&] { form1->dxButton19Click(); },
         "Movarin settings (*.mvrx)",
         {"X.MVRX"}},
        {"save settings",
         [&] { form1->dxButton20Click(); },
         "Settings Movarin (*.mvrx)",
         {"X.MVRX"}},
    };
    for (const Case& c : cases) {
        const DialogSeen seen = LookAtDialog(c.open, c.shown);
        EXPECT_EQ(seen.folder, films) << c.dialog;
        EXPECT_TRUE(seen.filter.startsWith(c.filter)) << c.dialog << ": " << S(seen.filter);
        EXPECT_EQ(seen.names, c.shown) << c.dialog;
    }

    // The folder of a chosen file is kept for that kind of file only.
    const QString other = Q(home.path("other"));
    QDir().mkpath(other);
    ASSERT_TRUE(WriteWholeFile(home.path("other/list.mvr"), "/a,/b.avi,x\r\n"));
    LookAtDialog([&] { form1->dxButton7Click(); }, {"list.mvr"}, other + "/list.mvr");
    EXPECT_EQ(LookAtDialog([&] { form1->dxButton10Click(); }, {}).folder, other);
    EXPECT_EQ(LookAtDialog([&] { form1->Button1Click(); }, {}).folder, films);

    // A kept folder inside the workspace, or gone, is not used; without a
    // videos folder the dialogs start at home.
    Registry().setString(RegRoot::HKCU, kSettingsKey, "LastFolderList", workspace);
    EXPECT_EQ(LookAtDialog([&] { form1->dxButton7Click(); }, {}).folder, films);
    ASSERT_TRUE(QDir().rename(films, Q(home.path("Films.old"))));
    Registry().setString(RegRoot::HKCU, kSettingsKey, "LastFolderList", S(other) + "/gone");
    EXPECT_EQ(LookAtDialog([&] { form1->dxButton7Click(); }, {}).folder + "/", Q(home.root()));
}
