// The main window's input analysis and the track chooser on real media made
// with ffmpeg and dvdauthor, probed by the real engine through the workspace
// tools, with windows under the offscreen platform.
#include "app/analysis/inputsel.h"
#include "app/analysis/probe.h"
#include "app/analysis/trackchooser.h"
#include "app/analysis/uihelpers.h"
#include "app/frame/mainwindow.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/encodingsession.h"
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

// Every test gets a fresh TestHome, a workspace with the engine tools copied in, a media folder, a
// main window and a track chooser. Messages that analysis would show in dialogs are collected in
// messages instead, so tests can count them and read them.
class AnalysisWindows : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        workspace = home.path("ws/");
        QDir().mkpath(Q(workspace));
        // The probes run these copies from the workspace. UnreadableInputsEndQuickly removes
        // mencodersh to show what happens without it.
        CarryTool(workspace, "mencodersh", "mencodersh");
        CarryTool(workspace, "mplayenc", "mplayer");
        // vstrip is copied only when it exists; the DVD tests then assert that it does.
        if (FileExists(ToolsDir() + "vstrip"))
            CarryTool(workspace, "vstrip", "vstrip");
        media = home.path("media/");
        QDir().mkpath(Q(media));

        mainWin = std::make_unique<MainWindow>(QStringList{});
        tracksWin = std::make_unique<TrackChooser>();
        mainWin->building = 0;
        mainWin->workspaceDir = Q(workspace);
        // Pocket PC with a 320x240 limit is the device that WideInputFitsDeviceAndProposesOutput
        // fits its output to.
        mainWin->Device = "Pocket PC";
        mainWin->LMax = 320;
        mainWin->HMax = 240;
        // Each message is stored as "title: text", which is why the tests look for prefixes such
        // as "Attention !: ".
        SetAnalysisMessageSink(
            [this](const QString& title, const QString& text) { messages << title + ": " + text; });
    }
    void TearDown() override {
        // The sink is cleared first, so no message can reach the fixture after the windows start
        // going away. The chooser goes before the main window.
        SetAnalysisMessageSink({});
        tracksWin.reset();
        mainWin.reset();
    }

    QStringList Items(QListWidget* list) {
        // The texts of a list, in row order, for comparing with an expected QStringList.
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    TestHome home;
    std::string workspace, media;
    std::unique_ptr<MainWindow> mainWin;
    std::unique_ptr<TrackChooser> tracksWin;
    QStringList messages;
};

} // namespace

// The 720x576 clip is tagged 16:9, so the probe reports its display size, 720 × 9 / 16 = 405 high.
// Fitted into the 320x240 device it becomes 320x180. Three seconds appear as 3000 in inputSeconds.
TEST_F(AnalysisWindows, WideInputFitsDeviceAndProposesOutput) {
    const std::string clip = media + "wide clip.avi";
    ClipSpec params;
    params.width = 720;
    params.height = 576;
    params.seconds = 3;
    // -vtag DX50 sets the FourCC that the probe reports and names "DivX 5".
    params.extraArgs = "-aspect 16:9 -vtag DX50";
    ASSERT_TRUE(MakeClip(clip, params));

    mainWin->ChooseInputs({Q(clip)});
    EXPECT_EQ(mainWin->lastProbe.dsMediaVideoWidth, "720");
    EXPECT_EQ(mainWin->lastProbe.dsMediaVideoHeight, "405");
    EXPECT_EQ(mainWin->lastProbe.dsMediaVideoComp, "DivX 5");
    EXPECT_EQ(mainWin->inputFourCC, "DX50");
    EXPECT_EQ(mainWin->outputWidth, "320");
    EXPECT_EQ(mainWin->outputHeight, "180");
    EXPECT_EQ(mainWin->visibleWidth, 320);
    EXPECT_EQ(mainWin->visibleHeight, 180);
    EXPECT_TRUE(mainWin->outputSizeLabel->text().endsWith(" : 320x180"));
    EXPECT_EQ(mainWin->durationLabel->text(), "Duration : 00:00:03");
    EXPECT_EQ(mainWin->inputSeconds, 3000);
    EXPECT_EQ(mainWin->frameRate, "25.000");
    EXPECT_EQ(mainWin->audioStream, "0");
    // A single space is the subtitle option when no subtitles are chosen.
    EXPECT_EQ(mainWin->subtitleOptions, " ");
    EXPECT_FALSE(mainWin->Session->selection().dvd);
    EXPECT_FALSE(mainWin->analysing);
    EXPECT_FALSE(tracksWin->isVisible());

    // The proposed output lies in the input's folder: the input's base name, "_", the short device
    // name and ".avi".
    const QString output = Q(media) + "wide clip_" + mainWin->getShortDevice() + ".avi";
    EXPECT_EQ(mainWin->Session->output(), output);
    EXPECT_EQ(mainWin->outputNamesEdit->text(), output);
    EXPECT_EQ(mainWin->inputsEdit->text(), Q(clip));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();

    // Choosing it again warns once the output exists; the choice stands.
    ASSERT_TRUE(WriteWholeFile(S(output), "x"));
    mainWin->ChooseInputs({Q(clip)});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Attention !: "));
    EXPECT_EQ(mainWin->Session->output(), output);
}

