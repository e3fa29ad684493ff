// The main window. Program-wide state lives in its fields; the other windows
// read and write them directly. Each subsystem declares its controls, fields
// and handlers in its own section below and defines them in its own folder.
#pragma once

#include "app/analysis/probe.h" // the probe record VidInfo
#include "app/devices/catalogue.h"
#include "app/jobs/commandbuilder.h" // BuildSettings
#include "app/options/optionstate.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

struct PathCheck;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTimer;
class QFrame;
class QScrollArea;
class EncodingSession;
class TaskListModel;

// DeviceState holds Device, Orientation, ArchosScreen, LMax, HMax and the
// template fields (app/devices/catalogue.h).
class TForm1 : public QWidget, public DeviceState {
    Q_OBJECT

public:
    explicit TForm1(const QStringList& arguments, QWidget* parent = nullptr);
    ~TForm1() override;

    // ===== frame: start-up, workspace, shutdown (app/frame) =====
    QStringList Arguments; // the program's arguments, without the program name
    QString CurDir;        // program folder, trailing "/"
    QString regkey;        // the settings key
    QString Langue;        // interface language code
    QString encoding;      // subtitle encoding handed to the engine
    QString TempRep;       // workspace, trailing "/"
    QString FontFile;      // subtitle font
    QString SubSize = "auto";
    QString VidL = "320";
    QString VidH = "240";
    int Crop1 = 320;
    int Crop2 = 240;
    QString Coup1;
    QString Coup2 = " ";
    int Vidsize = 1;
    int Fois = 0;
    int Tag = 1; // build flag: 1 until the window is first shown

    bool Abandon = false; // the workspace prompt was cancelled: the program ends
    // Set once the program ends: the other windows close with it and give
    // nothing back.
    bool Closing = false;

    void FormCreate();
    void FormActivate();
    // The close handler: saves the settings, closes the other windows, empties
    // the workspace and removes the progress values.
    void FormClose();
    void dxButton5Click();
    // Offers to reload the task list of an interrupted run. False when the
    // program closed meanwhile.
    bool ProposerReprise();
    // An input video named on the command line, as if the user had chosen it.
    void OuvrirVideo(const QString& fileName);
    // "A needed field is empty !" followed by the caption of the first empty
    // field: the input video, else the output file.
    QString EmptyFieldMessage() const;
    // The arguments of a Movarin started while this one runs: the window
    // comes to the front and takes the file (video, list, settings, -play).
    void RecevoirArguments(const QStringList& arguments);
    // A pending device prompt waits for the end of the followed job; it
    // comes once, not after every later run.
    void DevicePromptAfterRun();
    // How long OuvrirVideo waits for an unfinished analysis, in 100 ms polls
    // (10 s); tests shorten it.
    int AttenteAnalyse = 100;

private:
    void ChargerImages();
    bool DemanderAutreRepertoire();
    bool activationEnCours_ = false;
    bool fermee_ = false;

public:
    // ===== end frame =====

    // ===== jobs: task list, command builder, job script (app/jobs) =====
    void connectJobs(); // wires the task-list buttons to their handlers
    void ChangerListBox4();
    // Replaces the task list by these record lines and rebuilds the visible list.
    void RemplacerListeTaches(const QStringList& lines);
    void dxButton3Click();  // Add to the list
    void dxButton1Click();  // Encode now
    void dxButton4Click();  // Encode all
    void dxButton7Click();  // open a task list file
    void dxButton10Click(); // save the task list
    void dxButton8Click();  // delete the selected line
    void dxButton9Click();  // clear the list
    void ListBox4MouseDown();
    bool OuvrirListe(const QString& file);      // replaces the list by a file's records
    bool EnregistrerListe(const QString& file); // writes the list, asking before overwriting
    // Adds the current input as records; false when nothing was added.
    bool AjouterTaches();
    // The output size aligned to the device's block, the scale size at least as large.
    void AlignerSortie();
    // The analysed input as "Add" freezes it (sizes, cut, tracks).
    AnalysedInput EntreeCourante() const;
    // False, with a message, when a name cannot be kept in a task record
    // (a line break, the list's escape texts).
    bool NomsTransmissibles(const QStringList& names);
    // True when the check found nothing; otherwise shows its message.
    bool MontrerProblemeChemin(const PathCheck& paths);
    // The task list, its runs and their outcomes; the list widget shows it.
    EncodingSession* Session = nullptr;
    TaskListModel* TaskList = nullptr;
    // The settings a job takes from this window besides its record.
    BuildSettings JobSettings() const;
    bool EnChangerListBox4 = false;
    // ===== end jobs =====

