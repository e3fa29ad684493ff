// The run of a task list, once for the window and movarin-cli: it owns the
// records of the run, builds and starts each job, follows the progress
// channel, notices the launcher's end at once, checks each task's output
// and reports steps, task outcomes and the end through signals. The
// progress and completion windows only draw what it reports.
#pragma once

#include "app/frame/instance.h"
#include "app/jobs/commandbuilder.h"
#include "app/jobs/jobscript.h"
#include "app/jobs/segments.h"
#include "app/monitor/outputcheck.h"
#include "app/monitor/progresschannel.h"
#include "app/monitor/report.h"
#include "platform/processes.h"

#include <QObject>

#include <algorithm>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

// Applies the class to the processes that do a job's work (engine and
// joiner) in the workspace. The launcher and the interpreter keep the
// starter's value, so each later pass starts from it: an unprivileged user
// who chose Idle can still go back to Normal from the next pass. False
// while some process refused or none runs yet.
bool ApplyJobPriority(const std::string& workspace, PriorityClass priority);

// The processors this process may run on (at least 1): the default number
// of tasks run side by side.
int UsableProcessors();
// The most tasks a run puts side by side.
inline constexpr int kMaxCoresToUse = 64;
// The settings value "CoresToUse" when it is 1 to kMaxCoresToUse, else
// UsableProcessors() (at most kMaxCoresToUse).
int CoresToUse();

// The list of a run kept in the workspace until the run ends: a crash
// leaves it for the resume offer at the next start.
std::string PersistenceFile(const std::string& workspace);

class RunQueue : public QObject {
    Q_OBJECT

public:
    explicit RunQueue(QObject* parent = nullptr);
    ~RunQueue() override;

    // The workspace, with its trailing "/".
    void setWorkspace(const std::string& workspace);
    const std::string& workspace() const { return workspace_; }
    // What a job takes from outside its record (device, font...), asked
    // when each job is built.
    void setSettingsProvider(std::function<BuildSettings()> provider);
    // A preview run: no container rewrite, no final delete line.
    void setPreview(bool preview) { preview_ = preview; }
    // How long the engine's position and the output's size may stand still
    // before the job is ended as failed.
    void setStallSeconds(int seconds) { stallSeconds_ = seconds; }
    void setPriority(PriorityClass priority);
    PriorityClass priority() const { return priority_; }
    // How many tasks of a list run at once (at least 1). A run of one task
    // at a time keeps the workspace's own job script, logs and channel;
    // tasks side by side each get a job folder and channel of their own.
    void setJobs(int jobs) { jobs_ = std::max(1, jobs); }
    int jobs() const { return jobs_; }

    // "Encode all" steps before the run starts: logs emptied, weights,
    // persistence file. Fails (records unchanged) when a weight is bad.
    [[nodiscard]] Status prepare(std::vector<std::string>& records);
    // Run start: progress, outcomes and stage values back to nothing.
    void begin(std::vector<std::string> records);
    // Builds and starts the jobs of the first records while a place is
    // free; each leaves the list. A record whose job cannot start becomes a
    // failed task and the next one is tried. False when no job runs.
    bool launchNext();
    // Polling begins.
    void follow();
    // prepare, begin, launchNext and follow.
    [[nodiscard]] Status start(std::vector<std::string> records);
    // One job outside the task list (the resynchronisation of an encoded
    // file), after begin: its script and launcher arguments are given, it
    // must leave its inputs alone, and its output is checked as a task's
    // is (a video as long as the input, with audio when the input has it).
    // The records stay for a later run. A job that cannot start is a failed
    // task (failing with the reason); the run then ends at its first step.
    struct SingleJob {
        std::vector<std::string> script;
        std::vector<std::string> launcherArguments;
        std::vector<std::string> inputs;
        std::string output;
    };
    [[nodiscard]] Status launchSingle(const SingleJob& single);
    // False while the run is a single job outside the list.
    bool runsList() const { return !single_; }
    // Follows the jobs that another program started (its starter is gone),
    // each as its starter would have: progress, check, its output put in
    // place, its outcome. Their records leave the persistence file as they
    // end; the tasks that were waiting stay there for the resume offer.
    bool followForeign(const std::vector<HeldJob>& jobs);
    // One polling step.
    void poll();
    // The stop button: the job's processes end, the list stays for resuming.
    void stop();
    // Timers off; the job, if any, goes on by itself.
    void halt();

