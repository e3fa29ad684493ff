/*
 * Tells how a run ended and carries its log. The progress window calls AssembleReport, which
 * writes a one-line outcome, builds the report from the workspace's script and two logs, and shows
 * a small window over the main one. dxButton17's caption holds the state: the first press enlarges
 * the window to show the report, and the second writes it to Log.txt and mails it. Each showing
 * starts a 60 ms single-shot timer; when a preview is pending, its handler closes the window and
 * plays the sample. Closing also closes the progress window through closeAfterRun and brings the
 * main window back.
 */
#include "TForm8.h"

#include "app/devices/catalogue.h"
#include "app/frame/TForm1.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/encodingsession.h"
#include "app/lang/language.h"
#include "app/monitor/TForm2.h"
#include "app/monitor/mail.h"
#include "app/monitor/report.h"
#include "app/monitor/runqueue.h"
#include "app/player/pictureactions.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/processes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

// The window returned by Form8, set by the constructor.
TForm8* instance = nullptr;

std::string Workspace() {
    return Form1() ? S(Form1()->TempRep) : std::string();
}

// A log being read while the job's last process lets go of it.
std::optional<std::string> ReadLog(const std::string& path) {
    // A missing log gives no text. After a failed read, three rounds follow, each a 600 ms wait
    // and then ending the named process in the workspace, about 1.8 s in all. One last read is
    // then made, and its result is returned as is.
    if (!FileExists(path))
        return std::nullopt;
    if (auto text = ReadWholeFile(path))
        return text;
    for (int round = 0; round < 3; ++round) {
        QThread::msleep(600);
        KillProcess("mencoder", Workspace());
    }
    return ReadWholeFile(path);
}

// Replaces every match, ignoring case: "clip.AVI" with ".avi" to "_.avi" gives "clip_.avi".
QString ReplaceNoCase(QString text, const QString& from, const QString& to) {
    return text.replace(from, to, Qt::CaseInsensitive);
}

} // namespace

TForm8* Form8() {
    return instance;
}

TForm8::TForm8(QWidget* parent) : QWidget(parent) {
    instance = this;
    setObjectName("Form8");
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    setStyleSheet("TForm8 { background: white; }");
    setAttribute(Qt::WA_StyledBackground);
    resize(505, 432);
    setWindowTitle(viewCaption());
    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignCenter);
    // Label1 and Memo1 share the top-left corner; the code shows only one of them at a time.
    Label1->setGeometry(8, 8, 434, 36);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setGeometry(8, 8, 488, 368);
    Memo1->hide();
    dxButton17 = new QPushButton(viewCaption(), this);
    dxButton5 = new QPushButton(
        LangCaption("Form8", "dxButton5", LangCaption("Form7", "dxButton5", "Close")), this);
    dxButton5->setToolTip(
        LangHint("Form8", "dxButton5", LangHint("Form7", "dxButton5", "Close this window")));
    Label1->setObjectName("Label1");
    Memo1->setObjectName("Memo1");
    dxButton17->setObjectName("dxButton17");
    dxButton5->setObjectName("dxButton5");
    dxButton5->resize(120, 28);
    dxButton17->resize(200, 28);
    Timer1 = new QTimer(this);
    // Single-shot, so each showing of the window gives exactly one run of Timer1Timer.
    Timer1->setInterval(60);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TForm8::Timer1Timer);
    connect(dxButton17, &QPushButton::clicked, this, &TForm8::dxButton17Click);
    connect(dxButton5, &QPushButton::clicked, this, &TForm8::dxButton5Click);
}

QString TForm8::viewCaption() const {
    return LangCaption("Form8", "dxButton17", "View the report");
}

QString TForm8::reportCaption() const {
    return LangCaption("Form7", "dxButton15", "Bug report");
}

void TForm8::AssembleReport() {
    // The caption goes back to the view text, so the next press shows the report rather than
    // sending it.
    dxButton17->setText(viewCaption());
    dxButton17->show();
    TForm1* f1 = Form1();
    // Without a main window or session, an empty summary is reported.
    const RunSummary run = f1 && f1->Session ? f1->Session->summary() : RunSummary{};
    CompletionTexts texts;
    // Each default text of CompletionTexts is the fallback when the language has none.
    texts.finished = S(LangText("Lang_EncodingFinished", Q(texts.finished)));
    texts.failed = S(LangText("Lang_TaskFailed", Q(texts.failed)));
    texts.stopped = S(LangText("Lang_RunStopped", Q(texts.stopped)));
    Label1->setText(Q(CompletionLine(run.outcomes, texts, run.stoppedByUser, run.count)));

    const std::string workspace = Workspace();
    ReportSources src;
    src.mainCaption = f1 ? S(f1->windowTitle()) : "Movarin";
    src.device = f1 ? S(f1->Device) : "";
    // A file missing from the workspace leaves its source empty.
    src.tempBat = ReadWholeFile(workspace + "temp.bat");
    src.log1 = ReadLog(workspace + "1.txt");
    src.log2 = ReadLog(workspace + "2.txt");
    src.stopped = run.stoppedByUser;
    std::vector<std::string> lines = ::AssembleReport(src);
    BlankNoise(lines);
    Memo1->setPlainText(ToQtLines(lines).join('\n'));

    // The compact layout is set again each time, since the view press enlarges the window.
    dxButton5->move(296, 48);
    dxButton17->move(36, 48);
    dxButton17->resize(200, dxButton17->height());
    resize(450, 140);
    Label1->show();
    Memo1->hide();
    centreOverMainWindow();
    show();
}

