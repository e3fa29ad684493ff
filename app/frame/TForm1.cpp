#include "TForm1.h"

#include "app/analysis/TForm5.h"
#include "app/analysis/TForm7.h"
#include "app/devices/TForm11.h"
#include "app/devices/catalogue.h"
#include "app/frame/instance.h"
#include "app/frame/qtstrings.h"
#include "app/frame/startup.h"
#include "app/frame/workspace.h"
#include "app/jobs/encodingsession.h"
#include "app/lang/TForm6.h"
#include "app/lang/language.h"
#include "app/monitor/TForm2.h"
#include "app/monitor/TForm8.h"
#include "app/monitor/jobstop.h"
#include "app/player/TForm12.h"
#include "app/player/pictureactions.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/desktop.h"
#include "platform/privatefolder.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/system.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <clocale>
#include <unistd.h>

namespace {
TForm1* instance = nullptr;
} // namespace

TForm1* Form1() {
    return instance;
}

TForm1::TForm1(const QStringList& arguments, QWidget* parent)
    : QWidget(parent), Arguments(arguments) {
    instance = this;
    setObjectName("Form1");
    createControls();
    if (dxButton5)
        connect(dxButton5, &QPushButton::clicked, this, &TForm1::dxButton5Click);
    connectOptions();
    connectJobs();
    connectAnalysis();
    connectPlayer();
    FormCreate();
}

TForm1::~TForm1() {
    if (instance == this)
        instance = nullptr;
}

void TForm1::FormCreate() {
    const QString premier = Arguments.value(0);

    CurDir = Q(ProgramDirectory());
    regkey = kSettingsKey;
    Registry registry;
    registry.setString(RegRoot::HKCU, kSettingsKey, "Path", S(CurDir));

    Tag = 1;
    Coup2 = " ";

    // Numbers are written and read with "." whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());

    encoding = EncodingPourLocale(CharacterLocale());

    Vidsize = 1;
    TempRep = TmpRep(registry);
    Session->setWorkspace(S(TempRep));

    // A job that outlived its starter still runs from the workspace (it
    // holds the lock this program then could not take): its tools and
    // files stay as they are until it ends. Nothing is deleted in a folder
    // that is not ours alone.
    const WorkspaceLock* lock = WorkspaceLock::Current();
    const bool jobRunning = !(lock && lock->held()) && RunProcessRunning(S(TempRep));
    const FolderCheck dossier = MakePrivateFolder(S(TempRep), "workspace");
    if (!jobRunning && dossier.ok()) {
        DeleteFileIfExists(ResolveCase(S(TempRep) + "movarinEtat.txt"));
        DeleteFileIfExists(ResolveCase(S(TempRep) + "Stagor"));
    }

    VidL = "320";
    VidH = "240";
    Crop1 = 320;
    Crop2 = 240;

    QString refusEspace;
    bool espacePret = false;
    if (!jobRunning) {
        espacePret = PreparerEspaceTravail(TempRep, &refusEspace);
    } else if (dossier.ok()) {
        // The running job's tools are left as they are.
        espacePret = true;
        QDir::setCurrent(TempRep);
    } else {
        refusEspace = Q(dossier.message);
    }

    FontFile = FntFile(registry, TempRep, &SubSize);

    if (premier == "-play") {
        // The player runs only from a workspace that is ours and filled.
        if (espacePret) {
            SpawnOptions options;
            options.workingDirectory = S(TempRep);
            RunAndWait(S(TempRep) + "mplayer", {PlayerMediaArgument(S(Arguments.value(1)))},
                       options);
        } else {
            QMessageBox::warning(nullptr, "Movarin", refusEspace);
        }
        hide();
        close();
        return;
    }

    // A workspace that is refused or cannot be filled is named with its
    // reason before another folder is asked for.
    if (!espacePret) {
        QMessageBox::warning(nullptr, "Movarin", refusEspace);
        if (!DemanderAutreRepertoire()) {
            Abandon = true;
            return;
        }
    }

    ChargerImages();

    EcrireAssociations(registry, ProgramPath());
    // Without the file types only the file manager's entries are missing;
    // the help window's button installs them again and says why it cannot.
    std::string typesError;
    if (!InstallFileTypes(ProgramPath(), &typesError))
        qWarning("Movarin: the file types are not installed: %s", typesError.c_str());

    if (!SuppressesDevicePrompt(premier) && Timer5) {
        Timer5->setSingleShot(true);
        Timer5->start(360);
    }
}