    // ===== monitor: progress and completion (app/monitor) =====
    // ===== end monitor =====

    // ===== options: settings and option controls (app/options) =====
    // Creates every control of the window and lays it out.
    void createControls();
    // Controls, all created and placed by createControls().
    QScrollBar* ScrollBar1 = nullptr; // video quality
    QScrollBar* ScrollBar2 = nullptr; // brightness
    QScrollBar* ScrollBar3 = nullptr; // channels spinner
    QScrollBar* ScrollBar4 = nullptr; // audio quality
    QScrollBar* ScrollBar5 = nullptr; // volume
    QScrollBar* ScrollBar6 = nullptr; // saturation
    QScrollBar* ScrollBar7 = nullptr; // contrast
    QScrollBar* ScrollBar8 = nullptr; // audio bit rate spinner
    QScrollBar* ScrollBar9 = nullptr; // sample rate spinner
    QLabel* Label1 = nullptr;         // input caption
    QLabel* Label2 = nullptr;         // output caption
    QLabel* Label3 = nullptr;         // quality heading
    QLabel* Label4 = nullptr;         // video quality caption
    QLabel* Label5 = nullptr;         // video quality position
    QLabel* Label6 = nullptr;         // corner label: a double click exports the sources
    QLabel* Label7 = nullptr;         // output size
    QLabel* Label8 = nullptr;         // size estimate
    QLabel* Label9 = nullptr;         // brightness position
    QLabel* Label10 = nullptr;        // saturation caption
    QLabel* Label11 = nullptr;        // advanced options heading
    QLabel* Label12 = nullptr;        // audio quality caption
    QLabel* Label13 = nullptr;        // audio quality position
    QLabel* Label14 = nullptr;        // input duration
    QLabel* Label15 = nullptr;        // resolution choice
    QLabel* Label16 = nullptr;        // brightness caption
    QLabel* Label17 = nullptr;        // task list heading
    QLabel* Label18 = nullptr;        // volume position
    QLabel* Label19 = nullptr;        // volume caption
    QLabel* Label21 = nullptr;        // saturation distance from neutral
    QLabel* Label22 = nullptr;        // tools heading
    QLabel* Label24 = nullptr;        // contrast caption
    QLabel* Label25 = nullptr;        // contrast position
    QLabel* Label27 = nullptr;        // device caption
    QLabel* Label28 = nullptr;        // orientation caption
    QLabel* Label29 = nullptr;        // saturation sign
    QLabel* Label30 = nullptr;        // audio panel link
    QLabel* Label32 = nullptr;        // sample rate unit
    QLabel* Label33 = nullptr;        // bit rate unit
    QLabel* Label36 = nullptr;        // resolution hint
    QLabel* LabelURL4 = nullptr;
    QLabel* StaticText1 = nullptr;        // sample rate
    QLabel* StaticText2 = nullptr;        // audio bit rate
    QLabel* StaticText3 = nullptr;        // "Mono" / "Stereo"
    QLineEdit* Edit1 = nullptr;           // input path (hidden)
    QLineEdit* Edit2 = nullptr;           // output path (hidden)
    QLineEdit* Edit3 = nullptr;           // frame rate
    QLineEdit* Edit4 = nullptr;           // chosen inputs
    QLineEdit* Edit5 = nullptr;           // output names
    QListView* ListBox4 = nullptr;        // the task list
    QListWidget* ListBox5 = nullptr;      // chosen inputs (hidden)
    QListWidget* ListBox6 = nullptr;      // output names (hidden)
    QPushButton* Button1 = nullptr;       // browse for the input
    QPushButton* dxButton1 = nullptr;     // encode now
    QPushButton* dxButton2 = nullptr;     // browse for the output
    QPushButton* dxButton3 = nullptr;     // add to the list
    QPushButton* dxButton4 = nullptr;     // encode all
    QPushButton* dxButton5 = nullptr;     // exit
    QPushButton* dxButton6 = nullptr;     // resize
    QPushButton* dxButton7 = nullptr;     // open a task list
    QPushButton* dxButton8 = nullptr;     // delete the selected task
    QPushButton* dxButton9 = nullptr;     // clear the task list
    QPushButton* dxButton10 = nullptr;    // save the task list
    QPushButton* dxButton11 = nullptr;    // cut
    QPushButton* dxButton12 = nullptr;    // resynchronise
    QPushButton* dxButton13 = nullptr;    // play an encoded file
    QPushButton* dxButton14 = nullptr;    // advanced options / task list
    QPushButton* dxButton15 = nullptr;    // help
    QPushButton* dxButton16 = nullptr;    // preview
    QPushButton* dxButton17 = nullptr;    // input information
    QPushButton* dxButton19 = nullptr;    // load settings
    QPushButton* dxButton20 = nullptr;    // save settings
    QPushButton* dxButton21 = nullptr;    // subtitles
    QPushButton* dxButton23 = nullptr;    // donation
    QCheckBox* dxCheckbox1 = nullptr;     // two-pass
    QCheckBox* dxCheckbox2 = nullptr;     // fixed frame rate
    QCheckBox* dxCheckbox3 = nullptr;     // no audio
    QCheckBox* dxCheckbox6 = nullptr;     // audio copy
    QCheckBox* dxCheckbox7 = nullptr;     // IVTC
    QCheckBox* dxCheckbox8 = nullptr;     // deinterlace
    QCheckBox* dxCheckbox9 = nullptr;     // VHQ
    QCheckBox* dxCheckbox10 = nullptr;    // XviD
    QCheckBox* dxCheckbox12 = nullptr;    // B-frames
    QCheckBox* sCheckBox1 = nullptr;      // video copy
    QCheckBox* sCheckBox2 = nullptr;      // live effect
    QCheckBox* sCheckBox3 = nullptr;      // audio normalisation
    QPushButton* futureImage4 = nullptr;  // orientation "Gauche"
    QPushButton* futureImage5 = nullptr;  // orientation "Normal"
    QPushButton* futureImage6 = nullptr;  // orientation "Droite"
    QPushButton* futureImage11 = nullptr; // device picture
    // The chosen device, always in sight (the task list covers the
    // picture): its picture and name; a click opens the chooser.
    QPushButton* DeviceChoice = nullptr;
    QPushButton* futureImage17 = nullptr; // resolution choice 0
    QPushButton* futureImage18 = nullptr; // resolution choice 1
    QPushButton* futureImage19 = nullptr; // resolution choice 2
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel[10] = {};   // the ten panels of StatusBar1
    QFrame* sPanel1 = nullptr;      // input and output
    QFrame* sPanel2 = nullptr;      // quality
    QFrame* sPanel3 = nullptr;      // picture and sound
    QFrame* sPanel4 = nullptr;      // tools
    QFrame* sPanel5 = nullptr;      // task-list panel
    QFrame* Panel8 = nullptr;       // advanced audio panel
    QScrollArea* Panel10 = nullptr; // scroll box of the visible task list
    QFrame* Shape5 = nullptr;       // task buttons bar
    QFrame* Shape6 = nullptr;       // device and advanced options, under sPanel5
    QTimer* Timer1 = nullptr;       // task-list panel closing
    QTimer* Timer2 = nullptr;       // task-list panel opening
    QTimer* Timer3 = nullptr;       // audio panel opening
    QTimer* Timer4 = nullptr;       // audio panel closing
    void MAJCheckboxes();
    void MAJBar();
    // The option controls as values and back; the rules that move them live
    // in app/options/optionstate.h.
    OptionState OptionsShown() const;
    void ShowOptions(const OptionState& options);
    void ShowSwitches(const TaskSwitches& switches); // the boxes only
    void AfficherQualiteAudio();                     // the audio slider's caption and hints
    void connectOptions();                           // wires the option controls
    void SaveConfig();
    void RestoreConfig();
    void ReadConfig(const QString& fileName);
    void ScrollBar1Change();
    void ScrollBar2Change();
    void ScrollBar3Change();
    void ScrollBar4Change();
    void ScrollBar5Change();
    void ScrollBar6Change();
    void ScrollBar7Change();
    void ScrollBar8Change();
    void ScrollBar9Change();
    void optionBoxClick(QCheckBox* box); // every option box
    void dxButton14Click();
    void Label30Click();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void Timer4Timer();
    void dxButton15Click();
    void dxButton17Click();
    void dxButton19Click();
    void dxButton20Click();
    void dxButton23Click();
    // Shows the orientation and resolution indicators of the device;
    // withPanel: only while the task-list panel is collapsed; texts: also
    // rewrite the resolution labels.
    void AfficherIndicateurs(bool withPanel, bool texts);
    void AfficherResolution(int choice); // texts and picture of a choice
    // ===== end options =====

