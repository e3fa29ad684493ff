#include "runqueue.h"

#include "app/frame/instance.h"
#include "app/jobs/taskpaths.h"
#include "app/jobs/taskrecord.h"
#include "app/monitor/jobstop.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/registry.h"

#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The processes that do a job's work; the launcher and the interpreter
// ("mencodersh") only start them.
bool WorkProcess(const ProcessInfo& p) {
    return (p.name.find("mencoder") != std::string::npos && p.name != "mencodersh") ||
           p.name == "cat";
}

long long SizeOf(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size)
                                                           : -1;
}

} // namespace

std::string PersistenceFile(const std::string& workspace) {
    return workspace + "movarinTaches.txt";
}

bool ApplyJobPriority(const std::string& workspace, PriorityClass priority) {
    bool found = false, all = true;
    for (const ProcessInfo& p : ProcessSnapshot()) {
        if (!WorkProcess(p) || !IsWorkspaceProcess(p, workspace))
            continue;
        found = true;
        if (!SetProcessPriority(p.pid, priority))
            all = false;
    }
    return found && all;
}

RunQueue::RunQueue(QObject* parent) : QObject(parent) {
    timer_ = new QTimer(this);
    timer_->setInterval(2400);
    connect(timer_, &QTimer::timeout, this, &RunQueue::poll);
}

RunQueue::~RunQueue() {
    unwatchLauncher();
}

void RunQueue::setWorkspace(const std::string& workspace) {
    workspace_ = workspace;
}

void RunQueue::setSettingsProvider(std::function<BuildSettings()> provider) {
    settings_ = std::move(provider);
}

void RunQueue::setPriority(PriorityClass priority) {
    priority_ = priority;
    tracker_.mettreEnIdle = true;
}

void RunQueue::savePersistence(const std::vector<std::string>& records) {
    // A list that cannot be kept only costs the resume offer; the run goes on.
    if (!SaveTaskList(PersistenceFile(workspace_), records, nullptr))
        DeleteFileIfExists(PersistenceFile(workspace_));
}

bool RunQueue::prepare(std::vector<std::string>& records, std::string* error) {
    DeleteFileIfExists(PersistenceFile(workspace_));
    for (const char* log : {"1.txt", "2.txt"})
        if (!WriteWholeFile(workspace_ + log, "", error, Durability::Scratch))
            return false;
    if (records.empty())
        return true;
    if (!ApplyWeights(records, error))
        return false;
    savePersistence(records);
    return true;
}

void RunQueue::begin(std::vector<std::string> records) {
    halt();
    records_ = std::move(records);
    single_ = false;
    outcomes_.clear();
    tracker_.reset();
    job_ = Job{};
    stopped_ = false;
    active_ = true;
    Registry reg;
    if (auto limit = reg.getDword(RegRoot::HKCU, kSettingsKey, "StallSeconds"); limit && *limit > 0)
        stallSeconds_ = *limit;
    reg.deleteValue(RegRoot::HKCU, kSettingsKey, "NumEtape");
    reg.deleteValue(RegRoot::HKCU, kSettingsKey, "Stopper");
}

bool RunQueue::launch(std::string* reason) {
    const std::string record = records_.front();
    const BuildSettings settings = settings_ ? settings_() : BuildSettings{};
    EngineJob engine;
    if (!BuildEngineJob(record, settings, &engine, reason))
        return false;
    // A job whose output is one of its inputs would destroy it: it fails
    // before anything is deleted.
    if (!CheckJobFiles(engine, settings.device, reason))
        return false;
    DeleteFileIfExists(engine.fich);
    savePersistence(records_);

    const JobScript js = MakeJobScript(engine, settings.device, preview_);
    if (!startJob(js.lines, LauncherArguments(engine), js.finalOutput, reason))
        return false;
    job_.record = record;
    job_.engine = engine;
    job_.rewriteInput = js.rewrite ? engine.fich : std::string();
    // The input is identified while the engine starts, not after the job.
    job_.inputIdentity = IdentifyMediaLater(workspace_, ExpectationSource(engine), false);
    records_.erase(records_.begin());
    emit taskLaunched(engine, js.finalOutput);
    return true;
}