// Each input gets its own output with the same naming rule, always ".avi", even for b.mp4. The
// outputs field joins them with " ; ".
TEST_F(AnalysisWindows, SeveralInputsGetOneOutputEach) {
    ClipSpec params;
    params.seconds = 1;
    ASSERT_TRUE(MakeClip(media + "a.avi", params));
    ASSERT_TRUE(MakeClip(media + "b.mp4", params));
    mainWin->ChooseInputs({Q(media + "a.avi"), Q(media + "b.mp4")});
    const QString s = mainWin->getShortDevice();
    EXPECT_EQ(mainWin->Session->selection().inputs,
              QStringList({Q(media + "a.avi"), Q(media + "b.mp4")}));
    EXPECT_EQ(mainWin->Session->selection().outputs,
              QStringList({Q(media) + "a_" + s + ".avi", Q(media) + "b_" + s + ".avi"}));
    EXPECT_EQ(mainWin->outputNamesEdit->text(),
              Q(media) + "a_" + s + ".avi ; " + Q(media) + "b_" + s + ".avi");

    // Browsing for the output moves the chapter file along and renames every output.
    const QString outDir = Q(home.path("out"));
    QDir().mkpath(outDir);
    // Only the first output's chapter file exists. ChooseOutput must rename it after the chosen
    // base name, "mine", while every output keeps its own base name in the new folder.
    ASSERT_TRUE(WriteWholeFile(S(Q(media) + "a_" + s + ".chap"), "chapters"));
    mainWin->ChooseOutput(outDir + "/mine.avi");
    EXPECT_TRUE(QFile::exists(outDir + "/mine.chap"));
    EXPECT_EQ(mainWin->outputFolder, outDir);
    EXPECT_EQ(mainWin->Session->selection().outputs,
              QStringList({outDir + "/a_" + s + ".avi", outDir + "/b_" + s + ".avi"}));
}

