// movarin-cli: Movarin's converter for scripts and machines without a
// display. Every decision (device, options, probe, fitting, records, engine
// command, job script, launcher, progress) is the core's; this file only
// reads arguments and prints.
#include "app/analysis/compatibility.h"
#include "app/analysis/inputsel.h"
#include "app/analysis/probe.h"
#include "app/devices/catalogue.h"
#include "app/devices/templates.h"
#include "app/frame/instance.h"
#include "app/frame/qtstrings.h"
#include "app/frame/startup.h"
#include "app/frame/workspace.h"
#include "app/jobs/commandbuilder.h"
#include "app/jobs/encodingsession.h"
#include "app/jobs/jobscript.h"
#include "app/jobs/taskpaths.h"
#include "app/jobs/taskrecord.h"
#include "app/monitor/jobstop.h"
#include "app/monitor/progresschannel.h"
#include "app/monitor/report.h"
#include "app/monitor/runqueue.h"
#include "app/options/optionrules.h"
#include "app/options/optionstate.h"
#include "app/player/pictureactions.h"
#include "cli/batch.h"
#include "cli/shellcmd.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/privatefolder.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kOk = 0, kTaskFailed = 1, kBadUsage = 2, kStoreUnwritable = 3;
// A list another run left, kept aside while this run uses kTaskListFile.
const char* const kPendingAside = "movarinTaches.waiting.txt";

const char* const kUsage =
    "Usage: movarin-cli devices\n"
    "       movarin-cli probe FILE\n"
    "       movarin-cli check [options] FILE\n"
    "       movarin-cli add --list LIST.mvr [options] [-o OUTPUT] INPUT...\n"
    "       movarin-cli script [options] [--preview] LIST.mvr\n"
    "       movarin-cli run [options] LIST.mvr\n"
    "       movarin-cli resume [options]\n"
    "       movarin-cli discard\n"
    "       movarin-cli encode [options] [--cut START,LENGTH] [-o OUTPUT] INPUT...\n"
    "       movarin-cli preview [options] [--start SECONDS] [-o SAMPLE.avi] INPUT\n"
    "       movarin-cli desktop install|shortcut|uninstall\n"
    "       movarin-cli lang-check [FILE.ini...]\n"
    "Options:\n"
    "  --settings FILE.mvrx   load a settings file as the load button does\n"
    "  --device NAME          a device of `movarin-cli devices` (built-in or template)\n"
    "  --template FILE.mvrt   apply a device template file\n"
    "  --orientation Normal|Droite|Gauche\n"
    "  --screen 0|1|2         resolution choice\n"
    "  --cut START,LENGTH     keep LENGTH seconds from START (add, encode)\n"
    "  --start SECONDS        where the 10-second preview sample starts (else at random)\n"
    "  --jobs N               tasks run at once, 1 to 64 (run, encode; else the\n"
    "                         setting CoresToUse, else the processors available)\n"
    "  --help, --version\n"
    "Exit status: 0 every output written, 1 a task failed, 2 bad arguments or files,\n"
    "or the workspace is held by Movarin or a running job; 3 the settings store is\n"
    "full or read-only; 130 stopped.\n"
    "check: 0 no row marked No, 1 otherwise.\n"
    "resume runs the tasks an interrupted run left in the workspace; discard drops them.\n";

struct Arguments {
    QString command;
    QString settings, device, templateFile, orientation, screen, list, output, cut, start, jobs;
    bool preview = false;
    QStringList files;
};

int Fail(const QString& message) {
    std::cerr << "movarin-cli: " << S(message) << "\n";
    return kBadUsage;
}

QString Absolute(const QString& path) {
    // By bytes: a name that is not UTF-8 must reach the engine unchanged.
    if (path.isEmpty())
        return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(S(path), error);
    return error ? path : Q(absolute.lexically_normal().string());
}

// The failure of a check here, in the words it prints.
Failure Refused(const QString& reason) {
    return ::Fail(S(reason));
}

Status ParseArguments(const QStringList& args, Arguments& a) {
    if (args.isEmpty())
        return Refused("no command given (see --help)");
    a.command = args[0];
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        auto value = [&](QString& into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        if (arg == "--settings" || arg == "--device" || arg == "--template" ||
            arg == "--orientation" || arg == "--screen" || arg == "--list" || arg == "-o" ||
            arg == "--cut" || arg == "--start" || arg == "--jobs") {
            QString& into = arg == "--settings"      ? a.settings
                            : arg == "--device"      ? a.device
                            : arg == "--template"    ? a.templateFile
                            : arg == "--orientation" ? a.orientation
                            : arg == "--screen"      ? a.screen
                            : arg == "--list"        ? a.list
                            : arg == "--cut"         ? a.cut
                            : arg == "--start"       ? a.start
                            : arg == "--jobs"        ? a.jobs
                                                     : a.output;
            if (!value(into))
                return Refused(arg + " needs a value");
        } else if (arg == "--preview") {
            a.preview = true;
        } else if (arg == "--") {
            for (++i; i < args.size(); ++i)
                a.files << args[i];
        } else if (arg.startsWith('-') && arg.size() > 1) {
            return Refused("unknown option " + arg);
        } else {
            a.files << arg;
        }
    }
    return {};
}