bool RunQueue::startJob(const std::vector<std::string>& script,
                        const std::vector<std::string>& arguments, const std::string& output,
                        std::string* reason) {
    // The previous script may still be held for a moment by its interpreter.
    const std::string scriptFile = workspace_ + "temp.bat";
    DeleteFileIfExists(scriptFile);
    for (int tries = 0; FileExists(scriptFile); ++tries) {
        if (tries == 37) {
            *reason = "unable to delete temporary file " + scriptFile;
            return false;
        }
        DeleteFileIfExists(scriptFile);
        QThread::msleep(360);
    }
    std::string error;
    if (!SaveToOEMFile(script, scriptFile, &error)) {
        *reason = "the job script cannot be written: " + error;
        return false;
    }
    // No value of the previous job may show as this one's.
    Registry reg;
    for (const char* value : {"MencoderPos", "MencoderSize", "MencoderTrem", "MencoderSpeed"})
        reg.deleteValue(RegRoot::HKCU, "", value);

    const std::time_t start = std::time(nullptr);
    WorkspaceLock* lock = WorkspaceLock::Current();
    const pid_t launcher = StartDetached(workspace_ + "Stagor", arguments, workspace_, &error,
                                         lock ? lock->descriptor() : -1);
    if (launcher <= 0) {
        *reason = "the launcher cannot start: " + error;
        return false;
    }
    if (lock)
        lock->describeJob(output, launcher, start);
    job_ = Job{};
    job_.running = true;
    job_.output = output;
    job_.start = start;
    job_.launcher = launcher;
    job_.lastMotion = std::chrono::steady_clock::now();
    watchLauncher(launcher);
    tracker_.mettreEnIdle = true;
    return true;
}

bool RunQueue::launchSingle(const SingleJob& single, std::string* reason) {
    single_ = true;
    active_ = true;
    // A job that cannot start is a failed task; the run then ends at once.
    auto failed = [&] {
        TaskOutcome outcome;
        outcome.output = single.output;
        outcome.reason = *reason;
        outcomes_.push_back(outcome);
        emit taskEnded(outcome);
        return false;
    };
    for (const std::string& input : single.inputs) {
        if (SameFile(single.output, input)) {
            *reason = PathProblemMessage({PathProblem::OutputIsInput, single.output, input});
            return failed();
        }
    }
    if (!startJob(single.script, single.launcherArguments, single.output, reason))
        return failed();
    OutputExpectation expected;
    expected.output = single.output;
    expected.jobStart = job_.start;
    job_.expectation = expected;
    if (!single.inputs.empty())
        job_.inputIdentity = IdentifyMediaLater(workspace_, single.inputs.front(), false);
    emit taskLaunched(EngineJob{}, single.output);
    return true;
}

bool RunQueue::launchNext() {
    while (active_ && !single_ && !records_.empty()) {
        std::string reason;
        if (launch(&reason))
            return true;
        TaskOutcome failed;
        failed.output = UnescapePath(RecordField(records_.front(), 2));
        failed.reason = reason;
        records_.erase(records_.begin());
        outcomes_.push_back(failed);
        emit taskEnded(failed);
    }
    return false;
}

void RunQueue::follow() {
    if (!active_)
        return;
    polling_ = true;
    // With no job started, the end comes at once, on the event loop.
    if (!job_.running)
        QTimer::singleShot(0, this, &RunQueue::poll);
    else
        timer_->start();
}

bool RunQueue::start(std::vector<std::string> records, std::string* error) {
    if (!prepare(records, error))
        return false;
    begin(std::move(records));
    launchNext();
    follow();
    return true;
}

bool RunQueue::followForeign(const std::string& output, pid_t launcher, std::time_t jobStart) {
    begin({});
    const auto saved = LoadTaskList(PersistenceFile(workspace_));
    job_.running = true;
    job_.foreign = true;
    job_.output = output;
    job_.start = jobStart;
    job_.launcher = launcher;
    job_.lastMotion = std::chrono::steady_clock::now();
    if (saved && !saved->empty()) {
        job_.record = saved->front();
        const BuildSettings settings = settings_ ? settings_() : BuildSettings{};
        // The reason goes unused: a record that does not build is only
        // dropped, and the output is then checked as written or not.
        if (!BuildEngineJob(job_.record, settings, &job_.engine, nullptr))
            job_.record.clear();
    }
    watchLauncher(launcher);
    polling_ = true;
    timer_->start();
    return true;
}

void RunQueue::watchLauncher(pid_t pid) {
    unwatchLauncher();
    launcherFd_ = OpenProcessHandle(pid);
    if (launcherFd_ < 0) {
        // Gone already (or no handle to wait on): the next step finds out.
        job_.launcherGone = !ProcessAlive(pid);
        return;
    }
    launcherWatch_ = new QSocketNotifier(launcherFd_, QSocketNotifier::Read, this);
    connect(launcherWatch_, &QSocketNotifier::activated, this, [this] {
        unwatchLauncher();
        job_.launcherGone = true;
        // The job's end is taken at once, not at the next tick.
        if (polling_)
            poll();
    });
}