// ffmpeg builds a one-second MKV with two audio streams tagged eng and fre and two SRT subtitle
// streams tagged ger and spa. Two audio streams make the chooser open in audio mode on its own and
// disable the main window until a choice is applied.
TEST_F(AnalysisWindows, TwoLanguagesOpenTheChooserAndSubtitlesAreChosen) {
    const std::string srt = media + "s.srt";
    ASSERT_TRUE(WriteWholeFile(srt, "1\n00:00:00,000 --> 00:00:01,000\nHello\n"));
    const std::string clip = media + "langs.mkv";
    // Each "-map" takes every stream of one input: the video, the two tones and the same SRT file
    // twice.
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
    mainWin->ChooseInputs({Q(clip)});
    EXPECT_EQ(Items(tracksWin->audioList), QStringList({"Stream 0: eng", "Stream 1: fre"}));
    EXPECT_EQ(Items(tracksWin->embeddedSubtitleList),
              QStringList({"Subtitle 0: ger", "Subtitle 1: spa"}));
    ASSERT_TRUE(tracksWin->isVisible());
    EXPECT_FALSE(mainWin->isEnabled());
    // The size and positions of audio mode, the same as its row in ChooserModesAndSettings.
    EXPECT_EQ(tracksWin->height(), 266);
    EXPECT_EQ(tracksWin->windowTitle(), tracksWin->audioHeading->text());
    EXPECT_TRUE(tracksWin->audioList->isVisible());
    EXPECT_FALSE(tracksWin->embeddedSubtitleList->isVisible());
    EXPECT_EQ(tracksWin->applyAudioButton->y(), 179);

    // Nothing selected: apply stays disabled.
    tracksWin->enableApplyButtons();
    EXPECT_FALSE(tracksWin->applyAudioButton->isEnabled());
    tracksWin->audioList->setCurrentRow(1);
    tracksWin->enableApplyButtons();
    EXPECT_TRUE(tracksWin->applyAudioButton->isEnabled());
    // A real mouse click: the applied stream is the row's number, "1", and applying closes the
    // chooser and enables the main window again.
    QTest::mouseClick(tracksWin->applyAudioButton, Qt::LeftButton);
    EXPECT_EQ(mainWin->audioStream, "1");
    EXPECT_FALSE(tracksWin->isVisible());
    EXPECT_TRUE(mainWin->isEnabled());

    // The subtitle button opens the embedded mode for a file with subtitle streams.
    mainWin->chooseSubtitles();
    ASSERT_TRUE(tracksWin->isVisible());
    EXPECT_EQ(tracksWin->height(), 366);
    EXPECT_TRUE(tracksWin->embeddedSubtitleList->isVisible());
    EXPECT_EQ(tracksWin->applySubtitleButton->y(), 283);
    EXPECT_EQ(tracksWin->fontCaption->y(), 191);
    tracksWin->embeddedSubtitleList->setCurrentRow(1);
    tracksWin->enableApplyButtons();
    ASSERT_TRUE(tracksWin->applySubtitleButton->isEnabled());
    tracksWin->applySubtitle();
    EXPECT_EQ(mainWin->subtitleOptions, "-sid 1 ");
    EXPECT_TRUE(mainWin->isEnabled());

    // A new input resets the stream and subtitle choices.
    ClipSpec plain;
    plain.seconds = 1;
    ASSERT_TRUE(MakeClip(media + "plain.avi", plain));
    mainWin->ChooseInputs({Q(media + "plain.avi")});
    EXPECT_EQ(mainWin->audioStream, "0");
    EXPECT_EQ(mainWin->subtitleOptions, " ");
    EXPECT_FALSE(tracksWin->isVisible());
    EXPECT_EQ(tracksWin->audioList->count(), 1);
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
    // The same window handles all three cases, so the device is switched and both controls are
    // reset to 4 and 5 before each probe, making every change the input causes visible.
    for (const auto& c : cases) {
        const std::string clip = media + "rate" + std::to_string(c.rate) + ".avi";
        ClipSpec params;
        params.seconds = 1;
        params.sampleRate = c.rate;
        params.channels = c.channels;
        ASSERT_TRUE(MakeClip(clip, params));
        mainWin->Device = c.device;
        mainWin->audioQualitySlider->setValue(4);
        mainWin->sampleRateSpinner->setValue(5);
        mainWin->ChooseInputs({Q(clip)});
        EXPECT_EQ(mainWin->lastProbe.dsMediaAudioHertz, QString::number(c.rate));
        // A case value of -1 stands for the slider's minimum, whatever that is.
        const int expected4 = c.sb4 < 0 ? mainWin->audioQualitySlider->minimum() : c.sb4;
        EXPECT_EQ(mainWin->audioQualitySlider->value(), expected4) << c.rate << " " << c.device;
        EXPECT_EQ(mainWin->sampleRateSpinner->value(), c.sb9) << c.rate << " " << c.device;
    }
}

// A file that is no video is refused at once with a message, and the
// fields keep the input chosen before.
TEST_F(AnalysisWindows, NotAVideoIsRefusedAndTheFieldsStay) {
    ClipSpec params;
    params.seconds = 2;
    ASSERT_TRUE(MakeClip(media + "clip.avi", params));
    mainWin->ChooseInputs({Q(media + "clip.avi")});
    ASSERT_TRUE(messages.isEmpty()) << S(messages.join("\n"));
    // A snapshot of every field a refused choice must leave alone.
    const QStringList before = {mainWin->Session->input(),   mainWin->Session->output(),
                                mainWin->inputsEdit->text(), mainWin->outputNamesEdit->text(),
                                mainWin->outputWidth,        mainWin->outputHeight,
                                mainWin->inputFourCC,        mainWin->durationLabel->text()};
    const int duration = mainWin->lastProbe.dsMediaDuration;
    ASSERT_TRUE(WriteWholeFile(media + "notes.avi", "This is not a video at all.\n"));
    ASSERT_TRUE(WriteWholeFile(media + "empty.avi", ""));
    // Three refusals: plain text, an empty file, and a good clip followed by a non-video. The last
    // shows that one bad file refuses the whole choice, and the message names that last file.
    const QStringList cases[] = {{Q(media + "notes.avi")},
                                 {Q(media + "empty.avi")},
                                 {Q(media + "clip.avi"), Q(media + "notes.avi")}};
    for (const QStringList& chosen : cases) {
        messages.clear();
        mainWin->ChooseInputs(chosen);
        ASSERT_EQ(messages.size(), 1) << S(chosen.join(" "));
        EXPECT_TRUE(messages[0].contains("does not recognise it as a video")) << S(messages[0]);
        EXPECT_TRUE(messages[0].endsWith(chosen.last())) << S(messages[0]);
        EXPECT_FALSE(mainWin->analysing);
        EXPECT_EQ(QStringList({mainWin->Session->input(), mainWin->Session->output(),
                               mainWin->inputsEdit->text(), mainWin->outputNamesEdit->text(),
                               mainWin->outputWidth, mainWin->outputHeight, mainWin->inputFourCC,
                               mainWin->durationLabel->text()}),
                  before);
        EXPECT_EQ(mainWin->lastProbe.dsMediaDuration, duration);
        // Even in the mixed case, the selection remains the clip chosen before.
        EXPECT_EQ(mainWin->Session->selection().inputs, QStringList{Q(media + "clip.avi")});
    }
}