// The templates of the program's and the user's folders, read once, in
// memory; their pictures are not needed here.
class Templates {
public:
    const std::vector<LoadedTemplate>& all() {
        if (loaded_)
            return list_;
        loaded_ = true;
        const TemplatesReport report =
            LoadTemplates(TemplateFolders(Q(ProgramDirectory())), [this](LoadedTemplate t) {
                t.bitmap.clear();
                list_.push_back(std::move(t));
            });
        for (const QString& line : report.skipped)
            std::cerr << "movarin-cli: template skipped: " << S(line) << "\n";
        if (report.leftOut > 0)
            std::cerr << "movarin-cli: " << report.leftOut << " more templates not loaded (at most "
                      << kMaxTemplates << ")\n";
        return list_;
    }
    const LoadedTemplate* named(const QString& name) {
        const LoadedTemplate* found = nullptr;
        for (const LoadedTemplate& t : all())
            if (t.name == name)
                found = &t;
        return found;
    }

private:
    bool loaded_ = false;
    std::vector<LoadedTemplate> list_;
};

// The device part of a restore: a catalogue name drops an applied
// template, a loaded template of that name is applied again.
void ReapplyDevice(DeviceState& device, const QString& name, Templates& templates) {
    if (IsCatalogueName(name))
        device.clearTemplate();
    else if (const LoadedTemplate* t = templates.named(name))
        ApplyTemplate(device, *t);
}

// The device and options a fresh start would show, then the arguments.
Status ResolveOptions(const Arguments& a, DeviceState& device, OptionState& options) {
    Templates templates;
    RestoreDeviceChoice(device);
    ReapplyDevice(device, device.Device, templates);
    if (!a.settings.isEmpty()) {
        if (!FileExists(S(a.settings)))
            return Refused("cannot read settings file " + a.settings);
        if (const Status checked = CheckSettingsFile(Absolute(a.settings)); !checked)
            return Refused(Q(checked.error()));
        const SettingsFile file = ReadSettingsFile(Absolute(a.settings));
        ReapplyDevice(device, file.Device, templates);
        ApplySettingsFile(options, device, file);
    }
    if (!a.templateFile.isEmpty() && !a.device.isEmpty())
        return Refused("--template and --device each choose the device: give one");
    if (!a.templateFile.isEmpty()) {
        const Result<LoadedTemplate> t = ReadTemplate(Absolute(a.templateFile));
        if (!t)
            return Refused("cannot use template " + a.templateFile + ": " + Q(t.error()));
        ApplyTemplate(device, *t);
    } else if (!a.device.isEmpty()) {
        if (IsCatalogueName(a.device)) {
            device.clearTemplate();
            device.Device = a.device;
        } else if (const LoadedTemplate* t = templates.named(a.device)) {
            ApplyTemplate(device, *t);
        } else {
            return Refused("unknown device \"" + a.device + "\" (see movarin-cli devices)");
        }
    }
    if (!a.orientation.isEmpty()) {
        if (a.orientation != "Normal" && a.orientation != "Droite" && a.orientation != "Gauche")
            return Refused("orientation must be Normal, Droite or Gauche");
        device.Orientation = a.orientation;
    }
    if (!a.screen.isEmpty()) {
        if (a.screen != "0" && a.screen != "1" && a.screen != "2")
            return Refused("screen must be 0, 1 or 2");
        device.ArchosScreen = a.screen.toInt();
    }
    // A device chosen after the settings file resets the sliders to its
    // rule, as choosing it in the window does; the largest output always
    // follows the final device and screen.
    const OptionState fresh = FreshOptions(device);
    if (a.settings.isEmpty() || !a.device.isEmpty() || !a.templateFile.isEmpty())
        options = fresh;
    return {};
}

// Takes the workspace's lock (held by Movarin, another movarin-cli or a
// running job), prepares the workspace and makes it current.
struct Workspace {
    std::unique_ptr<WorkspaceLock> lock;
    QString folder;
};

// One connection to the settings store serves the whole command.
Registry& Store() {
    static Registry registry;
    return registry;
}

