// The task-list handlers of the main window and the job builder's window
// side: they read the controls, call the record, builder and script code,
// and start the launcher.
#include "app/analysis/inputsel.h"
#include "app/frame/TForm1.h"
#include "app/frame/filedialogs.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/commandbuilder.h"
#include "app/jobs/encodingsession.h"
#include "app/jobs/jobscript.h"
#include "app/jobs/tasklistmodel.h"
#include "app/jobs/taskpaths.h"
#include "app/jobs/taskrecord.h"
#include "app/lang/language.h"
#include "app/monitor/TForm2.h"
#include "app/monitor/runqueue.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/processes.h"
#include "platform/system.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

void Message(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, "Movarin", text);
}

// Mouse presses on the visible list widen it to its longest entry; a new
// size of the scroll box or a new font of the list sizes the list again.
class ListFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (TForm1* f1 = Form1()) {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
                f1->ListBox4MouseDown();
                break;
            case QEvent::Resize:
                if (watched == f1->Panel10)
                    f1->ChangerListBox4();
                break;
            case QEvent::FontChange:
            case QEvent::StyleChange:
                if (watched == f1->ListBox4)
                    f1->ChangerListBox4();
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

BuildSettings TForm1::JobSettings() const {
    return JobSettingsFor(*this, FontFile, SubSize, encoding, VidInfo.dsMediaAudioFormatTag);
}

void TForm1::connectJobs() {
    Session = new EncodingSession(this);
    Session->setSettingsProvider([this] { return JobSettings(); });
    TaskList = new TaskListModel(Session, this);
    if (ListBox4)
        ListBox4->setModel(TaskList);
    connect(Session, &EncodingSession::tasksChanged, this, &TForm1::ChangerListBox4);
    // A run keeps the window away until its end, except a resynchronisation.
    connect(Session, &EncodingSession::runStarted, this, [this](RunKind kind) {
        if (kind != RunKind::Resync)
            setEnabled(false);
    });
    // The option boxes show the launched task. A job outside the list (a
    // resynchronisation) leaves them as they are.
    connect(Session, &EncodingSession::taskStarted, this, [this](const EngineJob& job) {
        if (!Session->queue().runsList())
            return;
        ShowSwitches(job.switches);
        if (Edit3) {
            const QSignalBlocker blocker(Edit3);
            Edit3->setText(Q(job.framerate));
        }
        Framerate = Q(job.framerate);
        modeDVD = job.dvd;
    });
    const std::pair<QPushButton*, void (TForm1::*)()> buttons[] = {
        {dxButton3, &TForm1::dxButton3Click},   {dxButton1, &TForm1::dxButton1Click},
        {dxButton4, &TForm1::dxButton4Click},   {dxButton7, &TForm1::dxButton7Click},
        {dxButton10, &TForm1::dxButton10Click}, {dxButton8, &TForm1::dxButton8Click},
        {dxButton9, &TForm1::dxButton9Click}};
    for (const auto& [button, handler] : buttons)
        if (button)
            connect(button, &QPushButton::clicked, this, handler);
    if (ListBox4) {
        // The scroll box scrolls, never the list: a list scrolling inside it
        // would hide lines behind a second pair of scroll bars.
        ListBox4->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ListBox4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* filter = new ListFilter(ListBox4);
        ListBox4->viewport()->installEventFilter(filter);
        ListBox4->installEventFilter(filter);
        if (Panel10)
            Panel10->installEventFilter(filter);
    }
}

void TForm1::ChangerListBox4() {
    if (EnChangerListBox4 || !ListBox4)
        return;
    EnChangerListBox4 = true;
    ListBox4->setVisible(true);
    // The list gets the size of all its lines (at least 13 pixels each), so
    // that every record shows as a line and only the scroll box scrolls; it
    // fills the box's view when it is smaller.
    ListBox4->doItemsLayout();
    const int frame = 2 * ListBox4->frameWidth();
    int height = frame, width = 0;
    const int rows = ListBox4->model() ? ListBox4->model()->rowCount() : 0;
    for (int i = 0; i < rows; ++i) {
        height += std::max(13, ListBox4->sizeHintForRow(i));
        // 6 pixels a character, as a mouse press widens it, or the text's own width.
        const QString text = ListBox4->model()->index(i, 0).data().toString();
        width = std::max(width, 6 * static_cast<int>(text.size()));
    }
    if (rows > 0)
        width = std::max(width, ListBox4->sizeHintForColumn(0));
    width += frame;
    if (Panel10) {
        QSize view = Panel10->maximumViewportSize();
        const int bar = Panel10->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Panel10);
        const bool barsShown = Panel10->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        bool vertical = barsShown && height > view.height();
        const bool horizontal = barsShown && width > view.width() - (vertical ? bar : 0);
        vertical = vertical || (horizontal && height > view.height() - bar);
        view -= QSize(vertical ? bar : 0, horizontal ? bar : 0);
        width = std::max(width, view.width());
        height = std::max(height, view.height());
    }
    ListBox4->resize(width, height);
    EnChangerListBox4 = false;
}

