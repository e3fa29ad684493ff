/*
 * Holds the task list as records with their shown entries, and drives list, preview and resync
 * runs through a RunQueue that gets the workspace and reads settings through this session. Each
 * run goes the same way: check the records, let the queue prepare them, store kind and count in
 * beginRun, then begin, emit runStarted, launch and follow. The queue's signals return through the
 * constructor's lambdas, where followQueue trims the list before the session re-emits them.
 * preview puts the selection's DVD flag aside until endPreview, and the resume methods test, load
 * or delete the workspace's persistence file.
 */
#include "encodingsession.h"

#include "app/frame/qtstrings.h"
#include "app/jobs/taskpaths.h"
#include "app/jobs/taskrecord.h"
#include "common/fileio.h"

Task TaskFromRecord(const std::string& record) {
    return Task{record, VisibleEntryFromRecord(record)};
}

// Each QString goes through S into its std::string field; DevPreload is copied as is.
BuildSettings JobSettingsFor(const DeviceState& device, const QString& fontFile,
                             const QString& subSize, const QString& encoding,
                             const QString& audioFormatTag) {
    BuildSettings settings;
    settings.device = S(device.Device);
    settings.devFile = S(device.DevFile);
    settings.devFourCC = S(device.DevFourCC);
    settings.devPreload = device.DevPreload;
    settings.orientation = S(device.Orientation);
    settings.fontFile = S(fontFile);
    settings.subSize = S(subSize);
    settings.encoding = S(encoding);
    settings.audioFormatTag = S(audioFormatTag);
    return settings;
}

EncodingSession::EncodingSession(QObject* parent) : QObject(parent), queue_(new RunQueue(this)) {
    // followQueue runs before taskStarted is emitted, so a view reacting to that signal already
    // sees the shortened list.
    connect(queue_, &RunQueue::taskLaunched, this,
            [this](const EngineJob& job, const std::string& output) {
                // A list's task being encoded is what the options show.
                if (queue_->runsList())
                    selection_.dvd = job.dvd;
                followQueue();
                emit taskStarted(job, output);
            });
    connect(queue_, &RunQueue::taskEnded, this, [this](const TaskOutcome& outcome) {
        followQueue();
        emit taskEnded(outcome);
    });
    // Progress steps and the run's end are forwarded signal to signal, with no state kept here.
    connect(queue_, &RunQueue::stepped, this, &EncodingSession::progress);
    connect(queue_, &RunQueue::runEnded, this, &EncodingSession::runEnded);
}

void EncodingSession::setWorkspace(const std::string& workspace) {
    workspace_ = workspace;
    queue_->setWorkspace(workspace);
}

void EncodingSession::setSettingsProvider(std::function<BuildSettings()> provider) {
    settings_ = std::move(provider);
    // The queue gets a lambda over settings() rather than the provider itself, so a later
    // provider, or none, is what it reads at each call.
    queue_->setSettingsProvider([this] { return settings(); });
}

BuildSettings EncodingSession::settings() const {
    // With no provider set, a default-constructed BuildSettings is used.
    return settings_ ? settings_() : BuildSettings{};
}

std::vector<std::string> EncodingSession::records() const {
    std::vector<std::string> records;
    records.reserve(tasks_.size());
    for (const Task& task : tasks_)
        records.push_back(task.record);
    return records;
}

void EncodingSession::setTasks(std::vector<Task> tasks) {
    tasks_ = std::move(tasks);
    emit tasksChanged();
}

void EncodingSession::setRecords(const std::vector<std::string>& records) {
    std::vector<Task> tasks;
    tasks.reserve(records.size());
    for (const std::string& record : records)
        tasks.push_back(TaskFromRecord(record));
    setTasks(std::move(tasks));
}

void EncodingSession::addTask(Task task) {
    tasks_.push_back(std::move(task));
    emit tasksChanged();
}

// Negative and past-end indices are refused without a signal: with 3 tasks, index 3 returns false.
bool EncodingSession::removeTask(int index) {
    if (index < 0 || index >= static_cast<int>(tasks_.size()))
        return false;
    tasks_.erase(tasks_.begin() + index);
    emit tasksChanged();
    return true;
}

void EncodingSession::clearTasks() {
    setTasks({});
}

Status EncodingSession::loadTasks(const std::string& file) {
    const auto records = LoadTaskList(file);
    if (!records)
        return Fail("Cannot open file \"" + file + "\": " + records.error() + ".");
    setRecords(*records);
    return {};
}

Status EncodingSession::saveTasks(const std::string& file) const {
    return SaveTaskList(file, records());
}

Status EncodingSession::CheckBeforeRun(const std::vector<std::string>& records,
                                       const BuildSettings& settings) {
    // An empty list passes unchecked, which lets encodeAll reach its own empty case.
    if (records.empty())
        return {};
    // Weights are applied to a copy, so the caller's records keep their values; a weighting
    // failure is returned as it came.
    std::vector<std::string> weighted = records;
    if (Status weighed = ApplyWeights(weighted); !weighed)
        return weighed;
    return CheckTasksCanRun(weighted, settings);
}