bool OpenWorkspace(Workspace& w) {
    w.folder = WorkspaceFolder(Store());
    // The lock goes only into a folder that is ours alone.
    if (const FolderCheck folder = MakePrivateFolder(S(w.folder), "workspace"); !folder.ok()) {
        Fail(Q(folder.error().message));
        return false;
    }
    w.lock = std::make_unique<WorkspaceLock>(S(w.folder));
    switch (w.lock->tryLock("movarin-cli")) {
    case WorkspaceLock::State::Taken:
        break;
    case WorkspaceLock::State::Unusable:
        Fail("cannot use the workspace " + w.folder);
        return false;
    default:
        Fail(Q(w.lock->refusal()) + "; try again when it ends");
        return false;
    }
    if (const Status prepared = PrepareWorkspace(w.folder); !prepared) {
        Fail(Q(prepared.error()));
        return false;
    }
    return true;
}

BuildSettings BuildSettingsFor(const DeviceState& device, const QString& workspace,
                               const QString& audioFormatTag) {
    QString subSize;
    const QString font = FntFile(Store(), workspace, &subSize);
    return JobSettingsFor(device, font, subSize, EncodingForLocale(CharacterLocale()),
                          audioFormatTag);
}

// The probe as the window runs it; the engine's chatter on its error
// stream (remote-control and decoder notices) would only confuse a user of
// the console, so it goes nowhere while the probe runs.
ProbeOutcome QuietProbe(const QString& workspace, const QString& input, ScriptRun* run) {
    const int saved = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0)
        ::dup2(null, STDERR_FILENO);
    ProbeOutcome outcome = ProbeInput(workspace, input, kProbeTimeoutMs, run);
    if (saved >= 0 && null >= 0)
        ::dup2(saved, STDERR_FILENO);
    if (null >= 0)
        ::close(null);
    if (saved >= 0)
        ::close(saved);
    return outcome;
}

// Analyses each input as the window does after browsing and gives the
// records "Add" would append.
Status AnalyseInputs(const Arguments& a, const QString& workspace, const DeviceState& constDevice,
                     OptionState options, std::vector<std::string>& records, QString* audioTag) {
    DeviceState device = constDevice;
    std::optional<std::pair<int, int>> cut;
    if (!a.cut.isEmpty()) {
        const Result<std::pair<int, int>> parsed = ParseCut(a.cut);
        if (!parsed)
            return Refused(Q(parsed.error()));
        cut = *parsed;
    }
    const bool preview = a.command == "preview";
    if (preview && cut)
        return Refused("a preview makes its own 10-second cut; --start says where it begins");
    bool startGiven = false;
    const int start = a.start.toInt(&startGiven);
    if (!a.start.isEmpty() && (!startGiven || start < 0))
        return Refused("--start takes whole seconds: " + a.start);
    if (a.files.isEmpty())
        return Refused("no input given");
    if (!a.output.isEmpty() && a.files.size() > 1)
        return Refused("-o names the output of a single input");
    // The names of the whole call first: one input's output may be another
    // input.
    std::vector<std::string> inputs, outputs;
    for (const QString& file : a.files) {
        const QString input = Absolute(file);
        inputs.push_back(S(input));
        outputs.push_back(S(a.output.isEmpty() ? OutputNameFor(input, device.getShortDevice())
                                               : Absolute(a.output)));
        // A sample nobody named goes to the workspace, not over an encode.
        if (preview && a.output.isEmpty())
            outputs.back() = PreviewSampleFile(S(workspace), outputs.back());
    }
    if (const PathStatus paths = CheckTaskPaths(inputs, outputs, S(device.Device)); !paths)
        return Refused(Q(PathProblemMessage(paths.error())));
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const QString file = a.files[static_cast<qsizetype>(i)];
        const QString input = Q(inputs[i]);
        const QString output = Q(outputs[i]);
        if (!FileExists(S(input)))
            return Refused("cannot read " + file);
        ScriptRun run = ScriptRun::Finished;
        const ProbeOutcome probe = QuietProbe(workspace, input, &run);
        if (run != ScriptRun::Finished)
            return Refused("the analysis of " + file + " failed");
        if (NothingRecognised(probe))
            return Refused("the engine does not recognise " + file + " as a video");
        if (!probe.unreadableLine.isEmpty())
            return Refused("the analysis of " + file + " stopped at: " + probe.unreadableLine);
        if (!probe.hasVideo)
            return Refused(file + " has no video");
        OptionState o = options;
        AdaptOptionsToInput(o, probe.info, device.Device);
        AnalysedInput in = InputFromProbe(probe.info, device);
        in.input = input;
        in.output = output;
        if (cut) {
            in.cutStart = QString::number(cut->first);
            in.cutLength = QString::number(cut->second);
        }
        const TaskSettings task =
            preview
                ? PreviewTask(o, device, in, false,
                              startGiven ? start
                                         : RandomPreviewStart(probe.info.dsMediaDuration, false))
                : TaskFromOptions(o, device, in);
        records.push_back(MakeTaskRecord(task));
        *audioTag = probe.info.dsMediaAudioFormatTag;
    }
    return {};
}

