// run --slurm, run --print-commands, run --task, run --collect and report.
//
// Every task of a batch runs as a local run of a one-task list: the same
// movarin-cli, started again with its own settings store and workspace in
// a folder of its own, so the output is written aside and checked exactly
// as on the desktop and two tasks on one node never share a progress
// channel. The task's outcome goes to RESULTS/task-N.result; the list as it
// was submitted goes to RESULTS/tasks.mvr.
#include "cli/batch.h"

#include "app/devices/catalogue.h"
#include "app/frame/qtstrings.h"
#include "app/frame/startup.h"
#include "app/jobs/commandbuilder.h"
#include "app/jobs/taskpaths.h"
#include "app/jobs/taskrecord.h"
#include "app/options/optionstate.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/processes.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <linux/magic.h>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kOk = 0, kTaskFailed = 1, kRefused = 2, kStopped = 130;
const char* const kSnapshot = "tasks.mvr";
const char* const kResultsSuffix = ".results";
// The reason of a task stopped by a cancel.
const char* const kCancelled = "stopped: the task was cancelled";
// How many lines of a failed task's logs its result keeps.
constexpr int kLogLines = 12;

int Refuse(const std::string& message) {
    std::cerr << "movarin-cli: " << message << "\n";
    return kRefused;
}

std::string Bytes(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

std::string ThisProgram() {
    return Bytes(QCoreApplication::applicationFilePath());
}

enum class Mode { None, Slurm, PrintCommands, Collect, Task, Report };

struct BatchArguments {
    Mode mode = Mode::None;
    // --settings, --device, --template, --orientation, --screen as each
    // task's run gets them (files made absolute).
    std::vector<std::string> deviceArgs;
    bool deviceChosen = false, orientationGiven = false, screenGiven = false;
    std::string list;    // LIST, or RESULTS for report
    std::string results; // --results
    std::optional<std::string> record;
    int task = -1;
    std::vector<std::string> sbatch; // after "--"
};

// The arguments as the bytes they are: a name that is not UTF-8 must reach
// the task unchanged, which a round trip through QString does not promise.
std::vector<std::string> RawArguments(const QStringList& qargs) {
    std::vector<std::string> args;
    if (const auto line = ReadWholeFile("/proc/self/cmdline")) {
        std::size_t at = 0;
        while (at < line->size()) {
            const std::size_t end = line->find('\0', at);
            args.push_back(line->substr(at, end == std::string::npos ? end : end - at));
            at = end == std::string::npos ? line->size() : end + 1;
        }
    }
    if (args.size() == static_cast<std::size_t>(qargs.size()) + 1) {
        args.erase(args.begin());
        return args;
    }
    args.clear();
    for (const QString& arg : qargs)
        args.push_back(Bytes(arg));
    return args;
}

Result<BatchArguments> ParseBatch(const QStringList& qargs) {
    const std::vector<std::string> args = RawArguments(qargs);
    BatchArguments a;
    if (args.empty())
        return Fail("no command");
    std::string error;
    if (args[0] == "report")
        a.mode = Mode::Report;
    std::vector<std::string> positional;
    auto setMode = [&](Mode mode) {
        if (a.mode != Mode::None && a.mode != mode) {
            error = "--slurm, --print-commands, --collect and --task exclude each other";
            return false;
        }
        a.mode = mode;
        return true;
    };
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (a.mode != Mode::Report &&
            (arg == "--slurm" || arg == "--print-commands" || arg == "--collect")) {
            if (!setMode(arg == "--slurm"            ? Mode::Slurm
                         : arg == "--print-commands" ? Mode::PrintCommands
                                                     : Mode::Collect))
                return Fail(error);
        } else if (a.mode != Mode::Report && arg == "--task") {
            const auto v = value();
            if (!v)
                return Fail(error);
            const auto n = ParseIntField(*v);
            if (!n || *n < 0 || *n > 1'000'000) {
                error = "--task takes a task number from 0";
                return Fail(error);
            }
            a.task = static_cast<int>(*n);
            if (!setMode(Mode::Task))
                return Fail(error);
        } else if (arg == "--record" || arg == "--results") {
            const auto v = value();
            if (!v)
                return Fail(error);
            if (arg == "--record")
                a.record = *v;
            else
                a.results = AbsolutePath(*v);
        } else if (arg == "--settings" || arg == "--template" || arg == "--device" ||
                   arg == "--orientation" || arg == "--screen") {
            const auto v = value();
            if (!v)
                return Fail(error);
            const bool file = arg == "--settings" || arg == "--template";
            a.deviceArgs.push_back(arg);
            a.deviceArgs.push_back(file ? AbsolutePath(*v) : *v);
            a.deviceChosen |= arg != "--orientation" && arg != "--screen";
            a.orientationGiven |= arg == "--orientation";
            a.screenGiven |= arg == "--screen";
        } else if (arg == "--") {
            a.sbatch.assign(args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return Fail(error);
        } else {
            positional.push_back(arg);
        }
    }
    if (!a.sbatch.empty() && a.mode != Mode::Slurm) {
        error = "options after -- go to sbatch: they need --slurm";
        return Fail(error);
    }
    const bool listOptional = a.mode == Mode::Task && a.record;
    if (positional.size() > 1 || (positional.empty() && !listOptional)) {
        error = a.mode == Mode::Report ? "report takes one results folder" : "run takes one list";
        return Fail(error);
    }
    if (!positional.empty())
        a.list = AbsolutePath(positional[0]);
    if (a.mode == Mode::Task && a.results.empty()) {
        error = "--task needs --results FOLDER";
        return Fail(error);
    }
    return a;
}

// Line breaks and carriage returns: what a shell command line cannot carry
// inside quotes and still be one line.
bool BreaksLine(char c) {
    return c == '\n' || c == '\r';
}

std::string SingleQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace

std::string ShellWord(const std::string& text, std::string* prefix, int* n) {
    if (std::none_of(text.begin(), text.end(), BreaksLine))
        return SingleQuoted(text);
    // printf writes the breaks; the "_" keeps the command substitution from
    // dropping trailing ones and is cut off again.
    std::string format, words;
    std::string part;
    auto flush = [&] {
        format += "%s";
        words += " " + SingleQuoted(part);
        part.clear();
    };
    for (char c : text) {
        if (BreaksLine(c)) {
            flush();
            format += c == '\n' ? "\\n" : "\\r";
        } else {
            part += c;
        }
    }
    flush();
    const std::string name = "movarin_" + std::to_string(++*n);
    *prefix += name + "=\"$(printf '" + format + "_'" + words + ")\"; ";
    return "\"${" + name + "%_}\"";
}

namespace {

struct ShellLine {
    std::string prefix; // assignments that must come first
    std::string command;
    std::string whole() const { return prefix + command; }
};

// One command; the word at raw (if any) goes in as it is.
ShellLine ShellCommand(const std::vector<std::string>& words, int raw = -1) {
    ShellLine line;
    int n = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!line.command.empty())
            line.command += ' ';
        line.command +=
            static_cast<int>(i) == raw ? words[i] : ShellWord(words[i], &line.prefix, &n);
    }
    return line;
}

