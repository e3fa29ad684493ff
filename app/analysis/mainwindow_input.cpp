// The main window's input and output selection and the media probe.
#include "app/frame/filedialogs.h"
#include "app/frame/mainwindow.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/encodingsession.h"
#include "app/lang/language.h"
#include "app/options/optionrules.h"
#include "common/fileio.h"
#include "common/words.h"
#include "inputsel.h"
#include "trackchooser.h"
#include "uihelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QThread>

namespace {

QString Folder(const QString& path) {
    return Q(ParentFolder(S(path)));
}

QString ExistingFileText() {
    return LangText("Lang_ExistingFile",
                    "The output file already exists.\nIf you continue, it will be overwritten...");
}

// The track chooser holds the stream lists. The program creates it at
// start-up; a main window on its own (as in some tests) gets one of its own.
TrackChooser* Chooser(QWidget* owner) {
    if (TrackChooser* chooser = trackChooser())
        return chooser;
    return new TrackChooser(owner);
}

QString ChooseSubtitlesText() {
    return LangText("Lang_ChooseSubtitles", "Select a subtitle file");
}

} // namespace

// Every analysis handler below is skipped while building is 1, so values set during that phase
// trigger no analysis.
void MainWindow::connectAnalysis() {
    connect(browseInputButton, &QPushButton::clicked, this, &MainWindow::browseInput);
    connect(browseOutputButton, &QPushButton::clicked, this, &MainWindow::browseOutput);
    connect(subtitlesButton, &QPushButton::clicked, this, &MainWindow::chooseSubtitles);
    // The window analyses each new input, whoever sets it.
    connect(Session, &EncodingSession::inputChanged, this, [this] {
        if (building != 1)
            inputChanged();
    });
    connect(Session, &EncodingSession::outputChanged, this, [this] {
        if (building != 1)
            outputChanged();
    });
    connect(frameRateEdit, &QLineEdit::textChanged, this, [this] {
        if (building != 1)
            frameRateChanged();
    });
    // Only digits and one decimal sign, a point or a comma, can be typed.
    frameRateEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*[.,]?[0-9]*")), frameRateEdit));
    // Leaving the field with a rate the engine cannot use says so at once
    // (not when the window merely loses the focus).
    connect(frameRateEdit, &QLineEdit::editingFinished, this, [this] {
        // The visibility, enabled and active-window tests keep the check from firing when the
        // field is hidden, disabled or merely loses focus to another window.
        if (building != 1 && frameRateEdit->isVisible() && frameRateEdit->isEnabled() &&
            isActiveWindow())
            checkFrameRate();
    });
    // Return says so too while the window is not the active one.
    connect(frameRateEdit, &QLineEdit::returnPressed, this, [this] {
        // editingFinished only checks while the window is active, so Return covers the inactive
        // case.
        if (building != 1 && !isActiveWindow())
            checkFrameRate();
    });
}

