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
    // ===== end jobs =====

    // ===== monitor: progress and completion (app/monitor) =====
    // ===== end monitor =====

    // ===== options: settings and option controls (app/options) =====
    // Creates every control of the window and lays it out.
    void createControls();
    // ===== end options =====

    // ===== devices: catalogue and chooser (app/devices) =====
    // ===== end devices =====

    // ===== analysis: probe, input and output selection (app/analysis) =====
    // ===== end analysis =====

    // ===== player (app/player) =====
    // ===== end player =====

    // ===== lang: language packs and help (app/lang) =====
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