// The whole probe of a truncated file must end within twice kProbeTimeoutMs, and analysis must be
// over afterwards.
TEST_F(AnalysisWindows, UnreadableInputsEndQuickly) {
    QElapsedTimer timer;
    timer.start();
    // A truncated file.
    ClipSpec params;
    params.seconds = 2;
    ASSERT_TRUE(MakeClip(media + "whole.mkv", params));
    const auto whole = ReadWholeFile(media + "whole.mkv");
    ASSERT_TRUE(whole.has_value());
    // Only the first third of the MKV is kept, so the engine reads an incomplete file.
    ASSERT_TRUE(WriteWholeFile(media + "cut.mkv", whole->substr(0, whole->size() / 3)));
    mainWin->ChooseInputs({Q(media + "cut.mkv")});
    EXPECT_FALSE(mainWin->analysing);
    EXPECT_LT(timer.elapsed(), 2 * kProbeTimeoutMs);

    // A file the engine blocks on (a pipe nobody writes) is stopped at the limit.
    const std::string fifo = media + "stuck.avi";
    // Opening a FIFO that no one writes to blocks its reader, so only the 1500 ms limit given to
    // ProbeInput can end the probe. run reports TimedOut, and the whole call must take less than
    // 10 seconds.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ScriptRun run = ScriptRun::Finished;
    timer.restart();
    const ProbeOutcome stuck = ProbeInput(Q(workspace), Q(fifo), 1500, &run);
    EXPECT_EQ(run, ScriptRun::TimedOut);
    EXPECT_LT(timer.elapsed(), 10000);
    // Nothing was read, yet the outcome carries file size 0 and width "720", and no message is
    // shown.
    EXPECT_EQ(stuck.info.dsMediaFileSize, 0);
    EXPECT_EQ(stuck.info.dsMediaVideoWidth, "720");
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();

    // Without the workspace tools the defaults stay and the user is told.
    QFile::remove(Q(workspace + "mencodersh"));
    mainWin->ChooseInputs({Q(media + "whole.mkv")});
    EXPECT_FALSE(mainWin->analysing);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("could not be started"));
    EXPECT_EQ(mainWin->lastProbe.dsMediaDuration, 60);
}

TEST_F(AnalysisWindows, NamesWithQuotesAndPercentReachTheEngineWhole) {
    ClipSpec params;
    params.seconds = 2;
    params.width = 352;
    params.height = 288;
    // The name holds quotes, a percent sign, $HOME, backquotes and a semicolon. Reading the right
    // width and duration shows the name reached the engine as one argument, without any shell
    // expansion.
    const std::string clip = media + "it's \"100%\" $HOME `x`; a.avi";
    ASSERT_TRUE(MakeClip(clip, params));
    const ProbeOutcome probe = ProbeInput(Q(workspace), Q(clip));
    EXPECT_EQ(probe.info.dsMediaVideoWidth, "352");
    EXPECT_EQ(probe.info.dsMediaDuration, 2);

    // A newline inside the name must pass whole as well.
    const std::string newline = media + "two\nlines.avi";
    ASSERT_TRUE(MakeClip(newline, params));
    EXPECT_EQ(ProbeInput(Q(workspace), Q(newline)).info.dsMediaVideoHeight, "288");
}

