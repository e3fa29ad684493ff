// movarin-cli: Movarin's converter for scripts and machines without a
// display. Every decision (device, options, probe, fitting, records, engine
// command, job script, launcher, progress) is the core's; this file only
// reads arguments and prints.
#include "app/analysis/inputsel.h"
#include "app/analysis/probe.h"
#include "app/devices/catalogue.h"
#include "app/frame/instance.h"
#include "app/frame/qtstrings.h"
#include "app/frame/startup.h"
#include "app/frame/workspace.h"
#include "app/jobs/commandbuilder.h"
#include "app/jobs/jobscript.h"
#include "app/jobs/taskrecord.h"
#include "app/monitor/jobstop.h"
#include "app/monitor/progresschannel.h"
#include "app/monitor/report.h"
#include "app/monitor/runqueue.h"
#include "app/options/optionrules.h"
#include "app/options/optionstate.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kOk = 0, kTaskFailed = 1, kBadUsage = 2;
const char* const kPersistence = "movarinTaches.txt";

const char* const kUsage =
    "Usage: movarin-cli devices\n"
    "       movarin-cli probe FILE\n"
    "       movarin-cli add --list LIST.mvr [options] [-o OUTPUT] INPUT...\n"
    "       movarin-cli script [options] [--preview] LIST.mvr\n"
    "       movarin-cli run [options] LIST.mvr\n"
    "       movarin-cli encode [options] [-o OUTPUT] INPUT...\n"
    "Options:\n"
    "  --settings FILE.mvrx   load a settings file as the load button does\n"
    "  --device NAME          a device of `movarin-cli devices`\n"
    "  --orientation Normal|Droite|Gauche\n"
    "  --screen 0|1|2         resolution choice\n"
    "  --help, --version\n"
    "Exit status: 0 every output written, 1 a task failed, 2 bad arguments or files,\n"
    "or the workspace is held by Movarin or a running job; 130 stopped.\n";

struct Arguments {
    QString command;
    QString settings, device, orientation, screen, list, output;
    bool preview = false;
    QStringList files;
};

int Fail(const QString& message) {
    std::cerr << "movarin-cli: " << S(message) << "\n";
    return kBadUsage;
}