void EncodingSession::beginRun(RunKind kind, int count) {
    kind_ = kind;
    count_ = count;
    queue_->setPreview(kind == RunKind::Preview);
}

Status EncodingSession::encodeAll() {
    if (running())
        return Fail("a run is already going on");
    std::vector<std::string> records = this->records();
    if (Status checked = CheckBeforeRun(records, settings()); !checked)
        return checked;
    if (Status prepared = queue_->prepare(records); !prepared)
        return prepared;
    // An empty list still goes through the check and prepare, then returns ok with no run begun
    // and no runStarted.
    if (records.empty())
        return {};
    // The list keeps the weights the run gave it.
    for (std::size_t i = 0; i < records.size(); ++i)
        tasks_[i].record = records[i];
    // count_ keeps the list's size at the start; summary reports it even after followQueue has
    // emptied the list.
    beginRun(RunKind::List, static_cast<int>(records.size()));
    queue_->begin(records);
    // runStarted comes before launchNext so views can reset before the first taskStarted.
    emit runStarted(kind_);
    queue_->launchNext();
    queue_->follow();
    return {};
}

Status EncodingSession::preview(const std::string& sampleRecord) {
    if (running())
        return Fail("a run is already going on");
    std::vector<std::string> records = {sampleRecord};
    if (Status checked = CheckBeforeRun(records, settings()); !checked)
        return checked;
    if (Status prepared = queue_->prepare(records); !prepared)
        return prepared;
    // The list waits aside untouched: the sample runs from the queue alone.
    dvdAside_ = selection_.dvd;
    selection_.dvd = false;
    beginRun(RunKind::Preview, 1);
    queue_->begin(records);
    emit runStarted(kind_);
    queue_->launchNext();
    queue_->follow();
    return {};
}

// kind_ stays Preview after the sample's run ends, which is what previewPending reports, until
// this call resets it to None.
bool EncodingSession::endPreview() {
    if (kind_ != RunKind::Preview)
        return false;
    kind_ = RunKind::None;
    selection_.dvd = dvdAside_;
    dvdAside_ = false;
    return selection_.dvd;
}

Status EncodingSession::resync(const RunQueue::SingleJob& job) {
    if (running())
        return Fail("a run is already going on");
    beginRun(RunKind::Resync, 1);
    // The queue begins with no records; the one job goes through launchSingle instead of
    // launchNext.
    queue_->begin({});
    emit runStarted(kind_);
    const Status started = queue_->launchSingle(job);
    // A job that could not start ends the run at its first step.
    queue_->follow();
    return started;
}

void EncodingSession::followForeignJobs(const std::vector<HeldJob>& jobs) {
    // Count is 0 since these jobs come with no list of this session; if the queue refuses to
    // follow them, halt ends the run runStarted announced.
    beginRun(RunKind::List, 0);
    emit runStarted(kind_);
    // The jobs' own list stays in the persistence file; this run follows
    // only the jobs themselves.
    if (!queue_->followForeign(jobs))
        queue_->halt();
}

void EncodingSession::stop() {
    queue_->stop();
}

RunSummary EncodingSession::summary() const {
    RunSummary s;
    s.kind = kind_;
    s.count = count_;
    // stoppedByUser and outcomes are read from the queue at each call, not stored at the run's
    // end.
    s.stoppedByUser = queue_->stoppedByUser();
    s.outcomes = queue_->outcomes();
    return s;
}

// Keeps the list's length equal to the records the queue has left by erasing from the front: 5
// tasks with 3 left erases the first 2 and emits once; no task is erased when the list is no
// longer than what is left.
void EncodingSession::followQueue() {
    if (kind_ != RunKind::List || !queue_->runsList())
        return;
    const std::size_t left = queue_->records().size();
    if (tasks_.size() <= left)
        return;
    tasks_.erase(tasks_.begin(), tasks_.begin() + static_cast<long>(tasks_.size() - left));
    emit tasksChanged();
}

void EncodingSession::setInput(const QString& input) {
    // Equal values return early, so each report carries a change.
    if (input == input_)
        return;
    input_ = input;
    // A copy: a view may set another input while this one is reported.
    emit inputChanged(QString(input_));
}

void EncodingSession::setOutput(const QString& output) {
    if (output == output_)
        return;
    output_ = output;
    emit outputChanged(QString(output_));
}

void EncodingSession::clearInput() {
    // clearFiles leaves the DVD flag untouched.
    selection_.clearFiles();
    setInput({});
    setOutput({});
}

std::string EncodingSession::persistenceFile() const {
    return PersistenceFile(workspace_);
}

bool EncodingSession::resumeOffered() const {
    // The offer exists exactly when the case-resolved persistence path names an existing file;
    // acceptResume and declineResume use that same resolved path.
    return FileExists(ResolveCase(persistenceFile()));
}

Status EncodingSession::acceptResume() {
    return loadTasks(ResolveCase(persistenceFile()));
}

void EncodingSession::declineResume() {
    DeleteFileIfExists(ResolveCase(persistenceFile()));
}

void EncodingSession::forgetPersistence() {
    // Deletes the path as PersistenceFile gives it, without ResolveCase.
    DeleteFileIfExists(persistenceFile());
}