TEST_F(AnalysisWindows, ChooserModesAndSettings) {
    // For each mode: the window height, the apply button's y, and the font caption's y (-1 when it
    // is hidden), plus the one list that should be visible (nullptr in file mode, which shows
    // none).
    const struct {
        TrackChooser::Mode mode;
        int height, applyTop, fontTop;
        QListWidget* TrackChooser::*list;
    } modes[] = {
        {TrackChooser::Mode::Audio, 266, 179, -1, &TrackChooser::audioList},
        {TrackChooser::Mode::DvdSubtitles, 266, 179, -1, &TrackChooser::dvdSubtitleList},
        {TrackChooser::Mode::EmbeddedSubtitles, 366, 283, 191, &TrackChooser::embeddedSubtitleList},
        {TrackChooser::Mode::ExternalSubtitleFile, 188, 103, 11, nullptr},
    };
    for (const auto& m : modes) {
        tracksWin->ShowMode(m.mode);
        EXPECT_EQ(tracksWin->width(), 296);
        EXPECT_EQ(tracksWin->height(), m.height);
        EXPECT_FALSE(mainWin->isEnabled());
        // The pointer-to-member loop checks the three lists in turn: only the mode's own list may
        // be visible.
        for (QListWidget* TrackChooser::*list :
             {&TrackChooser::audioList, &TrackChooser::dvdSubtitleList,
              &TrackChooser::embeddedSubtitleList})
            EXPECT_EQ((tracksWin.get()->*list)->isVisible(), list == m.list);
        EXPECT_EQ(tracksWin->fontCaption->isVisible(), m.fontTop >= 0);
        if (m.fontTop >= 0) {
            EXPECT_EQ(tracksWin->fontCaption->y(), m.fontTop);
        }
        QPushButton* apply = m.mode == TrackChooser::Mode::Audio ? tracksWin->applyAudioButton
                             : m.mode == TrackChooser::Mode::ExternalSubtitleFile
                                 ? tracksWin->applyFileButton
                                 : tracksWin->applySubtitleButton;
        EXPECT_TRUE(apply->isVisible());
        EXPECT_EQ(apply->y(), m.applyTop);
        // Closing re-enables the main window but applies nothing, so the audio stream stays "0".
        tracksWin->close(); // closing without applying changes nothing
        EXPECT_TRUE(mainWin->isEnabled());
        EXPECT_EQ(mainWin->audioStream, "0");
    }

    // An external subtitle file: options set by the button, drawing options here.
    mainWin->ChooseSubtitleFile("/subs/my film.srt");
    // The path is quoted inside the -sub option because it contains a space, and the tooltip shows
    // it bare. Choosing a file then opens the chooser for drawing options.
    EXPECT_EQ(mainWin->subtitleOptions, " -sub \"/subs/my film.srt\" ");
    EXPECT_EQ(mainWin->subtitlesButton->toolTip(), "/subs/my film.srt");
    ASSERT_TRUE(tracksWin->isVisible());
    EXPECT_EQ(tracksWin->windowTitle(), "Subtitles");
    tracksWin->sizeList->setCurrentIndex(tracksWin->sizeList->findText("5"));
    tracksWin->sizeChanged();
    tracksWin->codePageList->setCurrentIndex(tracksWin->codePageList->findText("cp1251"));
    tracksWin->codePageChanged();
    tracksWin->ChooseFontFile("/fonts/Vera.ttf");
    tracksWin->applySubtitleFile();
    EXPECT_EQ(mainWin->subtitleSize, "5");
    EXPECT_EQ(mainWin->subtitleEncoding, "cp1251");
    EXPECT_EQ(mainWin->fontFile, "/fonts/Vera.ttf");
    // A new Registry opens the default store under the test home and reads back what
    // applySubtitleFile wrote under the settings key.
    Registry reg;
    EXPECT_EQ(reg.getString(RegRoot::HKCU, kSettingsKey, "Subsize").value_or(""), "5");
    EXPECT_EQ(reg.getString(RegRoot::HKCU, kSettingsKey, "FontFile2").value_or(""),
              "/fonts/Vera.ttf");
    EXPECT_FALSE(tracksWin->isVisible());

    // Cancelling the file dialog keeps the options.
    mainWin->ChooseSubtitleFile("");
    EXPECT_EQ(mainWin->subtitleOptions, " -sub \"/subs/my film.srt\" ");

    // The selection was cleared after the button was enabled: no subtitles.
    tracksWin->embeddedSubtitleList->addItem("Subtitle 0");
    tracksWin->ShowMode(TrackChooser::Mode::EmbeddedSubtitles);
    tracksWin->embeddedSubtitleList->setCurrentRow(0);
    tracksWin->enableApplyButtons();
    ASSERT_TRUE(tracksWin->applySubtitleButton->isEnabled());
    tracksWin->embeddedSubtitleList->clearSelection();
    tracksWin->applySubtitle();
    EXPECT_EQ(mainWin->subtitleOptions, " ");
}

