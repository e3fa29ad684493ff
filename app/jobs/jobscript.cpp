/*
 * Builds the line-by-line job script of one encoding task and handles the partial files and job
 * folders around it. MakeJobScript chooses stage calls and engine commands from the job's passes,
 * the device and the preview flag; engine lines append their output to 1.txt and 2.txt. When
 * partial files are given, WrittenAside moves each pass's "-o" to the engine's partial file and
 * the rewrite writes to its own, while the last stage call still names the user's output.
 * MakePartialFile and MakePartialFiles create those files with mkstemps, FindPartialFile finds one
 * again by the same naming, and RemoveJobFolder and RemoveJobFolders clear a workspace's job
 * folders file by file.
 */
#include "jobscript.h"

#include "segments.h"

#include "common/cmdline.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/processes.h"
#include "platform/registry.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const sepsteps = "=======================================================";
const char* const sep12 = "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";

namespace {

// Standard output goes to 1.txt and errors to 2.txt, relative to the folder the script runs in.
const std::string kLogs = " >> 1.txt 2>> 2.txt";
const std::string kPartialPrefix = ".movarin-partial-";
// A line that only appends a fixed word to both logs; the script uses it as padding between steps.
const std::string kFiller = "echo RIEN >> 1.txt 2>> 2.txt";

// Unescapes the DVD stem, then cats its parts 1 to dvdParts in order, each case-resolved and
// quoted; a stem "a_comma_b" with 2 parts reads "a,b_1.vob" then "a,b_2.vob".
std::string Joiner(const EngineJob& job, const std::string& tools) {
    std::string stem = job.dvdStem;
    // The stem's escapes go back to their characters.
    for (auto [from, to] :
         {std::pair<std::string, std::string>{"_comma_", ","}, {"_ptvirg_", ";"}}) {
        std::size_t pos = 0;
        while ((pos = stem.find(from, pos)) != std::string::npos) {
            stem.replace(pos, from.size(), to);
            // Skipping past the inserted text keeps it from being scanned again.
            pos += to.size();
        }
    }
    std::string line = tools + "cat";
    for (int k = 1; k <= job.dvdParts; ++k)
        line += " " + QuoteArgumentAlways(ResolveCase(stem + "_" + std::to_string(k) + ".vob"));
    return line;
}

} // namespace

// StageLine("./", 40, "Encoding PASS 1") gives "./Stagor 40 1" followed by the quoted caption.
std::string StageLine(const std::string& tools, int weight, const std::string& caption) {
    return tools + "Stagor " + std::to_string(weight) + " 1 " + QuoteArgumentAlways(caption);
}

std::string Logged(const std::string& line) {
    return line + kLogs;
}

// The same closing lines MakeJobScript ends with: fillers, a "~" separator in each log, fillers,
// and the stage call with code 5.
std::vector<std::string> ClosingLines(const std::string& tools, int weight,
                                      const std::string& output) {
    return {kFiller,
            kFiller,
            "echo " + std::string(sep12) + " >> 1.txt",
            "echo " + std::string(sep12) + " >> 2.txt",
            kFiller,
            kFiller,
            tools + "Stagor " + std::to_string(weight) + " 5 " + QuoteArgumentAlways(output)};
}

// The extension test is case-blind but keeps the original case: "Movie.AVI" gives "Movie_.AVI",
// while "clip.mp4" gives "clip.mp4_.avi".
std::string RewriteTarget(const std::string& output) {
    if (output.size() >= 4 && LowerAscii(output.substr(output.size() - 4)) == ".avi")
        return output.substr(0, output.size() - 4) + "_" + output.substr(output.size() - 4);
    // Names the program proposes always end in ".avi"; keep any other one apart too.
    return output + "_.avi";
}

// Exact, case-sensitive match against this fixed list of device names.
bool DeletesIntermediate(const std::string& device) {
    for (const char* name :
         {"Archos AV100/AV300 series", "Archos AV400/PMA400 series", "Archos AV500/Gmini500 series",
          "Archos AV700 series", "Archos 404 series", "Archos 504 series", "Archos 604 series",
          "Archos Gmini400", "Archos JBMM10/20 series", "Archos AV100 series",
          "Archos AV300 series"})
        if (device == name)
            return true;
    return false;
}

