// One program per workspace, and a clean close when the session ends.
#pragma once

#include <QObject>
#include <QString>

#include <ctime>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// A job a holder of the workspace started: the file it writes for the user,
// its launcher, when it started, and the name of its job folder and channel
// ("" for a job that runs alone).
struct HeldJob {
    std::string output;
    pid_t launcher = 0;
    std::time_t start = 0;
    std::string name;
};

// The lock file inside the workspace: the programs sharing a workspace
// exclude each other, and a running job's chain (which inherits the lock)
// holds it until its last line, whether or not its starter still lives.
// The file names its holder, so that a refusal can say who holds it.
class WorkspaceLock {
public:
    // workspace with its trailing "/".
    explicit WorkspaceLock(std::string workspace);
    ~WorkspaceLock();
    WorkspaceLock(const WorkspaceLock&) = delete;
    WorkspaceLock& operator=(const WorkspaceLock&) = delete;

    // What the lock file says about the one holding it.
    struct Holder {
        std::string program; // "Movarin", "movarin-cli"
        pid_t pid = 0;
        bool programAlive = false; // that program still runs
        std::string jobOutput;     // the first running job's output, when one was started
        pid_t launcher = 0;        // its launcher
        std::time_t jobStart = 0;
        std::vector<HeldJob> jobs; // every running job, in list order
    };
    enum class State { Taken, HeldByProgram, HeldByJob, Unusable };

    // Takes the lock for program (this process). Otherwise tells who holds it.
    State tryLock(const std::string& program);
    bool held() const { return fd_ >= 0; }
    // The descriptor a launched job inherits to hold the lock with us.
    int descriptor() const { return fd_; }
    // Names the jobs this holder has started (or none), for those refused
    // and for the program that follows them after a crash.
    void describeJobs(const std::vector<HeldJob>& jobs);
    void describeJob(const std::string& output, pid_t launcher, std::time_t start);
    void clearJob();
    // The holder as the file names it (read again at each call).
    Holder holder() const;
    // The refusal for a program that finds the workspace held.
    std::string refusal() const;
    const std::string& path() const { return path_; }

    // The lock this process holds, if any.
    static WorkspaceLock* Current();

private:
    void writeHolder();
    std::string workspace_;
    std::string path_;
    std::string program_;
    std::vector<HeldJob> jobs_;
    int fd_ = -1;
};

// Turns SIGTERM and SIGINT into a call of handler on the event loop (the
// handler itself runs in no signal context), through a self-pipe.
class CloseOnSignals : public QObject {
    Q_OBJECT

public:
    explicit CloseOnSignals(std::function<void()> handler, QObject* parent = nullptr);
    ~CloseOnSignals() override;

private:
    void readSignal();
    std::function<void()> handler_;
    class QSocketNotifier* notifier_ = nullptr;
};