TEST_F(AnalysisWindows, FrameRateField) {
    // Clicking the box sets the fixed rate and shows the edit.
    mainWin->fixedRateBox->click();
    ASSERT_TRUE(mainWin->fixedFrameRateOn);
    ASSERT_FALSE(mainWin->frameRateEdit->isHidden());
    mainWin->frameRateEdit->clear();
    // The edit shows the comma as typed, while frameRate stores it with a dot.
    QTest::keyClicks(mainWin->frameRateEdit, "23,976"); // a decimal comma
    EXPECT_EQ(mainWin->frameRateEdit->text(), "23,976");
    EXPECT_EQ(mainWin->frameRate, "23.976");
    mainWin->frameRateEdit->clear();
    // The second dot is refused as it is typed, which leaves "23.976".
    QTest::keyClicks(mainWin->frameRateEdit, "23.97.6");
    EXPECT_EQ(mainWin->frameRateEdit->text(), "23.976");
    EXPECT_EQ(mainWin->frameRate, "23.976");
    // The nine-digit text does not replace the previous value, in the edit or in frameRate.
    mainWin->frameRateEdit->setText("123456789");
    EXPECT_EQ(mainWin->frameRateEdit->text(), "23.976");
    EXPECT_EQ(mainWin->frameRate, "23.976");

    // A rate the engine cannot use is refused with a message.
    for (const char* bad : {"23976", "0", "0,5", "121", ""}) {
        messages.clear();
        mainWin->frameRateEdit->clear();
        QTest::keyClicks(mainWin->frameRateEdit, bad);
        QTest::keyClick(mainWin->frameRateEdit, Qt::Key_Return);
        EXPECT_EQ(messages.size(), 1) << bad;
    }
    messages.clear();
    mainWin->frameRateEdit->setText("120");
    QTest::keyClick(mainWin->frameRateEdit, Qt::Key_Return);
    EXPECT_TRUE(messages.isEmpty());

    // Add takes no task with such a rate while the rate is fixed.
    mainWin->Session->setInput(Q(media + "a.avi"));
    mainWin->Session->setOutput(Q(media + "a_PocketPC.avi"));
    mainWin->frameRateEdit->setText("500");
    messages.clear();
    EXPECT_FALSE(mainWin->addTasks());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(mainWin->Session->tasks().empty());
    mainWin->frameRateEdit->setText("29,97");
    ASSERT_TRUE(mainWin->addTasks());
    ASSERT_EQ(mainWin->Session->tasks().size(), 1u);
    // Field 5 of the task record holds ';'-separated values. Section 13, counted from 0, carries
    // the rate with a dot instead of the typed comma.
    EXPECT_EQ(Q(RecordField(mainWin->Session->tasks()[0].record, 5)).section(';', 13), "29.97");
}

