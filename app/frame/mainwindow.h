// The main window. Program-wide state lives in its fields; the other windows
// read and write them directly. Each subsystem declares its controls, fields
// and handlers in its own section below and defines them in its own folder.
#pragma once

#include "app/analysis/probe.h" // the probe record lastProbe
#include "app/devices/catalogue.h"
#include "app/jobs/commandbuilder.h" // BuildSettings
#include "app/options/optionstate.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

struct PathFault;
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
class MainWindow : public QWidget, public DeviceState {
    Q_OBJECT

public:
    explicit MainWindow(const QStringList& arguments, QWidget* parent = nullptr);
    ~MainWindow() override;

    // ===== frame: start-up, workspace, shutdown (app/frame) =====
    QStringList Arguments;    // the program's arguments, without the program name
    QString programFolder;    // program folder, trailing "/"
    QString settingsKey;      // the settings key
    QString languageCode;     // interface language code
    QString subtitleEncoding; // subtitle encoding handed to the engine
    QString workspaceDir;     // workspace, trailing "/"
    QString fontFile;         // subtitle font
    QString subtitleSize = "auto";
    QString outputWidth = "320";
    QString outputHeight = "240";
    int visibleWidth = 320;
    int visibleHeight = 240;
    QString cutStart;
    QString cutLength = " ";
    int inputSeconds = 1;
    int activations = 0;
    int building = 1; // build flag: 1 until the window is first shown

    bool abandoned = false; // the workspace prompt was cancelled: the program ends
    // Set once the program ends: the other windows close with it and give
    // nothing back.
    bool Closing = false;

    void startUp();
    void onActivation();
    // The close handler: saves the settings, closes the other windows, empties
    // the workspace and removes the progress values.
    void shutDown();
    void exitProgram();
    // Offers to reload the task list of an interrupted run. False when the
    // program closed meanwhile.
    bool offerResume();
    // An input video named on the command line, as if the user had chosen it.
    void openVideo(const QString& fileName);
    // "A needed field is empty !" followed by the caption of the first empty
    // field: the input video, else the output file.
    QString EmptyFieldMessage() const;
    // The arguments of a Movarin started while this one runs: the window
    // comes to the front and takes the file (video, list, settings, -play).
    void takeHandedOverArguments(const QStringList& arguments);
    // Opens what a command line names: a settings file, a task list or a
    // video (whose output then follows it). Nothing else.
    void openArgument(const QString& argument);
    // Busy with a run (a resynchronisation leaves the window free) or its
    // report, a player or another window in front, or a question: a
    // handed-over file is not taken then.
    bool busy() const;
    // A pending device prompt waits for the end of the followed job; it
    // comes once, not after every later run.
    void DevicePromptAfterRun();
    // How long openVideo waits for an unfinished analysis, in 100 ms polls
    // (10 s); tests shorten it.
    int analysisWaitPolls = 100;

private:
    void loadPictures();
    bool askOtherWorkspace();
    bool activating_ = false;
    bool closed_ = false;

public:
    // ===== end frame =====

    // ===== jobs: task list, command builder, job script (app/jobs) =====
    void connectJobs(); // wires the task-list buttons to their handlers
    void refreshTaskList();
    // Replaces the task list by these record lines and rebuilds the visible list.
    void replaceTasks(const QStringList& lines);
    void addToList();          // Add to the list
    void encodeNow();          // Encode now
    void encodeAll();          // Encode all
    void openTaskList();       // open a task list file
    void saveTaskListAs();     // save the task list
    void deleteSelectedTask(); // delete the selected line
    void clearTaskList();      // clear the list
    void taskListPressed();
    bool loadTaskListFile(const QString& file);  // replaces the list by a file's records
    bool writeTaskListFile(const QString& file); // writes the list, asking before overwriting
    // Adds the current input as records; false when nothing was added.
    bool addTasks();
    // The output size aligned to the device's block, the scale size at least as large.
    void alignOutputSize();
    // The analysed input as "Add" freezes it (sizes, cut, tracks).
    AnalysedInput currentInput() const;
    // False, with a message, when a name cannot be kept in a task record
    // (a line break, the list's escape texts).
    bool namesFitRecords(const QStringList& names);
    // True when the check found nothing; otherwise shows its message.
    bool showPathProblem(const Result<void, PathFault>& paths);
    // The task list, its runs and their outcomes; the list widget shows it.
    EncodingSession* Session = nullptr;
    TaskListModel* TaskList = nullptr;
    // The settings a job takes from this window besides its record.
    BuildSettings JobSettings() const;
    bool refreshingTaskList = false;
    // ===== end jobs =====

