// The task-list handlers of the main window and the job builder's window
// side: they read the controls, call the record, builder and script code,
// and start the launcher.
#include "app/analysis/inputsel.h"
#include "app/frame/TForm1.h"
#include "app/frame/filedialogs.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/commandbuilder.h"
#include "app/jobs/jobscript.h"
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

const char* const kPersistence = "movarinTaches.txt";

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

// What the job builder takes from the window besides the record.
BuildSettings SettingsOf(const TForm1& f) {
    BuildSettings settings;
    settings.device = S(f.Device);
    settings.devFile = S(f.DevFile);
    settings.devFourCC = S(f.DevFourCC);
    settings.devPreload = f.DevPreload;
    settings.orientation = S(f.Orientation);
    settings.fontFile = S(f.FontFile);
    settings.subSize = S(f.SubSize);
    settings.encoding = S(f.encoding);
    settings.audioFormatTag = S(f.VidInfo.dsMediaAudioFormatTag);
    return settings;
}

bool PreviewRun() {
    TForm2* f2 = Form2();
    return f2 && f2->dxCheckbox3 && !f2->dxCheckbox3->isEnabled();
}

} // namespace

void TForm1::connectJobs() {
    if (!ListBox1)
        ListBox1 = new QListWidget(this), ListBox1->hide();
    Execution = new RunQueue(this);
    Execution->setSettingsProvider([this] { return SettingsOf(*this); });
    // CompresserFichier's window side: the launched task leaves the lists,
    // and the option boxes show it. A job outside the list (a
    // resynchronisation) leaves both as they are.
    connect(Execution, &RunQueue::taskLaunched, this, [this](const EngineJob& job) {
        if (!Execution->runsList())
            return;
        ShowSwitches(job.switches);
        if (Edit3) {
            const QSignalBlocker blocker(Edit3);
            Edit3->setText(Q(job.framerate));
        }
        Framerate = Q(job.framerate);
        modeDVD = job.dvd;
        if (ListBox1->count() > 0)
            delete ListBox1->takeItem(0);
        if (!PreviewRun() && ListBox4 && ListBox4->count() > 0)
            delete ListBox4->takeItem(0);
        ChangerListBox4();
    });
    // A task whose job could not start leaves the lists all the same.
    connect(Execution, &RunQueue::taskEnded, this, [this](const TaskOutcome&) {
        if (Execution->runsList() &&
            static_cast<int>(Execution->records().size()) < ListBox1->count()) {
            delete ListBox1->takeItem(0);
            if (!PreviewRun() && ListBox4 && ListBox4->count() > 0)
                delete ListBox4->takeItem(0);
            ChangerListBox4();
        }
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
    for (int i = 0; i < ListBox4->count(); ++i) {
        height += std::max(13, ListBox4->sizeHintForRow(i));
        // 6 pixels a character, as a mouse press widens it, or the text's own width.
        width = std::max(width, 6 * static_cast<int>(ListBox4->item(i)->text().size()));
    }
    if (ListBox4->count() > 0)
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
    if (!ListBox1)
        return;
    ListBox1->clear();
    ListBox1->addItems(lines);
    if (ListBox4) {
        ListBox4->clear();
        for (const QString& line : lines)
            ListBox4->addItem(Q(VisibleEntryFromRecord(S(line))));
    }
    ChangerListBox4();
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
    const BuildSettings settings = SettingsOf(*this);
    for (const std::string& record : RecordsOfList())
        listed.push_back(FilesOfRecord(record, settings));
    listed.push_back(FilesOfNames(inputs, outputs, S(Device)));
    if (const std::string clash = FirstListClash(listed); !clash.empty()) {
        Message(this, Q(clash));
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
        ListBox1->addItem(Q(MakeTaskRecord(t)));
        if (ListBox4)
            ListBox4->addItem(Q(VisibleEntryForPaths(S(Edit1->text()), S(Edit2->text()))));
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
            ListBox1->addItem(Q(MakeTaskRecord(t)));
            if (ListBox4)
                ListBox4->addItem(Q(VisibleEntryForPaths(t.input, t.output)));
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
    ListBox1->clear();
    if (ListBox4)
        ListBox4->clear();
    ChangerListBox4();
    AjouterTaches();
    dxButton4Click();
}

std::vector<std::string> TForm1::RecordsOfList() const {
    std::vector<std::string> records;
    for (int i = 0; ListBox1 && i < ListBox1->count(); ++i)
        records.push_back(S(ListBox1->item(i)->text()));
    return records;
}

void TForm1::dxButton4Click() {
    if (ListBox1->count() == 0) {
        Message(this, LangText("Lang_EmptyTaskList",
                               "The task list is empty: add videos with \"Add to the list\" "
                               "first."));
        return;
    }
    nbTaches = ListBox1->count();
    Execution->setWorkspace(S(TempRep));
    std::vector<std::string> records = RecordsOfList();
    // A list from a file may hold what no job can run: say so before
    // anything starts or changes (the weights, as the run gives them, first).
    std::string error;
    std::vector<std::string> weighted = records;
    if (!weighted.empty()) {
        if (!ApplyWeights(weighted, &error)) {
            QMessageBox::critical(this, "Movarin", Q(error));
            return;
        }
        if (const std::string fault = FirstUnrunnableTask(weighted, SettingsOf(*this));
            !fault.empty()) {
            QMessageBox::critical(this, "Movarin", Q(fault));
            return;
        }
    }
    if (!Execution->prepare(records, &error)) {
        QMessageBox::critical(this, "Movarin", Q(error));
        return;
    }
    if (records.empty())
        return;
    for (int i = 0; i < ListBox1->count(); ++i)
        ListBox1->item(i)->setText(Q(records[i]));
    setEnabled(false);
    TForm2* f2 = Form2();
    if (f2)
        f2->DebutRun();
    else
        Execution->begin(records);
    toutCompresser();
    if (f2)
        f2->DemarrerSuivi();
    else
        Execution->follow();
}

bool TForm1::toutCompresser() {
    Execution->setWorkspace(S(TempRep));
    Execution->setPreview(PreviewRun());
    Execution->setJobs(CoresToUse());
    // A list changed since the run began (a preview swaps in its own) is
    // the one to run.
    if (!Execution->active() || !Execution->runsList() || Execution->records() != RecordsOfList())
        Execution->begin(RecordsOfList());
    return Execution->launchNext();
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
    std::string error;
    const auto lines = LoadTaskList(S(file), &error);
    if (!lines) {
        QMessageBox::critical(this, "Movarin",
                              "Cannot open file \"" + file + "\": " + Q(error) + ".");
        return false;
    }
    RemplacerListeTaches(ToQtLines(*lines));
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
    std::vector<std::string> records;
    for (int i = 0; i < ListBox1->count(); ++i)
        records.push_back(S(ListBox1->item(i)->text()));
    std::string error;
    if (!SaveTaskList(S(file), records, &error)) {
        QMessageBox::critical(this, "Movarin", Q(error));
        return false;
    }
    return true;
}

void TForm1::dxButton8Click() {
    if (!ListBox4)
        return;
    const int i = ListBox4->currentRow();
    if (i < 0 || i >= ListBox1->count())
        return;
    delete ListBox1->takeItem(i);
    ListBox1->clearSelection();
    ListBox4->clear();
    for (int k = 0; k < ListBox1->count(); ++k)
        ListBox4->addItem(Q(VisibleEntryFromRecord(S(ListBox1->item(k)->text()))));
    if (i > 0)
        ListBox4->setCurrentRow(i - 1);
    else
        ListBox4->setCurrentRow(-1);
    ChangerListBox4();
}

void TForm1::dxButton9Click() {
    ListBox1->clear();
    if (ListBox4)
        ListBox4->clear();
    ChangerListBox4();
}