TEST_F(AnalysisWindows, DvdTitleInPartsWithAGap) {
    ASSERT_TRUE(FileExists(ToolsDir() + "vstrip"));
    const std::string dvd = home.path("dvd");
    // Two AC3 audio streams, which is why the chooser opens after the choice below.
    ASSERT_TRUE(MakeDvdFolder(dvd, media, {{"ac3", ""}, {"ac3", ""}}));
    const std::string ts = dvd + "/VIDEO_TS/";
    // Split the one part at sector boundaries into parts 1, 2 and 4.
    const auto whole = ReadWholeFile(ts + "VTS_01_1.VOB");
    ASSERT_TRUE(whole.has_value());
    // Parts are cut at 2048-byte sector boundaries. With 100 sectors, third = 33 × 2048 = 67584
    // bytes, which go to parts 1 and 2, and the remaining 34 sectors go to part 4.
    const std::size_t sectors = whole->size() / 2048, third = sectors / 3 * 2048;
    ASSERT_TRUE(WriteWholeFile(ts + "VTS_01_1.VOB", whole->substr(0, third)));
    ASSERT_TRUE(WriteWholeFile(ts + "VTS_01_2.VOB", whole->substr(third, third)));
    ASSERT_TRUE(WriteWholeFile(ts + "VTS_01_4.VOB", whole->substr(2 * third)));
    ASSERT_TRUE(WriteWholeFile(ts + "VTS_01_INFO.txt",
                               "Title\r\nx\r\nx\r\nx\r\nName: My Film\r\nx\r\nFrames: 75\r\n"));

    // Choosing part 2 selects the title from part 1, and the gap is closed: part 4 becomes part 3,
    // so there are three parts. A title in parts cannot be cut, so the cut button is disabled.
    mainWin->ChooseInputs({Q(ts + "VTS_01_2.VOB")});
    EXPECT_EQ(mainWin->Session->input(), Q(ts + "VTS_01_1.VOB"));
    EXPECT_EQ(mainWin->Session->selection().inputs, QStringList({Q(ts + "VTS_01_1.VOB")}));
    EXPECT_TRUE(mainWin->Session->selection().dvd);
    EXPECT_EQ(mainWin->dvdParts, 3);
    EXPECT_EQ(mainWin->dvdTitleBase, Q(ts + "VTS_01"));
    EXPECT_TRUE(FileExists(ts + "VTS_01_3.VOB"));
    EXPECT_FALSE(FileExists(ts + "VTS_01_4.VOB"));
    EXPECT_FALSE(mainWin->cutButton->isEnabled()); // no cutting a title in parts
    EXPECT_EQ(mainWin->volumeSlider->value(), 36);

    // Audio formats and the duration come from the DVD listing.
    EXPECT_EQ(Items(tracksWin->audioList), QStringList({"Stream 128 (AC3)", "Stream 129 (AC3)"}));
    EXPECT_TRUE(tracksWin->isVisible()); // two audio streams
    EXPECT_EQ(mainWin->lastProbe.dsMediaDuration, 3);
    EXPECT_EQ(mainWin->inputSeconds, 3000);
    EXPECT_EQ(mainWin->lastProbe.dsMediaVideoComp, "MPEG-2");
    EXPECT_EQ(mainWin->durationLabel->text(), "Duration : 00:00:03");

    // The output is named after the "Name:" line in the title's INFO file.
    const QString output = Q(ts) + "My Film_" + mainWin->getShortDevice() + ".avi";
    EXPECT_EQ(mainWin->Session->output(), output);
    EXPECT_EQ(mainWin->outputNamesEdit->text(), output);

    tracksWin->audioList->setCurrentRow(1);
    tracksWin->applyAudio();
    EXPECT_EQ(mainWin->audioStream, "129");

    // No DVD subtitles: the subtitle button clears the option, opens nothing.
    mainWin->subtitleOptions = "-sid 0 ";
    mainWin->chooseSubtitles();
    EXPECT_FALSE(tracksWin->isVisible());
    EXPECT_EQ(mainWin->subtitleOptions, " ");
    // With DVD subtitles: the chooser gives the IFO and the list position.
    tracksWin->dvdSubtitleList->addItems({"1 en", "2 fr"});
    mainWin->chooseSubtitles();
    ASSERT_TRUE(tracksWin->isVisible());
    EXPECT_TRUE(tracksWin->dvdSubtitleList->isVisible());
    tracksWin->dvdSubtitleList->setCurrentRow(1);
    tracksWin->applySubtitle();
    // The option names the title's IFO file (part 0) and the row position.
    EXPECT_EQ(mainWin->subtitleOptions, " -ifo \"" + Q(ts) + "VTS_01_0.IFO\" -sid 1");
}

// A second title, with its own gap and description, must be left alone: no VTS_02_2.VOB gets
// created. The chosen title has no INFO file, so its output is named after its first VOB and its
// length comes from the listing.
TEST_F(AnalysisWindows, DvdTitleUsesOnlyItsOwnFiles) {
    ASSERT_TRUE(FileExists(ToolsDir() + "vstrip"));
    const std::string dvd = home.path("dvd");
    ASSERT_TRUE(MakeDvdFolder(dvd, media, {{"ac3", ""}}));
    const std::string ts = dvd + "/VIDEO_TS/";
    const auto whole = ReadWholeFile(ts + "VTS_01_1.VOB");
    ASSERT_TRUE(whole.has_value());
    // Half the sectors, rounded down to a whole sector, go to part 1 and the rest to part 2.
    const std::size_t half = whole->size() / 2048 / 2 * 2048;
    ASSERT_TRUE(WriteWholeFile(ts + "VTS_01_1.VOB", whole->substr(0, half)));
    ASSERT_TRUE(WriteWholeFile(ts + "VTS_01_2.VOB", whole->substr(half)));
    // Another title with a gap in its parts and a description; the chosen
    // title has none.
    for (const char* name : {"VTS_02_0.IFO", "VTS_02_1.VOB", "VTS_02_3.VOB"})
        ASSERT_TRUE(WriteWholeFile(ts + name, "other title"));
    ASSERT_TRUE(WriteWholeFile(ts + "VTS_02_INFO.txt",
                               "T\r\nx\r\nx\r\nx\r\nName: Other Film\r\nx\r\nFrames: 9000\r\n"));

    mainWin->ChooseInputs({Q(ts + "VTS_01_1.VOB")});
    EXPECT_TRUE(mainWin->Session->selection().dvd);
    EXPECT_EQ(mainWin->dvdTitleBase, Q(ts + "VTS_01"));
    EXPECT_EQ(mainWin->dvdParts, 2);
    EXPECT_TRUE(FileExists(ts + "VTS_02_3.VOB"));
    EXPECT_FALSE(FileExists(ts + "VTS_02_2.VOB"));
    EXPECT_EQ(mainWin->inputSeconds, 3000); // the listing's duration, not 9000 frames
    EXPECT_EQ(mainWin->Session->output(), Q(ts) + "VTS_01_1_" + mainWin->getShortDevice() + ".avi");
}