    // ===== devices: catalogue and chooser (app/devices) =====
    QTimer* Timer5 = nullptr; // start-up device prompt
    double EstimationMo = 0;  // output size estimate in MB, set by MAJTaille
    void MAJDevice(bool afficher = true);
    void MAJTaille();
    void Timer5Timer();
    // Device choice operations, called by the chooser.
    void futureImage1Click();  // "PDA"
    void futureImage2Click();  // "VGA (e800)"
    void futureImage3Click();  // "Smartphone"
    void futureImage7Click();  // "Palm Tungsten"
    void futureImage8Click();  // "PC"
    void futureImage10Click(); // "Gemsoc Media Jukebox"
    void futureImage12Click(); // "iRiver H340"
    void futureImage13Click(); // "iRiver PMP100"
    void futureImage14Click(); // "High Definition TV"
    void futureImage16Click(); // "HomeCinema"
    void futureImage9Click();  // the Archos family
    void enregArchos();
    void futureImage4Click();  // orientation
    void futureImage17Click(); // resolution choices
    void futureImage18Click();
    void futureImage19Click();
    void futureImage11Click(); // device picture: opens the chooser
    void ShowChosenDevice();   // the device caption and DeviceChoice
    void choisirDevice(const QString& name, bool saveFirst);
    // A new device starts with no input or output chosen.
    void viderEntree();
    // Loads the orientation and resolution pictures from the workspace
    // (with their rollover pictures).
    void ChargerImagesIndicateurs();
    // ===== end devices =====

