// Core: the playback engine in slave mode, drawing into a native window of
// the player window. It starts the engine with a fixed argument list, sends
// it one-line commands on its standard input, reads its output line by line
// and turns the position answers into the window's position and time label.
// At most one engine runs at a time. No widgets: the window is reached
// through PlayerView.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// What the engine needs from the main window at each start.
struct PlayerSettings {
    QString workspace; // holds "mplayer"; trailing "/"
    int volume = 0;    // 0..360, as the volume label shows it
    bool normalize = false;
    bool liveEffect = false;
    bool noAudio = false;
    QString audioId = "0"; // "0": the engine's default stream
    quintptr window = 0;   // native window the engine draws into
};

// The engine's arguments: the player's fixed options, the audio options
// (Params) and the media, each file one argument.
QStringList EngineArguments(const PlayerSettings& settings, const QStringList& media);
// The audio part of those arguments.
QStringList AudioParams(const PlayerSettings& settings);

// The received bytes that do not form a whole line yet. feed() takes one
// read (cut at its first zero byte) and gives the lines it completes.
class LineSplitter {
public:
    QStringList feed(QByteArray chunk);
    void clear() { data_.clear(); }

private:
    QByteArray data_;
};

// The input being played, as the answers are read.
struct PlayedInput {
    QString path;             // the main window's input path
    long long duration = 0;   // whole seconds
    long long timeShift = -1; // the first time answer; -1 until it came
};

// What one line of engine output does.
struct LineEffect {
    enum Kind { Nothing, Percent, Time, Playing } kind = Nothing;
    int percent = 0;           // Percent: the valid answer
    bool showPosition = false; // position and label change
    long long position = 0;
    QString label;
    bool setTimeShift = false; // Time: the first answer becomes the reference
    long long timeShift = 0;
};
LineEffect InterpretLine(const QString& line, const PlayedInput& input);

// The window side of the engine.
class PlayerView {
public:
    virtual ~PlayerView() = default;
    virtual void SetupStart() = 0;
    virtual void SetupPlay() = 0;
    virtual void SetupStop() = 0;
    virtual void UpdateSeekBar() = 0;
    // The position in whole seconds and its time label.
    virtual void ShowPosition(long long position, const QString& label) = 0;
    // The input being played; the view keeps the time reference.
    virtual PlayedInput Input() = 0;
    virtual void SetTimeShift(long long shift) = 0;
};

class Core : public QObject {
    Q_OBJECT

public:
    explicit Core(PlayerView* view, QObject* parent = nullptr);
    ~Core() override;

    // The media of the next start: one or several files. Empty: nothing to play.
    QStringList MediaURL;
    int PercentPos = 0;
    PlayerSettings Settings;

    // Starts the engine on MediaURL unless one runs or there is no media.
    void Start();
    // One command line to the engine; dropped when none runs.
    void SendCommand(const QString& command);
    // "quit" first (once per start, waiting up to 1000 ms), then a kill.
    void ForceStop();
    // Kills the engine at once.
    void Terminate();
    // True from the start until the end of the engine has been handled.
    bool Running() const { return process_ != nullptr; }
    // The engine's process id, 0 when none runs.
    qint64 ProcessId() const;

private:
    void Process();
    void ClientDone();
    void HandleInputLine(const QString& line);

    PlayerView* view_;
    QProcess* process_ = nullptr;
    LineSplitter splitter_;
    bool firstChance_ = false;
};