JobScript MakeJobScript(const EngineJob& given, const std::string& device, bool preview,
                        const PartialFiles& aside, const std::string& tools) {
    JobScript out;
    // job is what the engine writes (the partial file when one is given); given keeps the user's
    // output name for the rewrite target and the last stage call.
    const EngineJob job = aside.engine.empty() ? given : WrittenAside(given, aside.engine);
    std::vector<std::string>& l = out.lines;
    const int w = job.weight;
    // Earlier stage weights are fractions of w with integer division: w = 250 gives p1 = 100 and
    // pa = 231.
    const int p1 = w * 100 / 250;
    const int pa = w * 100 / 108;
    // Any device name containing "Archos" gets the container rewrite, but never in a preview.
    const bool archos = StringInString(device, "Archos") && !preview;
    const std::string input = QuoteArgumentAlways(job.inputFile);
    const std::string output = QuoteArgumentAlways(job.outputFile);

    // A DVD job pipes its joined parts into the engine, which reads "-" as its input; any other
    // job names its input file first.
    auto engine = [&](const std::string& args) {
        if (job.dvd)
            return Joiner(job, tools) + " | " + tools + "mencoder " + args + " -" + kLogs;
        return tools + "mencoder " + input + " " + args + kLogs;
    };
    auto secondPass = [&]() {
        if (job.dvd)
            return engine(job.pass2);
        return tools + "mencoder " + input + " " + job.pass2 + ">> 1.txt 2>> 2.txt";
    };

    out.rewrite = archos;
    out.rewriteTarget = archos ? ResolveCase(RewriteTarget(given.outputFile)) : "";
    const std::string rewriteFile = aside.rewrite.empty() ? out.rewriteTarget : aside.rewrite;
    // The rewrite copies both streams with the job's fourcc; only the "Archos AV100/AV300 series"
    // name gets it without the audio preload and delay options.
    const std::string rewrite =
        tools + "mencoder " + output +
        (device == "Archos AV100/AV300 series" ? " -noodml -ovc copy -oac copy -ffourcc "
                                               : " -noodml -audio-preload 1.0 -delay 0.1 -ovc "
                                                 "copy -oac copy -ffourcc ") +
        job.fourccEnc + " -o " + QuoteArgumentAlways(rewriteFile) + kLogs;

    // Each branch ends its engine work on a stage of weight w; the Archos branches put the
    // engine's last stage at pa and the container creation at w.
    if (job.twoPass()) {
        l.push_back(StageLine(tools, p1, "Encoding PASS 1"));
        l.push_back(engine(job.pass1));
        l.insert(l.end(),
                 {kFiller, kFiller, "echo " + std::string(sepsteps) + kLogs, kFiller, kFiller});
        // The first pass's file is only a by-product of the pass log.
        if (!job.dvd)
            l.push_back(tools + "Stagor VDub " + output);
        if (archos) {
            l.push_back(StageLine(tools, pa, "Encoding PASS 2"));
            l.push_back(secondPass());
            l.push_back(StageLine(tools, w, "AVI container creation"));
            l.push_back(rewrite);
        } else {
            l.push_back(StageLine(tools, w, "Encoding PASS 2"));
            l.push_back(secondPass());
        }
    } else if (archos) {
        l.push_back(StageLine(tools, pa, "Encoding streams"));
        l.push_back(engine(job.params));
        l.push_back(StageLine(tools, w, "AVI container creation"));
        l.push_back(rewrite);
    } else {
        l.push_back(StageLine(tools, w, "Encoding streams"));
        l.push_back(engine(job.params));
    }

    // A DVD preview on a device of the clean-up list is not archos but still gets the clean-up
    // line, whose second file is then the computed rewrite name of the engine's output.
    l.insert(l.end(), {kFiller, kFiller});
    // The launcher removes the engine's file only once the rewrite has
    // written its replacement (present, not empty, not older), so the
    // clean-up holds whether or not the starter still runs, and a failed
    // or absent rewrite never costs the encoded file.
    if (DeletesIntermediate(device) && (job.dvd || !preview))
        l.push_back(
            tools + "Stagor VDub " + output + " " +
            QuoteArgumentAlways(archos ? rewriteFile : ResolveCase(RewriteTarget(job.outputFile))));
    l.insert(l.end(), {kFiller, kFiller, "echo " + std::string(sep12) + " >> 1.txt",
                       "echo " + std::string(sep12) + " >> 2.txt", kFiller, kFiller});
    // The end names the file the user will find, not where it is written.
    l.push_back(tools + "Stagor " + std::to_string(w) + " 5 " +
                QuoteArgumentAlways(given.outputFile));
    // finalOutput is never a partial file: the rewrite target for an Archos job, else the user's
    // output.
    out.finalOutput = archos ? out.rewriteTarget : given.outputFile;
    return out;
}

// Only a pass ending exactly in " -o " plus the quoted output is changed, so an empty pass or one
// with other trailing arguments keeps its old target.
EngineJob WrittenAside(const EngineJob& job, const std::string& partial) {
    EngineJob aside = job;
    const std::string from = " -o " + QuoteArgumentAlways(job.outputFile);
    const std::string to = " -o " + QuoteArgumentAlways(partial);
    // The output is the last argument of every pass the builder writes.
    for (std::string* pass : {&aside.params, &aside.pass1, &aside.pass2})
        if (pass->size() >= from.size() &&
            pass->compare(pass->size() - from.size(), from.size(), from) == 0)
            pass->replace(pass->size() - from.size(), from.size(), to);
    aside.outputFile = partial;
    return aside;
}

