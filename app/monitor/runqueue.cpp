#include "runqueue.h"

#include "app/frame/instance.h"
#include "app/jobs/taskpaths.h"
#include "app/jobs/taskrecord.h"
#include "app/monitor/jobstop.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/registry.h"
#include "platform/system.h"

#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <sched.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The processes that do a job's work; the launcher and the interpreter
// ("mencodersh") only start them.
bool WorkProcess(const ProcessInfo& p) {
    return (p.name.find("mencoder") != std::string::npos && p.name != "mencodersh") ||
           p.name == "cat";
}

// Below this the disk counts as full.
constexpr long long kFullDiskMiB = 2;

long long SizeOf(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size)
                                                           : -1;
}

// The record with another progress weight (its sixth field).
std::string WithWeight(const std::string& record, int weight) {
    std::string five;
    for (int f = 1; f <= 5; ++f)
        five += (f > 1 ? "," : "") + RecordField(record, f);
    return five + "," + std::to_string(weight);
}

// Each record's part of the run from the cumulative weights the run's
// start gave them; evenly shared when they carry none.
std::vector<int> Shares(const std::vector<std::string>& records) {
    std::vector<int> shares;
    long long previous = 0;
    bool weighted = true;
    for (const std::string& record : records) {
        const auto w = ParseIntField(RecordField(record, 6));
        if (!w || *w < previous || *w > 100) {
            weighted = false;
            break;
        }
        shares.push_back(static_cast<int>(*w - previous));
        previous = *w;
    }
    if (!weighted || previous != 100) {
        shares.assign(records.size(), 0);
        for (std::size_t k = 0; k < records.size(); ++k)
            shares[k] = static_cast<int>((k + 1) * 100 / records.size() - k * 100 / records.size());
    }
    return shares;
}

// A job folder of the workspace: made when missing, refused when it is a
// link or anything but a folder of ours.
Status MakeJobFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return Fail("the job folder " + path + " cannot be made");
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return Fail("the job folder " + path + " is not a folder of this user");
    return {};
}

} // namespace

int UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
}

int CoresToUse() {
    if (auto n = Registry().getDword(RegRoot::HKCU, kSettingsKey, "CoresToUse");
        n && *n >= 1 && *n <= kMaxCoresToUse)
        return *n;
    return std::min(UsableProcessors(), kMaxCoresToUse);
}

std::string PersistenceFile(const std::string& workspace) {
    return workspace + kTaskListFile;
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
    unwatchAll();
}

void RunQueue::setWorkspace(const std::string& workspace) {
    workspace_ = workspace;
}

void RunQueue::setSettingsProvider(std::function<BuildSettings()> provider) {
    settings_ = std::move(provider);
}

void RunQueue::setPriority(PriorityClass priority) {
    priority_ = priority;
    tracker_.lowerPriority = true;
}

const std::string& RunQueue::currentOutput() const {
    static const std::string none;
    return running_.empty() ? none : running_.front()->output;
}

std::vector<RunQueue::RunningTask> RunQueue::runningTasks() const {
    std::vector<RunningTask> tasks;
    std::set<const Segmented*> shown;
    for (const auto& job : running_) {
        if (!job->group)
            tasks.push_back({job->output, job->tracker->stageCaption, job->tracker->gauge});
        else if (shown.insert(job->group.get()).second)
            // A task in segments shows as one, as far as it has gone as a whole.
            tasks.push_back(
                {job->output, job->tracker->stageCaption, groupProgress(*job->group) / 100});
    }
    return tasks;
}

void RunQueue::savePersistence(const std::vector<std::string>& records) {
    // A list that cannot be kept only costs the resume offer; the run goes
    // on. Renamed into place whole, it outlives a crash of the program; not
    // synced, since a sync per task waits on the disk's journal, which every
    // run of the machine shares.
    if (!SaveTaskList(PersistenceFile(workspace_), records, Durability::Scratch))
        DeleteFileIfExists(PersistenceFile(workspace_));
}

std::vector<std::string> RunQueue::unfinishedRecords() const {
    std::vector<std::string> records;
    std::set<const Segmented*> listed;
    for (const auto& job : running_) {
        if (job->group) {
            if (listed.insert(job->group.get()).second)
                records.push_back(job->group->record);
        } else if (!job->record.empty()) {
            records.push_back(job->record);
        }
    }
    records.insert(records.end(), records_.begin(), records_.end());
    return records;
}