std::string ResultFile(const std::string& results, int task) {
    return results + "/task-" + std::to_string(task) + ".result";
}

struct TaskResult {
    bool written = false;
    std::string output, reason, node, log;
};

// status, output, reason and node, one per line, then the log's last
// lines. Names in a list hold no line break, so each stays one line.
std::string ResultText(const TaskResult& r) {
    std::string text = std::string("status=") + (r.written ? "written" : "failed") + "\n";
    text += "output=" + r.output + "\n";
    auto oneLine = [](std::string s) {
        std::replace_if(s.begin(), s.end(), BreaksLine, ' ');
        return s;
    };
    text += "reason=" + oneLine(r.reason) + "\n";
    text += "node=" + oneLine(r.node) + "\n";
    text += "log:\n" + r.log;
    return text;
}

Status SaveResult(const std::string& results, int task, const TaskResult& r) {
    return WriteWholeFile(ResultFile(results, task), ResultText(r));
}

std::optional<TaskResult> LoadResult(const std::string& results, int task) {
    const auto text = ReadWholeFile(ResultFile(results, task));
    if (!text)
        return std::nullopt;
    TaskResult r;
    std::size_t at = 0;
    auto field = [&](const std::string& key, std::string* into) {
        const std::size_t end = text->find('\n', at);
        if (end == std::string::npos || text->compare(at, key.size() + 1, key + "=") != 0)
            return false;
        *into = text->substr(at + key.size() + 1, end - at - key.size() - 1);
        at = end + 1;
        return true;
    };
    std::string status;
    if (!field("status", &status) || !field("output", &r.output) || !field("reason", &r.reason) ||
        !field("node", &r.node))
        return std::nullopt;
    if (status != "written" && status != "failed")
        return std::nullopt;
    r.written = status == "written";
    if (text->compare(at, 5, "log:\n") == 0)
        r.log = text->substr(at + 5);
    return r;
}

