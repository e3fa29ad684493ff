// The picture tools of the main window: resize and cut in the player
// window, the preview sample, playing an encoded file and resynchronising
// one. The rules live in app/player/pictureactions.h and picturegeometry.h.
#include "app/frame/TForm1.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/commandbuilder.h"
#include "app/jobs/encodingsession.h"
#include "app/jobs/jobscript.h"
#include "app/jobs/taskpaths.h"
#include "app/jobs/taskrecord.h"
#include "app/lang/language.h"
#include "app/monitor/TForm2.h"
#include "app/monitor/jobstop.h"
#include "app/monitor/runqueue.h"
#include "app/player/TForm12.h"
#include "app/player/pictureactions.h"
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
    const QString folder = Q(ReductionChemin(S(output)));
    dialog.setDirectory(!output.isEmpty() && QDir(folder).exists() ? folder : QDir::homePath());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

void TForm1::connectPlayer() {
    const std::pair<QPushButton*, void (TForm1::*)()> buttons[] = {
        {dxButton6, &TForm1::dxButton6Click},
        {dxButton11, &TForm1::dxButton11Click},
        {dxButton16, &TForm1::dxButton16Click},
        {dxButton13, &TForm1::dxButton13Click},
        {dxButton12, &TForm1::dxButton12Click}};
    for (const auto& [button, handler] : buttons)
        if (button)
            connect(button, &QPushButton::clicked, this, handler);
}

void TForm1::OuvrirLecteur(bool resize) {
    TForm12* f12 = Form12();
    if (!f12 || !Edit1)
        return;
    f12->dxButton4->setVisible(resize);
    if (Edit1->text().isEmpty()) {
        QMessageBox::information(this, "Movarin",
                                 EmptyFieldMessage());
        return;
    }
    f12->SetupForm12(resize);
    f12->show();
    f12->move(f12->x(), 0);
    setEnabled(false);
    if (Edit1->text().size() <= 2)
        return;

    const SliderMaxima max =
        SliderMaximaFor(VidInfo.dsMediaVideoWidth.toInt(), VidInfo.dsMediaVideoHeight.toInt(), LMax,
                        HMax, resize ? 160 : 60);
    f12->dxCheckbox1->setChecked(false);
    {
        const QSignalBlocker b1(f12->TrackBar1), b2(f12->TrackBar2);
        f12->TrackBar1->setMaximum(max.width);
        f12->TrackBar2->setMaximum(max.height);
        f12->TrackBar1->setValue(SliderPositionFor(Crop1, max.width));
        f12->TrackBar2->setValue(SliderPositionFor(Crop2, max.height));
    }
    f12->TrackBar1Change();
    f12->TrackBar2Change();
    f12->dxCheckbox1->setChecked(true);
    f12->Coefficient = ProportionCoefficient(f12->TrackBar1->value(), f12->TrackBar2->value());

    QStringList media;
    if (resize && modeDVD) {
        for (int i = 1; i <= nbVobs; ++i)
            media << Q(ResolveCase(S(fich_vob) + "_" + std::to_string(i) + ".vob"));
    } else {
        media << Edit1->text();
    }
    f12->DoOpen(media);
}

void TForm1::dxButton6Click() {
    OuvrirLecteur(true);
}

void TForm1::dxButton11Click() {
    OuvrirLecteur(false);
}

void TForm1::dxButton16Click() {
    if (!Edit1 || !Edit2 || Edit1->text().isEmpty()) {
        QMessageBox::information(this, "Movarin",
                                 EmptyFieldMessage());
        return;
    }
    AnalysedInput in = EntreeCourante();
    if (modeDVD) {
        in.input = Q(ResolveCase(S(fich_vob) + "_1.vob"));
        in.output = Edit2->text();
    } else {
        in.input = Edit1->text();
        in.output = ListBox6 && ListBox6->count() > 0 ? ListBox6->item(0)->text() : Edit2->text();
    }
    if (!NomsTransmissibles({in.input, in.output}))
        return;
    in.output = Q(PreviewSampleFile(S(TempRep), S(in.output)));
    AlignerSortie();
    in.vidL = VidL.toInt(), in.vidH = VidH.toInt(), in.scaledL = Crop1, in.scaledH = Crop2;

    QDir::setCurrent(TempRep);
    sub = Q(EscapeSubOptions(S(sub)));
    if (sub.isEmpty())
        sub = " ";
    in.subOptions = sub;

    const TaskSettings t =
        PreviewTask(OptionsShown(), *this, in, modeDVD, RandomPreviewStart(VidsizeDVD, modeDVD));
    // The pending tasks and the DVD flag wait in the session until the
    // sample is made. A sample refused before the run changes nothing.
    Session->setWorkspace(S(TempRep));
    if (const Status started = Session->preview(MakeTaskRecord(t), modeDVD); !started) {
        QMessageBox::critical(this, "Movarin", Q(started.error()));
        return;
    }
    modeDVD = false;
    // One whose job could not start is a failed task whose reason is
    // shown; the run it was ends by itself and gives everything back.
    const RunSummary run = Session->summary();
    if (Session->running() && !run.outcomes.empty() && !run.outcomes.front().written)
        QMessageBox::critical(this, "Movarin", Q(run.outcomes.front().reason));
}

bool TForm1::PreviewRunning() {
    TForm2* f2 = Form2();
    return f2 && f2->dxCheckbox3 && !f2->dxCheckbox3->isEnabled();
}

void TForm1::ArreterApercu() {
    if (!Session || !Session->previewPending())
        return;
    // The sample is worth nothing once Movarin ends: its job goes, and the
    // persistence file, which holds only the sample's task, with it.
    if (Session->running())
        Session->stop();
    RequestStop();
    EndRunProcesses(S(TempRep));
    Session->forgetPersistence();
    RestaurerTachesApercu();
}

void TForm1::RestaurerTachesApercu() {
    if (Session->previewPending())
        modeDVD = Session->endPreview();
    if (TForm2* f2 = Form2())
        f2->dxCheckbox3->setEnabled(true);
}

void TForm1::dxButton13Click() {
    const QString file = EncodedFileDialog(this, Edit2 ? Edit2->text() : QString());
    if (!file.isEmpty())
        JouerFichier(file);
}

bool TForm1::JouerFichier(const QString& file, const QStringList& options) {
    if (file.isEmpty())
        return false;
    const std::string workspace = S(TempRep);
    std::vector<std::string> args = ToStdLines(options);
    args.push_back(PlayerMediaArgument(S(file)));
    return StartDetached(workspace + "mplayer", args, workspace) > 0;
}

void TForm1::dxButton12Click() {
    const QString file = EncodedFileDialog(this, Edit2 ? Edit2->text() : QString());
    if (!file.isEmpty())
        Resynchroniser(file);
}

bool TForm1::Resynchroniser(const QString& file) {
    // The resync script is not a task list: only a line break is in the way.
    PathCheck name;
    if (file.contains('\n') || file.contains('\r'))
        name = {PathProblem::LineBreak, S(file), {}};
    if (!MontrerProblemeChemin(name))
        return false;
    const std::string f = S(file);
    const std::string r = ResyncTarget(f);
    QDir::setCurrent(TempRep);
    // A run of one job outside the list: the pending tasks stay where they
    // are, and the rewritten file is checked like any task's output.
    Session->setWorkspace(S(TempRep));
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