void TForm1::ListBox4MouseDown() {
    // The refresh makes the list as wide as its longest entry, at least
    // 6 pixels a character and the scroll box's width.
    ChangerListBox4();
}

void TForm1::RemplacerListeTaches(const QStringList& lines) {
    Session->setRecords(ToStdLines(lines));
}

bool TForm1::AjouterTaches() {
    const bool emptyField = !Edit1 || !Edit2 || Edit1->text().isEmpty() || Edit2->text().isEmpty();
    if (emptyField) {
        Message(this, EmptyFieldMessage());
        ChangerListBox4();
        return false;
    }
    // The names must survive the list and the script, and no output may
    // be an input: the job deletes and rewrites its outputs.
    std::vector<std::string> inputs, outputs = {S(Edit2->text())};
    if (modeDVD) {
        inputs.push_back(S(fich_vob));
        for (int k = 1; k <= std::max(1, nbVobs); ++k)
            inputs.push_back(S(PartPath(fich_vob, k)));
    }
    inputs.push_back(S(Edit1->text()));
    for (int i = 0; ListBox5 && i < ListBox5->count(); ++i)
        inputs.push_back(S(ListBox5->item(i)->text()));
    for (int i = 0; ListBox6 && i < ListBox6->count(); ++i)
        outputs.push_back(S(ListBox6->item(i)->text()));
    if (!MontrerProblemeChemin(CheckTaskPaths(inputs, outputs, S(Device))))
        return false;
    // Nor may it write what a task of the list reads, or read what one writes.
    std::vector<TaskFiles> listed;
    const BuildSettings settings = JobSettings();
    for (const std::string& record : Session->records())
        listed.push_back(FilesOfRecord(record, settings));
    listed.push_back(FilesOfNames(inputs, outputs, S(Device)));
    if (const Status clear = CheckListClashes(listed); !clear) {
        Message(this, Q(clear.error()));
        return false;
    }
    if (dxCheckbox2 && dxCheckbox2->isChecked() && Edit3 && !VerifierFramerate())
        return false;
    AlignerSortie();
    if (sPanel5 && sPanel5->height() < 200 && Timer2)
        Timer2->start(); // unfolds the task-list panel

    const long long freeMiB = EspaceLibreMo(S(Edit2->text()));
    if (freeMiB < 1.1 * EstimationMo) {
        Message(this, LangText("Lang_notEnoughFreeSpace",
                               "There's not enough free space on the destination disk.") +
                          "\n" + LangText("Lang_FreeSpace", "Available free space") + " : " +
                          QString::number(freeMiB) + " MB\n" +
                          LangText("Lang_NeededSpace", "Free space needed") + " : " +
                          QString::number(std::lround(1.1 * EstimationMo)) + " MB");
        return false;
    }
    sub = Q(EscapeSubOptions(S(sub)));
    if (sub.isEmpty())
        sub = " ";

    const AnalysedInput in = EntreeCourante();
    TaskSettings t = TaskFromOptions(OptionsShown(), *this, in);

    if (modeDVD) {
        t.dvd = true;
        t.dvdParts = std::max(1, nbVobs);
        t.dvdStem = S(fich_vob);
        t.output = S(Edit2->text());
        Session->addTask(
            {MakeTaskRecord(t), VisibleEntryForPaths(S(Edit1->text()), S(Edit2->text()))});
    } else {
        QStringList inputs, outputs;
        for (int i = 0; ListBox5 && i < ListBox5->count(); ++i) {
            inputs << ListBox5->item(i)->text();
            outputs << (ListBox6 && i < ListBox6->count() ? ListBox6->item(i)->text()
                                                          : Edit2->text());
        }
        // Without the analysis' lists, the fields name the one input.
        if (inputs.isEmpty())
            inputs << Edit1->text(), outputs << Edit2->text();
        for (int i = 0; i < inputs.size(); ++i) {
            t.input = S(inputs[i]);
            t.output = S(outputs[i]);
            Session->addTask({MakeTaskRecord(t), VisibleEntryForPaths(t.input, t.output)});
        }
    }
    if (ListBox5)
        ListBox5->clear();
    if (ListBox6)
        ListBox6->clear();
    Edit1->clear();
    Edit2->clear();
    if (Label8)
        Label8->clear();
    ChangerListBox4();
    return true;
}