// How many tasks run at once: --jobs, else the setting, else every
// processor this process may use.
Result<int> JobsToRun(const Arguments& a) {
    if (a.jobs.isEmpty())
        return CoresToUse();
    bool ok = false;
    const int n = a.jobs.toInt(&ok);
    if (!ok || n < 1 || n > kMaxCoresToUse)
        return Refused("--jobs takes a number from 1 to " + QString::number(kMaxCoresToUse) + ": " +
                       a.jobs);
    return n;
}

// The options of a command that runs tasks: device, settings and how many
// tasks run at once.
Result<int> ResolveRunOptions(const Arguments& a, DeviceState& device, OptionState& options) {
    if (Status resolved = ResolveOptions(a, device, options); !resolved)
        return ::Fail(resolved.error());
    return JobsToRun(a);
}

// Runs the records through an encoding session, as the window does, and
// prints the progress and each task's outcome. Returns the exit status; on a
// stop (Ctrl+C, SIGTERM, SIGHUP) the unfinished records are left in
// remaining.
int RunRecords(std::vector<std::string> records, const QString& workspace,
               const BuildSettings& settings, std::vector<std::string>* remaining, int jobs,
               bool preview = false) {
    const std::string ws = S(workspace);
    const bool tty = ::isatty(STDERR_FILENO);
    EncodingSession session;
    session.setJobs(jobs);
    session.setWorkspace(ws);
    session.setSettingsProvider([&] { return settings; });
    RunQueue& queue = session.queue();
    queue.setPriority(PriorityClass::Idle);
    QEventLoop loop;
    RemainingTime remainingTime;
    const auto started = std::chrono::steady_clock::now();
    std::string lastStage;
    std::map<std::string, std::string> stages;
    int total = static_cast<int>(records.size());
    QObject::connect(&session, &EncodingSession::progress, [&](const ProgressTracker::Step& step) {
        ProgressTracker& tracker = queue.tracker();
        const long long elapsed = std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::steady_clock::now() - started)
                                      .count();
        const auto left = remainingTime.update(tracker.gauge, elapsed, "Remaining time");
        if (tty) {
            const int filled = tracker.gauge * 30 / 100;
            std::string bar(filled, '#');
            bar.resize(30, '-');
            std::cerr << "\r[" << bar << "] " << tracker.gauge << "% "
                      << StagePanelText(tracker.stageCaption, tracker.progress);
            if (step.speed)
                std::cerr << " " << *step.speed << " fps";
            if (left)
                std::cerr << " " << *left;
            std::cerr << "\033[K" << std::flush;
        } else if (queue.sideBySide()) {
            // Each task's stage as it changes.
            for (const RunQueue::RunningTask& task : queue.runningTasks()) {
                std::string& last = stages[task.output];
                if (!task.stage.empty() && task.stage != last)
                    std::cerr << LastComponent(task.output) << ": " << task.stage << "\n";
                last = task.stage;
            }
        } else if (!tracker.stageCaption.empty() && tracker.stageCaption != lastStage) {
            std::cerr << LastComponent(queue.currentOutput()) << ": " << tracker.stageCaption
                      << "\n";
        }
        lastStage = tracker.stageCaption;
    });
    int status = kOk;
    auto print = [&](const TaskOutcome& o) {
        if (o.written) {
            std::cout << o.output << std::endl;
        } else {
            std::cerr << "movarin-cli: task failed: " << o.output << ": " << o.reason << "\n";
            status = kTaskFailed;
        }
    };
    QObject::connect(&session, &EncodingSession::taskEnded, [&](const TaskOutcome& o) {
        if (tty)
            std::cerr << "\n";
        // Tasks side by side end in any order; their outcomes are printed
        // at the end, in list order, so a run says the same whatever its pace.
        if (!queue.sideBySide())
            print(o);
        lastStage.clear();
    });
    QObject::connect(&session, &EncodingSession::runEnded, &loop, &QEventLoop::quit);
    // A stop ends the job's processes and keeps the list for resuming.
    CloseOnSignals onSignal([&] {
        if (session.running())
            session.stop();
    });
    // A list no job can run (a damaged or hand-made file) is refused before
    // anything runs, by the same check and in the same words as the window.
    if (!preview)
        session.setRecords(records);
    const Status run = preview ? session.preview(records.front()) : session.encodeAll();
    if (!run)
        return Fail(Q(run.error()));
    if (session.running())
        loop.exec();
    if (tty)
        std::cerr << "\n";
    const RunSummary summary = session.summary();
    if (queue.sideBySide())
        for (const TaskOutcome& o : summary.outcomes)
            print(o);
    if (summary.stoppedByUser) {
        const auto saved = LoadTaskList(session.persistenceFile());
        *remaining = saved.valueOr({});
        std::cerr << "movarin-cli: stopped after " << summary.outcomes.size() << " of " << total
                  << " task(s)\n";
        return -1;
    }
    return status;
}