std::vector<std::string> NonBlank(std::vector<std::string> records) {
    std::erase_if(records, [](const std::string& r) { return Trim(r).empty(); });
    return records;
}

std::string OutputOf(const std::string& record) {
    return UnescapePath(RecordField(record, 2));
}

// The summary a local run prints: each written output on standard output,
// each failure on standard error, in list order. A task that left no
// result failed.
int PrintSummary(const std::vector<std::string>& records, const std::string& results) {
    int status = kOk;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto r = LoadResult(results, static_cast<int>(i));
        if (r && r->written) {
            std::cout << r->output << std::endl;
            continue;
        }
        status = kTaskFailed;
        std::cerr << "movarin-cli: task failed: " << (r ? r->output : OutputOf(records[i])) << ": "
                  << (r ? r->reason
                        : "no result: the task did not run, or ended before it could say")
                  << "\n";
    }
    return status;
}

int Report(const std::string& results) {
    const auto records = LoadTaskList(results + "/" + kSnapshot);
    if (!records)
        return Refuse("no batch results in " + results + " (its " + kSnapshot + " is missing)");
    return PrintSummary(NonBlank(*records), results);
}

// The last n lines of a file (line ends CR, LF or both).
std::string LastLines(const std::string& path, int n) {
    const auto text = ReadWholeFile(path);
    if (!text)
        return {};
    std::vector<std::string> lines;
    for (const std::string& line : SplitLines(*text))
        if (!Trim(line).empty())
            lines.push_back(line);
    std::string tail;
    for (std::size_t i = lines.size() > static_cast<std::size_t>(n) ? lines.size() - n : 0;
         i < lines.size(); ++i)
        tail += lines[i] + "\n";
    return tail;
}

std::string NodeName() {
    if (const char* node = std::getenv("SLURMD_NODENAME"); node && *node)
        return node;
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return host;
}

// Where a task makes its folder: the scheduler's $TMPDIR, else /tmp.
std::string TaskFolderBase() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp == '/' ? tmp : "/tmp";
}

std::atomic<int> gSignal{0};

extern "C" void NoteSignal(int sig) {
    gSignal = sig;
}

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

// The reason the local run of one task gave, from its error output.
std::string ReasonFrom(const std::string& errors, const std::string& output, int status) {
    const std::string failed = "movarin-cli: task failed: " + output + ": ";
    std::string last;
    for (const std::string& line : SplitLines(errors)) {
        if (line.rfind(failed, 0) == 0)
            return line.substr(failed.size());
        if (line.rfind("movarin-cli: ", 0) == 0)
            last = line.substr(13);
    }
    if (gSignal)
        return kCancelled;
    if (status > 128 && status != kStopped)
        return "movarin-cli was ended by signal " + std::to_string(status - 128);
    if (!last.empty())
        return last;
    return "movarin-cli ended with status " + std::to_string(status);
}

