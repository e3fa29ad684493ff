/*
 * Reports the end of a run and carries its log. AssembleReport writes a one-line outcome, builds
 * the report from the workspace's last script and two logs, and shows a small window over the main
 * one. The view button's caption holds the state: the first press enlarges the window to show the
 * report, and the second writes it to Log.txt and mails it. Each showing starts a 60 ms
 * single-shot timer. If a preview is pending, previewEpilogue then closes the window and plays the
 * sample. Closing also closes the progress window through closeAfterRun and restores the main
 * window.
 */
#include "completionwindow.h"

#include "app/devices/catalogue.h"
#include "app/frame/mainwindow.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/encodingsession.h"
#include "app/lang/language.h"
#include "app/monitor/mail.h"
#include "app/monitor/progresswindow.h"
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
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

// A QPointer becomes null when the window is destroyed, so completionWindow returns null rather
// than a dangling pointer.
QPointer<CompletionWindow> instance;

// The main window's workspace folder, empty without a main window; log paths and the player are
// found in it.
std::string Workspace() {
    return mainWindow() ? S(mainWindow()->workspaceDir) : std::string();
}

// A log being read while the job's last process lets go of it.
std::optional<std::string> ReadLog(const std::string& path) {
    // A missing log gives no text. A failed read is followed by three rounds, each a 600 ms wait
    // and then ending the named process in the workspace. One last read is then made, and its
    // result is returned as is.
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

CompletionWindow* completionWindow() {
    return instance;
}

CompletionWindow::CompletionWindow(QWidget* parent) : QWidget(parent) {
    instance = this;
    // Object names stay those the language files use, so translated captions still find these
    // controls.
    setObjectName("Form8");
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    setStyleSheet("CompletionWindow { background: white; }");
    setAttribute(Qt::WA_StyledBackground);
    resize(505, 432);
    setWindowTitle(viewCaption());
    messageLabel = new QLabel(this);
    messageLabel->setAlignment(Qt::AlignCenter);
    // The label and the log view share the top-left corner; the code shows only one of them at a
    // time.
    messageLabel->setGeometry(8, 8, 434, 36);
    logView = new QPlainTextEdit(this);
    logView->setReadOnly(true);
    logView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logView->setGeometry(8, 8, 488, 368);
    logView->hide();
    viewLogButton = new QPushButton(viewCaption(), this);
    closeButton = new QPushButton(
        LangCaption("Form8", "dxButton5", LangCaption("Form7", "dxButton5", "Close")), this);
    closeButton->setToolTip(
        LangHint("Form8", "dxButton5", LangHint("Form7", "dxButton5", "Close this window")));
    messageLabel->setObjectName("Label1");
    logView->setObjectName("Memo1");
    viewLogButton->setObjectName("dxButton17");
    closeButton->setObjectName("dxButton5");
    closeButton->resize(120, 28);
    viewLogButton->resize(200, 28);
    epilogueTimer = new QTimer(this);
    epilogueTimer->setInterval(60);
    // Single-shot, so each showing of the window gives one run of previewEpilogue.
    epilogueTimer->setSingleShot(true);
    connect(epilogueTimer, &QTimer::timeout, this, &CompletionWindow::previewEpilogue);
    connect(viewLogButton, &QPushButton::clicked, this, &CompletionWindow::viewThenSendLog);
    connect(closeButton, &QPushButton::clicked, this, &CompletionWindow::closeReport);
}

QString CompletionWindow::viewCaption() const {
    return LangCaption("Form8", "dxButton17", "View the report");
}

QString CompletionWindow::reportCaption() const {
    return LangCaption("Form7", "dxButton15", "Bug report");
}

void CompletionWindow::AssembleReport() {
    // The caption returns to the view text, so the next press shows the report rather than sending
    // it.
    viewLogButton->setText(viewCaption());
    viewLogButton->show();
    MainWindow* mainWin = mainWindow();
    // Without a main window or session, an empty summary is reported.
    const RunSummary run = mainWin && mainWin->Session ? mainWin->Session->summary() : RunSummary{};
    CompletionTexts texts;
    // Each default text of CompletionTexts is the fallback when the language has none.
    texts.finished = S(LangText("Lang_EncodingFinished", Q(texts.finished)));
    texts.failed = S(LangText("Lang_TaskFailed", Q(texts.failed)));
    texts.stopped = S(LangText("Lang_RunStopped", Q(texts.stopped)));
    messageLabel->setText(Q(CompletionLine(run.outcomes, texts, run.stoppedByUser, run.count)));

    const std::string workspace = Workspace();
    ReportSources src;
    src.mainCaption = mainWin ? S(mainWin->windowTitle()) : "Movarin";
    src.device = mainWin ? S(mainWin->Device) : "";
    // A file missing from the workspace leaves its source empty.
    src.lastScript = ReadWholeFile(workspace + "temp.bat");
    src.log1 = ReadLog(workspace + "1.txt");
    src.log2 = ReadLog(workspace + "2.txt");
    src.stopped = run.stoppedByUser;
    std::vector<std::string> lines = ::AssembleReport(src);
    BlankNoise(lines);
    logView->setPlainText(ToQtLines(lines).join('\n'));

    // The compact layout is set again each time, since the view press enlarges the window.
    closeButton->move(296, 48);
    viewLogButton->move(36, 48);
    viewLogButton->resize(200, viewLogButton->height());
    resize(450, 140);
    messageLabel->show();
    logView->hide();
    centreOverMainWindow();
    show();
}

// Over the main window, where the user looks, rather than in a corner.
void CompletionWindow::centreOverMainWindow() {
    MainWindow* mainWin = mainWindow();
    if (mainWin && mainWin->isVisible() && !mainWin->isMinimized())
        move(mainWin->frameGeometry().center() - rect().center());
    else if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void CompletionWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CompletionWindow::viewThenSendLog() {
    // The caption tells the state: anything but the report caption means the report is not shown
    // yet, so the window grows around the same centre.
    if (viewLogButton->text() != reportCaption()) {
        const QPoint centre = frameGeometry().center();
        resize(512, 469);
        move(centre - rect().center());
        closeButton->move(368, 384);
        viewLogButton->move(16, 384);
        viewLogButton->resize(241, viewLogButton->height());
        messageLabel->hide();
        logView->show();
        viewLogButton->setText(reportCaption());
        return;
    }
    const std::string log = Workspace() + "Log.txt";
    std::vector<std::string> lines;
    for (const QString& line : logView->toPlainText().split('\n'))
        lines.push_back(S(line));
    std::string data;
    for (const std::string& line : lines)
        data += line + "\r\n";
    // On a failed write the error is shown and nothing is sent.
    if (const Status written = WriteWholeFile(log, data); !written) {
        QMessageBox::critical(this, "Movarin", Q(written.error()));
        return;
    }
    const QString caption = mainWindow() ? mainWindow()->windowTitle() : QString("Movarin");
    try {
        sendMail("Movarin author", kProblemReportAddress, "", "",
                 S(viewLogButton->text()) + " - Log file attached",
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

void CompletionWindow::closeReport() {
    close();
}

void CompletionWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    MainWindow* mainWin = mainWindow();
    if (!mainWin)
        return;
    // closeAfterRun closes the progress window without stopping or reporting the run again.
    // Without a main window, none of this happens.
    if (progressWindow())
        progressWindow()->closeAfterRun();
    mainWin->setEnabled(true);
    // After a run the main window comes back restored, in front.
    mainWin->showNormal();
    mainWin->raise();
    mainWin->activateWindow();
}

void CompletionWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    onActivation();
}

void CompletionWindow::onActivation() {
    epilogueTimer->start();
}

// Acts only when a preview is pending and both other windows exist. It closes this window,
// restores the preview tasks and plays the first of four candidate files that exists, rotated by
// the main window's orientation. An empty session output or no existing candidate plays nothing.
void CompletionWindow::previewEpilogue() {
    epilogueTimer->stop();
    ProgressWindow* progressWin = progressWindow();
    MainWindow* mainWin = mainWindow();
    if (!progressWin || !mainWin || !mainWin->Session->previewPending())
        return;
    close();
    QStringList rotation;
    if (mainWin->Orientation == "Droite")
        rotation = {"-vf", "rotate=1"};
    else if (mainWin->Orientation == "Gauche")
        rotation = {"-vf", "rotate=2"};
    // Taken before restorePreviewTasks, which may change the session.
    const QString p = mainWin->Session->output();
    mainWin->restorePreviewTasks();
    mainWin->setEnabled(true);
    if (p.isEmpty())
        return;
    const QString shortName = getShortDevice(mainWin->Device);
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
        // The player shows its own errors; one that cannot start shows nothing.
        static_cast<void>(StartDetached(Workspace() + "mplayer", args, Workspace()));
        return;
    }
}