int Interrupted(const std::vector<std::string>& remaining, const QString& listFile) {
    if (listFile.isEmpty())
        std::cerr << "movarin-cli: stopped\n";
    else if (const Status kept = SaveTaskList(S(listFile), remaining))
        std::cerr << "movarin-cli: " << remaining.size() << " task(s) left in " << S(listFile)
                  << "\n";
    else
        std::cerr << "movarin-cli: the tasks left cannot be kept: " << kept.error() << "\n";
    return 130;
}

// The tasks an interrupted run (a crash, a stop) left in the workspace.
// Nothing drops them but `discard`: a run that needs the list file keeps
// them aside and puts them back after its own, and a crash in between
// leaves them aside, where the next call takes them back.
class PendingTasks {
public:
    explicit PendingTasks(const QString& workspace)
        : list_(S(workspace) + kTaskListFile), aside_(S(workspace) + kPendingAside) {}

    // What waits, aside first. Fails when a list is there but unreadable:
    // it is neither run nor overwritten.
    Result<std::vector<std::string>> read() const {
        std::vector<std::string> records;
        for (const std::string& file : {aside_, list_}) {
            if (!FileExists(file))
                continue;
            auto lines = LoadTaskList(file);
            if (!lines)
                return Refused("the waiting task list " + Q(file) + " cannot be read: " +
                               Q(lines.error()) + "; movarin-cli discard drops it");
            for (std::string& line : *lines)
                if (!Trim(line).empty())
                    records.push_back(std::move(line));
        }
        return records;
    }

    // Moves what waits aside and says so.
    Status setAside() {
        Result<std::vector<std::string>> waiting = read();
        if (!waiting)
            return ::Fail(waiting.error());
        held_ = std::move(waiting).value();
        if (held_.empty())
            return {};
        if (Status kept = SaveTaskList(aside_, held_); !kept)
            return Refused("the waiting task list cannot be kept aside: " + Q(kept.error()));
        DeleteFileIfExists(list_);
        std::cerr << "movarin-cli: " << held_.size() << " task(s) of an earlier run are waiting in "
                  << list_
                  << ": `movarin-cli resume` runs them, `movarin-cli discard` drops them\n";
        return {};
    }

    // The waiting tasks become the list again, after what this run left.
    void restore(const std::vector<std::string>& left) {
        if (held_.empty())
            return;
        std::vector<std::string> all = left;
        all.insert(all.end(), held_.begin(), held_.end());
        if (Status saved = SaveTaskList(list_, all))
            DeleteFileIfExists(aside_);
        else
            std::cerr << "movarin-cli: the waiting tasks stay in " << aside_ << ": "
                      << saved.error() << "\n";
    }

    // Gives every waiting task to the caller: they are the list now.
    Result<std::vector<std::string>> takeAll() {
        Result<std::vector<std::string>> records = read();
        if (!records)
            return records;
        if (!records->empty())
            if (Status saved = SaveTaskList(list_, *records); !saved)
                return Refused("cannot write " + Q(list_) + ": " + Q(saved.error()));
        DeleteFileIfExists(aside_);
        return records;
    }

    // An unreadable list counts no task: it goes all the same.
    std::size_t drop() {
        const std::size_t count = read().valueOr({}).size();
        DeleteFileIfExists(list_);
        DeleteFileIfExists(aside_);
        return count;
    }

    std::size_t heldCount() const { return held_.size(); }

private:
    std::string list_, aside_;
    std::vector<std::string> held_;
};

// Runs records of this call; the waiting tasks of an earlier run are kept.
// On a stop, the tasks left come first in the list, the waiting ones after.
int RunKeepingPending(const std::vector<std::string>& records, const QString& workspace,
                      const BuildSettings& settings, const QString& stopList, int jobs,
                      bool preview) {
    PendingTasks pending(workspace);
    if (const Status aside = pending.setAside(); !aside)
        return Fail(Q(aside.error()));
    std::vector<std::string> remaining;
    const int status = RunRecords(records, workspace, settings, &remaining, jobs, preview);
    const QString ownList = workspace + kTaskListFile;
    if (preview)
        DeleteFileIfExists(S(ownList));
    const bool stopped = status < 0;
    // Stopped tasks of this call go first into the workspace's list, the
    // waiting ones after them.
    const bool leftInWorkspace = stopped && !preview && stopList == ownList;
    pending.restore(leftInWorkspace ? remaining : std::vector<std::string>{});
    if (!stopped)
        return status;
    if (preview)
        return Interrupted({}, QString());
    if (leftInWorkspace && pending.heldCount() > 0) {
        std::cerr << "movarin-cli: " << remaining.size() << " task(s) left in " << S(ownList)
                  << "\n";
        return 130;
    }
    return Interrupted(remaining, stopList);
}