bool TForm1::NomsTransmissibles(const QStringList& names) {
    // A task record is a line of comma- and semicolon-separated fields: a
    // name with a line break or with the list's escape texts cannot be kept.
    std::vector<std::string> all;
    for (const QString& name : names)
        all.push_back(S(name));
    return MontrerProblemeChemin(CheckTaskPaths(all, {}, ""));
}

bool TForm1::MontrerProblemeChemin(const PathCheck& paths) {
    if (paths.ok())
        return true;
    Message(this, LangText(PathProblemKey(paths.problem), Q(PathProblemText(paths.problem))) +
                      "\n" + Q(PathProblemMessage(paths)).section('\n', 1));
    return false;
}

void TForm1::AlignerSortie() {
    int width = VidL.toInt(), height = VidH.toInt();
    AlignToDevice(*this, width, height);
    VidL = QString::number(width);
    VidH = QString::number(height);
    Crop1 = std::max(Crop1, width);
    Crop2 = std::max(Crop2, height);
}

AnalysedInput TForm1::EntreeCourante() const {
    AnalysedInput in;
    in.vidsize = Vidsize;
    in.fourCC = FourCC;
    in.framerate = Framerate;
    in.audioId = nb_audio;
    in.vidL = VidL.toInt();
    in.vidH = VidH.toInt();
    in.scaledL = Crop1;
    in.scaledH = Crop2;
    in.cutStart = Coup1;
    in.cutLength = Coup2;
    in.subOptions = sub;
    return in;
}

void TForm1::dxButton3Click() {
    AjouterTaches();
}

void TForm1::dxButton1Click() {
    if (!Edit1 || !Edit2 || Edit1->text().isEmpty() || Edit2->text().isEmpty()) {
        Message(this, EmptyFieldMessage());
        return;
    }
    Session->clearTasks();
    AjouterTaches();
    dxButton4Click();
}

void TForm1::dxButton4Click() {
    if (Session->tasks().empty()) {
        Message(this, LangText("Lang_EmptyTaskList",
                               "The task list is empty: add videos with \"Add to the list\" "
                               "first."));
        return;
    }
    Session->setWorkspace(S(TempRep));
    Session->setJobs(CoresToUse());
    // A list from a file may hold what no job can run: the session says so
    // before anything starts or changes.
    if (const Status started = Session->encodeAll(); !started)
        QMessageBox::critical(this, "Movarin", Q(started.error()));
}

void TForm1::dxButton7Click() {
    QFileDialog dialog(this, LangSetting("Form1", "OpenDialog2", LangProperty::Title,
                                         "Open a Movarin batch list"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    PrepareFileDialog(
        dialog, DialogKind::TaskList,
        LangSetting("Form1", "OpenDialog2", LangProperty::Filter, "Movarin file|*.mvr"));
    const QString file = ExecFileDialog(dialog, DialogKind::TaskList).value(0);
    if (!file.isEmpty())
        OuvrirListe(file);
}

bool TForm1::OuvrirListe(const QString& file) {
    if (const Status loaded = Session->loadTasks(S(file)); !loaded) {
        QMessageBox::critical(this, "Movarin", Q(loaded.error()));
        return false;
    }
    return true;
}

void TForm1::dxButton10Click() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("mvr");
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    PrepareFileDialog(
        dialog, DialogKind::TaskList,
        LangSetting("Form1", "SaveDialog2", LangProperty::Filter, "Movarin file|*.mvr"));
    dialog.selectFile(
        LangSetting("Form1", "SaveDialog2", LangProperty::FileName, "Movarin_tasks.mvr"));
    const QString file = ExecFileDialog(dialog, DialogKind::TaskList).value(0);
    if (!file.isEmpty())
        EnregistrerListe(file);
}

bool TForm1::EnregistrerListe(const QString& file) {
    if (FileExists(S(file)) &&
        QMessageBox::question(this, "Movarin",
                              LangText("Lang_ExistingFile",
                                       "The output file already exists.\nIf you continue, it "
                                       "will be overwritten..."),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    if (const Status saved = Session->saveTasks(S(file)); !saved) {
        QMessageBox::critical(this, "Movarin", Q(saved.error()));
        return false;
    }
    return true;
}

void TForm1::dxButton8Click() {
    if (!ListBox4)
        return;
    const int i = ListBox4->currentIndex().row();
    if (!Session->removeTask(i))
        return;
    ListBox4->setCurrentIndex(i > 0 ? TaskList->index(i - 1) : QModelIndex());
}

void TForm1::dxButton9Click() {
    Session->clearTasks();
}