// "/v/Film.avi" gives "/v/.movarin-partial-" plus six system-chosen characters plus "-Film.avi";
// mkstemps keeps the tail's length as the fixed suffix.
Result<std::string> MakePartialFile(const std::string& output) {
    const std::size_t slash = output.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : output.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
    // The output's own name ends the partial name, so a look at the folder
    // tells what it belongs to; a name too long for that keeps its extension.
    std::string tail = "-" + name;
    // Past NAME_MAX the tail shrinks to the extension when it has under 16 characters with its
    // dot, else to nothing.
    if (kPartialPrefix.size() + 6 + tail.size() > NAME_MAX) {
        const std::size_t dot = name.rfind('.');
        tail = dot != std::string::npos && name.size() - dot < 16 ? name.substr(dot) : "";
    }
    std::string path = folder + kPartialPrefix + "XXXXXX" + tail;
    const int fd = ::mkstemps(path.data(), static_cast<int>(tail.size()));
    if (fd < 0)
        return Fail("cannot write in " + (folder.empty() ? std::string(".") : folder) + ": " +
                    std::strerror(errno));
    // The file becomes the output: it gets the mode a new file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    return path;
}

Result<PartialFiles> MakePartialFiles(const EngineJob& job, const JobScript& plain) {
    PartialFiles files;
    Result<std::string> engine = MakePartialFile(job.outputFile);
    if (!engine)
        return Fail(engine.error());
    files.engine = *engine;
    if (plain.rewrite) {
        Result<std::string> rewrite = MakePartialFile(plain.rewriteTarget);
        // If the rewrite's file cannot be made, the engine's file already made is unlinked so the
        // failure leaves no partial behind.
        if (!rewrite) {
            ::unlink(files.engine.c_str());
            return Fail(rewrite.error());
        }
        files.rewrite = *rewrite;
    }
    return files;
}

bool IsPartialName(const std::string& name) {
    return LastComponent(name).rfind(kPartialPrefix, 0) == 0;
}

// Only names of the full length are matched, so a partial with a shortened tail is never found;
// among matches changed at or after since, the newest wins, and a tie goes to the one read later.
std::string FindPartialFile(const std::string& output, std::time_t since) {
    const std::size_t slash = output.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : output.substr(0, slash + 1);
    const std::string tail = "-" + output.substr(slash == std::string::npos ? 0 : slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    std::string best;
    std::time_t bestTime = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(kPartialPrefix, 0) != 0 ||
            name.size() != kPartialPrefix.size() + 6 + tail.size() ||
            name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        struct stat st {};
        if (::stat((folder + name).c_str(), &st) == 0 && st.st_mtime >= since &&
            st.st_mtime >= bestTime) {
            best = folder + name;
            bestTime = st.st_mtime;
        }
    }
    ::closedir(dir);
    return best;
}

// Only the listed job files are unlinked; rmdir fails on a folder that still holds anything, and
// the jobs folder goes only once it is empty.
void RemoveJobFolder(const std::string& workspace, const std::string& name) {
    const JobChannel channel = JobChannelNamed(name);
    if (channel.folder.empty())
        return;
    const std::string folder = workspace + channel.folder;
    std::vector<std::string> names = {
        "1.txt",       "2.txt",         "temp.bat",           kJobStatusFile,
        "temppos.txt", "divx2pass.log", "xvid-twopass.stats", kPieceEditList};
    for (int k = 1; k <= 9; ++k)
        names.push_back("Script_vts_" + std::to_string(k) + ".vcf");
    for (const std::string& file : names)
        ::unlink((folder + file).c_str());
    ::rmdir(folder.c_str());
    ::rmdir((workspace + "jobs").c_str());
}

// Names are collected and the directory closed before any folder is removed, so the listing is not
// walked while its entries change.
void RemoveJobFolders(const std::string& workspace) {
    DIR* dir = ::opendir((workspace + "jobs").c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (!JobChannelNamed(entry->d_name).name.empty())
            names.push_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : names)
        RemoveJobFolder(workspace, name);
}

// Weight 250 and output "/v/Film.avi" give "-e", "250", the output's parent folder, then the job's
// name when one is given.
std::vector<std::string> LauncherArguments(const EngineJob& job, const std::string& jobName) {
    std::vector<std::string> args = {"-e", std::to_string(job.weight),
                                     ParentFolder(job.outputFile)};
    if (!jobName.empty())
        args.push_back(jobName);
    return args;
}