QString TForm1::EmptyFieldMessage() const {
    QString message = LangText("Lang_EmptyField", "A needed field is empty !");
    const QLabel* caption = !Edit1 || Edit1->text().isEmpty() ? Label1 : Label2;
    if (caption) {
        QString name = caption->text().trimmed();
        if (name.endsWith(':'))
            name.chop(1);
        message += "\n" + name.trimmed();
    }
    return message;
}

void TForm1::RecevoirArguments(const QStringList& arguments) {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    const QString premier = arguments.value(0);
    if (premier == "-play") {
        if (arguments.size() > 1)
            JouerFichier(arguments.value(1));
        return;
    }
    // A window busy with a run, a player or a question only comes forward.
    if (!isEnabled() || Fois != 2 || QApplication::activeModalWidget())
        return;
    switch (KindOfArgument(premier)) {
    case ArgumentKind::Settings:
        ReadConfig(premier);
        break;
    case ArgumentKind::TaskList:
        OuvrirListe(premier);
        break;
    case ArgumentKind::Video:
        // The output follows the new file, not the previous one.
        if (Edit2)
            Edit2->clear();
        OuvrirVideo(premier);
        break;
    case ArgumentKind::Play:
    case ArgumentKind::None:
        break;
    }
}

void TForm1::DevicePromptAfterRun() {
    if (!Timer5 || !Timer5->isActive() || !Session)
        return;
    Timer5->stop();
    connect(
        Session, &EncodingSession::runEnded, Timer5, [this] { Timer5->start(360); },
        Qt::SingleShotConnection);
}

// The workspace could not be filled: let the user pick a folder that can.
bool TForm1::DemanderAutreRepertoire() {
    QString choix = QFileDialog::getExistingDirectory(
        nullptr, QStringLiteral("Select a temporary directory for extracting files"));
    if (choix.isEmpty() || fermee_)
        return false;
    if (!choix.endsWith('/'))
        choix += '/';
    choix += "Temp/";
    QString refus;
    if (!PreparerEspaceTravail(choix, &refus)) {
        QMessageBox::warning(nullptr, "Movarin", refus);
        return DemanderAutreRepertoire();
    }
    Registry registry;
    registry.setString(RegRoot::HKCU, kSettingsKey, "TempRep", S(choix));
    QDir::setCurrent(choix);
    TempRep = choix;
    Session->setWorkspace(S(TempRep));
    return true;
}

void TForm1::ChargerImages() {
    ChargerImagesIndicateurs();
    if (ListBox4) {
        const QPixmap fond(Q(ResolveCase(S(TempRep) + "Form1_glassy.jpg")));
        if (!fond.isNull()) {
            QPalette palette = ListBox4->viewport()->palette();
            palette.setBrush(QPalette::Base, fond);
            ListBox4->viewport()->setPalette(palette);
            ListBox4->viewport()->setAutoFillBackground(true);
        }
    }
}

void TForm1::FormActivate() {
    if (Fois == 2) {
        ChangerListBox4();
        return;
    }
    // The question below opens a window; reactivation must not ask again.
    // While a job of another starter is followed, its list is still in use.
    if (activationEnCours_ || (Session && Session->running()))
        return;
    activationEnCours_ = true;

    if (!ProposerReprise())
        return; // the program is closing
    if (dxButton5)
        dxButton5->setFocus();

    RestoreConfig();
    MAJDevice();

    Fois = 2;

    const QString premier = Arguments.value(0);
    switch (KindOfArgument(premier)) {
    case ArgumentKind::Settings:
        ReadConfig(premier);
        break;
    case ArgumentKind::TaskList:
        OuvrirListe(premier);
        break;
    case ArgumentKind::Video:
        OuvrirVideo(premier);
        break;
    case ArgumentKind::Play:
    case ArgumentKind::None:
        break;
    }

    ChangerListBox4();
    activationEnCours_ = false;
}