Status RunQueue::prepare(std::vector<std::string>& records) {
    DeleteFileIfExists(PersistenceFile(workspace_));
    for (const char* log : {"1.txt", "2.txt"})
        if (Status emptied = WriteWholeFile(workspace_ + log, "", Durability::Scratch); !emptied)
            return emptied;
    if (records.empty())
        return {};
    if (Status weighed = ApplyWeights(records); !weighed)
        return weighed;
    savePersistence(records);
    return {};
}

void RunQueue::begin(std::vector<std::string> records) {
    halt();
    running_.clear();
    records_ = std::move(records);
    single_ = false;
    foreign_ = false;
    outcomes_.clear();
    outcomeIndex_.clear();
    tracker_.reset();
    stopped_ = false;
    active_ = true;
    nextIndex_ = 0;
    doneHundredths_ = 0;
    sideBySide_ = jobs_ > 1 && records_.size() > 1;
    shares_ = Shares(records_);
    Registry reg;
    if (auto limit = reg.getDword(RegRoot::HKCU, kSettingsKey, "StallSeconds"); limit && *limit > 0)
        stallSeconds_ = *limit;
    reg.deleteValue(RegRoot::HKCU, kSettingsKey, "NumEtape");
    reg.deleteValue(RegRoot::HKCU, kSettingsKey, "Stopper");
    // Values a crashed run left for jobs side by side mean nothing now.
    if (sideBySide_)
        reg.deleteKey(RegRoot::HKCU, std::string(kSettingsKey) + "\\Jobs");
}

JobChannel RunQueue::freeChannel() const {
    for (int n = 1;; ++n) {
        const JobChannel channel = JobChannelNamed(std::to_string(n));
        if (std::none_of(running_.begin(), running_.end(),
                         [&](const auto& job) { return job->channel.name == channel.name; }))
            return channel;
    }
}

Status RunQueue::launch() {
    const std::string record = records_.front();
    const BuildSettings settings = settings_ ? settings_() : BuildSettings{};
    // With every place free, a long input is cut into segments.
    if (jobs_ >= 2 && running_.empty() && !single_) {
        const Result<bool> segmented = launchSegmented(record, settings);
        if (!segmented)
            return Fail(segmented.error());
        if (*segmented)
            return {};
    }
    // Side by side, each job reports its own progress from 0 to 100; the
    // run's total weighs them by their shares.
    const JobChannel channel = sideBySide_ ? freeChannel() : JobChannelNamed("");
    Result<EngineJob> built =
        BuildEngineJob(sideBySide_ ? WithWeight(record, 100) : record, settings);
    if (!built)
        return Fail(built.error());
    EngineJob engine = std::move(*built);
    if (sideBySide_)
        UseOneEngineThread(engine);
    // A job whose output is one of its inputs would destroy it.
    if (Status kept = CheckJobFiles(engine, settings.device); !kept)
        return kept;
    savePersistence(unfinishedRecords());

    // The engine writes aside; whatever is at the output's name stays until
    // the new file has passed its check.
    const JobScript plain = MakeJobScript(engine, settings.device, preview_);
    Result<PartialFiles> partials = MakePartialFiles(engine, plain);
    if (!partials)
        return Fail("the output cannot be written: " + partials.error());
    const JobScript js = MakeJobScript(engine, settings.device, preview_, *partials,
                                       channel.folder.empty() ? "./" : "../../");
    if (Status started =
            startJob(js.lines, LauncherArguments(engine, channel.name), js.finalOutput, channel);
        !started) {
        for (const std::string& f : {partials->engine, partials->rewrite})
            if (!f.empty())
                ::unlink(f.c_str());
        return started;
    }
    Job& job = *running_.back();
    job.record = record;
    job.engine = engine;
    job.index = nextIndex_++;
    job.share = shares_.empty() ? 0 : shares_.front();
    job.partials = *partials;
    job.written = js.rewrite ? partials->rewrite : partials->engine;
    // The input's length comes from its probe when one ran in this
    // process; else it is identified while the engine starts.
    job.inputIdentity = IdentifyMediaLater(workspace_, ExpectationSource(engine));
    records_.erase(records_.begin());
    if (!shares_.empty())
        shares_.erase(shares_.begin());
    emit taskLaunched(engine, js.finalOutput);
    return {};
}

