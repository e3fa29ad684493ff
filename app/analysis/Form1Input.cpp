// The main window's input and output selection and the media probe.
#include "TForm5.h"
#include "app/frame/TForm1.h"
#include "app/frame/filedialogs.h"
#include "app/frame/qtstrings.h"
#include "app/lang/language.h"
#include "app/options/optionrules.h"
#include "common/fileio.h"
#include "common/words.h"
#include "inputsel.h"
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
    return Q(ReductionChemin(S(path)));
}

QString ExistingFileText() {
    return LangText("Lang_ExistingFile",
                    "The output file already exists.\nIf you continue, it will be overwritten...");
}

// The track chooser holds the stream lists. The program creates it at
// start-up; a main window on its own (as in some tests) gets one of its own.
TForm5* Chooser(QWidget* owner) {
    // Returns the shared instance when there is one. Otherwise it creates one owned by owner.
    // Because the TForm5 constructor records itself as the instance, later calls reuse the new
    // one.
    if (TForm5* chooser = Form5())
        return chooser;
    return new TForm5(owner);
}

QString ChooseSubtitlesText() {
    return LangText("Lang_ChooseSubtitles", "Select a subtitle file");
}

} // namespace

// The three text handlers and both frame-rate checks do nothing while Tag equals 1, so fields set
// with Tag at 1 do not rerun this logic.
void TForm1::connectAnalysis() {
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(dxButton2, &QPushButton::clicked, this, &TForm1::dxButton2Click);
    connect(dxButton21, &QPushButton::clicked, this, &TForm1::dxButton21Click);
    connect(Edit1, &QLineEdit::textChanged, this, [this] {
        if (Tag != 1)
            Edit1Change();
    });
    connect(Edit2, &QLineEdit::textChanged, this, [this] {
        if (Tag != 1)
            Edit2Change();
    });
    connect(Edit3, &QLineEdit::textChanged, this, [this] {
        if (Tag != 1)
            Edit3Change();
    });
    // Only digits and one decimal sign, a point or a comma, can be typed.
    Edit3->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*[.,]?[0-9]*")), Edit3));
    // Leaving the field with a rate the engine cannot use says so at once
    // (not when the window merely loses the focus).
    connect(Edit3, &QLineEdit::editingFinished, this, [this] {
        if (Tag != 1 && Edit3->isVisible() && Edit3->isEnabled() && isActiveWindow())
            VerifierFramerate();
    });
    // Return says so too while the window is not the active one.
    connect(Edit3, &QLineEdit::returnPressed, this, [this] {
        // In an active window Return also ends editing, so the handler above checks once and this
        // one skips. Together the two never show the message twice for one Return.
        if (Tag != 1 && !isActiveWindow())
            VerifierFramerate();
    });
}

// Fills the chooser's audio and embedded subtitle lists and the main window's video fields from a
// probe of Fichier. If VerifierEntrees already probed this same path, that result is reused
// instead of probing again. The stored probe is dropped either way, so it can never serve a later
// file.
void TForm1::mplayer_VidInfo(const QString& Fichier) {
    dxButton17->setEnabled(true);
    dxButton21->setEnabled(true);
    // The stream id goes back to "0" before the lists are refilled, so a choice made for the
    // previous input does not survive.
    nb_audio = QStringLiteral("0");
    TForm5* chooser = Chooser(this);
    chooser->ListBox1->clear();
    chooser->ListBox3->clear();

    ScriptRun run = ScriptRun::Finished;
    ProbeOutcome probe;
    if (sondeAvance && sondeAvance->path == Fichier) {
        probe = sondeAvance->probe;
        run = sondeAvance->run;
    } else {
        probe = ProbeInput(TempRep, Fichier, kProbeTimeoutMs, &run);
    }
    sondeAvance.reset();
    VidInfo = probe.info;
    chooser->ListBox1->addItems(probe.audioItems);
    chooser->ListBox3->addItems(probe.subtitleItems);
    // A timeout or a failed start is only reported. The fields below are still filled from
    // whatever the probe returned.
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

    // With two or more audio streams the chooser opens so that one is picked. With one stream or
    // none, nb_audio stays "0".
    if (VidInfo.dsMediaAudioStreams > 1)
        chooser->ShowMode(TForm5::Mode::Audio);

    // The options on screen are read, adapted to the probed input and the device, and shown again.
    OptionState options = OptionsShown();
    AdaptOptionsToInput(options, VidInfo, Device);
    ShowOptions(options);

    const AnalysedInput probed = InputFromProbe(VidInfo, *this);
    Vidsize = static_cast<int>(probed.vidsize);
    FourCC = probed.fourCC;
    Framerate = probed.framerate;
    // While Edit3 is hidden, the probed rate is written into it. When it is visible, the rate the
    // user typed is left in place.
    if (Edit3->isHidden())
        Edit3->setText(Framerate);
    VidsizeDVD = VidInfo.dsMediaDuration;
    VidL = QString::number(probed.vidL);
    VidH = QString::number(probed.vidH);
}