bool TForm1::ProposerReprise() {
    Session->setWorkspace(S(TempRep));
    if (!Session->resumeOffered())
        return true;
    // A task whose job went on after Movarin ended may have finished since.
    if (!RetirerTacheTerminee(ResolveCase(Session->persistenceFile())))
        return true;
    QMessageBox question(QMessageBox::Question, "Movarin",
                         LangText("Lang_RemainingTask", "Last time, a task didn't reach its end. "
                                                        "Do you want to reload it ?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    // Closing the box answers nothing: the list stays for the next start.
    // Without an escape button of its own the box would take the close for No.
    QAbstractButton* plusTard = question.addButton(QMessageBox::Cancel);
    plusTard->hide();
    question.setEscapeButton(plusTard);
    question.exec();
    // A question closed by the program's end answers nothing either.
    if (fermee_)
        return false;
    if (question.clickedButton() == question.button(QMessageBox::Yes)) {
        if (const Status loaded = Session->acceptResume(); !loaded)
            QMessageBox::critical(this, "Movarin", Q(loaded.error()));
    } else if (question.clickedButton() == question.button(QMessageBox::No)) {
        Session->declineResume();
    }
    return true;
}

void TForm1::OuvrirVideo(const QString& fileName) {
    if (!Edit1 || !VerifierEntrees({fileName}))
        return;
    Edit1->setText(fileName);
    // The analysis may finish on the event loop; it gets 10 s.
    for (int polls = 0; Lockage; ++polls) {
        if (polls >= AttenteAnalyse) {
            QMessageBox::information(
                this, "Movarin",
                QStringLiteral("Sorry, can't open this file : file format not recognized."));
            return;
        }
        QThread::msleep(100);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    const QString court = getShortDevice();
    if (ListBox5) {
        ListBox5->clear();
        ListBox5->addItem(fileName);
    }
    if (Edit4)
        Edit4->setText(fileName);
    if (!Edit2)
        return;
    const QString base = Edit2->text().isEmpty() ? fileName : Edit2->text();
    Edit2->setText(SansExtension(base) + "_" + court + ".avi");
    const QString sortie = Edit2->text();
    if (sortie.size() > 2) {
        if (FileExists(ResolveCase(S(sortie))) || FileExists(ResolveCase(S(ArchosVariant(sortie)))))
            QMessageBox::warning(this, "Attention !",
                                 LangText("Lang_ExistingFile",
                                          "The output file already exists.\n"
                                          "If you continue, it will be overwritten..."),
                                 QMessageBox::Ok);
        const QString entree = Q(ReductionChemin(S(sortie))) + "/" +
                               SansExtension(Q(DernierComposant(S(fileName)))) + "_" + court +
                               ".avi";
        if (ListBox6) {
            ListBox6->clear();
            ListBox6->addItem(entree);
        }
        if (Edit5)
            Edit5->setText(entree);
    } else if (Edit5) {
        Edit5->clear();
    }
}

void TForm1::dxButton5Click() {
    close();
}

void TForm1::FormClose() {
    if (fermee_)
        return;
    fermee_ = true;
    Closing = true;
    const bool play = Arguments.value(0) == "-play";
    // The chooser's template buttons go with their window; none is loaded
    // any more.
    if (Form11())
        Form11()->TemplateNb = 0;
    if (!play) {
        ArreterApercu();
        // Settings are saved only once they were restored: a close before
        // that would overwrite them with the defaults.
        if (Fois == 2 && !(Form6() && Form6()->Uninstall == "Oui"))
            SaveConfig();
        for (QWidget* fenetre : std::initializer_list<QWidget*>{Form8(), Form7(), Form6(), Form5(),
                                                                Form12(), Form11(), Form2()})
            if (fenetre)
                fenetre->close();
    }
    // A job that goes on after this program keeps its tools and files.
    if (Session && Session->jobRunning())
        return;
    // Each step says by its result whether it left something behind.
    bool reussi = effacerFichiers(TempRep);
    if (reussi) {
        NettoyerJPG(TempRep);
        Registry registry;
        reussi = EffacerValeursCanal(registry);
    }
    if (!reussi) {
        // Something was left behind: make sure no encoder keeps running.
        for (int i = 0; i < 7; ++i)
            KillProcess("mencoder", S(TempRep));
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const bool animation = (Timer1 && Timer1->isActive()) || (Timer2 && Timer2->isActive());
    if (Arguments.value(0) != "-play" && !animation)
        ChangerListBox4();
    Tag = 0;
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // An encode goes on without Movarin, unseen: the user decides. A preview
    // simply ends with the program.
    if (!fermee_ && isVisible() && Session && Session->jobRunning() && !Session->previewPending()) {
        const auto answer = QMessageBox::question(
            this, "Movarin",
            LangText("Lang_QuitWhileEncoding",
                     "An encoding is in progress. If you quit, it goes on without a window "
                     "until its end.\nQuit Movarin anyway ?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    FormClose();
    QWidget::closeEvent(event);
    // Closing the main window ends the program, whatever windows remain.
    QCoreApplication::quit();
}

void TForm1::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
}