Status RunQueue::startJob(const std::vector<std::string>& script,
                          const std::vector<std::string>& arguments, const std::string& output,
                          const JobChannel& channel, const std::string& editList) {
    const std::string folder = workspace_ + channel.folder;
    if (!channel.folder.empty()) {
        for (const std::string& made : {workspace_ + "jobs", folder})
            if (Status folderMade = MakeJobFolder(made); !folderMade)
                return folderMade;
        for (const char* log : {"1.txt", "2.txt"})
            if (Status emptied = WriteWholeFile(folder + log, "", Durability::Scratch); !emptied)
                return Fail("the job's log cannot be written: " + emptied.error());
        if (!editList.empty())
            if (Status written =
                    WriteWholeFile(folder + kPieceEditList, editList, Durability::Scratch);
                !written)
                return Fail("the segment's edit list cannot be written: " + written.error());
    }
    // The previous script may still be held for a moment by its interpreter.
    const std::string scriptFile = folder + "temp.bat";
    DeleteFileIfExists(scriptFile);
    for (int tries = 0; FileExists(scriptFile); ++tries) {
        if (tries == 37)
            return Fail("unable to delete temporary file " + scriptFile);
        DeleteFileIfExists(scriptFile);
        QThread::msleep(360);
    }
    if (Status written = SaveToOEMFile(script, scriptFile); !written)
        return Fail("the job script cannot be written: " + written.error());
    // No value or verdict of the previous job may show as this one's.
    DeleteFileIfExists(folder + kJobStatusFile);
    Registry reg;
    for (const char* value : {"MencoderPos", "MencoderSize", "MencoderTrem", "MencoderSpeed"})
        reg.deleteValue(RegRoot::HKCU, channel.engineKey, value);
    if (!channel.name.empty())
        for (const char* value : {"Etat", "NumEtape", "EtapeEnCours"})
            reg.deleteValue(RegRoot::HKCU, channel.stageKey, value);

    const std::time_t start = std::time(nullptr);
    WorkspaceLock* lock = WorkspaceLock::Current();
    const Result<pid_t> launcher =
        StartDetached(workspace_ + "Stagor", arguments, workspace_, lock ? lock->descriptor() : -1);
    if (!launcher)
        return Fail("the launcher cannot start: " + launcher.error());
    auto job = std::make_unique<Job>();
    job->running = true;
    job->output = output;
    job->start = start;
    job->launcher = *launcher;
    job->lastMotion = std::chrono::steady_clock::now();
    job->channel = channel;
    job->ownTracker.channel = channel;
    job->tracker = channel.name.empty() ? &tracker_ : &job->ownTracker;
    job->tracker->lowerPriority = true;
    running_.push_back(std::move(job));
    watchLauncher(*running_.back());
    describeToLock();
    return {};
}

void RunQueue::describeToLock() {
    // The lock names every running job, in list order: those refused read
    // the first, a program starting after a crash follows them all.
    if (WorkspaceLock* lock = WorkspaceLock::Current()) {
        std::vector<HeldJob> held;
        for (const auto& job : running_) {
            // A piece names its own file: a follower never takes it for the output.
            std::string output = job->output;
            if (job->group && job->piece >= 0)
                output = job->piece < static_cast<int>(job->group->files.pieces.size())
                             ? job->group->files.pieces[job->piece]
                             : job->group->files.audio;
            held.push_back({output, job->launcher, job->start, job->channel.name});
        }
        lock->describeJobs(held);
    }
}

Status RunQueue::launchSingle(const SingleJob& single) {
    single_ = true;
    active_ = true;
    // A job that cannot start is a failed task; the run then ends at once.
    auto failed = [&](const std::string& reason) -> Status {
        TaskOutcome outcome;
        outcome.output = single.output;
        outcome.reason = reason;
        recordOutcome(nextIndex_++, outcome);
        emit taskEnded(outcome);
        return Fail(reason);
    };
    for (const std::string& input : single.inputs)
        if (SameFile(single.output, input))
            return failed(PathProblemMessage({PathProblem::OutputIsInput, single.output, input}));
    if (Status started =
            startJob(single.script, single.launcherArguments, single.output, JobChannelNamed(""));
        !started)
        return failed(started.error());
    Job& job = *running_.back();
    job.index = nextIndex_++;
    OutputExpectation expected;
    expected.output = single.output;
    expected.jobStart = job.start;
    job.expectation = expected;
    job.written = single.output;
    if (!single.inputs.empty())
        job.inputIdentity = IdentifyMediaLater(workspace_, single.inputs.front());
    emit taskLaunched(EngineJob{}, single.output);
    return {};
}