    // ===== monitor: progress and completion (app/monitor) =====
    // ===== end monitor =====

    // ===== options: settings and option controls (app/options) =====
    // Creates every control of the window and lays it out.
    void createControls();
    // Controls, all created and placed by createControls().
    QScrollBar* videoQualitySlider = nullptr;  // video quality
    QScrollBar* brightnessSlider = nullptr;    // brightness
    QScrollBar* channelsSpinner = nullptr;     // channels spinner
    QScrollBar* audioQualitySlider = nullptr;  // audio quality
    QScrollBar* volumeSlider = nullptr;        // volume
    QScrollBar* saturationSlider = nullptr;    // saturation
    QScrollBar* contrastSlider = nullptr;      // contrast
    QScrollBar* audioBitrateSpinner = nullptr; // audio bit rate spinner
    QScrollBar* sampleRateSpinner = nullptr;   // sample rate spinner
    QLabel* inputCaption = nullptr;            // input caption
    QLabel* outputCaption = nullptr;           // output caption
    QLabel* qualityHeading = nullptr;          // quality heading
    QLabel* videoQualityCaption = nullptr;     // video quality caption
    QLabel* videoQualityValue = nullptr;       // video quality position
    QLabel* cornerLabel = nullptr;             // corner label: a double click exports the sources
    QLabel* outputSizeLabel = nullptr;         // output size
    QLabel* sizeEstimateLabel = nullptr;       // size estimate
    QLabel* brightnessValue = nullptr;         // brightness position
    QLabel* saturationCaption = nullptr;       // saturation caption
    QLabel* advancedHeading = nullptr;         // advanced options heading
    QLabel* audioQualityCaption = nullptr;     // audio quality caption
    QLabel* audioQualityValue = nullptr;       // audio quality position
    QLabel* durationLabel = nullptr;           // input duration
    QLabel* resolutionLabel = nullptr;         // resolution choice
    QLabel* brightnessCaption = nullptr;       // brightness caption
    QLabel* taskListHeading = nullptr;         // task list heading
    QLabel* volumeValue = nullptr;             // volume position
    QLabel* volumeCaption = nullptr;           // volume caption
    QLabel* saturationValue = nullptr;         // saturation distance from neutral
    QLabel* toolsHeading = nullptr;            // tools heading
    QLabel* contrastCaption = nullptr;         // contrast caption
    QLabel* contrastValue = nullptr;           // contrast position
    QLabel* deviceCaption = nullptr;           // device caption
    QLabel* orientationCaption = nullptr;      // orientation caption
    QLabel* saturationSign = nullptr;          // saturation sign
    QLabel* audioPanelLink = nullptr;          // audio panel link
    QLabel* sampleRateUnit = nullptr;          // sample rate unit
    QLabel* bitrateUnit = nullptr;             // bit rate unit
    QLabel* resolutionHint = nullptr;          // resolution hint
    QLabel* deviceLink = nullptr;
    QLabel* sampleRateValue = nullptr;          // sample rate
    QLabel* audioBitrateValue = nullptr;        // audio bit rate
    QLabel* channelsValue = nullptr;            // "Mono" / "Stereo"
    QLineEdit* frameRateEdit = nullptr;         // frame rate
    QLineEdit* inputsEdit = nullptr;            // shows the chosen inputs
    QLineEdit* outputNamesEdit = nullptr;       // shows the output names
    QListView* taskList = nullptr;              // the task list
    QPushButton* browseInputButton = nullptr;   // browse for the input
    QPushButton* encodeNowButton = nullptr;     // encode now
    QPushButton* browseOutputButton = nullptr;  // browse for the output
    QPushButton* addButton = nullptr;           // add to the list
    QPushButton* encodeAllButton = nullptr;     // encode all
    QPushButton* exitButton = nullptr;          // exit
    QPushButton* resizeButton = nullptr;        // resize
    QPushButton* openListButton = nullptr;      // open a task list
    QPushButton* deleteTaskButton = nullptr;    // delete the selected task
    QPushButton* clearListButton = nullptr;     // clear the task list
    QPushButton* saveListButton = nullptr;      // save the task list
    QPushButton* cutButton = nullptr;           // cut
    QPushButton* resyncButton = nullptr;        // resynchronise
    QPushButton* playOutputButton = nullptr;    // play an encoded file
    QPushButton* advancedButton = nullptr;      // advanced options / task list
    QPushButton* helpButton = nullptr;          // help
    QPushButton* previewButton = nullptr;       // preview
    QPushButton* inputInfoButton = nullptr;     // input information
    QPushButton* loadSettingsButton = nullptr;  // load settings
    QPushButton* saveSettingsButton = nullptr;  // save settings
    QPushButton* subtitlesButton = nullptr;     // subtitles
    QPushButton* donateButton = nullptr;        // donation
    QCheckBox* twoPassBox = nullptr;            // two-pass
    QCheckBox* fixedRateBox = nullptr;          // fixed frame rate
    QCheckBox* noAudioBox = nullptr;            // no audio
    QCheckBox* audioCopyBox = nullptr;          // audio copy
    QCheckBox* ivtcBox = nullptr;               // IVTC
    QCheckBox* deinterlaceBox = nullptr;        // deinterlace
    QCheckBox* vhqBox = nullptr;                // VHQ
    QCheckBox* xvidBox = nullptr;               // XviD
    QCheckBox* bFramesBox = nullptr;            // B-frames
    QCheckBox* videoCopyBox = nullptr;          // video copy
    QCheckBox* liveEffectBox = nullptr;         // live effect
    QCheckBox* normaliseBox = nullptr;          // audio normalisation
    QPushButton* rotateLeftButton = nullptr;    // orientation "Gauche"
    QPushButton* noRotationButton = nullptr;    // orientation "Normal"
    QPushButton* rotateRightButton = nullptr;   // orientation "Droite"
    QPushButton* devicePictureButton = nullptr; // device picture
    // The chosen device, always in sight (the task list covers the
    // picture): its picture and name; a click opens the chooser.
    QPushButton* DeviceChoice = nullptr;
    QPushButton* resolutionButton0 = nullptr; // resolution choice 0
    QPushButton* resolutionButton1 = nullptr; // resolution choice 1
    QPushButton* resolutionButton2 = nullptr; // resolution choice 2
    QStatusBar* statusBar = nullptr;
    QLabel* statusPanels[10] = {};          // the ten panels of StatusBar1
    QFrame* inputOutputPanel = nullptr;     // input and output
    QFrame* qualityPanel = nullptr;         // quality
    QFrame* pictureSoundPanel = nullptr;    // picture and sound
    QFrame* toolsPanel = nullptr;           // tools
    QFrame* taskListPanel = nullptr;        // task-list panel
    QFrame* audioPanel = nullptr;           // advanced audio panel
    QScrollArea* taskListScroll = nullptr;  // scroll box of the visible task list
    QFrame* taskButtonsBar = nullptr;       // task buttons bar
    QFrame* deviceBar = nullptr;            // device and advanced options, under sPanel5
    QTimer* taskPanelCloseTimer = nullptr;  // task-list panel closing
    QTimer* taskPanelOpenTimer = nullptr;   // task-list panel opening
    QTimer* audioPanelOpenTimer = nullptr;  // audio panel opening
    QTimer* audioPanelCloseTimer = nullptr; // audio panel closing
    void updateOptionBoxes();
    void updateStatusBar();
    // The option controls as values and back; the rules that move them live
    // in app/options/optionstate.h.
    OptionState OptionsShown() const;
    void ShowOptions(const OptionState& options);
    void ShowSwitches(const TaskSwitches& switches); // the boxes only
    void showAudioQuality();                         // the audio slider's caption and hints
    void connectOptions();                           // wires the option controls
    void saveSettings();
    void restoreSettings();
    void loadSettingsFile(const QString& fileName);
    void videoQualityChanged();
    void brightnessChanged();
    void channelsChanged();
    void audioQualityChanged();
    void volumeChanged();
    void saturationChanged();
    void contrastChanged();
    void audioBitrateChanged();
    void sampleRateChanged();
    void optionBoxClick(QCheckBox* box); // every option box
    void toggleTaskListPanel();
    void toggleAudioPanel();
    // The link shows "<" at the left of the open audio panel, ">" at the
    // right of the folded one.
    void showAudioPanelLink(bool open);
    bool audioPanelOpen = false;
    // The fixed frame rate is on: its field shows, and an analysis leaves
    // the rate typed there.
    bool fixedFrameRateOn = false;
    void closeTaskPanelStep();
    void openTaskPanelStep();
    void openAudioPanelStep();
    void closeAudioPanelStep();
    void showHelp();
    void showInputInfo();
    void loadSettingsAs();
    void saveSettingsAs();
    void openDonation();
    // Shows the orientation and resolution indicators of the device;
    // withPanel: only while the task-list panel is collapsed; texts: also
    // rewrite the resolution labels.
    void showIndicators(bool withPanel, bool texts);
    void showResolution(int choice); // texts and picture of a choice
    // ===== end options =====