// Several files can be chosen at once. Cancelling returns an empty list and changes nothing.
void TForm1::Button1Click() {
    MAJDevice();
    QFileDialog dialog(this, LangSetting("Form1", "OpenDialog1", LangProperty::Title, "Open"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    PrepareFileDialog(dialog, DialogKind::Video, QString::fromLatin1(kVideoFileFilter));
    const QStringList files = ExecFileDialog(dialog, DialogKind::Video);
    if (!files.isEmpty())
        ChooseInputs(files);
}

// Probes every file. A file is refused only when its probe finished and recognised nothing, so a
// timeout or a failed start does not refuse it here. The probe of the first file, if accepted, is
// kept for mplayer_VidInfo. If any file is refused, that kept probe is dropped, one message lists
// all refused paths, and the result is false.
bool TForm1::VerifierEntrees(const QStringList& files) {
    sondeAvance.reset();
    QStringList refused;
    for (const QString& file : files) {
        ScriptRun run = ScriptRun::Finished;
        ProbeOutcome probe = ProbeInput(TempRep, file, kProbeTimeoutMs, &run);
        if (run == ScriptRun::Finished && NothingRecognised(probe))
            refused << file;
        else if (file == files.first())
            sondeAvance = SondeAvance{file, std::move(probe), run};
    }
    if (refused.isEmpty())
        return true;
    sondeAvance.reset();
    AnalysisMessage(this, QStringLiteral("Movarin"),
                    LangText("Lang_NotAVideo", "Movarin cannot convert this file: the engine "
                                               "does not recognise it as a video.") +
                        QStringLiteral("\n") + refused.join(QStringLiteral("\n")));
    return false;
}

void TForm1::ChooseInputs(const QStringList& chosen) {
    QStringList files = chosen;
    // When FirstPartOfTitle finds a first part for the first file, that single path replaces the
    // whole selection.
    const QString first = FirstPartOfTitle(files.first());
    if (!first.isEmpty())
        files = QStringList{first};
    // A file that is no video is refused before any field changes.
    if (!VerifierEntrees(files))
        return;
    // Edit2 starts empty so the name proposed below comes from the input, unless Edit1Change puts
    // a DVD title name into it.
    Edit2->clear();
    Edit1->clear();
    Lockage = true;

    // Setting Edit1 runs Edit1Change through its textChanged handler, and Edit1Change clears
    // Lockage when it ends. The loop then gives up after 60 checks 100 ms apart, about six
    // seconds, processing events between checks.
    Edit1->setText(files.first());
    for (int check = 0; Lockage; ++check) {
        if (check >= 60) {
            AnalysisMessage(this, QStringLiteral("Movarin"),
                            LangText("Lang_CantOpenFile",
                                     "Sorry, can't open this file : file format not recognized."));
            return;
        }
        QThread::msleep(100);
        QCoreApplication::processEvents();
    }

    ListBox5->clear();
    ListBox5->addItems(files);
    Edit4->setText(files.join(QStringLiteral(" ; ")));

    const QString base = Edit2->text().isEmpty() ? files.first() : Edit2->text();
    Edit2->setText(OutputNameFor(base, getShortDevice()));

    // A name of two characters or fewer counts as no output and only clears Edit5.
    if (Edit2->text().size() > 2) {
        if (OutputExists(Edit2->text()))
            AnalysisMessage(this, QStringLiteral("Attention !"), ExistingFileText());
        ListBox6->clear();
        // Edit5 mirrors ListBox6: one output name per input, placed beside Edit2's output and
        // joined with " ; ".
        ListBox6->addItems(OutputNamesFor(files, Folder(Edit2->text()), getShortDevice()));
        QStringList outputs;
        for (int i = 0; i < ListBox6->count(); ++i)
            outputs << ListBox6->item(i)->text();
        Edit5->setText(outputs.join(QStringLiteral(" ; ")));
    } else {
        Edit5->clear();
    }
    // In DVD mode Edit5 holds only Edit2's single name, which replaces the list built above.
    if (modeDVD)
        Edit5->setText(Edit2->text());
}

// Resets the per-input state and analyses the new input. Lockage stays true for the whole run and
// is cleared at the end, which is what ChooseInputs waits for.
void TForm1::Edit1Change() {
    Lockage = true;
    dxButton11->setEnabled(true);
    const QString input = Edit1->text();
    if (input.isEmpty()) {
        Edit4->clear();
        ListBox5->clear();
    }
    TForm5* chooser = Chooser(this);
    chooser->ListBox2->clear();
    dxButton21->setToolTip(ChooseSubtitlesText());
    nb_audio = QStringLiteral("0");
    Vidsize = 0;

    // An input of up to two characters skips the analysis. The duration label and the size are
    // still refreshed afterwards from the current VidInfo.
    if (input.size() > 2) {
        Crop1 = 0;
        Crop2 = 0;
        Coup1 = QStringLiteral(" ");
        Coup2 = QStringLiteral(" ");
        if (Edit3->isHidden())
            Framerate = QStringLiteral("25.000");

        // Before the probe, the size starts at LMax by HMax and Vidsize at 1. mplayer_VidInfo then
        // replaces them with the probed values.
        VidL = QString::number(LMax);
        VidH = QString::number(HMax);
        Vidsize = 1;
        mplayer_VidInfo(input); // also returns the volume to 0
        Label7->setText(VideoSizeText(VidL, VidH));

        modeDVD = false;
        // For a DVD title, Vidsize is first the description's frame count times 40. For example,
        // 1000 frames give 40000. DVDListing then replaces it with the listed seconds times 1000
        // whenever the listing reports a duration.
        if (IsDvdTitle(input)) {
            ScrollBar5->setValue(36);
            const QString dir = Folder(input);
            dxButton11->setEnabled(false);
            modeDVD = true;
            fich_vob = TitleBase(input);
            nbVobs = CountAndRenumberParts(fich_vob);
            const DvdDescription description = ReadDvdDescription(fich_vob);
            if (description.present) {
                if (description.frames)
                    Vidsize = static_cast<int>(*description.frames * 40);
                DVDListing();
                if (!description.name.isEmpty()) {
                    Edit2->setText(dir + QStringLiteral("/") + description.name +
                                   QStringLiteral(".avi"));
                    Edit5->setText(Edit2->text());
                }
            } else {
                DVDListing();
            }
        }
        // A title with fewer than two parts, or any other input, is treated as a plain file with
        // dxButton11 enabled again.
        if (nbVobs < 2 || !modeDVD) {
            modeDVD = false;
            dxButton11->setEnabled(true);
        }

        ScrollBar5Change();
        if (Edit3->isHidden())
            Edit3->setText(Framerate);
        MAJBar();
        sub = QStringLiteral(" ");
    }

    Label14->setText(LangText("Form7/Label4.Caption", "Duration :") + QStringLiteral(" ") +
                     Q(SecondsToString(VidInfo.dsMediaDuration)));
    MAJTaille();
    // Crop1 and Crop2 were zeroed above and now take the final width and height.
    Lockage = false;
    Crop1 = VidL.toInt();
    Crop2 = VidH.toInt();
}

// Passes the current audio item texts and the input to RunDvdListing. On failure a message is
// shown and VidInfo, Vidsize and the subtitle list stay as they were.
void TForm1::DVDListing() {
    TForm5* chooser = Chooser(this);
    QStringList audio;
    for (int i = 0; i < chooser->ListBox1->count(); ++i)
        audio << chooser->ListBox1->item(i)->text();
    const DvdListing listing = RunDvdListing(TempRep, Edit1->text(), audio);
    if (!listing.read) {
        AnalysisMessage(this, QStringLiteral("Movarin"),
                        LangText("Lang_DvdListingFailed",
                                 "The DVD title could not be listed: its duration and "
                                 "audio formats are unknown."));
        return;
    }
    VidInfo.dsMediaDuration = listing.durationSeconds;
    chooser->ListBox2->clear();
    for (int i = 0; i < audio.size(); ++i)
        chooser->ListBox1->item(i)->setText(audio[i]);
    // The duration in seconds times 1000. For example, 5400 s gives 5400000.
    if (listing.hasDuration)
        Vidsize = listing.durationSeconds * 1000;
    if (listing.videoComp)
        VidInfo.dsMediaVideoComp = *listing.videoComp;
    chooser->ListBox2->addItems(listing.subtitles);
}

// The save dialog opens in the folder last chosen for an output, or else in the folder of the
// proposed output. Cancelling, or accepting with no file, leaves everything unchanged.
void TForm1::dxButton2Click() {
    QFileDialog dialog(this, LangSetting("Form1", "SaveDialog1", LangProperty::Title,
                                         "Save the converted video as"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("avi"));
    // The folder last chosen for an output, else the proposed output's.
    PrepareFileDialog(dialog, DialogKind::Video, QString(),
                      Repertoire_sortie.isEmpty() ? Folder(Edit2->text()) : Repertoire_sortie);
    dialog.selectFile(Q(DernierComposant(S(Edit2->text()))));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    ChooseOutput(dialog.selectedFiles().first());
}

// Stores the chosen output, remembers its folder for the next dialog, and rebuilds the per-input
// output list.
void TForm1::ChooseOutput(const QString& path) {
    const QString old = Edit2->text();
    Edit2->setText(path);
    Repertoire_sortie = Folder(path);

    // A chapter file that belongs to the old output is renamed to match the new one, so it follows
    // the video. Nothing is renamed when there was no old output or when both names are the same.
    const QString oldChapters = Q(ResolveCase(S(ChapterFileOf(old))));
    if (!old.isEmpty() && QFile::exists(oldChapters) && oldChapters != ChapterFileOf(path))
        QFile::rename(oldChapters, ChapterFileOf(path));

    if (path.size() > 2) {
        if (OutputExists(path))
            AnalysisMessage(this, QStringLiteral("Attention !"), ExistingFileText());
        ListBox6->clear();
        QStringList inputs;
        for (int i = 0; i < ListBox5->count(); ++i)
            inputs << ListBox5->item(i)->text();
        // With one input the output is exactly the chosen path. With several, each output name is
        // derived from its input inside the chosen path's folder.
        if (inputs.size() == 1)
            ListBox6->addItem(path);
        else
            ListBox6->addItems(OutputNamesFor(inputs, Folder(path), getShortDevice()));
        QStringList outputs;
        for (int i = 0; i < ListBox6->count(); ++i)
            outputs << ListBox6->item(i)->text();
        Edit5->setText(outputs.join(QStringLiteral(" ; ")));
    } else {
        Edit5->clear();
    }
}

void TForm1::Edit2Change() {
    if (Edit2->text().size() < 2)
        Edit5->clear();
}

// A text of more than 8 characters is replaced by the last accepted rate. That rerun of
// textChanged then passes the check. A comma becomes a point only in Framerate, so "23,976" is
// stored as "23.976" while the field keeps its comma.
void TForm1::Edit3Change() {
    if (Edit3->text().size() > 8) {
        Edit3->setText(Framerate);
        return;
    }
    Framerate = Edit3->text().replace(QLatin1Char(','), QLatin1Char('.'));
    MAJBar();
}

// Returns true for a rate that UsableFrameRate accepts. Otherwise it shows the message and selects
// the text for retyping.
bool TForm1::VerifierFramerate() {
    if (UsableFrameRate(Edit3->text()))
        return true;
    // A call made while the message box is open returns false without opening a second box.
    static bool shown = false; // the box itself takes the focus away
    if (!shown) {
        shown = true;
        AnalysisMessage(this, QStringLiteral("Movarin"),
                        LangText("Lang_BadFrameRate",
                                 "The frame rate must be a number from 1 to 120, for example "
                                 "23.976 or 25."));
        shown = false;
    }
    Edit3->selectAll();
    return false;
}

// Chooses among three ways to set subtitles. A DVD title opens the listed DVD subtitles, or sets
// sub to " " when none were listed. An input with embedded streams opens the embedded list. Any
// other input asks for an external subtitle file.
void TForm1::dxButton21Click() {
    TForm5* chooser = Chooser(this);
    if (modeDVD || IsDvdTitle(Edit1->text())) {
        if (chooser->ListBox2->count() > 0)
            chooser->ShowMode(TForm5::Mode::DvdSubtitles);
        else
            sub = QStringLiteral(
                " "); // " " is "none" in the task record; an empty field would vanish
        return;
    }
    if (VidInfo.dsMediaSubStreams > 0) {
        chooser->ShowMode(TForm5::Mode::EmbeddedSubtitles);
        return;
    }
    QFileDialog dialog(this, ChooseSubtitlesText());
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Subtitles usually sit next to their video.
    const QString videoFolder = Edit1 && !Edit1->text().isEmpty()
                                    ? QFileInfo(Edit1->text()).absolutePath()
                                    : QString();
    PrepareFileDialog(dialog, DialogKind::Subtitle, QString::fromLatin1(kSubtitleFileFilter),
                      videoFolder);
    // value(0) yields an empty string when the dialog is cancelled, and ChooseSubtitleFile treats
    // that as no file.
    ChooseSubtitleFile(ExecFileDialog(dialog, DialogKind::Subtitle).value(0));
}

// With no file, only the tooltip is reset and sub is left as it was. With a file, sub gets its
// options, the tooltip shows the path, and the chooser opens on the font row.
void TForm1::ChooseSubtitleFile(const QString& file) {
    if (file.isEmpty()) {
        dxButton21->setToolTip(ChooseSubtitlesText());
        return;
    }
    sub = ExternalSubtitleOptions(file);
    dxButton21->setToolTip(file);
    Chooser(this)->ShowMode(TForm5::Mode::ExternalSubtitleFile);
}