QString Absolute(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

bool ParseArguments(const QStringList& args, Arguments& a, QString* error) {
    if (args.isEmpty()) {
        *error = "no command given (see --help)";
        return false;
    }
    a.command = args[0];
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        auto value = [&](QString& into) {
            if (i + 1 >= args.size()) {
                *error = arg + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        if (arg == "--settings" || arg == "--device" || arg == "--orientation" ||
            arg == "--screen" || arg == "--list" || arg == "-o") {
            QString& into = arg == "--settings"      ? a.settings
                            : arg == "--device"      ? a.device
                            : arg == "--orientation" ? a.orientation
                            : arg == "--screen"      ? a.screen
                            : arg == "--list"        ? a.list
                                                     : a.output;
            if (!value(into))
                return false;
        } else if (arg == "--preview") {
            a.preview = true;
        } else if (arg == "--") {
            for (++i; i < args.size(); ++i)
                a.files << args[i];
        } else if (arg.startsWith('-') && arg.size() > 1) {
            *error = "unknown option " + arg;
            return false;
        } else {
            a.files << arg;
        }
    }
    return true;
}

// The device and options a fresh start would show, then the arguments.
bool ResolveOptions(const Arguments& a, DeviceState& device, OptionState& options, QString* error) {
    RestoreDeviceChoice(device);
    if (!a.settings.isEmpty()) {
        if (!QFileInfo(a.settings).isFile()) {
            *error = "cannot read settings file " + a.settings;
            return false;
        }
        ApplySettingsFile(options, device, LireFichierReglages(Absolute(a.settings)));
    }
    if (!a.device.isEmpty()) {
        if (!FindDevice(a.device) && LegacyDeviceName(a.device).isEmpty()) {
            *error = "unknown device \"" + a.device + "\" (see movarin-cli devices)";
            return false;
        }
        device.Device = a.device;
    }
    if (!a.orientation.isEmpty()) {
        if (a.orientation != "Normal" && a.orientation != "Droite" && a.orientation != "Gauche") {
            *error = "orientation must be Normal, Droite or Gauche";
            return false;
        }
        device.Orientation = a.orientation;
    }
    if (!a.screen.isEmpty()) {
        if (a.screen != "0" && a.screen != "1" && a.screen != "2") {
            *error = "screen must be 0, 1 or 2";
            return false;
        }
        device.ArchosScreen = a.screen.toInt();
    }
    // A device chosen after the settings file resets the sliders to its
    // rule, as choosing it in the window does; the largest output always
    // follows the final device and screen.
    const OptionState fresh = FreshOptions(device);
    if (a.settings.isEmpty() || !a.device.isEmpty())
        options = fresh;
    return true;
}

// Takes the workspace's lock (held by Movarin, another movarin-cli or a
// running job), prepares the workspace and makes it current.
struct Workspace {
    std::unique_ptr<WorkspaceLock> lock;
    QString folder;
};

bool OpenWorkspace(Workspace& w) {
    Registry registry;
    w.folder = TmpRep(registry);
    QDir().mkpath(w.folder);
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
    if (!extraireFichiers(w.folder, w.folder) || !FileExists(ResolveCase(S(w.folder) + "Stagor"))) {
        Fail("cannot prepare the workspace " + w.folder);
        return false;
    }
    return true;
}

BuildSettings BuildSettingsFor(const DeviceState& device, const QString& workspace,
                               const QString& audioFormatTag) {
    Registry registry;
    BuildSettings b;
    b.device = S(device.Device);
    b.orientation = S(device.Orientation);
    QString subSize;
    b.fontFile = S(FntFile(registry, workspace, &subSize));
    b.subSize = S(subSize);
    b.encoding = S(EncodingPourLocale(PosixLocale()));
    b.audioFormatTag = S(audioFormatTag);
    return b;
}

bool HasLineBreak(const QString& s) {
    return s.contains('\n') || s.contains('\r');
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

// The engine printed nothing about the file: every field kept its default.
bool NothingRecognised(const ProbeOutcome& p) {
    const TVidInfo defaults;
    return p.info.dsMediaVideoFourCC == defaults.dsMediaVideoFourCC &&
           p.info.dsMediaVideoComp == defaults.dsMediaVideoComp &&
           p.info.dsMediaAudioFormatTag == defaults.dsMediaAudioFormatTag &&
           p.audioItems.isEmpty() && p.subtitleItems.isEmpty();
}

// Analyses each input as the window does after browsing and gives the
// records "Add" would append.
bool AnalyseInputs(const Arguments& a, const QString& workspace, const DeviceState& constDevice,
                   OptionState options, std::vector<std::string>& records, QString* audioTag,
                   QString* error) {
    DeviceState device = constDevice;
    if (a.files.isEmpty()) {
        *error = "no input given";
        return false;
    }
    if (!a.output.isEmpty() && a.files.size() > 1) {
        *error = "-o names the output of a single input";
        return false;
    }
    for (const QString& file : a.files) {
        const QString input = Absolute(file);
        if (!QFileInfo(input).isFile()) {
            *error = "cannot read " + file;
            return false;
        }
        const QString output =
            a.output.isEmpty() ? OutputNameFor(input, device.getShortDevice()) : Absolute(a.output);
        if (HasLineBreak(input) || HasLineBreak(output)) {
            *error = "a file name holds a line break, which cannot reach the encoder: " + file;
            return false;
        }
        ScriptRun run = ScriptRun::Finished;
        const ProbeOutcome probe = QuietProbe(workspace, input, &run);
        if (run != ScriptRun::Finished) {
            *error = "the analysis of " + file + " failed";
            return false;
        }
        if (NothingRecognised(probe)) {
            *error = "the engine does not recognise " + file + " as a video";
            return false;
        }
        if (!probe.unreadableLine.isEmpty()) {
            *error = "the analysis of " + file + " stopped at: " + probe.unreadableLine;
            return false;
        }
        OptionState o = options;
        AdaptOptionsToInput(o, probe.info, device.Device);
        AnalysedInput in = InputFromProbe(probe.info, device);
        in.input = input;
        in.output = output;
        records.push_back(MakeTaskRecord(TaskFromOptions(o, device, in)));
        *audioTag = probe.info.dsMediaAudioFormatTag;
    }
    return true;
}

// Runs the records through the run queue, as the window does, and prints
// the progress and each task's outcome. Returns the exit status; on a stop
// (Ctrl+C, SIGTERM, SIGHUP) the unfinished records are left in remaining.
int RunRecords(std::vector<std::string> records, const QString& workspace,
               const BuildSettings& settings, std::vector<std::string>* remaining) {
    const std::string ws = S(workspace);
    const bool tty = ::isatty(STDERR_FILENO);
    RunQueue queue;
    queue.setWorkspace(ws);
    queue.setSettingsProvider([&] { return settings; });
    queue.setPriority(PriorityClass::Idle);
    QEventLoop loop;
    RemainingTime remainingTime;
    const auto started = std::chrono::steady_clock::now();
    std::string lastStage;
    int total = static_cast<int>(records.size());
    QObject::connect(&queue, &RunQueue::stepped, [&](const ProgressTracker::Step& step) {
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
                      << StagePanelText(tracker.EtapeEnCours, tracker.progress);
            if (step.speed)
                std::cerr << " " << *step.speed << " fps";
            if (left)
                std::cerr << " " << *left;
            std::cerr << "\033[K" << std::flush;
        } else if (!tracker.EtapeEnCours.empty() && tracker.EtapeEnCours != lastStage) {
            std::cerr << DernierComposant(queue.currentOutput()) << ": " << tracker.EtapeEnCours
                      << "\n";
        }
        lastStage = tracker.EtapeEnCours;
    });
    int status = kOk;
    QObject::connect(&queue, &RunQueue::taskEnded, [&](const TaskOutcome& o) {
        if (tty)
            std::cerr << "\n";
        if (o.written) {
            std::cout << o.output << std::endl;
        } else {
            std::cerr << "movarin-cli: task failed: " << o.output << ": " << o.reason << "\n";
            status = kTaskFailed;
        }
        lastStage.clear();
    });
    QObject::connect(&queue, &RunQueue::runEnded, &loop, &QEventLoop::quit);
    // A stop ends the job's processes and keeps the list for resuming.
    CloseOnSignals onSignal([&] {
        if (queue.active())
            queue.stop();
    });
    std::string error;
    if (!queue.start(records, &error))
        return Fail(Q(error));
    if (queue.active())
        loop.exec();
    if (tty)
        std::cerr << "\n";
    if (queue.stoppedByUser()) {
        const auto saved = LoadTaskList(ws + kPersistence);
        *remaining = saved.value_or(std::vector<std::string>{});
        std::cerr << "movarin-cli: stopped after " << queue.outcomes().size() << " of " << total
                  << " task(s)\n";
        return -1;
    }
    return status;
}

int Interrupted(const std::vector<std::string>& remaining, const QString& listFile) {
    std::string error;
    if (listFile.isEmpty())
        std::cerr << "movarin-cli: stopped\n";
    else if (SaveTaskList(S(listFile), remaining, &error))
        std::cerr << "movarin-cli: " << remaining.size() << " task(s) left in " << S(listFile)
                  << "\n";
    else
        std::cerr << "movarin-cli: the tasks left cannot be kept: " << error << "\n";
    return 130;
}

int CmdDevices() {
    for (const DeviceEntry& d : DeviceTable()) {
        std::cout << d.name << "\t" << d.shortName;
        for (int i = 0; i < 3; ++i)
            std::cout << "\t" << d.width[i] << "x" << d.height[i];
        std::cout << "\n";
    }
    return kOk;
}

int CmdProbe(const Arguments& a) {
    if (a.files.size() != 1)
        return Fail("probe takes one file");
    const QString input = Absolute(a.files[0]);
    if (!QFileInfo(input).isFile())
        return Fail("cannot read " + a.files[0]);
    Workspace w;
    if (!OpenWorkspace(w))
        return kBadUsage;
    ScriptRun run = ScriptRun::Finished;
    const ProbeOutcome p = QuietProbe(w.folder, input, &run);
    if (run != ScriptRun::Finished)
        return Fail("the analysis of " + a.files[0] + " failed");
    if (NothingRecognised(p))
        return Fail("the engine does not recognise " + a.files[0] + " as a video");
    const TVidInfo& i = p.info;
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

std::optional<std::vector<std::string>> ReadList(const QString& file, QString* error) {
    auto records = LoadTaskList(S(Absolute(file)));
    if (!records) {
        *error = "cannot read list " + file;
        return std::nullopt;
    }
    std::erase_if(*records, [](const std::string& r) { return Trim(r).empty(); });
    return records;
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
    QString error;
    if (!ResolveOptions(a, device, options, &error))
        return Fail(error);
    const QString list = Absolute(a.list);
    std::vector<std::string> records;
    if (QFileInfo::exists(list)) {
        auto existing = ReadList(list, &error);
        if (!existing)
            return Fail(error);
        records = *existing;
    }
    const Arguments absolute = WithAbsolutePaths(a);
    Workspace w;
    if (!OpenWorkspace(w))
        return kBadUsage;
    QString tag;
    if (!AnalyseInputs(absolute, w.folder, device, options, records, &tag, &error))
        return Fail(error);
    std::string saveError;
    if (!SaveTaskList(S(list), records, &saveError))
        return Fail(Q(saveError));
    return kOk;
}

int CmdScript(const Arguments& a) {
    if (a.files.size() != 1)
        return Fail("script takes one list");
    DeviceState device;
    OptionState options;
    QString error;
    if (!ResolveOptions(a, device, options, &error))
        return Fail(error);
    auto records = ReadList(a.files[0], &error);
    if (!records)
        return Fail(error);
    if (records->empty())
        return Fail("the list is empty");
    // The run weighs the list before it builds the first job.
    std::string buildError;
    if (!ApplyWeights(*records, &buildError))
        return Fail(Q(buildError));
    Registry registry;
    const QString workspace = TmpRep(registry);
    EngineJob job;
    if (!BuildEngineJob(records->front(), BuildSettingsFor(device, workspace, "UNKNOWN"), &job,
                        &buildError))
        return Fail(Q(buildError));
    const JobScript js = MakeJobScript(job, S(device.Device), a.preview);
    // The exact bytes the job script file gets.
    QTemporaryDir dir;
    const std::string file = S(dir.path()) + "/temp.bat";
    if (!dir.isValid() || !SaveToOEMFile(js.lines, file, &buildError))
        return Fail("cannot write the script: " + Q(buildError));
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
    QString error;
    if (!ResolveOptions(a, device, options, &error))
        return Fail(error);
    const QString list = Absolute(a.files[0]);
    auto records = ReadList(list, &error);
    if (!records)
        return Fail(error);
    if (records->empty())
        return Fail("the list is empty");
    Workspace w;
    if (!OpenWorkspace(w))
        return kBadUsage;
    std::vector<std::string> remaining;
    const int status =
        RunRecords(*records, w.folder, BuildSettingsFor(device, w.folder, "UNKNOWN"), &remaining);
    if (status < 0)
        return Interrupted(remaining, list);
    return status;
}

int CmdEncode(const Arguments& a) {
    DeviceState device;
    OptionState options;
    QString error;
    if (!ResolveOptions(a, device, options, &error))
        return Fail(error);
    const Arguments absolute = WithAbsolutePaths(a);
    Workspace w;
    if (!OpenWorkspace(w))
        return kBadUsage;
    std::vector<std::string> records;
    QString tag;
    if (!AnalyseInputs(absolute, w.folder, device, options, records, &tag, &error))
        return Fail(error);
    std::vector<std::string> remaining;
    const int status =
        RunRecords(records, w.folder, BuildSettingsFor(device, w.folder, tag), &remaining);
    if (status < 0)
        return Interrupted(remaining, w.folder + kPersistence);
    return status;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.contains("--help") || args.contains("-h")) {
        std::cout << kUsage;
        return kOk;
    }
    if (args.contains("--version")) {
        std::cout << "movarin-cli " << MOVARIN_VERSION << "\n";
        return kOk;
    }
    // Numbers are written and read with "." whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");

    Arguments a;
    QString error;
    if (!ParseArguments(args, a, &error))
        return Fail(error);
    if (a.command == "devices")
        return CmdDevices();
    if (a.command == "probe")
        return CmdProbe(a);
    if (a.command == "add")
        return CmdAdd(a);
    if (a.command == "script")
        return CmdScript(a);
    if (a.command == "run")
        return CmdRun(a);
    if (a.command == "encode")
        return CmdEncode(a);
    return Fail("unknown command " + a.command + " (see --help)");
}