bool RunQueue::launchNext() {
    const std::size_t places = sideBySide_ ? static_cast<std::size_t>(jobs_) : 1;
    while (active_ && !single_ && !records_.empty() && running_.size() < places) {
        // Two tasks never write one file at once: the later waits.
        const std::string output = UnescapePath(RecordField(records_.front(), 2));
        if (std::any_of(running_.begin(), running_.end(), [&](const auto& job) {
                return job->engine.outputFile == output || job->output == output ||
                       SameFile(job->engine.outputFile, output);
            }))
            break;
        const Status launched = launch();
        if (launched)
            continue;
        TaskOutcome failed;
        failed.output = output;
        failed.reason = launched.error();
        records_.erase(records_.begin());
        if (!shares_.empty()) {
            doneHundredths_ += shares_.front() * 100;
            shares_.erase(shares_.begin());
        }
        recordOutcome(nextIndex_++, failed);
        emit taskEnded(failed);
    }
    return !running_.empty();
}

void RunQueue::follow() {
    if (!active_)
        return;
    polling_ = true;
    // With no job started, the end comes at once, on the event loop.
    if (running_.empty())
        QTimer::singleShot(0, this, &RunQueue::poll);
    else
        timer_->start();
}

Status RunQueue::start(std::vector<std::string> records) {
    if (Status prepared = prepare(records); !prepared)
        return prepared;
    begin(std::move(records));
    launchNext();
    follow();
    return {};
}

namespace {

// The record of the persistence file whose task writes output (the
// engine's file, or the rewrite of an Archos job); -1 when none does.
int RecordWriting(const std::vector<std::string>& records, const std::string& output,
                  const std::vector<bool>& taken) {
    for (std::size_t k = 0; k < records.size(); ++k) {
        const std::string written = UnescapePath(RecordField(records[k], 2));
        if (!taken[k] && !written.empty() &&
            (written == output || RewriteTarget(written) == output ||
             ResolveCase(RewriteTarget(written)) == output))
            return static_cast<int>(k);
    }
    return -1;
}

} // namespace

bool RunQueue::followForeign(const std::vector<HeldJob>& held) {
    begin({});
    foreign_ = true;
    const auto saved = LoadTaskList(PersistenceFile(workspace_));
    std::vector<bool> taken(saved ? saved->size() : 0, false);
    sideBySide_ = held.size() > 1 || std::any_of(held.begin(), held.end(), [](const HeldJob& h) {
                      return !JobChannelNamed(h.name).name.empty();
                  });
    const BuildSettings settings = settings_ ? settings_() : BuildSettings{};
    for (std::size_t k = 0; k < held.size(); ++k) {
        const HeldJob& h = held[k];
        auto job = std::make_unique<Job>();
        job->running = true;
        job->index = nextIndex_++;
        job->output = h.output;
        job->start = h.start;
        job->launcher = h.launcher;
        job->lastMotion = std::chrono::steady_clock::now();
        job->channel = JobChannelNamed(h.name);
        job->ownTracker.channel = job->channel;
        job->tracker = job->channel.name.empty() ? &tracker_ : &job->ownTracker;
        job->share = static_cast<int>((k + 1) * 100 / held.size() - k * 100 / held.size());
        // The starter's partial file: the newest one for this output. A
        // piece of a task in segments has no join any more: it only goes.
        const bool piece = IsPartialName(h.output);
        job->written = piece ? "" : FindPartialFile(h.output, h.start);
        job->partials.engine = piece ? h.output : job->written;
        int at = saved && !piece ? RecordWriting(*saved, h.output, taken) : -1;
        // A lone job is the first of its list, whatever its output's name
        // became; a piece's task stays in the list to be run again.
        if (at < 0 && !piece && held.size() == 1 && saved && !saved->empty())
            at = 0;
        if (at >= 0) {
            taken[at] = true;
            job->saved = (*saved)[at];
            job->record = job->saved;
            const std::string built =
                job->channel.name.empty() ? job->record : WithWeight(job->record, 100);
            // A record that no longer builds leaves the job followed bare: it
            // runs already, so the reason would change nothing.
            if (Result<EngineJob> engine = BuildEngineJob(built, settings))
                job->engine = std::move(*engine);
            else
                job->record.clear();
        }
        running_.push_back(std::move(job));
        watchLauncher(*running_.back());
    }
    polling_ = true;
    timer_->start();
    return !running_.empty();
}

void RunQueue::watchLauncher(Job& job) {
    unwatchLauncher(job);
    job.launcherFd = OpenProcessHandle(job.launcher);
    if (job.launcherFd < 0) {
        // Gone already (or no handle to wait on): the next step finds out.
        job.launcherGone = !ProcessAlive(job.launcher);
        return;
    }
    job.launcherWatch = new QSocketNotifier(job.launcherFd, QSocketNotifier::Read, this);
    Job* watched = &job;
    connect(job.launcherWatch, &QSocketNotifier::activated, this, [this, watched] {
        unwatchLauncher(*watched);
        watched->launcherGone = true;
        // The job's end is taken at once, not at the next tick.
        if (polling_)
            poll();
    });
}

