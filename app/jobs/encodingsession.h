// One encoding session: the task list, the run of it (or of a preview
// sample, or of a resynchronisation), its summary, the persistence file and
// the resume offer. The windows and movarin-cli are its views: they ask it
// to run and draw what its signals report. No widgets here.
#pragma once

#include "app/devices/catalogue.h"
#include "app/jobs/commandbuilder.h"
#include "app/jobs/inputselection.h"
#include "app/monitor/progresschannel.h"
#include "app/monitor/report.h"
#include "app/monitor/runqueue.h"
#include "common/result.h"

#include <QObject>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

// One task of the list: its record, and the line the list shows for it.
struct Task {
    std::string record;
    std::string entry;
    bool operator==(const Task&) const = default;
};

// A task whose line comes from its record (a list read from a file).
Task TaskFromRecord(const std::string& record);

// What a job takes from outside its record: the device and its template,
// the subtitle font, size and encoding, the input's audio format.
BuildSettings JobSettingsFor(const DeviceState& device, const QString& fontFile,
                             const QString& subSize, const QString& encoding,
                             const QString& audioFormatTag);

enum class RunKind { None, List, Preview, Resync };

// What a run came to, for the completion window and the console.
struct RunSummary {
    RunKind kind = RunKind::None;
    int count = 0; // tasks in the list when the run began
    bool stoppedByUser = false;
    std::vector<TaskOutcome> outcomes;
};

class EncodingSession : public QObject {
    Q_OBJECT

public:
    explicit EncodingSession(QObject* parent = nullptr);

    // The workspace, with its trailing "/".
    void setWorkspace(const std::string& workspace);
    const std::string& workspace() const { return workspace_; }
    // What a job takes from outside its record (device, font...).
    void setSettingsProvider(std::function<BuildSettings()> provider);
    BuildSettings settings() const;
    // How many tasks of a list run side by side (at least 1).
    void setJobs(int jobs) { queue_->setJobs(jobs); }
    int jobs() const { return queue_->jobs(); }

    // ---- the task list ----
    const std::vector<Task>& tasks() const { return tasks_; }
    std::vector<std::string> records() const;
    void setTasks(std::vector<Task> tasks);
    void setRecords(const std::vector<std::string>& records);
    void addTask(Task task);
    // False when there is no such line.
    bool removeTask(int index);
    void clearTasks();
    // Replaces the list by a list file's records.
    [[nodiscard]] Status loadTasks(const std::string& file);
    [[nodiscard]] Status saveTasks(const std::string& file) const;

    // ---- the one check before a run ----
    // A list from a file may hold what no job can run: the weights the run
    // gives, then every record built and checked against its inputs. The
    // reason names the first task that cannot run.
    [[nodiscard]] static Status CheckBeforeRun(const std::vector<std::string>& records,
                                               const BuildSettings& settings);

    // ---- runs ----
    // Encode all: the check, then the run of the whole list; each launched
    // task leaves the list. An empty list starts nothing (ok, no run).
    [[nodiscard]] Status encodeAll();
    // The 10-second sample of the current input: the list and the
    // selection's DVD flag wait aside (the list stays as it is) until
    // endPreview gives them back.
    [[nodiscard]] Status preview(const std::string& sampleRecord);
    // True while a preview has not given its list back.
    bool previewPending() const { return kind_ == RunKind::Preview; }
    // Ends a preview: the DVD flag set aside at its start comes back into
    // the selection (and is returned).
    bool endPreview();
    // One job outside the list (a resynchronisation); the list stays. A job
    // that cannot start is a failed task, the run then ends at once.
    [[nodiscard]] Status resync(const RunQueue::SingleJob& job);
    // Follows a job another program started (its starter is gone).
    void followForeignJobs(const std::vector<HeldJob>& jobs);
    // The stop button: the job's processes end, the list stays for resuming.
    void stop();

    RunKind runKind() const { return kind_; }
    bool running() const { return queue_->active(); }
    bool jobRunning() const { return queue_->jobRunning(); }
    RunSummary summary() const;
    RunQueue& queue() { return *queue_; }
    const RunQueue& queue() const { return *queue_; }

    // ---- what is chosen for the next task ----
    InputSelection& selection() { return selection_; }
    const InputSelection& selection() const { return selection_; }
    // The input being chosen and the output proposed for it: what Add
    // turns into tasks. Only a new value is reported, as the views analyse
    // the input on each report.
    const QString& input() const { return input_; }
    void setInput(const QString& input);
    const QString& output() const { return output_; }
    void setOutput(const QString& output);
    // The input, its output and the selection's files go; the DVD flag
    // stays until the next analysis says.
    void clearInput();

    // ---- the persistence file and the resume offer ----
    std::string persistenceFile() const;
    // A list an interrupted run left behind.
    bool resumeOffered() const;
    // Yes: the list comes back. No: it is forgotten.
    [[nodiscard]] Status acceptResume();
    void declineResume();
    // The persistence file goes (a preview's sample is worth nothing once
    // Movarin ends).
    void forgetPersistence();

signals:
    void tasksChanged();
    // A run was begun; nothing of it has been launched yet.
    void runStarted(RunKind kind);
    void taskStarted(const EngineJob& job, const std::string& output);
    void progress(const ProgressTracker::Step& step);
    void taskEnded(const TaskOutcome& outcome);
    void runEnded(bool stopped);
    void inputChanged(const QString& input);
    void outputChanged(const QString& output);

private:
    void beginRun(RunKind kind, int count);
    // The launched (or failed) tasks of a list run leave the list.
    void followQueue();

    std::string workspace_;
    std::function<BuildSettings()> settings_;
    std::vector<Task> tasks_;
    RunKind kind_ = RunKind::None;
    int count_ = 0;
    InputSelection selection_;
    QString input_;
    QString output_;
    bool dvdAside_ = false;
    RunQueue* queue_;
};