namespace {

// What a file dialog showed when it opened, for comparing with what each case expects.
struct DialogSeen {
    QString folder;
    QString filter;
    QStringList names; // what the dialog lists in its folder
};

// Opens a dialog through open(), looks at it once it has listed the files
// expected, then chooses the file choose (or cancels when it is empty).
DialogSeen LookAtDialog(const std::function<void()>& open, const QStringList& expected,
                        const QString& choose = QString()) {
    // open() runs a modal dialog and does not return until that dialog closes, so the check is
    // scheduled before it. The check retries every 20 ms until a QFileDialog is the active modal
    // widget. attempt is a shared_ptr so the lambda can reschedule itself. The references it holds
    // stay valid because the lambda closes the dialog itself, before open() can return.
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
        // The dialog's file system model fills in asynchronously. waitFor polls for up to 3
        // seconds until every expected name is listed, then waits another 100 ms for late rows.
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
        // An empty choose stands for the user cancelling.
        if (choose.isEmpty()) {
            dialog->reject();
            return;
        }
        // To choose a file: move to its folder, wait until it is listed, type its name into the
        // dialog's "fileNameEdit" field, and accept. A dialog still showing after accept is
        // rejected, so the test never hangs.
        dialog->setDirectory(QFileInfo(choose).absolutePath());
        waitFor({QFileInfo(choose).fileName()});
        // As a user types the name.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
            name->setText(QFileInfo(choose).fileName());
        static_cast<QDialog*>(dialog)->accept();
        if (dialog->isVisible()) // refused: never leave the test waiting
            dialog->reject();
    };
    // Scheduled before open(), because open() blocks until the dialog ends.
    QTimer::singleShot(20, *attempt);
    open();
    return seen;
}

} // namespace

// Every file dialog starts in the folder last used for its kind of file,
// else the user's videos folder, else home, never in the workspace; its
// filter shows *.avi and matches names without regard to case.
TEST_F(AnalysisWindows, FileDialogsStartInTheUsersFoldersAndMatchWithoutCase) {
    // Films becomes the user's videos folder through user-dirs.dirs. The mixed-case files check
    // the filters, and making the workspace the current folder checks that no dialog starts there.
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
         [&] { mainWin->browseInput(); },
         "Video file (*.avi *.pva ",
         {"CLIP.AVI", "b.avi"}},
        {"subtitles",
         [&] { mainWin->chooseSubtitles(); },
         "Subtitle file (*.sub *.srt ",
         {"s.SRT"}},
        {"open list", [&] { mainWin->openTaskList(); }, "Movarin file (*.mvr)", {"T.MVR"}},
        {"save list", [&] { mainWin->saveTaskListAs(); }, "Movarin file (*.mvr)", {"T.MVR"}},
        {"load settings",
         [&] { mainWin->loadSettingsAs(); },
         "Movarin settings (*.mvrx)",
         {"X.MVRX"}},
        {"save settings",
         [&] { mainWin->saveSettingsAs(); },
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
    // Opening list.mvr in other keeps that folder for task lists only: saving a list starts there,
    // while browsing for input still starts in Films.
    LookAtDialog([&] { mainWin->openTaskList(); }, {"list.mvr"}, other + "/list.mvr");
    EXPECT_EQ(LookAtDialog([&] { mainWin->saveTaskListAs(); }, {}).folder, other);
    EXPECT_EQ(LookAtDialog([&] { mainWin->browseInput(); }, {}).folder, films);

    // A kept folder inside the workspace, or gone, is not used; without a
    // videos folder the dialogs start at home.
    EXPECT_TRUE(Registry().setString(RegRoot::HKCU, kSettingsKey, "LastFolderList", workspace));
    EXPECT_EQ(LookAtDialog([&] { mainWin->openTaskList(); }, {}).folder, films);
    ASSERT_TRUE(QDir().rename(films, Q(home.path("Films.old"))));
    EXPECT_TRUE(
        Registry().setString(RegRoot::HKCU, kSettingsKey, "LastFolderList", S(other) + "/gone"));
    // The folder comes back without a trailing '/', and home.root() has one.
    EXPECT_EQ(LookAtDialog([&] { mainWin->openTaskList(); }, {}).folder + "/", Q(home.root()));
}