void RunQueue::unwatchLauncher(Job& job) {
    if (job.launcherWatch) {
        job.launcherWatch->setEnabled(false);
        job.launcherWatch->disconnect(this);
        job.launcherWatch->deleteLater();
        job.launcherWatch = nullptr;
    }
    if (job.launcherFd >= 0) {
        ::close(job.launcherFd);
        job.launcherFd = -1;
    }
}

void RunQueue::unwatchAll() {
    for (auto& job : running_)
        unwatchLauncher(*job);
}

bool RunQueue::stalled(Job& job) {
    if (!job.running || stallSeconds_ <= 0)
        return false;
    const long long size = std::max(SizeOf(job.partials.engine), SizeOf(job.written));
    const int position = job.tracker->progress;
    const int state = job.tracker->stageEndPercent;
    const auto now = std::chrono::steady_clock::now();
    if (size != job.lastSize || position != job.lastPosition || state != job.lastState) {
        job.lastSize = size;
        job.lastPosition = position;
        job.lastState = state;
        job.lastMotion = now;
        return false;
    }
    return now - job.lastMotion >= std::chrono::seconds(stallSeconds_);
}

bool RunQueue::pollJob(Job& job, ProgressTracker::Step& step) {
    // The task ends when its launcher has ended, after the script's last
    // stage call: only then is the programs' verdict known.
    job.endSeen = job.endSeen || step.taskFinished;
    if (!job.launcherGone && job.launcherFd < 0 && job.launcher > 0 && !ProcessAlive(job.launcher))
        job.launcherGone = true;
    bool ended = false;
    std::string failure;
    if (job.launcherGone) {
        ended = true;
        if (!job.endSeen) {
            Registry again;
            job.endSeen = job.tracker->poll(again).taskFinished;
        }
        if (!job.endSeen)
            failure = "the job ended before its last step (see the report)";
    }
    if (!ended && !job.endSeen && stalled(job)) {
        // Only this job's processes: the others go on.
        EndRunProcesses(workspace_ + job.channel.folder, 2000);
        ended = true;
        failure = "the engine made no progress for " + std::to_string(stallSeconds_) +
                  " seconds; the job was ended";
    }
    if (!ended)
        return false;
    job.tracker->stageKind = 0;
    if (job.group && job.piece >= 0)
        finishPiece(job, failure);
    else
        finishTask(job, failure);
    // What this step read belongs to the job that ended.
    step.speed.reset();
    step.size.reset();
    return true;
}

void RunQueue::sumUp(ProgressTracker::Step& step) {
    // The run's total: the finished tasks' parts and each running task's
    // part as far as it has gone.
    long long hundredths = doneHundredths_;
    std::set<const Segmented*> counted;
    for (const auto& job : running_) {
        if (!job->group) {
            hundredths += static_cast<long long>(job->share) * job->tracker->overallProgress / 100;
            continue;
        }
        Segmented& group = *job->group;
        if (job->piece < 0)
            group.joinProgress = job->tracker->overallProgress;
        else if (job->piece < static_cast<int>(group.progress.size()))
            group.progress[job->piece] = job->tracker->overallProgress;
    }
    for (const auto& job : running_)
        if (job->group && counted.insert(job->group.get()).second)
            hundredths +=
                static_cast<long long>(job->group->share) * groupProgress(*job->group) / 100;
    tracker_.overallProgress = static_cast<int>(std::min(hundredths, 10000LL));
    tracker_.gauge = tracker_.overallProgress / 100;
    if (!running_.empty()) {
        tracker_.stageCaption = running_.front()->tracker->stageCaption;
        tracker_.progress = running_.front()->tracker->progress;
    }
    // The size estimate is one output's; it means nothing for several.
    if (running_.size() != 1)
        step.size.reset();
}