int CmdDevices() {
    auto line = [](const std::string& name, const std::string& shortName, DeviceState device) {
        std::cout << name << "\t" << shortName;
        for (int i = 0; i < 3; ++i) {
            device.ArchosScreen = i;
            std::cout << "\t" << S(device.getResolution());
        }
        std::cout << "\n";
    };
    for (const DeviceEntry& d : DeviceTable()) {
        DeviceState device;
        device.Device = d.name;
        line(d.name, d.shortName, device);
    }
    Templates templates;
    for (const LoadedTemplate& t : templates.all()) {
        DeviceState device;
        ApplyTemplate(device, t);
        line(S(t.name), S(device.getShortDevice()), device);
    }
    return kOk;
}

// The probe of the one file a command takes; a message said and nullopt
// when there is no such file or the engine cannot read it.
std::optional<ProbeOutcome> ProbeOneFile(const Arguments& a) {
    if (a.files.size() != 1) {
        Fail(a.command + " takes one file");
        return std::nullopt;
    }
    const QString input = Absolute(a.files[0]);
    if (!FileExists(S(input))) {
        Fail("cannot read " + a.files[0]);
        return std::nullopt;
    }
    Workspace w;
    if (!OpenWorkspace(w))
        return std::nullopt;
    ScriptRun run = ScriptRun::Finished;
    ProbeOutcome p = QuietProbe(w.folder, input, &run);
    if (run != ScriptRun::Finished) {
        Fail("the analysis of " + a.files[0] + " failed");
        return std::nullopt;
    }
    if (NothingRecognised(p)) {
        Fail("the engine does not recognise " + a.files[0] + " as a video");
        return std::nullopt;
    }
    return p;
}

int CmdProbe(const Arguments& a) {
    const auto probe = ProbeOneFile(a);
    if (!probe)
        return kBadUsage;
    const ProbeOutcome& p = *probe;
    const ProbeRecord& i = p.info;
    auto line = [](const char* name, const QString& value) {
        std::cout << name << ": " << S(value) << "\n";
    };
    auto num = [&](const char* name, auto value) { line(name, QString::number(value)); };
    line("dsMediaVideoMajorType", i.dsMediaVideoMajorType);
    num("dsMediaDuration", i.dsMediaDuration);
    line("dsMediaVideoFourCC", i.dsMediaVideoFourCC);
    line("dsMediaVideoWidth", i.dsMediaVideoWidth);
    line("dsMediaVideoHeight", i.dsMediaVideoHeight);
    line("dsMediaVideoComp", i.dsMediaVideoComp);
    line("dsMediaAudioMajorType", i.dsMediaAudioMajorType);
    line("dsMediaAudioFormatTag", i.dsMediaAudioFormatTag);
    line("dsMediaAudioHertz", i.dsMediaAudioHertz);
    num("dsMediaAudioBitrate", i.dsMediaAudioBitrate);
    line("dsMediaAudioChannels", i.dsMediaAudioChannels);
    num("dsMediaAudioStreams", i.dsMediaAudioStreams);
    num("dsMediaSubStreams", i.dsMediaSubStreams);
    num("dsMediaBitrate", i.dsMediaBitrate);
    line("dsMediaAudioVBR", i.dsMediaAudioVBR ? "True" : "False");
    num("FPS", i.FPS);
    num("dsMediaVideoAspect", i.dsMediaVideoAspect);
    num("dsMediaFileSize", i.dsMediaFileSize);
    num("dsMediaTimeShift", i.dsMediaTimeShift);
    line("Framerate", FormatFramerate(i.FPS));
    for (const QString& item : p.audioItems)
        line("Audio", item);
    for (const QString& item : p.subtitleItems)
        line("Subtitle", item);
    if (!p.unreadableLine.isEmpty())
        return Fail("the analysis stopped at: " + p.unreadableLine);
    return kOk;
}

// The information window's rows for the file and the device, one line each:
// caption, value and, when the row is marked, the verdict and its reason.
int CmdCheck(const Arguments& a) {
    DeviceState device;
    OptionState options;
    if (const Status resolved = ResolveOptions(a, device, options); !resolved)
        return Fail(Q(resolved.error()));
    const auto probe = ProbeOneFile(a);
    if (!probe)
        return kBadUsage;
    if (!probe->unreadableLine.isEmpty())
        return Fail("the analysis stopped at: " + probe->unreadableLine);
    const InfoSheet sheet = CheckInput(probe->info, device, ThisSystem());
    for (const InfoRowSpec& rowInfo : InfoRows()) {
        QString line = InfoRowLabel(rowInfo.row) + " " + sheet.text(rowInfo.row);
        const InfoMark& mark = sheet.markOf(rowInfo.row);
        if (mark.verdict != Verdict::None)
            line += "  [" + VerdictWord(mark.verdict) + "] " + mark.explanation;
        std::cout << S(line) << "\n";
    }
    if (!sheet.error.isEmpty()) {
        std::cerr << "movarin-cli: " << S(sheet.error) << "\n";
        return kTaskFailed;
    }
    return sheet.refused() ? kTaskFailed : kOk;
}