// Over the main window, where the user looks, rather than in a corner.
void TForm8::centreOverMainWindow() {
    TForm1* f1 = Form1();
    if (f1 && f1->isVisible() && !f1->isMinimized())
        move(f1->frameGeometry().center() - rect().center());
    else if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm8::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm8::dxButton17Click() {
    // While the report is not yet shown, a press enlarges the window around the same centre and
    // shows the report in place of the outcome line.
    if (dxButton17->text() != reportCaption()) {
        const QPoint centre = frameGeometry().center();
        resize(512, 469);
        move(centre - rect().center());
        dxButton5->move(368, 384);
        dxButton17->move(16, 384);
        dxButton17->resize(241, dxButton17->height());
        Label1->hide();
        Memo1->show();
        dxButton17->setText(reportCaption());
        return;
    }
    const std::string log = Workspace() + "Log.txt";
    std::vector<std::string> lines;
    for (const QString& line : Memo1->toPlainText().split('\n'))
        lines.push_back(S(line));
    std::string data;
    for (const std::string& line : lines)
        data += line + "\r\n";
    // On a failed write the error is shown and nothing is sent.
    if (const Status written = WriteWholeFile(log, data); !written) {
        QMessageBox::critical(this, "Movarin", Q(written.error()));
        return;
    }
    const QString caption = Form1() ? Form1()->windowTitle() : QString("Movarin");
    try {
        sendMail("Movarin author", kProblemReportAddress, "", "",
                 S(dxButton17->text()) + " - Log file attached",
                 S(caption) + " - Problem description : ", log, true);
    } catch (const tMailFileException&) {
        // When the attachment cannot be mailed, the default mail program opens with a message
        // asking for Log.txt to be attached by hand.
        const std::string mailto =
            MailtoAddress(kProblemReportAddress, "Movarin Bug Report",
                          {"Please attach the file " + Workspace() + "Log.txt, thank you !"});
        QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(mailto)));
    }
}

void TForm8::dxButton5Click() {
    close();
}

void TForm8::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    TForm1* f1 = Form1();
    if (!f1)
        return;
    // closeAfterRun closes the progress window without stopping or reporting the run again.
    // Without a main window, none of this happens.
    if (Form2())
        Form2()->closeAfterRun();
    f1->setEnabled(true);
    // After a run the main window comes back restored, in front.
    f1->showNormal();
    f1->raise();
    f1->activateWindow();
}

void TForm8::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormActivate();
}

void TForm8::FormActivate() {
    Timer1->start();
}

// Acts only when a preview is pending and both other windows exist. It closes this window,
// restores the preview tasks and plays the first of four candidate files that exists, rotated by
// the main window's orientation. An empty Edit2 or no existing candidate plays nothing.
void TForm8::Timer1Timer() {
    Timer1->stop();
    TForm2* f2 = Form2();
    TForm1* f1 = Form1();
    if (!f2 || !f1 || !f1->Session->previewPending())
        return;
    close();
    QStringList rotation;
    if (f1->Orientation == "Droite")
        rotation = {"-vf", "rotate=1"};
    else if (f1->Orientation == "Gauche")
        rotation = {"-vf", "rotate=2"};
    const QString p = f1->Edit2 ? f1->Edit2->text() : QString();
    f1->RestaurerTachesApercu();
    f1->setEnabled(true);
    if (p.isEmpty())
        return;
    const QString shortName = getShortDevice(f1->Device);
    // With shortName "dev" and p "clip.avi", the order is: the sample file, then "clip.avi", then
    // "clip_dev.avi" ("_dev" removed, then ".avi" re-suffixed), then "clip_.avi".
    const QStringList candidates = {
        Q(PreviewSampleFile(Workspace(), S(p))), p,
        ReplaceNoCase(ReplaceNoCase(p, "_" + shortName, ""), ".avi", "_" + shortName + ".avi"),
        ReplaceNoCase(p, ".avi", "_.avi")};
    for (const QString& file : candidates) {
        if (!FileExists(S(file)))
            continue;
        std::vector<std::string> args;
        for (const QString& a : rotation)
            args.push_back(S(a));
        args.push_back(S(file));
        StartDetached(Workspace() + "mplayer", args, Workspace());
        return;
    }
}