void RunQueue::poll() {
    if (!active_)
        return;
    timer_->stop();
    if (running_.empty() && !launchNext()) {
        endRun(false);
        return;
    }
    Registry reg;
    std::vector<Job*> jobs;
    std::vector<ProgressTracker::Step> steps;
    for (const auto& job : running_) {
        jobs.push_back(job.get());
        steps.push_back(job->tracker->poll(reg));
    }
    bool apply = tracker_.lowerPriority;
    for (Job* job : jobs)
        apply = apply || job->tracker->lowerPriority;
    if (apply) {
        const bool again = !ApplyJobPriority(workspace_, priority_);
        tracker_.lowerPriority = again;
        for (Job* job : jobs)
            job->tracker->lowerPriority = again;
    }

    ProgressTracker::Step step = steps.front();
    std::optional<int> speed;
    bool anyEnded = false;
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        // A slot of a task's end may have stopped the run meanwhile.
        if (!active_)
            return;
        if (std::none_of(running_.begin(), running_.end(),
                         [&](const auto& job) { return job.get() == jobs[k]; }))
            continue;
        if (pollJob(*jobs[k], steps[k]))
            anyEnded = true;
        else if (steps[k].speed)
            speed = speed.value_or(0) + *steps[k].speed;
        step.timer1Interval = std::min(step.timer1Interval, steps[k].timer1Interval);
        step.captionRead = step.captionRead || steps[k].captionRead;
    }
    if (jobs.size() > 1 || sideBySide_) {
        step.speed = speed;
        if (running_.size() == 1)
            step.size = steps.back().size;
    } else {
        step = steps.front();
    }
    if (anyEnded && !launchNext()) {
        endRun(false);
        return;
    }
    if (sideBySide_ || std::any_of(running_.begin(), running_.end(),
                                   [](const auto& job) { return job->group != nullptr; }))
        sumUp(step);
    emit stepped(step);
    if (active_ && polling_) {
        timer_->setInterval(step.timer1Interval);
        timer_->start();
    }
}

void RunQueue::recordOutcome(int index, const TaskOutcome& outcome) {
    const auto at = std::upper_bound(outcomeIndex_.begin(), outcomeIndex_.end(), index);
    outcomes_.insert(outcomes_.begin() + (at - outcomeIndex_.begin()), outcome);
    outcomeIndex_.insert(at, index);
}

std::string RunQueue::verdict(Job& job, const std::string& failure) {
    if (!failure.empty())
        return failure;
    // Every program of the job ended normally, or the task failed whatever
    // its file looks like.
    const std::string status = workspace_ + job.channel.folder + kJobStatusFile;
    if (std::string fault = JobStatusFault(status); !fault.empty())
        return fault;
    std::optional<MediaIdentity> input;
    if (job.inputIdentity.valid())
        input = job.inputIdentity.get();
    OutputExpectation expected;
    if (job.expectation) {
        expected = *job.expectation;
        if (input) {
            expected.audio = input->audio;
            expected.seconds = input->lengthExact ? input->seconds : -1;
        }
    } else if (job.record.empty()) {
        expected = OutputExpectation{job.written, job.start, false, -1};
    } else {
        expected = ExpectOutput(job.record, job.engine, job.written, job.start, input);
    }
    expected.output = job.written;
    if (std::string fault = CheckOutput(expected); !fault.empty())
        return fault;
    if (job.written != job.output && std::rename(job.written.c_str(), job.output.c_str()) != 0)
        return "the output cannot be put in place: " + std::string(std::strerror(errno));
    return {};
}

void RunQueue::removePartials(const Job& job) {
    for (const std::string& f : {job.partials.engine, job.partials.rewrite})
        if (!f.empty() && IsPartialName(f))
            ::unlink(f.c_str());
}

void RunQueue::collectJobFolder(const Job& job) {
    if (job.channel.folder.empty())
        return;
    // The report reads the workspace's script and logs: the job's own
    // join them there, a whole job at a time.
    const std::string folder = workspace_ + job.channel.folder;
    for (const char* log : {"1.txt", "2.txt"}) {
        const std::string text = ReadWholeFile(folder + log).value_or("");
        const std::string joined = ReadWholeFile(workspace_ + log).value_or("") + text;
        // A log that cannot be joined only leaves the report shorter.
        static_cast<void>(WriteWholeFile(workspace_ + log, joined, Durability::Scratch));
    }
    if (auto script = ReadWholeFile(folder + "temp.bat")) {
        if (!WriteWholeFile(workspace_ + "temp.bat", *script, Durability::Scratch))
            DeleteFileIfExists(workspace_ + "temp.bat");
    }
    RemoveJobFolder(workspace_, job.channel.name);
}