int RunTask(const BatchArguments& a) {
    // A cancel must still leave the task's outcome and take its folder.
    CatchStopSignals();
    std::vector<std::string> records;
    if (a.record) {
        records = {*a.record};
    } else {
        const auto loaded = LoadTaskList(a.list);
        if (!loaded)
            return Refuse("cannot read list " + a.list);
        records = NonBlank(*loaded);
    }
    const std::size_t index = a.record ? 0 : static_cast<std::size_t>(a.task);
    if (index >= records.size())
        return Refuse("the list has no task " + std::to_string(a.task));
    const std::string record = records[index];
    TaskResult result;
    result.output = OutputOf(record);
    result.node = NodeName();
    auto save = [&] {
        if (const Status saved = SaveResult(a.results, a.task, result); !saved)
            std::cerr << "movarin-cli: cannot leave the result in " << a.results << ": "
                      << saved.error() << "\n";
    };
    // The result first, whole, and only then the folder: a task killed at
    // any point leaves its outcome, at worst with its folder.
    auto finish = [&](const std::string& folder) {
        save();
        if (!folder.empty()) {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
        if (!result.written)
            std::cerr << "movarin-cli: task failed: " << result.output << ": " << result.reason
                      << "\n";
        else
            std::cout << result.output << std::endl;
        return result.written ? kOk : kTaskFailed;
    };
    // A folder of its own, named after the job and the task.
    std::string name = "movarin-";
    const char* job = std::getenv("SLURM_ARRAY_JOB_ID");
    name += job && *job ? std::string(job) + "-" : std::string("task-");
    name += std::to_string(a.task) + "-XXXXXX";
    std::string folder = TaskFolderBase() + "/" + name;
    if (!::mkdtemp(folder.data())) {
        result.reason =
            "cannot make a workspace in " + TaskFolderBase() + ": " + std::strerror(errno);
        return finish({});
    }
    const std::string list = folder + "/task.mvr";
    if (::mkdir((folder + "/config").c_str(), 0700) != 0 ||
        ::mkdir((folder + "/cache").c_str(), 0700) != 0 || !SaveTaskList(list, {record})) {
        result.reason = "cannot prepare the workspace " + folder;
        return finish(folder);
    }
    // Its own settings store and workspace: tasks side by side on one node
    // must not share the progress channel or the workspace lock.
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
    std::vector<std::string> args = {"run"};
    args.insert(args.end(), a.deviceArgs.begin(), a.deviceArgs.end());
    args.push_back(list);
    SpawnOptions options;
    options.stdoutFile = folder + "/out.txt";
    options.stderrFile = folder + "/err.txt";
    if (gSignal) {
        result.reason = kCancelled;
        return finish(folder);
    }
    const Result<pid_t> spawned = SpawnProcess(ThisProgram(), args, options);
    if (!spawned) {
        result.reason = "cannot start movarin-cli: " + spawned.error();
        return finish(folder);
    }
    const pid_t pid = *spawned;
    // A cancel reaches the run, which stops its job as Ctrl-C does. The
    // outcome is left at once: a scheduler may kill the task soon after
    // its SIGTERM, before the run has stopped.
    bool passedOn = false;
    std::optional<int> status;
    while (!(status = WaitProcessUntil(pid, 200))) {
        if (gSignal && !passedOn) {
            passedOn = true;
            result.reason = kCancelled;
            save();
            ::kill(pid, SIGTERM);
        }
    }
    const auto errors = ReadWholeFile(folder + "/err.txt").value_or("");
    result.written = *status == kOk;
    if (!result.written) {
        result.reason = ReasonFrom(errors, result.output, *status);
        result.log = LastLines(folder + "/cache/movarin/2.txt", kLogLines) +
                     LastLines(folder + "/err.txt", kLogLines);
    }
    return finish(folder);
}

// The file system's kind, for the shared-storage check.
enum class Storage { Shared, LocalDisk, Temporary, Unknown };

Storage StorageOf(const std::string& path, std::string* kind) {
    for (const char* tmp : {"/tmp", "/var/tmp", "/dev/shm", "/run"}) {
        const std::string t = tmp;
        if (path == t || path.rfind(t + "/", 0) == 0) {
            *kind = "the node-local temporary folder " + t;
            return Storage::Temporary;
        }
    }
    struct statfs info {};
    fs::path probe = path;
    while (::statfs(probe.c_str(), &info) != 0) {
        if (!probe.has_parent_path() || probe.parent_path() == probe)
            return Storage::Unknown;
        probe = probe.parent_path();
    }
    switch (static_cast<unsigned long>(info.f_type)) {
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
        *kind = "a temporary file system in memory";
        return Storage::Temporary;
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x0BD00BD0: // Lustre
    case 0x47504653: // GPFS
    case CEPH_SUPER_MAGIC:
    case 0x19830326: // BeeGFS
    case 0x65735546: // FUSE (sshfs, glusterfs...)
    case AFS_SUPER_MAGIC:
        return Storage::Shared;
    default:
        *kind = "a disk of this machine";
        return Storage::LocalDisk;
    }
}

// Runs a program and gives its standard output; nullopt when it cannot
// run or fails.
std::optional<std::string> Capture(const std::string& program,
                                   const std::vector<std::string>& args) {
    std::string file = TaskFolderBase() + "/movarin-capture-XXXXXX";
    const int fd = ::mkstemp(file.data());
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    SpawnOptions options;
    options.stdoutFile = file;
    options.stderrFile = "/dev/null";
    const Result<int> status = RunAndWait(program, args, options);
    auto text = ReadWholeFile(file);
    ::unlink(file.c_str());
    // Its callers only need whether the program answered.
    if (status.valueOr(-1) != 0)
        return std::nullopt;
    return text;
}

bool InPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    for (const std::string& dir : SplitLines(ReplaceAll(path ? path : "", ":", "\n")))
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

// The nodes of the cluster that are not this machine.
std::vector<std::string> OtherNodes() {
    std::vector<std::string> others;
    const auto nodes = Capture("sinfo", {"-h", "-N", "-o", "%N"});
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const std::string me = std::string(host).substr(0, std::string(host).find('.'));
    for (const std::string& node : SplitLines(nodes.value_or("")))
        if (!Trim(node).empty() && Trim(node) != me)
            others.push_back(Trim(node));
    return others;
}

struct PreparedBatch {
    std::vector<std::string> records;
    std::vector<std::string> deviceArgs;
    std::string results;
};

// The checks before anything leaves this machine, then the results folder
// (old results gone) with the list as submitted.
std::optional<PreparedBatch> Prepare(const BatchArguments& a, bool cluster) {
    PreparedBatch batch;
    const auto loaded = LoadTaskList(a.list);
    if (!loaded) {
        Refuse("cannot read list " + a.list);
        return std::nullopt;
    }
    batch.records = NonBlank(*loaded);
    if (batch.records.empty()) {
        Refuse("the list is empty");
        return std::nullopt;
    }
    // The device of this machine's settings goes with the tasks, as names:
    // a node's own settings may hold another.
    batch.deviceArgs = a.deviceArgs;
    DeviceState device;
    RestoreDeviceChoice(device);
    if (!a.deviceChosen)
        batch.deviceArgs.insert(batch.deviceArgs.end(), {"--device", Bytes(device.Device)});
    if (!a.deviceChosen && !a.orientationGiven)
        batch.deviceArgs.insert(batch.deviceArgs.end(),
                                {"--orientation", Bytes(device.Orientation)});
    if (!a.deviceChosen && !a.screenGiven)
        batch.deviceArgs.insert(batch.deviceArgs.end(),
                                {"--screen", std::to_string(device.ArchosScreen)});
    std::vector<std::string> weighted = batch.records;
    if (const Status weighed = ApplyWeights(weighted); !weighed) {
        Refuse(weighed.error());
        return std::nullopt;
    }
    BuildSettings settings;
    settings.device = Bytes(device.Device);
    if (const Status runnable = CheckTasksCanRun(weighted, settings); !runnable) {
        Refuse(runnable.error());
        return std::nullopt;
    }
    // Every name must mean the same file on every node.
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < batch.records.size(); ++i) {
        const std::string& record = batch.records[i];
        const std::string input = IsDvdRecord(record)
                                      ? UnescapePath(ExtractWord(RecordField(record, 1), 3, ';'))
                                      : UnescapePath(RecordField(record, 1));
        for (const std::string& name : {input, OutputOf(record)}) {
            if (name.empty() || name[0] != '/') {
                Refuse("task " + std::to_string(i + 1) + ": " + name +
                       " is not an absolute path; a node would look for it in its own folder");
                return std::nullopt;
            }
        }
        paths.push_back(fs::path(input).parent_path().string());
        paths.push_back(fs::path(OutputOf(record)).parent_path().string());
    }
    batch.results = a.list + kResultsSuffix;
    if (cluster) {
        if (const Status engine = CheckEngine(); !engine) {
            Refuse(engine.error());
            return std::nullopt;
        }
        const std::vector<std::string> others = OtherNodes();
        if (!others.empty()) {
            paths.push_back(batch.results);
            paths.push_back(fs::path(ThisProgram()).parent_path().string());
            std::set<std::string> said;
            for (const std::string& path : paths) {
                std::string kind;
                const Storage storage = StorageOf(path, &kind);
                if (storage == Storage::Temporary) {
                    Refuse(path + " is in " + kind + ": node " + others.front() +
                           " cannot see it; use a folder the nodes share");
                    return std::nullopt;
                }
                if (storage == Storage::LocalDisk && said.insert(path).second)
                    std::cerr << "movarin-cli: warning: " << path << " is on " << kind << "; node "
                              << others.front() << " sees it only if it is shared\n";
            }
            std::string kind;
            if (const char* home = std::getenv("HOME");
                home && StorageOf(home, &kind) != Storage::Shared)
                std::cerr << "movarin-cli: warning: the home " << home << " is on " << kind
                          << ", not shared: the nodes read their own settings and templates\n";
        }
    }
    std::error_code ec;
    fs::create_directories(batch.results, ec);
    if (ec || !fs::is_directory(batch.results)) {
        Refuse("cannot make the results folder " + batch.results);
        return std::nullopt;
    }
    // Results of an earlier batch would pass for this one's.
    for (const auto& entry : fs::directory_iterator(batch.results, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("task-", 0) == 0 && name.size() > 12 &&
            name.compare(name.size() - 7, 7, ".result") == 0)
            DeleteFileIfExists(entry.path().string());
    }
    if (const Status saved = SaveTaskList(batch.results + "/" + kSnapshot, batch.records); !saved) {
        Refuse("cannot write in the results folder: " + saved.error());
        return std::nullopt;
    }
    return batch;
}