void RunQueue::unwatchLauncher() {
    if (launcherWatch_) {
        launcherWatch_->setEnabled(false);
        launcherWatch_->deleteLater();
        launcherWatch_ = nullptr;
    }
    if (launcherFd_ >= 0) {
        ::close(launcherFd_);
        launcherFd_ = -1;
    }
}

bool RunQueue::stalled() {
    if (!job_.running || stallSeconds_ <= 0)
        return false;
    const long long size = std::max(SizeOf(job_.engine.fich), SizeOf(job_.output));
    const int position = tracker_.progress;
    const int state = tracker_.Jeune;
    const auto now = std::chrono::steady_clock::now();
    if (size != job_.lastSize || position != job_.lastPosition || state != job_.lastState) {
        job_.lastSize = size;
        job_.lastPosition = position;
        job_.lastState = state;
        job_.lastMotion = now;
        return false;
    }
    return now - job_.lastMotion >= std::chrono::seconds(stallSeconds_);
}

void RunQueue::poll() {
    if (!active_)
        return;
    timer_->stop();
    if (!job_.running && !launchNext()) {
        endRun(false);
        return;
    }
    Registry reg;
    ProgressTracker::Step step = tracker_.poll(reg);
    if (tracker_.mettreEnIdle)
        tracker_.mettreEnIdle = !ApplyJobPriority(workspace_, priority_);

    bool ended = step.taskFinished;
    std::string failure;
    if (!ended && job_.launcherGone) {
        // The launcher ends only after the script's last line: without the
        // end step, the job broke off.
        Registry again;
        ended = true;
        if (!tracker_.poll(again).taskFinished)
            failure = "the job ended before its last step (see the report)";
    }
    if (!ended && stalled()) {
        EndRunProcesses(workspace_, 2000);
        ended = true;
        failure = "the engine made no progress for " + std::to_string(stallSeconds_) +
                  " seconds; the job was ended";
    }
    if (ended) {
        finishTask(failure);
        tracker_.modeogg = 0;
        // What this step read belongs to the job that ended.
        step.speed.reset();
        step.size.reset();
        if (!launchNext()) {
            endRun(false);
            return;
        }
    }
    emit stepped(step);
    if (active_ && polling_) {
        timer_->setInterval(step.timer1Interval);
        timer_->start();
    }
}

void RunQueue::finishTask(const std::string& failure) {
    unwatchLauncher();
    TaskOutcome outcome;
    outcome.output = job_.output;
    outcome.reason = failure;
    if (outcome.reason.empty()) {
        std::optional<MediaIdentity> input;
        if (job_.inputIdentity.valid())
            input = job_.inputIdentity.get();
        else if (!job_.expectation && !job_.record.empty())
            input = IdentifyMedia(workspace_, ExpectationSource(job_.engine), false);
        OutputExpectation expected;
        if (job_.expectation) {
            expected = *job_.expectation;
            if (input) {
                expected.audio = input->audio;
                expected.seconds = input->seconds;
            }
        } else if (job_.record.empty()) {
            expected = OutputExpectation{job_.output, job_.start, false, -1};
        } else {
            expected = ExpectOutput(job_.record, job_.engine, job_.output, job_.start, input);
        }
        outcome.reason = CheckOutput(workspace_, expected);
    }
    outcome.written = outcome.reason.empty();
    if (job_.foreign) {
        // The followed task is over: the starter's list keeps the others.
        auto saved = LoadTaskList(PersistenceFile(workspace_));
        if (saved && !saved->empty())
            saved->erase(saved->begin());
        if (saved && !saved->empty())
            savePersistence(*saved);
        else
            DeleteFileIfExists(PersistenceFile(workspace_));
    }
    const bool foreign = job_.foreign;
    job_ = Job{};
    job_.foreign = foreign;
    if (WorkspaceLock* lock = WorkspaceLock::Current())
        lock->clearJob();
    outcomes_.push_back(outcome);
    emit taskEnded(outcome);
}

void RunQueue::endRun(bool stopped) {
    timer_->stop();
    unwatchLauncher();
    const bool foreign = job_.foreign;
    job_ = Job{};
    active_ = false;
    polling_ = false;
    stopped_ = stopped;
    if (!stopped && !foreign)
        DeleteFileIfExists(PersistenceFile(workspace_));
    emit runEnded(stopped);
}

void RunQueue::stop() {
    RequestStop();
    timer_->stop();
    unwatchLauncher();
    EndRunProcesses(workspace_, 2000);
    if (WorkspaceLock* lock = WorkspaceLock::Current())
        lock->clearJob();
    if (active_)
        endRun(true);
    stopped_ = true;
}

void RunQueue::halt() {
    timer_->stop();
    unwatchLauncher();
    polling_ = false;
    active_ = false;
}