    // ===== analysis: probe, input and output selection (app/analysis) =====
    void connectAnalysis(); // wires the input and output controls
    bool Lockage = false;   // the input analysis is running
    TVidInfo VidInfo;       // what the last probe found
    QString nb_audio = "0"; // chosen audio stream id; "0" is the default stream
    QString sub = " ";      // subtitle options for the engine; " " for none
    QString Framerate = "25.000";
    QString FourCC = "none";   // input FourCC; "none" when the probe found none
    int VidsizeDVD = 0;        // probed duration, seconds
    bool modeDVD = false;      // the input is a DVD title in several parts
    QString fich_vob;          // base path of the title's parts
    int nbVobs = 1;            // number of parts of the DVD title
    QString Repertoire_sortie; // folder of the last output chosen by browsing
    // The probe of one input; fills VidInfo and the track chooser's lists.
    void mplayer_VidInfo(const QString& Fichier);
    // Probes chosen inputs before any field changes: a file the engine does
    // not recognise as a video is refused with a message. The first file's
    // probe is kept for its analysis.
    bool VerifierEntrees(const QStringList& files);
    struct SondeAvance {
        QString path;
        ProbeOutcome probe;
        ScriptRun run = ScriptRun::Finished;
    };
    std::optional<SondeAvance> sondeAvance;
    void Button1Click();
    // Browse steps after the dialog: takes the chosen input files.
    void ChooseInputs(const QStringList& files);
    void Edit1Change();
    void dxButton2Click();
    // Output browse steps after the dialog: takes the chosen output path.
    void ChooseOutput(const QString& path);
    void Edit2Change();
    void Edit3Change();
    // The frame-rate field holds a rate the engine can use; else a message,
    // and the text stays selected for correction.
    bool VerifierFramerate();
    void dxButton21Click();
    // Subtitle button steps after the file dialog ("" for cancel).
    void ChooseSubtitleFile(const QString& file);
    void DVDListing();
    // ===== end analysis =====

    // ===== player (app/player) =====
    void connectPlayer();
    void dxButton6Click();           // resize
    void dxButton11Click();          // cut
    void dxButton16Click();          // preview
    void dxButton13Click();          // play an encoded file
    void dxButton12Click();          // resynchronise
    void OuvrirLecteur(bool resize); // the player window in resize or cut mode
    // Plays a file in the playback engine's own window, with these engine
    // options before it, without waiting. False when the player cannot start.
    bool JouerFichier(const QString& file, const QStringList& options = {});
    // Starts the resynchronisation of an encoded file as a run of one job
    // outside the list; its output is checked like a task's.
    bool Resynchroniser(const QString& file);
    // Movarin ends while a preview runs: the sample's job stops.
    void ArreterApercu();
    static bool PreviewRunning();
    // The preview is over: the DVD flag it set aside comes back.
    void RestaurerTachesApercu();
    // ===== end player =====

    // ===== lang: language packs and help (app/lang) =====
    QString Version; // kLanguageVersion once a language has been applied
    // ===== end lang =====

protected:
    // ===== events =====
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // ===== end events =====
};

// The one main window of the process (set by its constructor).
TForm1* Form1();