std::vector<std::string> TaskWords(const PreparedBatch& batch, const std::string& task,
                                   const std::vector<std::string>& source) {
    std::vector<std::string> words = {ThisProgram(), "run", "--task", task};
    words.insert(words.end(), source.begin(), source.end());
    words.insert(words.end(), {"--results", batch.results});
    words.insert(words.end(), batch.deviceArgs.begin(), batch.deviceArgs.end());
    return words;
}

int PrintCommands(const BatchArguments& a) {
    const auto batch = Prepare(a, false);
    if (!batch)
        return kRefused;
    for (std::size_t i = 0; i < batch->records.size(); ++i)
        std::cout << ShellCommand(
                         TaskWords(*batch, std::to_string(i), {"--record", batch->records[i]}))
                         .whole()
                  << "\n";
    return kOk;
}

// The outputs of the tasks without a written result, with the reason when
// there is one.
void SayWhatIsLeft(const PreparedBatch& batch) {
    for (std::size_t i = 0; i < batch.records.size(); ++i) {
        const auto r = LoadResult(batch.results, static_cast<int>(i));
        if (!r || !r->written)
            std::cerr << "movarin-cli: not written: " << OutputOf(batch.records[i])
                      << (r ? " (" + r->reason + ")" : std::string()) << "\n";
    }
}