    // ===== devices: catalogue and chooser (app/devices) =====
    QTimer* devicePromptTimer = nullptr; // start-up device prompt
    double estimatedMegabytes = 0;       // output size estimate in MB, set by updateSizeEstimate
    void applyDevice(bool show = true);
    void updateSizeEstimate();
    void promptForDevice();
    // Device choice operations, called by the chooser.
    void choosePda();          // "PDA"
    void chooseVgaE800();      // "VGA (e800)"
    void chooseSmartphone();   // "Smartphone"
    void choosePalmTungsten(); // "Palm Tungsten"
    void choosePc();           // "PC"
    void chooseGemsoc();       // "Gemsoc Media Jukebox"
    void chooseIriverH340();   // "iRiver H340"
    void chooseIriverPmp100(); // "iRiver PMP100"
    void chooseHdTv();         // "High Definition TV"
    void chooseHomeCinema();   // "HomeCinema"
    void chooseArchos();       // the Archos family
    void applyArchosModel();
    void nextOrientation();   // orientation
    void chooseResolution0(); // resolution choices
    void chooseResolution1();
    void chooseResolution2();
    void openDeviceChooser(); // device picture: opens the chooser
    void ShowChosenDevice();  // the device caption and DeviceChoice
    void chooseDevice(const QString& name, bool saveFirst);
    // No input or output chosen: a new device starts so, and Add leaves so.
    void clearInput();
    // Loads the orientation and resolution pictures from the workspace
    // (with their rollover pictures).
    void loadIndicatorPictures();
    // ===== end devices =====