void RunQueue::finishTask(Job& job, const std::string& failure) {
    unwatchLauncher(job);
    TaskOutcome outcome;
    outcome.output = job.output;
    outcome.reason = verdict(job, failure);
    // A file cut short with the disk full is named as such.
    if (!outcome.reason.empty() && outcome.reason.find("signal") == std::string::npos) {
        const long long freeMiB = FreeSpaceMiB(job.output);
        if (freeMiB < kFullDiskMiB)
            outcome.reason = "the disk filled while the file was being finished (" +
                             std::to_string(freeMiB) + " MB free)";
    }
    outcome.written = outcome.reason.empty();
    removePartials(job);
    if (job.group)
        removeGroupFiles(*job.group);
    if (foreign_) {
        // The followed task is over: the starter's list keeps the others.
        auto saved = LoadTaskList(PersistenceFile(workspace_));
        if (saved && !job.saved.empty())
            if (auto at = std::find(saved->begin(), saved->end(), job.saved); at != saved->end())
                saved->erase(at);
        if (saved && !saved->empty())
            savePersistence(*saved);
        else
            DeleteFileIfExists(PersistenceFile(workspace_));
    }
    if (!job.channel.folder.empty()) {
        collectJobFolder(job);
        doneHundredths_ += job.share * 100;
    }
    const int index = job.index;
    running_.erase(std::find_if(running_.begin(), running_.end(),
                                [&](const auto& j) { return j.get() == &job; }));
    describeToLock();
    // A crash from now on must not run the finished task again.
    if (sideBySide_ && !foreign_)
        savePersistence(unfinishedRecords());
    recordOutcome(index, outcome);
    emit taskEnded(outcome);
}

void RunQueue::endRun(bool stopped) {
    timer_->stop();
    unwatchAll();
    running_.clear();
    active_ = false;
    polling_ = false;
    stopped_ = stopped;
    if (!stopped && !foreign_)
        DeleteFileIfExists(PersistenceFile(workspace_));
    emit runEnded(stopped);
}

void RunQueue::stop() {
    RequestStop();
    timer_->stop();
    unwatchAll();
    // Every running job's processes, in the workspace and the job folders.
    EndRunProcesses(workspace_, 2000);
    // What the stopped jobs wrote goes; the outputs' names keep what they held.
    for (const auto& job : running_) {
        removePartials(*job);
        if (job->group)
            removeGroupFiles(*job->group);
        collectJobFolder(*job);
    }
    if (WorkspaceLock* lock = WorkspaceLock::Current())
        lock->clearJob();
    if (active_)
        endRun(true);
    stopped_ = true;
}

void RunQueue::halt() {
    timer_->stop();
    unwatchAll();
    polling_ = false;
    active_ = false;
}