// True while the controller still holds a task of the job array; nullopt
// when it cannot be asked.
std::optional<bool> InQueue(const std::string& job) {
    const auto tasks = Capture("squeue", {"-h", "-r", "-o", "%F"});
    if (!tasks)
        return std::nullopt;
    for (const std::string& line : SplitLines(*tasks))
        if (Trim(line) == job)
            return true;
    return false;
}

struct TaskState {
    std::string state; // as Slurm names it: CANCELLED, TIMEOUT...
    std::string node;  // empty when the task never ran
};

// What Slurm says of each task of the array: the controller while it
// remembers the job, else the accounting (when the site keeps one).
std::map<int, TaskState> TaskStates(const std::string& job) {
    std::map<int, TaskState> states;
    auto fields = [](const std::string& line) {
        std::vector<std::string> f;
        std::size_t at = 0;
        for (std::size_t bar; (bar = line.find('|', at)) != std::string::npos; at = bar + 1)
            f.push_back(Trim(line.substr(at, bar - at)));
        f.push_back(Trim(line.substr(at)));
        return f;
    };
    auto add = [&](const std::string& task, const std::string& state, const std::string& node) {
        const auto n = ParseIntField(task);
        if (n && *n >= 0 && *n <= 1'000'000)
            states[static_cast<int>(*n)] = {state.substr(0, state.find(' ')),
                                            node == "None assigned" ? std::string() : node};
    };
    if (const auto lines = Capture("squeue", {"-h", "-r", "-t", "all", "-o", "%F|%K|%T|%N"})) {
        for (const std::string& line : SplitLines(*lines)) {
            const auto f = fields(line);
            if (f.size() == 4 && f[0] == job)
                add(f[1], f[2], f[3]);
        }
    }
    if (!states.empty())
        return states;
    if (const auto lines =
            Capture("sacct", {"-n", "-X", "-P", "-j", job, "-o", "JobID,State,NodeList"})) {
        for (const std::string& line : SplitLines(*lines)) {
            const auto f = fields(line);
            if (f.size() == 3 && f[0].rfind(job + "_", 0) == 0)
                add(f[0].substr(job.size() + 1), f[1], f[2]);
        }
    }
    return states;
}