// Resets the audio stream to "0" and refills both of the chooser's lists from the probe. The
// probe's numbers are then spread over the options and the window fields. The frame rate field
// changes only while fixedFrameRateOn is off.
void MainWindow::probeInput(const QString& path) {
    inputInfoButton->setEnabled(true);
    subtitlesButton->setEnabled(true);
    audioStream = QStringLiteral("0");
    TrackChooser* chooser = Chooser(this);
    chooser->audioList->clear();
    chooser->embeddedSubtitleList->clear();

    ScriptRun run = ScriptRun::Finished;
    ProbeOutcome probe;
    // A probe already made by checkInputs for this same path is reused instead of running the
    // engine a second time.
    if (earlyProbe && earlyProbe->path == path) {
        probe = earlyProbe->probe;
        run = earlyProbe->run;
    } else {
        probe = ProbeInput(workspaceDir, path, kProbeTimeoutMs, &run);
    }
    // Cleared either way, so a saved probe can never be applied to a later, different input.
    earlyProbe.reset();
    lastProbe = probe.info;
    chooser->audioList->addItems(probe.audioItems);
    chooser->embeddedSubtitleList->addItems(probe.subtitleItems);
    // A timeout or a failed start is reported first. An unreadable value is reported as well, so
    // both messages can appear for one input.
    if (run == ScriptRun::TimedOut) {
        AnalysisMessage(this, QStringLiteral("Movarin"),
                        LangText("Lang_ProbeTimedOut",
                                 "The video analysis took too long and was stopped: the file "
                                 "may be damaged or unreadable."));
    } else if (run == ScriptRun::NotStarted) {
        AnalysisMessage(this, QStringLiteral("Movarin"),
                        LangText("Lang_ProbeNotStarted",
                                 "The video analysis could not be started: the engine tools are "
                                 "missing from the working folder."));
    }
    if (!probe.unreadableLine.isEmpty()) {
        AnalysisMessage(this, QStringLiteral("Movarin"),
                        LangText("Lang_ProbeNotANumber",
                                 "The video analysis stopped at a value that is not a number:") +
                            QStringLiteral("\n") + probe.unreadableLine);
    }

    // The chooser opens in audio mode only when more than one audio stream was found.
    if (lastProbe.dsMediaAudioStreams > 1)
        chooser->ShowMode(TrackChooser::Mode::Audio);

    OptionState options = OptionsShown();
    AdaptOptionsToInput(options, lastProbe, Device);
    ShowOptions(options);

    const AnalysedInput probed = InputFromProbe(lastProbe, *this);
    // inputSeconds keeps only the integer part of vidsize.
    inputSeconds = static_cast<int>(probed.vidsize);
    inputFourCC = probed.fourCC;
    frameRate = probed.framerate;
    if (!fixedFrameRateOn)
        frameRateEdit->setText(frameRate);
    probedSeconds = lastProbe.dsMediaDuration;
    outputWidth = QString::number(probed.vidL);
    outputHeight = QString::number(probed.vidH);
}