    // ===== analysis: probe, input and output selection (app/analysis) =====
    void connectAnalysis();        // wires the input and output controls
    bool analysing = false;        // the input analysis is running
    ProbeRecord lastProbe;         // what the last probe found
    QString audioStream = "0";     // chosen audio stream id; "0" is the default stream
    QString subtitleOptions = " "; // subtitle options for the engine; " " for none
    QString frameRate = "25.000";
    QString inputFourCC = "none"; // input FourCC; "none" when the probe found none
    int probedSeconds = 0;        // probed duration, seconds
    QString dvdTitleBase;         // base path of the title's parts
    int dvdParts = 1;             // number of parts of the DVD title
    QString outputFolder;         // folder of the last output chosen by browsing
    // The probe of one input; fills lastProbe and the track chooser's lists.
    void probeInput(const QString& path);
    // Probes chosen inputs before any field changes: a file the engine does
    // not recognise as a video is refused with a message. The first file's
    // probe is kept for its analysis.
    bool checkInputs(const QStringList& files);
    struct EarlyProbe {
        QString path;
        ProbeOutcome probe;
        ScriptRun run = ScriptRun::Finished;
    };
    std::optional<EarlyProbe> earlyProbe;
    void browseInput();
    // Browse steps after the dialog: takes the chosen input files.
    void ChooseInputs(const QStringList& files);
    void inputChanged();
    void browseOutput();
    // Output browse steps after the dialog: takes the chosen output path.
    void ChooseOutput(const QString& path);
    void outputChanged();
    void frameRateChanged();
    // The frame-rate field holds a rate the engine can use; else a message,
    // and the text stays selected for correction.
    bool checkFrameRate();
    void chooseSubtitles();
    // Subtitle button steps after the file dialog ("" for cancel).
    void ChooseSubtitleFile(const QString& file);
    void listDvdTitle();
    // ===== end analysis =====

    // ===== player (app/player) =====
    void connectPlayer();
    void resizePicture();         // resize
    void cutInput();              // cut
    void preview();               // preview
    void playOutput();            // play an encoded file
    void resynchronise();         // resynchronise
    void openPlayer(bool resize); // the player window in resize or cut mode
    // Plays a file in the playback engine's own window, with these engine
    // options before it, without waiting. False when the player cannot start.
    bool playFile(const QString& file, const QStringList& options = {});
    // Starts the resynchronisation of an encoded file as a run of one job
    // outside the list; its output is checked like a task's.
    bool startResync(const QString& file);
    // Movarin ends while a preview runs: the sample's job stops.
    void stopPreview();
    // The preview is over: the DVD flag it set aside comes back.
    void restorePreviewTasks();
    // ===== end player =====

    // ===== lang: language packs and help (app/lang) =====
    QString languageVersion; // kLanguageVersion once a language has been applied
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
MainWindow* mainWindow();
