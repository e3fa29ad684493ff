// The main window. Program-wide state lives in its fields; the other windows
// read and write them directly. Each subsystem declares its controls, fields
// and handlers in its own section below and defines them in its own folder.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTimer;
class QFrame;

class TForm1 : public QWidget {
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

    void FormCreate();
    void FormActivate();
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
    // Builds and launches the job of the first record, which leaves the list.
    // False (with a message shown) when nothing was launched.
    bool toutCompresser();
    // At the end of the running job: removes the container rewrite's input
    // once its result is there, and says whether the task's output exists.
    bool FinirTache(QString* sortie);
    int nbTaches = 0;
    // The running job: the engine's output, the file the device gets, and
    // the rewrite whose input may go once it has succeeded.
    QString SortieMoteur;
    QString SortieFinale;
    QString CibleReecriture;
    bool SupprimerIntermediaire = false;
    qint64 DebutTache = 0; // launch time of the running job, seconds since the epoch
    bool EnChangerListBox4 = false;
    // Filled by input selection, the track chooser and the device templates;
    // read here when a task is added or built. Held here until the sections
    // of their owners declare them (then these lines go).
    bool modeDVD = false;
    int nbVobs = 1;
    QString nb_audio = "0";
    QString fich_vob;
    QString sub = " ";
    QString Framerate = "25.000";
    QString FourCC = "none";
    QString Orientation = "Normal";
    QString DevFile;
    QString DevFourCC;
    bool DevPreload = false;
    QString AudioFormatTag; // of the last analysed input
    double EstimationMo = 0; // output size estimate in MB
    // ===== end jobs =====

    // ===== monitor: progress and completion (app/monitor) =====
    // ===== end monitor =====

    // ===== options: settings and option controls (app/options) =====
    // Creates every control of the window and lays it out.
    void createControls();
    // Controls, all created and placed by createControls().
    QScrollBar* ScrollBar1 = nullptr;
    QScrollBar* ScrollBar2 = nullptr;
    QScrollBar* ScrollBar3 = nullptr;
    QScrollBar* ScrollBar4 = nullptr;
    QScrollBar* ScrollBar5 = nullptr;
    QScrollBar* ScrollBar6 = nullptr;
    QScrollBar* ScrollBar7 = nullptr;
    QScrollBar* ScrollBar8 = nullptr;
    QScrollBar* ScrollBar9 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label25 = nullptr;
    QLabel* Label27 = nullptr;
    QLabel* Label28 = nullptr;
    QLabel* Label29 = nullptr;
    QLabel* Label30 = nullptr;
    QLabel* Label32 = nullptr;
    QLabel* Label33 = nullptr;
    QLabel* Label36 = nullptr;
    QLabel* LabelURL4 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QListWidget* ListBox4 = nullptr;
    QListWidget* ListBox5 = nullptr;
    QListWidget* ListBox6 = nullptr;
    QPushButton* dxButton1 = nullptr;
    QPushButton* dxButton3 = nullptr;
    QPushButton* dxButton4 = nullptr;
    QPushButton* dxButton6 = nullptr;
    QPushButton* dxButton7 = nullptr;
    QPushButton* dxButton8 = nullptr;
    QPushButton* dxButton9 = nullptr;
    QPushButton* dxButton10 = nullptr;
    QPushButton* dxButton11 = nullptr;
    QPushButton* dxButton14 = nullptr;
    QPushButton* dxButton15 = nullptr;
    QPushButton* dxButton17 = nullptr;
    QPushButton* dxButton21 = nullptr;
    QPushButton* dxButton23 = nullptr;
    QCheckBox* dxCheckbox1 = nullptr;
    QCheckBox* dxCheckbox2 = nullptr;
    QCheckBox* dxCheckbox3 = nullptr;
    QCheckBox* dxCheckbox6 = nullptr;
    QCheckBox* dxCheckbox7 = nullptr;
    QCheckBox* dxCheckbox8 = nullptr;
    QCheckBox* dxCheckbox9 = nullptr;
    QCheckBox* dxCheckbox10 = nullptr;
    QCheckBox* dxCheckbox12 = nullptr;
    QCheckBox* sCheckBox1 = nullptr;
    QCheckBox* sCheckBox2 = nullptr;
    QCheckBox* sCheckBox3 = nullptr;
    QPushButton* futureImage4 = nullptr;
    QPushButton* futureImage5 = nullptr;
    QPushButton* futureImage6 = nullptr;
    QPushButton* futureImage11 = nullptr;
    QPushButton* futureImage17 = nullptr;
    QPushButton* futureImage18 = nullptr;
    QPushButton* futureImage19 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QFrame* sPanel5 = nullptr;
    QFrame* Panel8 = nullptr;
    QFrame* Panel10 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* Timer4 = nullptr;
    void MAJCheckboxes();
    void MAJBar();
    void connectOptions(); // wires the option controls
    void SaveConfig();
    void RestoreConfig();
    void ReadConfig(const QString& fileName);
    // ===== end options =====

    // ===== devices: catalogue and chooser (app/devices) =====
    QString Device;      // exact catalogue name or the applied template's name
    QTimer* Timer5 = nullptr; // start-up device prompt
    void MAJDevice();
    void MAJTaille();
    // ===== end devices =====

    // ===== analysis: probe, input and output selection (app/analysis) =====
    void connectAnalysis(); // wires the input and output controls
    bool Lockage = false;   // the input analysis is running
    // ===== end analysis =====

    // ===== player (app/player) =====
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