void MainWindow::browseInput() {
    applyDevice();
    QFileDialog dialog(this, LangSetting("Form1", "OpenDialog1", LangProperty::Title, "Open"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    PrepareFileDialog(dialog, DialogKind::Video, QString::fromLatin1(kVideoFileFilter));
    const QStringList files = ExecFileDialog(dialog, DialogKind::Video);
    if (!files.isEmpty())
        ChooseInputs(files);
}

// Probes every file. A file is refused only when its probe finished yet recognised nothing, so a
// timed-out or unstarted probe lets the file through. The first file's probe is kept in earlyProbe
// for probeInput, and a refused first file keeps nothing. If any file is refused, all of them are
// listed in one message and false is returned.
bool MainWindow::checkInputs(const QStringList& files) {
    earlyProbe.reset();
    QStringList refused;
    for (const QString& file : files) {
        ScriptRun run = ScriptRun::Finished;
        ProbeOutcome probe = ProbeInput(workspaceDir, file, kProbeTimeoutMs, &run);
        if (run == ScriptRun::Finished && NothingRecognised(probe))
            refused << file;
        else if (file == files.first())
            earlyProbe = EarlyProbe{file, std::move(probe), run};
    }
    if (refused.isEmpty())
        return true;
    // The whole choice is dropped, so the saved probe must not survive.
    earlyProbe.reset();
    AnalysisMessage(this, QStringLiteral("Movarin"),
                    LangText("Lang_NotAVideo", "Movarin cannot convert this file: the engine "
                                               "does not recognise it as a video.") +
                        QStringLiteral("\n") + refused.join(QStringLiteral("\n")));
    return false;
}

// chosen must not be empty. A ".vob" in the middle of a title is replaced by that title's first
// part, and the other chosen files are dropped.
void MainWindow::ChooseInputs(const QStringList& chosen) {
    QStringList files = chosen;
    const QString first = FirstPartOfTitle(files.first());
    if (!first.isEmpty())
        files = QStringList{first};
    // A file that is no video is refused before any field changes.
    if (!checkInputs(files))
        return;
    // Output and input are cleared first. If inputChanged gives no output, for example from a DVD
    // description, the new output name is then derived from the first input instead of from the
    // previous output.
    Session->setOutput({});
    Session->setInput({});
    analysing = true;

    Session->setInput(files.first());
    // Waits for inputChanged to set analysing back to false, handling events every 100 ms. After
    // 60 checks, about 6 s, it gives up with a message and leaves the lists and output name as
    // they were.
    for (int check = 0; analysing; ++check) {
        if (check >= 60) {
            AnalysisMessage(this, QStringLiteral("Movarin"),
                            LangText("Lang_CantOpenFile",
                                     "Sorry, can't open this file : file format not recognized."));
            return;
        }
        QThread::msleep(100);
        QCoreApplication::processEvents();
    }

    InputSelection& selection = Session->selection();
    selection.inputs = files;
    inputsEdit->setText(files.join(QStringLiteral(" ; ")));

    // An output set during analysis, from a DVD description name, takes precedence. For example
    // "dir/Movie.avi" becomes "dir/Movie_" + short device name + ".avi".
    const QString base = Session->output().isEmpty() ? files.first() : Session->output();
    Session->setOutput(OutputNameFor(base, getShortDevice()));

    if (Session->output().size() > 2) {
        if (OutputExists(Session->output()))
            AnalysisMessage(this, QStringLiteral("Attention !"), ExistingFileText());
        // Each input gets its own output in the folder of the main output.
        selection.outputs = OutputNamesFor(files, Folder(Session->output()), getShortDevice());
        outputNamesEdit->setText(selection.outputs.join(QStringLiteral(" ; ")));
    } else {
        outputNamesEdit->clear();
    }
    // A DVD title makes a single output, so only that name is shown.
    if (selection.dvd)
        outputNamesEdit->setText(Session->output());
}

void MainWindow::inputChanged() {
    // analysing stays true until the end of this method, which is what ChooseInputs waits for. An
    // empty input only clears the fields, resets the counters and refreshes the duration and size
    // estimate.
    analysing = true;
    cutButton->setEnabled(true);
    const QString input = Session->input();
    if (input.isEmpty()) {
        inputsEdit->clear();
        Session->selection().inputs.clear();
    }
    TrackChooser* chooser = Chooser(this);
    chooser->dvdSubtitleList->clear();
    subtitlesButton->setToolTip(ChooseSubtitlesText());
    audioStream = QStringLiteral("0");
    inputSeconds = 0;

    if (input.size() > 2) {
        visibleWidth = 0;
        visibleHeight = 0;
        // Defaults before the probe: no cut, 25.000 frames per second unless the rate is fixed,
        // the device's largest size, and 1 for inputSeconds. probeInput then overwrites what it
        // can read.
        cutStart = QStringLiteral(" ");
        cutLength = QStringLiteral(" ");
        if (!fixedFrameRateOn)
            frameRate = QStringLiteral("25.000");

        outputWidth = QString::number(LMax);
        outputHeight = QString::number(HMax);
        inputSeconds = 1;
        probeInput(input); // also returns the volume to 0
        outputSizeLabel->setText(VideoSizeText(outputWidth, outputHeight));

        bool& dvd = Session->selection().dvd;
        dvd = false;
        // For a DVD title: volume 36, cutting disabled, parts counted, and parts after a gap
        // renamed on disk.
        if (IsDvdTitle(input)) {
            volumeSlider->setValue(36);
            const QString dir = Folder(input);
            cutButton->setEnabled(false);
            dvd = true;
            dvdTitleBase = TitleBase(input);
            dvdParts = CountAndRenumberParts(dvdTitleBase);
            const DvdDescription description = ReadDvdDescription(dvdTitleBase);
            if (description.present) {
                if (description.frames)
                    inputSeconds = static_cast<int>(*description.frames * 40);
                listDvdTitle();
                // A description name sets the output to that name with ".avi" in the title's
                // folder.
                if (!description.name.isEmpty()) {
                    Session->setOutput(dir + QStringLiteral("/") + description.name +
                                       QStringLiteral(".avi"));
                    outputNamesEdit->setText(Session->output());
                }
            } else {
                listDvdTitle();
            }
        }
        // A title with fewer than two parts is handled as a plain file, and cutting is enabled
        // again. The volume set above stays.
        if (dvdParts < 2 || !dvd) {
            dvd = false;
            cutButton->setEnabled(true);
        }

        volumeChanged();
        if (!fixedFrameRateOn)
            frameRateEdit->setText(frameRate);
        updateStatusBar();
        subtitleOptions = QStringLiteral(" ");
    }

    // Shows the last probe's duration, which listDvdTitle may have replaced with the listing's
    // total. This also runs for an empty input.
    durationLabel->setText(LangText("Form7/Label4.Caption", "Duration :") + QStringLiteral(" ") +
                           Q(SecondsToString(lastProbe.dsMediaDuration)));
    updateSizeEstimate();
    // Releases the wait in ChooseInputs. The visible size then follows the output size, and text
    // that is not a number gives 0.
    analysing = false;
    visibleWidth = outputWidth.toInt();
    visibleHeight = outputHeight.toInt();
}

// Copies the audio item texts so that RunDvdListing can append formats to them, then writes them
// back by index. This relies on the audio list keeping its count in between. A listing that cannot
// be read only shows a message, and the probe's values stay.
void MainWindow::listDvdTitle() {
    TrackChooser* chooser = Chooser(this);
    QStringList audio;
    for (int i = 0; i < chooser->audioList->count(); ++i)
        audio << chooser->audioList->item(i)->text();
    const DvdListing listing = RunDvdListing(workspaceDir, Session->input(), audio);
    if (!listing.read) {
        AnalysisMessage(this, QStringLiteral("Movarin"),
                        LangText("Lang_DvdListingFailed",
                                 "The DVD title could not be listed: its duration and "
                                 "audio formats are unknown."));
        return;
    }
    // Set even without duration lines, in which case the duration becomes 0.
    lastProbe.dsMediaDuration = listing.durationSeconds;
    chooser->dvdSubtitleList->clear();
    for (int i = 0; i < audio.size(); ++i)
        chooser->audioList->item(i)->setText(audio[i]);
    if (listing.hasDuration)
        inputSeconds = listing.durationSeconds * 1000;
    if (listing.videoComp)
        lastProbe.dsMediaVideoComp = *listing.videoComp;
    chooser->dvdSubtitleList->addItems(listing.subtitles);
}

void MainWindow::browseOutput() {
    QFileDialog dialog(this, LangSetting("Form1", "SaveDialog1", LangProperty::Title,
                                         "Save the converted video as"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The default folder is the one last chosen for an output, and the current output's file name
    // is preselected.
    dialog.setDefaultSuffix(QStringLiteral("avi"));
    // The folder last chosen for an output, else the proposed output's.
    PrepareFileDialog(dialog, DialogKind::Video, QString(),
                      outputFolder.isEmpty() ? Folder(Session->output()) : outputFolder);
    dialog.selectFile(Q(LastComponent(S(Session->output()))));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    ChooseOutput(dialog.selectedFiles().first());
}

// Remembers the folder for the next browse and moves the old output's chapter file to the name
// that goes with the new output: "a/x.avi" moves "a/x.chap" to "b/y.chap". The old name is
// resolved without regard to case, and no rename happens when both names are the same.
void MainWindow::ChooseOutput(const QString& path) {
    const QString old = Session->output();
    Session->setOutput(path);
    outputFolder = Folder(path);

    const QString oldChapters = Q(ResolveCase(S(ChapterFileOf(old))));
    if (!old.isEmpty() && QFile::exists(oldChapters) && oldChapters != ChapterFileOf(path))
        QFile::rename(oldChapters, ChapterFileOf(path));

    if (path.size() > 2) {
        if (OutputExists(path))
            AnalysisMessage(this, QStringLiteral("Attention !"), ExistingFileText());
        InputSelection& chosen = Session->selection();
        // With one input the chosen path is used as it is. With several inputs only its folder
        // counts, and each input's name is derived there.
        if (chosen.inputs.size() == 1)
            chosen.outputs = QStringList{path};
        else
            chosen.outputs = OutputNamesFor(chosen.inputs, Folder(path), getShortDevice());
        outputNamesEdit->setText(chosen.outputs.join(QStringLiteral(" ; ")));
    } else {
        outputNamesEdit->clear();
    }
}

void MainWindow::outputChanged() {
    // Only clears the names when the output is shorter than two characters. Other output changes
    // leave the field to ChooseInputs and ChooseOutput.
    if (Session->output().size() < 2)
        outputNamesEdit->clear();
}

void MainWindow::frameRateChanged() {
    // Text longer than 8 characters puts the last stored rate back, and that shorter text passes
    // this check on the next textChanged.
    if (frameRateEdit->text().size() > 8) {
        frameRateEdit->setText(frameRate);
        return;
    }
    // The stored rate always uses a point: "23,976" is stored as "23.976", while the field keeps
    // the comma.
    frameRate = frameRateEdit->text().replace(QLatin1Char(','), QLatin1Char('.'));
    updateStatusBar();
}

bool MainWindow::checkFrameRate() {
    if (UsableFrameRate(frameRateEdit->text()))
        return true;
    // The message box takes the focus and can finish editing again. The flag keeps that second
    // call from opening a second box, and it is shared by every window because it is static.
    static bool shown = false; // the box itself takes the focus away
    if (!shown) {
        shown = true;
        AnalysisMessage(this, QStringLiteral("Movarin"),
                        LangText("Lang_BadFrameRate",
                                 "The frame rate must be a number from 1 to 120, for example "
                                 "23.976 or 25."));
        shown = false;
    }
    frameRateEdit->selectAll();
    return false;
}

void MainWindow::chooseSubtitles() {
    TrackChooser* chooser = Chooser(this);
    // A DVD input offers its DVD subtitles, or sets " " when it has none. An input with embedded
    // subtitle streams opens the chooser on them. Only otherwise is a subtitle file asked for.
    if (Session->selection().dvd || IsDvdTitle(Session->input())) {
        if (chooser->dvdSubtitleList->count() > 0)
            chooser->ShowMode(TrackChooser::Mode::DvdSubtitles);
        else
            subtitleOptions = QStringLiteral(
                " "); // " " is "none" in the task record; an empty field would vanish
        return;
    }
    if (lastProbe.dsMediaSubStreams > 0) {
        chooser->ShowMode(TrackChooser::Mode::EmbeddedSubtitles);
        return;
    }
    QFileDialog dialog(this, ChooseSubtitlesText());
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Subtitles usually sit next to their video.
    const QString videoFolder =
        Session->input().isEmpty() ? QString() : QFileInfo(Session->input()).absolutePath();
    PrepareFileDialog(dialog, DialogKind::Subtitle, QString::fromLatin1(kSubtitleFileFilter),
                      videoFolder);
    // value(0) gives an empty string when the dialog is cancelled, which ChooseSubtitleFile
    // handles.
    ChooseSubtitleFile(ExecFileDialog(dialog, DialogKind::Subtitle).value(0));
}

void MainWindow::ChooseSubtitleFile(const QString& file) {
    // An empty choice only resets the tooltip, and the current subtitle options stay.
    if (file.isEmpty()) {
        subtitlesButton->setToolTip(ChooseSubtitlesText());
        return;
    }
    subtitleOptions = ExternalSubtitleOptions(file);
    subtitlesButton->setToolTip(file);
    Chooser(this)->ShowMode(TrackChooser::Mode::ExternalSubtitleFile);
}