Result<std::vector<std::string>> ReadList(const QString& file) {
    auto records = LoadTaskList(S(Absolute(file)));
    if (!records)
        return Refused("cannot read list " + file + ": " + Q(records.error()));
    std::erase_if(*records, [](const std::string& r) { return Trim(r).empty(); });
    return std::move(records).value();
}

// The inputs and the output as absolute paths: the run works in the
// workspace, not in the caller's folder.
Arguments WithAbsolutePaths(const Arguments& a) {
    Arguments absolute = a;
    for (QString& f : absolute.files)
        f = Absolute(f);
    if (!absolute.output.isEmpty())
        absolute.output = Absolute(absolute.output);
    return absolute;
}

int CmdAdd(const Arguments& a) {
    if (a.list.isEmpty())
        return Fail("add needs --list LIST.mvr");
    DeviceState device;
    OptionState options;
    if (const Status resolved = ResolveOptions(a, device, options); !resolved)
        return Fail(Q(resolved.error()));
    const QString list = Absolute(a.list);
    std::vector<std::string> records;
    if (FileExists(S(list))) {
        auto existing = ReadList(list);
        if (!existing)
            return Fail(Q(existing.error()));
        records = *existing;
    }
    const Arguments absolute = WithAbsolutePaths(a);
    Workspace w;
    if (!OpenWorkspace(w))
        return kBadUsage;
    QString tag;
    if (const Status analysed = AnalyseInputs(absolute, w.folder, device, options, records, &tag);
        !analysed)
        return Fail(Q(analysed.error()));
    // No task of the list may write what another one reads.
    std::vector<TaskFiles> files;
    const BuildSettings settings = BuildSettingsFor(device, w.folder, tag);
    for (const std::string& record : records)
        files.push_back(FilesOfRecord(record, settings));
    if (const Status clear = CheckListClashes(files); !clear)
        return Fail(Q(clear.error()));
    if (const Status saved = SaveTaskList(S(list), records); !saved)
        return Fail(Q(saved.error()));
    return kOk;
}

int CmdScript(const Arguments& a) {
    if (a.files.size() != 1)
        return Fail("script takes one list");
    DeviceState device;
    OptionState options;
    if (const Status resolved = ResolveOptions(a, device, options); !resolved)
        return Fail(Q(resolved.error()));
    auto records = ReadList(a.files[0]);
    if (!records)
        return Fail(Q(records.error()));
    if (records->empty())
        return Fail("the list is empty");
    // The run weighs the list before it builds the first job.
    if (const Status weighed = ApplyWeights(*records); !weighed)
        return Fail(Q(weighed.error()));
    // The font look-up stores its choice: the carried font must be unpacked
    // before it, as run and encode do.
    Workspace w;
    if (!OpenWorkspace(w))
        return kBadUsage;
    const QString workspace = w.folder;
    const Result<EngineJob> job =
        BuildEngineJob(records->front(), BuildSettingsFor(device, workspace, "UNKNOWN"));
    if (!job)
        return Fail(Q(job.error()));
    const JobScript js = MakeJobScript(*job, S(device.Device), a.preview);
    // The exact bytes the job script file gets.
    QTemporaryDir dir;
    const std::string file = S(dir.path()) + "/temp.bat";
    if (!dir.isValid())
        return Fail("cannot write the script: no temporary folder");
    if (const Status written = SaveToOEMFile(js.lines, file); !written)
        return Fail("cannot write the script: " + Q(written.error()));
    const auto text = ReadWholeFile(file);
    if (!text)
        return Fail("cannot read the script back");
    return WriteFully(STDOUT_FILENO, text->data(), text->size()) ? kOk : kBadUsage;
}

int CmdRun(const Arguments& a) {
    if (a.files.size() != 1)
        return Fail("run takes one list");
    DeviceState device;
    OptionState options;
    const Result<int> jobs = ResolveRunOptions(a, device, options);
    if (!jobs)
        return Fail(Q(jobs.error()));
    const QString list = Absolute(a.files[0]);
    auto records = ReadList(list);
    if (!records)
        return Fail(Q(records.error()));
    if (records->empty())
        return Fail("the list is empty");
    Workspace w;
    if (!OpenWorkspace(w))
        return kBadUsage;
    return RunKeepingPending(*records, w.folder, BuildSettingsFor(device, w.folder, "UNKNOWN"),
                             list, *jobs, false);
}

