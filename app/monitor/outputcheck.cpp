#include "outputcheck.h"

#include "app/jobs/taskrecord.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/processes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The identify mode never waits for anything but the file itself.
constexpr int kIdentifyTimeoutMs = 60000;

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

std::optional<double> Number(const std::string& text) {
    const std::string t = Trim(text);
    if (t.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (*end != '\0')
        return std::nullopt;
    return v;
}

} // namespace

std::optional<MediaIdentity> IdentifyMedia(const std::string& workspace, const std::string& path,
                                           bool scanData) {
    // The answer goes to a file of our own: the workspace's working files
    // belong to the job scripts.
    std::string file = workspace + ".identify-XXXXXX";
    const int fd = ::mkstemp(file.data());
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    const char* name = file.c_str();
    std::vector<std::string> args = {"-identify", "-frames", "0",       "-vo",       "null",
                                     "-ao",       "null",    "-nolirc", "-noconfig", "all"};
    if (scanData)
        args.push_back("-forceidx");
    args.push_back(path);
    SpawnOptions options;
    options.workingDirectory = workspace;
    options.stdinFile = "/dev/null";
    options.stdoutFile = name;
    options.stderrFile = "/dev/null";
    const pid_t pid = SpawnProcess(workspace + "mplayer", args, options);
    std::optional<MediaIdentity> result;
    if (pid > 0 && WaitProcessFor(pid, kIdentifyTimeoutMs) >= 0) {
        MediaIdentity m;
        for (const std::string& line : SplitLines(ReadWholeFile(name).value_or(""))) {
            if (line.rfind("ID_VIDEO_FORMAT=", 0) == 0)
                m.video = true;
            else if (line.rfind("ID_AUDIO_CODEC=", 0) == 0)
                m.audio = true;
            else if (line.rfind("ID_LENGTH=", 0) == 0)
                if (auto v = Number(line.substr(10)))
                    m.seconds = *v;
        }
        result = m;
    }
    ::unlink(name);
    return result;
}

double LengthTolerance(double seconds) {
    return std::max(1.0, 0.02 * seconds);
}

std::future<std::optional<MediaIdentity>>
IdentifyMediaLater(const std::string& workspace, const std::string& path, bool scanData) {
    // Only a plain file is read alongside the job: from a pipe or a device
    // the identify run would take data from the engine. Those wait until
    // the answer is asked for.
    struct stat st {};
    const bool plain = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    return std::async(plain ? std::launch::async : std::launch::deferred, IdentifyMedia, workspace,
                      path, scanData);
}

std::string ExpectationSource(const EngineJob& job) {
    return job.dvd
               ? ResolveCase(ReplaceAll(ReplaceAll(job.dvdStem, "_comma_", ","), "_ptvirg_", ";") +
                             "_1.vob")
               : job.fichierDepart;
}

OutputExpectation ExpectOutput(const std::string& record, const EngineJob& job,
                               const std::string& finalOutput, std::time_t jobStart,
                               const std::optional<MediaIdentity>& in) {
    OutputExpectation e;
    e.output = finalOutput;
    e.jobStart = jobStart;
    const std::string f3 = RecordField(record, 3);
    e.audio = !job.switches.noAudio && in && in->audio;
    // A DVD title's length is the listing's, kept as the size weight (1000
    // stands for "unknown").
    double length = in && !job.dvd ? in->seconds : -1;
    if (job.dvd) {
        const auto weight = ParseIntField(ExtraitMot(f3, 6, '-'));
        if (weight && *weight > 0 && *weight != 1000)
            length = static_cast<double>(*weight);
    } else {
        const auto start = ParseIntField(ExtraitMot(f3, 13, '-'));
        const auto cut = ParseIntField(ExtraitMot(f3, 14, '-'));
        if (cut && *cut > 0) {
            const double rest = length > 0 && start ? length - static_cast<double>(*start) : -1;
            length =
                rest > 0 ? std::min(rest, static_cast<double>(*cut)) : static_cast<double>(*cut);
        }
    }
    e.seconds = length;
    return e;
}

OutputExpectation ExpectOutput(const std::string& workspace, const std::string& record,
                               const EngineJob& job, const std::string& finalOutput,
                               std::time_t jobStart) {
    return ExpectOutput(record, job, finalOutput, jobStart,
                        IdentifyMedia(workspace, ExpectationSource(job), false));
}

std::string CheckOutput(const std::string& workspace, const OutputExpectation& e) {
    struct stat st {};
    if (::stat(e.output.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return "no output was written";
    if (st.st_size == 0)
        return "the output is empty";
    if (st.st_mtime < e.jobStart)
        return "no output was written (the file there is older than the task)";
    const std::optional<MediaIdentity> out = IdentifyMedia(workspace, e.output, true);
    if (!out)
        return "the engine could not examine the output";
    if (!out->video)
        return "the output holds no video the engine recognises";
    if (e.audio && !out->audio)
        return "the output has no audio";
    if (e.seconds > 0) {
        if (out->seconds < 0)
            return "the engine reports no length for the output";
        if (std::fabs(out->seconds - e.seconds) > LengthTolerance(e.seconds))
            return "the output lasts " + Seconds(out->seconds) + " instead of " +
                   Seconds(e.seconds);
    }
    return {};
}