Result<bool> RunQueue::launchSegmented(const std::string& record, const BuildSettings& settings) {
    // Each piece reports its own progress from 0 to 100 on a core of its own.
    Result<EngineJob> built = BuildEngineJob(WithWeight(record, 100), settings);
    // The one-piece launch says why, if anything is wrong.
    if (!built || !SegmentKindReason(*built, settings.device, preview_).empty() ||
        !CheckJobFiles(*built, settings.device))
        return false;
    EngineJob engine = std::move(*built);
    UseOneEngineThread(engine);
    // Every piece reads the input from its start: only a plain file can be
    // read more than once (and probed without eating a stream).
    struct stat st {};
    if (::stat(engine.inputFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::optional<MediaIdentity> input = RememberedIdentity(engine.inputFile);
    if (!input)
        input = IdentifyMedia(workspace_, engine.inputFile);
    if (!input)
        return false;
    const SegmentPlan plan = PlanSegments(engine, settings.device, preview_, jobs_,
                                          {input->seconds, input->fps, input->lengthExact});
    if (plan.cuts.empty())
        return false;
    savePersistence(unfinishedRecords());

    auto group = std::make_shared<Segmented>();
    group->record = record;
    group->engine = engine;
    group->output = engine.outputFile;
    group->index = nextIndex_;
    group->share = shares_.empty() ? 0 : shares_.front();
    group->input = input;
    group->progress.assign(plan.pieces(), 0);
    // Every file is written aside, beside the output; only the joined one
    // ever gets the output's name.
    SegmentFiles& files = group->files;
    std::string reason;
    auto aside = [&](const std::string& name, std::string* path) {
        Result<std::string> made = MakePartialFile(name);
        if (made)
            *path = *made;
        else
            reason = "the output cannot be written: " + made.error();
        return static_cast<bool>(made);
    };
    bool made = aside(engine.outputFile, &files.output);
    for (int k = 0; made && k < plan.pieces(); ++k)
        made = aside(engine.outputFile + ".part" + std::to_string(k + 1),
                     &files.pieces.emplace_back());
    if (made && !engine.switches.noAudio)
        made = aside(engine.outputFile + ".audio", &files.audio) &&
               aside(engine.outputFile + ".video", &files.video);
    if (!made) {
        removeGroupFiles(*group);
        return Fail(reason);
    }

    // The video pieces, then the audio, each a job of its own.
    const int jobsCount = plan.pieces() + (files.audio.empty() ? 0 : 1);
    for (int k = 0; k < jobsCount; ++k) {
        const JobChannel channel = freeChannel();
        const bool audio = k == plan.pieces();
        const std::vector<std::string> script = audio
                                                    ? AudioScript(engine, files, "../../")
                                                    : PieceScript(engine, plan, k, files, "../../");
        if (Status started = startJob(script, LauncherArguments(engine, channel.name),
                                      group->output, channel, audio ? "" : PieceEditList(plan, k));
            !started) {
            // What started of the task ends; nothing of it stays.
            for (auto& job : running_) {
                unwatchLauncher(*job);
                EndRunProcesses(workspace_ + job->channel.folder, 2000);
                collectJobFolder(*job);
            }
            running_.clear();
            removeGroupFiles(*group);
            describeToLock();
            return Fail(started.error());
        }
        Job& job = *running_.back();
        job.group = group;
        job.piece = k;
        job.engine = engine;
        job.index = group->index;
        job.written = audio ? files.audio : files.pieces[k];
        ++group->pending;
    }
    describeToLock();
    ++nextIndex_;
    records_.erase(records_.begin());
    if (!shares_.empty())
        shares_.erase(shares_.begin());
    emit taskLaunched(engine, group->output);
    return true;
}

Status RunQueue::startJoin(const std::shared_ptr<Segmented>& group) {
    const JobChannel channel = freeChannel();
    if (Status started =
            startJob(JoinScript(group->engine, group->files, "../../"),
                     LauncherArguments(group->engine, channel.name), group->output, channel);
        !started)
        return started;
    Job& job = *running_.back();
    job.group = group;
    job.piece = -1;
    job.record = group->record;
    job.engine = group->engine;
    job.index = group->index;
    job.share = group->share;
    job.partials.engine = group->files.output;
    job.written = group->files.output;
    std::promise<std::optional<MediaIdentity>> identity;
    identity.set_value(group->input);
    job.inputIdentity = identity.get_future();
    group->joining = true;
    describeToLock();
    return {};
}

void RunQueue::finishPiece(Job& job, const std::string& failure) {
    unwatchLauncher(job);
    std::string fault = failure;
    if (fault.empty())
        fault = JobStatusFault(workspace_ + job.channel.folder + kJobStatusFile);
    if (fault.empty() && SizeOf(job.written) <= 0)
        fault = "a segment of the video was not written";
    const std::shared_ptr<Segmented> group = job.group;
    if (job.piece < static_cast<int>(group->progress.size()))
        group->progress[job.piece] = 10000;
    collectJobFolder(job);
    running_.erase(std::find_if(running_.begin(), running_.end(),
                                [&](const auto& j) { return j.get() == &job; }));
    --group->pending;
    if (!fault.empty() && group->failure.empty()) {
        group->failure = fault;
        // The other pieces are of no use any more.
        for (const auto& other : running_)
            if (other->group == group)
                EndRunProcesses(workspace_ + other->channel.folder, 2000);
    }
    describeToLock();
    if (group->pending > 0)
        return;
    std::string reason = group->failure;
    if (reason.empty()) {
        const Status joining = startJoin(group);
        if (joining)
            return;
        reason = joining.error();
    }
    removeGroupFiles(*group);
    TaskOutcome outcome;
    outcome.output = group->output;
    outcome.reason = reason;
    doneHundredths_ += group->share * 100;
    if (sideBySide_ && !foreign_)
        savePersistence(unfinishedRecords());
    recordOutcome(group->index, outcome);
    emit taskEnded(outcome);
}

int RunQueue::groupProgress(const Segmented& group) {
    if (group.joining)
        return 9500 + group.joinProgress * 5 / 100;
    long long sum = 0;
    for (int p : group.progress)
        sum += p;
    return group.progress.empty() ? 0 : static_cast<int>(sum / group.progress.size() * 95 / 100);
}

void RunQueue::removeGroupFiles(const Segmented& group) {
    std::vector<std::string> files = group.files.pieces;
    files.insert(files.end(), {group.files.audio, group.files.video, group.files.output});
    for (const std::string& f : files)
        if (!f.empty() && IsPartialName(f))
            ::unlink(f.c_str());
}