// The tasks an interrupted run left, run as run does with a list.
int CmdResume(const Arguments& a) {
    if (!a.files.isEmpty())
        return Fail("resume takes no file: it runs the tasks waiting in the workspace");
    DeviceState device;
    OptionState options;
    const Result<int> jobs = ResolveRunOptions(a, device, options);
    if (!jobs)
        return Fail(Q(jobs.error()));
    Workspace w;
    if (!OpenWorkspace(w))
        return kBadUsage;
    PendingTasks pending(w.folder);
    const Result<std::vector<std::string>> taken = pending.takeAll();
    if (!taken)
        return Fail(Q(taken.error()));
    const std::vector<std::string>& records = *taken;
    if (records.empty()) {
        std::cerr << "movarin-cli: no tasks are waiting in " << S(w.folder) << "\n";
        return kOk;
    }
    std::vector<std::string> remaining;
    const int status = RunRecords(records, w.folder, BuildSettingsFor(device, w.folder, "UNKNOWN"),
                                  &remaining, *jobs);
    if (status < 0)
        return Interrupted(remaining, w.folder + kTaskListFile);
    return status;
}

int CmdDiscard(const Arguments& a) {
    if (!a.files.isEmpty())
        return Fail("discard takes no file");
    Workspace w;
    if (!OpenWorkspace(w))
        return kBadUsage;
    const std::size_t dropped = PendingTasks(w.folder).drop();
    std::cerr << "movarin-cli: " << dropped << " waiting task(s) dropped\n";
    return kOk;
}

// encode, and preview (the 10-second sample the Preview button makes,
// without playing it; nothing is kept for resuming).
int CmdEncode(const Arguments& a) {
    const bool preview = a.command == "preview";
    if (preview && a.files.size() != 1)
        return Fail("preview takes one input");
    DeviceState device;
    OptionState options;
    const Result<int> jobs = ResolveRunOptions(a, device, options);
    if (!jobs)
        return Fail(Q(jobs.error()));
    const Arguments absolute = WithAbsolutePaths(a);
    Workspace w;
    if (!OpenWorkspace(w))
        return kBadUsage;
    std::vector<std::string> records;
    QString tag;
    if (const Status analysed = AnalyseInputs(absolute, w.folder, device, options, records, &tag);
        !analysed)
        return Fail(Q(analysed.error()));
    return RunKeepingPending(records, w.folder, BuildSettingsFor(device, w.folder, tag),
                             w.folder + kTaskListFile, *jobs, preview);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Arguments as bytes: a file name need not be UTF-8.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << Q(argv[i]);
    if (args.contains("--help") || args.contains("-h")) {
        std::cout << kUsage << kBatchUsage;
        return kOk;
    }
    if (args.contains("--version")) {
        std::cout << "movarin-cli " << MOVARIN_VERSION << "\n";
        return kOk;
    }
    // Numbers are written and read with "." whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");

    if (IsBatchCommand(args))
        return CmdBatch(args);
    Arguments a;
    if (const Status parsed = ParseArguments(args, a); !parsed)
        return Fail(Q(parsed.error()));
    if (a.command == "devices")
        return CmdDevices();
    const bool known = a.command == "probe" || a.command == "check" || a.command == "add" ||
                       a.command == "script" || a.command == "run" || a.command == "encode" ||
                       a.command == "preview" || a.command == "resume" || a.command == "discard";
    if (known) {
        if (const StoreStatus store = Store().checkWritable(); !store) {
            const StoreProblem problem = store.error().problem;
            Fail(Q(store.error().reason));
            return problem == StoreProblem::Full || problem == StoreProblem::ReadOnly
                       ? kStoreUnwritable
                       : kBadUsage;
        }
    }
    if (known && a.command != "script" && a.command != "discard") {
        if (const Status engine = CheckEngine(); !engine)
            return Fail(Q(engine.error()));
    }
    if (a.command == "probe")
        return CmdProbe(a);
    if (a.command == "check")
        return CmdCheck(a);
    if (a.command == "add")
        return CmdAdd(a);
    if (a.command == "script")
        return CmdScript(a);
    if (a.command == "run")
        return CmdRun(a);
    if (a.command == "resume")
        return CmdResume(a);
    if (a.command == "discard")
        return CmdDiscard(a);
    if (a.command == "encode" || a.command == "preview")
        return CmdEncode(a);
    if (a.command == "desktop")
        return CmdDesktop(a.files);
    if (a.command == "lang-check")
        return CmdLangCheck(a.files);
    return Fail("unknown command " + a.command + " (see --help)");
}