    QTimer* pollTimer() const { return timer_; }
    // The run's progress: the job's own with one task at a time, the
    // run's total over the tasks side by side otherwise.
    ProgressTracker& tracker() { return tracker_; }
    const std::vector<std::string>& records() const { return records_; }
    // In list order, whatever order the tasks ended in.
    const std::vector<TaskOutcome>& outcomes() const { return outcomes_; }
    bool active() const { return active_; }
    bool jobRunning() const { return !running_.empty(); }
    bool stoppedByUser() const { return stopped_; }
    // The name of the running task's output (the file the device gets);
    // the first in list order when several run.
    const std::string& currentOutput() const;
    // What each running task shows, in list order.
    struct RunningTask {
        std::string output;
        std::string stage;
        int percent = 0;
    };
    std::vector<RunningTask> runningTasks() const;
    // True while this run puts tasks side by side.
    bool sideBySide() const { return sideBySide_; }

signals:
    // A job was started for the first record, which left the list.
    void taskLaunched(const EngineJob& job, const std::string& output);
    // A task ended: written, or failed with its reason.
    void taskEnded(const TaskOutcome& outcome);
    // One polling step was made; the tracker holds the progress.
    void stepped(const ProgressTracker::Step& step);
    // The run is over (stopped: by the user).
    void runEnded(bool stopped);

private:
    // A task encoded in segments: its pieces and audio run as jobs side by
    // side, then one job joins them into the output.
    struct Segmented {
        std::string record;
        EngineJob engine;
        std::string output; // the file the device gets
        int index = 0;
        int share = 0;
        SegmentFiles files;
        std::optional<MediaIdentity> input;
        std::vector<int> progress; // each video piece's, hundredths
        int joinProgress = 0;
        bool joining = false;
        int pending = 0;     // pieces still running
        std::string failure; // the first piece's failure
    };
    struct Job {
        bool running = false;
        int index = 0; // place in the list the run began with
        int share = 0; // the task's part of the run, in percent
        std::string record;
        EngineJob engine;
        std::string output;    // the file the device gets
        PartialFiles partials; // where the job writes until its output passed
        std::string written;   // the partial file that becomes output
        std::time_t start = 0;
        pid_t launcher = 0;
        bool launcherGone = false;
        bool endSeen = false; // the script's last stage call came
        bool foreign = false;
        std::string saved; // a followed job's line in the persistence file
        // Set when the check does not come from the record.
        std::optional<OutputExpectation> expectation;
        // The input's identity, taken while the job runs.
        std::future<std::optional<MediaIdentity>> inputIdentity;
        long long lastSize = -1;
        int lastPosition = -1;
        int lastState = -1;
        std::chrono::steady_clock::time_point lastMotion;
        // Its folder and channel; the run's own tracker for a lone job.
        JobChannel channel = JobChannelNamed("");
        ProgressTracker ownTracker;
        ProgressTracker* tracker = nullptr;
        QSocketNotifier* launcherWatch = nullptr;
        int launcherFd = -1;
        // Set for every job of a segmented task; piece: the video piece's
        // number, the pieces' count for the audio, -1 for the join.
        std::shared_ptr<Segmented> group;
        int piece = -1;
    };
    // Starts the record's task in segments when the rule says so; false
    // when it runs in one piece.
    Result<bool> launchSegmented(const std::string& record, const BuildSettings& settings);
    Status startJoin(const std::shared_ptr<Segmented>& group);
    void finishPiece(Job& job, const std::string& failure);
    // The task's progress, hundredths: the pieces' mean, then the join.
    static int groupProgress(const Segmented& group);
    static void removeGroupFiles(const Segmented& group);
    Status launch();
    // Writes the job script and starts the launcher; makes the new job.
    Status startJob(const std::vector<std::string>& script,
                    const std::vector<std::string>& arguments, const std::string& output,
                    const JobChannel& channel, const std::string& editList = "");
    void watchLauncher(Job& job);
    void unwatchLauncher(Job& job);
    void unwatchAll();
    // Polls one job; true when it ended (then it is finished and gone).
    bool pollJob(Job& job, ProgressTracker::Step& step);
    void finishTask(Job& job, const std::string& failure);
    // The verdict of the job that ended, and its output put in place.
    std::string verdict(Job& job, const std::string& failure);
    void removePartials(const Job& job);
    // A job folder's logs and script joined to the workspace's (the report
    // reads those), then the folder removed.
    void collectJobFolder(const Job& job);
    void recordOutcome(int index, const TaskOutcome& outcome);
    void endRun(bool stopped);
    bool stalled(Job& job);
    void savePersistence(const std::vector<std::string>& records);
    // The running records in list order, then the ones waiting.
    std::vector<std::string> unfinishedRecords() const;
    // A free job name for a task side by side ("1", "2"...).
    JobChannel freeChannel() const;
    void describeToLock();
    void sumUp(ProgressTracker::Step& step);

    std::string workspace_;
    std::function<BuildSettings()> settings_;
    bool preview_ = false;
    bool single_ = false;
    int stallSeconds_ = 300;
    PriorityClass priority_ = PriorityClass::Idle;
    std::vector<std::string> records_;
    std::vector<TaskOutcome> outcomes_;
    ProgressTracker tracker_;
    std::vector<std::unique_ptr<Job>> running_; // in list order
    std::vector<int> outcomeIndex_;             // list place of each outcome
    std::vector<int> shares_;                   // the waiting records' parts
    int jobs_ = 1;
    bool sideBySide_ = false;
    int nextIndex_ = 0;
    int doneHundredths_ = 0; // the finished tasks' part of the run
    bool foreign_ = false;
    bool active_ = false;
    bool stopped_ = false;
    bool polling_ = false;
    QTimer* timer_ = nullptr;
};
