// The picture tools of the main window: resize and cut in the player
// window, the preview sample, playing an encoded file and resynchronising
// one. The rules live in app/player/pictureactions.h and picturegeometry.h.
#include "app/frame/mainwindow.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/commandbuilder.h"
#include "app/jobs/encodingsession.h"
#include "app/jobs/jobscript.h"
#include "app/jobs/taskpaths.h"
#include "app/jobs/taskrecord.h"
#include "app/lang/language.h"
#include "app/monitor/jobstop.h"
#include "app/monitor/progresswindow.h"
#include "app/monitor/runqueue.h"
#include "app/player/pictureactions.h"
#include "app/player/playerwindow.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/processes.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <ctime>

namespace {

// Encoded files are looked for where the outputs go, else in the home
// folder (never in the workspace, the current folder).
QString EncodedFileDialog(QWidget* parent, const QString& output) {
    QString filter = LangSetting("Form1", "OpenDialog3", LangProperty::Filter, "AVI file|*.avi");
    const QStringList parts = filter.split('|');
    if (parts.size() >= 2)
        filter = parts[0] + " (" + QString(parts[1]).replace(';', ' ') + ")";
    QFileDialog dialog(
        parent, LangSetting("Form1", "OpenDialog3", LangProperty::Title, "Select an encoded file"),
        QString(), filter);
    const QString folder = Q(ParentFolder(S(output)));
    dialog.setDirectory(!output.isEmpty() && QDir(folder).exists() ? folder : QDir::homePath());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

void MainWindow::connectPlayer() {
    const std::pair<QPushButton*, void (MainWindow::*)()> buttons[] = {
        {resizeButton, &MainWindow::resizePicture},
        {cutButton, &MainWindow::cutInput},
        {previewButton, &MainWindow::preview},
        {playOutputButton, &MainWindow::playOutput},
        {resyncButton, &MainWindow::resynchronise}};
    for (const auto& [button, handler] : buttons)
        if (button)
            connect(button, &QPushButton::clicked, this, handler);
}

void MainWindow::openPlayer(bool resize) {
    PlayerWindow* playerWin = playerWindow();
    if (!playerWin)
        return;
    playerWin->fillScreenButton->setVisible(resize);
    const QString input = Session->input();
    if (input.isEmpty()) {
        QMessageBox::information(this, "Movarin", EmptyFieldMessage());
        return;
    }
    playerWin->prepare(resize);
    playerWin->show();
    playerWin->move(playerWin->x(), 0);
    setEnabled(false);
    if (input.size() <= 2)
        return;

    const SliderMaxima max =
        SliderMaximaFor(lastProbe.dsMediaVideoWidth.toInt(), lastProbe.dsMediaVideoHeight.toInt(),
                        LMax, HMax, resize ? 160 : 60);
    playerWin->keepProportionsBox->setChecked(false);
    {
        const QSignalBlocker b1(playerWin->widthSlider), b2(playerWin->heightSlider);
        playerWin->widthSlider->setMaximum(max.width);
        playerWin->heightSlider->setMaximum(max.height);
        playerWin->widthSlider->setValue(SliderPositionFor(visibleWidth, max.width));
        playerWin->heightSlider->setValue(SliderPositionFor(visibleHeight, max.height));
    }
    playerWin->widthChanged();
    playerWin->heightChanged();
    playerWin->keepProportionsBox->setChecked(true);
    playerWin->coefficient =
        ProportionCoefficient(playerWin->widthSlider->value(), playerWin->heightSlider->value());

    QStringList media;
    if (resize && Session->selection().dvd) {
        for (int i = 1; i <= dvdParts; ++i)
            media << Q(ResolveCase(S(dvdTitleBase) + "_" + std::to_string(i) + ".vob"));
    } else {
        media << input;
    }
    playerWin->DoOpen(media);
}

void MainWindow::resizePicture() {
    openPlayer(true);
}

void MainWindow::cutInput() {
    openPlayer(false);
}

void MainWindow::preview() {
    if (Session->input().isEmpty()) {
        QMessageBox::information(this, "Movarin", EmptyFieldMessage());
        return;
    }
    AnalysedInput in = currentInput();
    const bool dvd = Session->selection().dvd;
    if (dvd) {
        in.input = Q(ResolveCase(S(dvdTitleBase) + "_1.vob"));
        in.output = Session->output();
    } else {
        in.input = Session->input();
        in.output = Session->selection().firstOutput(Session->output());
    }
    if (!namesFitRecords({in.input, in.output}))
        return;
    in.output = Q(PreviewSampleFile(S(workspaceDir), S(in.output)));
    alignOutputSize();
    in.vidL = outputWidth.toInt(), in.vidH = outputHeight.toInt(), in.scaledL = visibleWidth,
    in.scaledH = visibleHeight;

    QDir::setCurrent(workspaceDir);
    subtitleOptions = Q(EscapeSubOptions(S(subtitleOptions)));
    if (subtitleOptions.isEmpty())
        subtitleOptions = " ";
    in.subOptions = subtitleOptions;

    const TaskSettings t =
        PreviewTask(OptionsShown(), *this, in, dvd, RandomPreviewStart(probedSeconds, dvd));
    // The pending tasks and the DVD flag wait in the session until the
    // sample is made. A sample refused before the run changes nothing.
    Session->setWorkspace(S(workspaceDir));
    if (const Status started = Session->preview(MakeTaskRecord(t)); !started) {
        QMessageBox::critical(this, "Movarin", Q(started.error()));
        return;
    }
    // One whose job could not start is a failed task whose reason is
    // shown; the run it was ends by itself and gives everything back.
    const RunSummary run = Session->summary();
    if (Session->running() && !run.outcomes.empty() && !run.outcomes.front().written)
        QMessageBox::critical(this, "Movarin", Q(run.outcomes.front().reason));
}

void MainWindow::stopPreview() {
    if (!Session || !Session->previewPending())
        return;
    // The sample is worth nothing once Movarin ends: its job goes, and the
    // persistence file, which holds only the sample's task, with it.
    if (Session->running())
        Session->stop();
    RequestStop();
    EndRunProcesses(S(workspaceDir));
    Session->forgetPersistence();
    restorePreviewTasks();
}

void MainWindow::restorePreviewTasks() {
    // The DVD flag set aside comes back into the selection.
    if (Session->previewPending())
        static_cast<void>(Session->endPreview());
    if (ProgressWindow* progressWin = progressWindow())
        progressWin->shutDownBox->setEnabled(true);
}

void MainWindow::playOutput() {
    const QString file = EncodedFileDialog(this, Session->output());
    if (!file.isEmpty())
        playFile(file);
}

bool MainWindow::playFile(const QString& file, const QStringList& options) {
    if (file.isEmpty())
        return false;
    const std::string workspace = S(workspaceDir);
    std::vector<std::string> args = ToStdLines(options);
    args.push_back(PlayerMediaArgument(S(file)));
    return StartDetached(workspace + "mplayer", args, workspace).ok();
}

void MainWindow::resynchronise() {
    const QString file = EncodedFileDialog(this, Session->output());
    if (!file.isEmpty())
        startResync(file);
}

bool MainWindow::startResync(const QString& file) {
    // The resync script is not a task list: only a line break is in the way.
    if (file.contains('\n') || file.contains('\r')) {
        showPathProblem(FailWith(PathFault{PathProblem::LineBreak, S(file), {}}));
        return false;
    }
    const std::string f = S(file);
    const std::string r = ResyncTarget(f);
    QDir::setCurrent(workspaceDir);
    // A run of one job outside the list: the pending tasks stay where they
    // are, and the rewritten file is checked like any task's output.
    Session->setWorkspace(S(workspaceDir));
    RunQueue::SingleJob job;
    job.script = ResyncScript(f, r, S(Device));
    job.launcherArguments = ResyncLauncherArguments(f);
    job.inputs = {f};
    job.output = r;
    // A job that could not start ends the run at once, as a failed task.
    const Status started = Session->resync(job);
    if (!started)
        QMessageBox::critical(this, "Movarin", Q(started.error()));
    return started.ok();
}