bool Ended(const TaskState& s) {
    static const std::set<std::string> ended = {"COMPLETED", "CANCELLED", "FAILED",
                                                "TIMEOUT",   "NODE_FAIL", "PREEMPTED",
                                                "BOOT_FAIL", "DEADLINE",  "OUT_OF_MEMORY"};
    return ended.count(s.state) > 0;
}

// A task that ended without leaving its result (cancelled before it ran,
// killed, its node lost) gets one that says what Slurm says of it, so the
// summary and a later report give the reason. A result the task left
// itself is never replaced.
void AnswerForSilentTasks(const PreparedBatch& batch, const std::string& job) {
    const int total = static_cast<int>(batch.records.size());
    auto missing = [&] {
        std::vector<int> tasks;
        for (int i = 0; i < total; ++i)
            if (!LoadResult(batch.results, i))
                tasks.push_back(i);
        return tasks;
    };
    if (missing().empty())
        return;
    const std::map<int, TaskState> states = TaskStates(job);
    // On a shared file system a result left on another node can take a
    // moment to show here.
    for (int wait = 0; wait < 20; ++wait) {
        const auto tasks = missing();
        if (std::none_of(tasks.begin(), tasks.end(), [&](int i) {
                const auto s = states.find(i);
                return s != states.end() && !s->second.node.empty();
            }))
            break;
        ::usleep(100'000);
    }
    for (int i : missing()) {
        const auto s = states.find(i);
        if (s == states.end() || !Ended(s->second))
            continue;
        TaskResult r;
        r.output = OutputOf(batch.records[static_cast<std::size_t>(i)]);
        r.node = s->second.node.empty() ? "none" : s->second.node;
        r.reason = s->second.node.empty()
                       ? "not started: Slurm ended the task (" + s->second.state + ") before it ran"
                       : "no result: Slurm ended the task (" + s->second.state +
                             ") before it could leave one";
        const Status written = WriteNewFile(ResultFile(batch.results, i), ResultText(r));
        if (!written && !LoadResult(batch.results, i))
            std::cerr << "movarin-cli: " << written.error() << "\n";
    }
}

int SubmitToSlurm(const BatchArguments& a) {
    for (const char* tool : {"sbatch", "scancel", "squeue", "sinfo"})
        if (!InPath(tool))
            return Refuse(std::string(tool) +
                          " is missing: install Slurm's commands (Debian: slurm-client)");
    const auto batch = Prepare(a, true);
    if (!batch)
        return kRefused;
    const int total = static_cast<int>(batch->records.size());
    const std::string script = batch->results + "/job.sh";
    const std::string submitted = batch->results + "/sbatch.out";
    const std::string refused = batch->results + "/sbatch.err";
    std::vector<std::string> words =
        TaskWords(*batch, "\"$SLURM_ARRAY_TASK_ID\"", {batch->results + "/" + kSnapshot});
    const ShellLine line = ShellCommand(words, 3);
    const std::string body = "#!/bin/sh\n# One task of a Movarin list per array task.\n" +
                             line.prefix + "exec " + line.command + "\n";
    // The job script and sbatch's words are of no use once the job ended.
    struct Scratch {
        std::vector<std::string> files;
        ~Scratch() {
            for (const std::string& file : files)
                DeleteFileIfExists(file);
        }
    } scratch{{script, submitted, refused}};
    if (const Status written = WriteWholeFile(script, body); !written)
        return Refuse("cannot write the job script: " + written.error());
    std::vector<std::string> args = {"--parsable", "--array=0-" + std::to_string(total - 1),
                                     "--job-name=movarin", "--output=/dev/null",
                                     "--cpus-per-task=1"};
    args.insert(args.end(), a.sbatch.begin(), a.sbatch.end());
    args.push_back(script);
    SpawnOptions options;
    options.stdoutFile = submitted;
    options.stderrFile = refused;
    CatchStopSignals();
    // sbatch returns once the array is queued. Its --wait would follow the
    // job for half a minute after the last task ended: the results and the
    // queue say sooner when it is over.
    const Result<int> status = RunAndWait("sbatch", args, options);
    const auto ids = SplitLines(ReadWholeFile(submitted).value_or(""));
    const std::string first = ids.empty() ? std::string() : Trim(ids.front());
    const std::string job = first.substr(0, first.find(';'));
    if (status.valueOr(-1) != 0 || job.empty() ||
        job.find_first_not_of("0123456789") != std::string::npos) {
        const std::string why = Trim(ReadWholeFile(refused).value_or(status.error()));
        return Refuse("sbatch refused the job array" + (why.empty() ? "" : ": " + why));
    }
    std::cerr << "movarin-cli: job array " << job << " submitted: " << total << " task(s)\n";
    std::set<int> seen;
    auto look = [&] {
        for (int i = 0; i < total; ++i) {
            if (seen.count(i))
                continue;
            const auto r = LoadResult(batch->results, i);
            if (!r)
                continue;
            seen.insert(i);
            std::cerr << "movarin-cli: [" << seen.size() << "/" << total << "] " << r->output
                      << ": " << (r->written ? "written" : "failed") << " on " << r->node << "\n";
        }
    };
    bool cancelled = false;
    // How long the controller may leave the queue check unanswered, and how
    // long a job whose results are all in may linger in it (a node slow to
    // report its end).
    constexpr auto kControllerPatience = std::chrono::minutes(2);
    constexpr auto kLinger = std::chrono::seconds(30);
    using Clock = std::chrono::steady_clock;
    auto answered = Clock::now();
    std::optional<Clock::time_point> allIn;
    for (int step = 0;; ++step) {
        if (gSignal && !cancelled) {
            cancelled = true;
            std::cerr << "movarin-cli: cancelling job array " << job << "\n";
            if (RunAndWait("scancel", {job}).valueOr(-1) != 0)
                std::cerr << "movarin-cli: scancel " << job << " failed\n";
        }
        look();
        if (!allIn && static_cast<int>(seen.size()) == total)
            allIn = Clock::now();
        // The array is over when the controller lets it go: then every task
        // has left its result and removed its folder, or was killed. Once
        // all results are in, it is asked at every step.
        if (step % 4 == 0 || allIn) {
            const auto queued = InQueue(job);
            if (queued == std::optional<bool>(false) || (allIn && Clock::now() - *allIn > kLinger))
                break;
            if (queued) {
                answered = Clock::now();
            } else if (Clock::now() - answered > kControllerPatience) {
                std::cerr << "movarin-cli: the Slurm controller has not answered for two "
                             "minutes; job array "
                          << job << " may still run (report " << batch->results
                          << " sums it up later)\n";
                break;
            }
        }
        ::usleep(250'000);
    }
    AnswerForSilentTasks(*batch, job);
    look();
    if (cancelled) {
        int done = 0;
        for (int i = 0; i < total; ++i)
            if (const auto r = LoadResult(batch->results, i); r && r->written)
                ++done;
        std::cerr << "movarin-cli: stopped: job array " << job << " cancelled with " << done
                  << " of " << total << " output(s) written\n";
        SayWhatIsLeft(*batch);
        return kStopped;
    }
    return PrintSummary(batch->records, batch->results);
}

} // namespace

const char* const kBatchUsage =
    "More than one machine (a results folder LIST.mvr.results beside the list):\n"
    "       movarin-cli run [options] --slurm LIST.mvr [-- SBATCH-OPTIONS...]\n"
    "       movarin-cli run [options] --print-commands LIST.mvr > commands\n"
    "       movarin-cli run --collect LIST.mvr\n"
    "       movarin-cli report LIST.mvr.results\n";

bool IsBatchCommand(const QStringList& args) {
    if (args.isEmpty())
        return false;
    if (args[0] == "report")
        return true;
    if (args[0] != "run")
        return false;
    for (const QString& arg : args) {
        if (arg == "--")
            break;
        if (arg == "--slurm" || arg == "--print-commands" || arg == "--collect" || arg == "--task")
            return true;
    }
    return false;
}

int CmdBatch(const QStringList& args) {
    const Result<BatchArguments> a = ParseBatch(args);
    if (!a)
        return Refuse(a.error());
    switch (a->mode) {
    case Mode::Report:
        return Report(a->list);
    case Mode::Collect:
        return Report(a->list + kResultsSuffix);
    case Mode::Task:
        return RunTask(*a);
    case Mode::PrintCommands:
        return PrintCommands(*a);
    case Mode::Slurm:
        return SubmitToSlurm(*a);
    case Mode::None:
        break;
    }
    return Refuse("unknown command");
}
