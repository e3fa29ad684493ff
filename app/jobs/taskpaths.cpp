/*
 * Checks task file names before a task is listed or run: names with line breaks or the list's
 * escape texts, outputs that are the same file as an input, and tasks that write what another task
 * reads. SameFile compares device and inode when both files exist, and otherwise paths whose
 * folders are resolved. FilesWritten adds the Archos rewrite target to an output, so every check
 * covers it. JobInputs expands a DVD task into its numbered .vob parts. FilesOfRecord and
 * CheckTasksCanRun build jobs from records, so the checks see the files the job scripts use.
 */
#include "taskpaths.h"

#include "common/fileio.h"
#include "common/words.h"
#include "jobscript.h"
#include "taskrecord.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// The path with its folder resolved by the system; the last component is
// kept as it is, since the file need not exist yet.
std::string Canonical(const std::string& path) {
    // "a/b.avi" splits into folder "a/" and name "b.avi"; a name without a slash is resolved
    // against ".".
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char resolved[PATH_MAX];
    // When the folder cannot be resolved, for example because it does not exist, the path is
    // compared as it was given.
    if (!::realpath(folder.empty() ? "/" : folder.c_str(), resolved))
        return path;
    std::string full = resolved;
    // realpath returns "/" for the root but other folders without a trailing slash.
    if (full.back() != '/')
        full += '/';
    return full + name;
}

std::vector<std::string> JobInputs(const EngineJob& job) {
    std::vector<std::string> inputs;
    if (job.dvd) {
        const std::string stem = UnescapePath(job.dvdStem);
        // A DVD task with dvdParts 2 reads stem_1.vob and stem_2.vob, each with its case resolved.
        for (int k = 1; k <= job.dvdParts; ++k)
            inputs.push_back(ResolveCase(stem + "_" + std::to_string(k) + ".vob"));
    } else {
        inputs.push_back(job.inputFile);
    }
    return inputs;
}

} // namespace

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    // With both files present, the inode catches different spellings and hard links of one file;
    // if either file is missing, the comparison falls back to resolved paths.
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return Canonical(a) == Canonical(b);
}

std::vector<std::string> FilesWritten(const std::string& output, const std::string& device) {
    std::vector<std::string> files = {output};
    // The rewrite target is found the way the job script finds it.
    if (StringInString(device, "Archos"))
        files.push_back(ResolveCase(RewriteTarget(output)));
    return files;
}

PathStatus CheckTaskPaths(const std::vector<std::string>& inputs,
                          const std::vector<std::string>& outputs, const std::string& device) {
    std::vector<std::string> names = inputs;
    names.insert(names.end(), outputs.begin(), outputs.end());
    // Every name is checked for bad text before any overlap is looked for; the first fault found
    // is returned.
    for (const std::string& name : names) {
        if (name.find_first_of("\r\n") != std::string::npos)
            return FailWith(PathFault{PathProblem::LineBreak, name, {}});
        if (name.find("_comma_") != std::string::npos || name.find("_ptvirg_") != std::string::npos)
            return FailWith(PathFault{PathProblem::EscapeText, name, {}});
    }
    for (const std::string& output : outputs)
        for (const std::string& written : FilesWritten(output, device))
            for (const std::string& input : inputs)
                if (SameFile(written, input))
                    return FailWith(PathFault{PathProblem::OutputIsInput, written, input});
    return {};
}

const char* PathProblemKey(PathProblem problem) {
    switch (problem) {
    case PathProblem::LineBreak:
        return "Lang_LineBreakInName";
    case PathProblem::EscapeText:
        return "Lang_EscapeTextInName";
    case PathProblem::OutputIsInput:
        return "Lang_OutputIsInput";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

std::string PathProblemText(PathProblem problem) {
    switch (problem) {
    case PathProblem::LineBreak:
        return "A file name holds a line break, which Movarin cannot pass to the encoder. "
               "Please rename the file:";
    case PathProblem::EscapeText:
        return "A file name holds \"_comma_\" or \"_ptvirg_\", which a task list cannot keep "
               "apart from \",\" and \";\". Please rename the file:";
    case PathProblem::OutputIsInput:
        return "The output would overwrite the input. Please choose another output name:";
    }
    return "";
}

std::string PathProblemMessage(const PathFault& fault) {
    std::string name = fault.name;
    // Line breaks become spaces so that the name stays on the message's second line, which the
    // main window keeps after dropping the first line.
    for (char& c : name)
        if (c == '\n' || c == '\r')
            c = ' ';
    return PathProblemText(fault.problem) + "\n" + name;
}

Status CheckJobFiles(const EngineJob& job, const std::string& device) {
    const std::vector<std::string> inputs = JobInputs(job);
    for (const std::string& written : FilesWritten(job.outputFile, device))
        for (const std::string& input : inputs)
            if (SameFile(written, input))
                return Fail(PathProblemMessage({PathProblem::OutputIsInput, written, input}));
    return {};
}

TaskFiles FilesOfRecord(const std::string& record, const BuildSettings& settings) {
    // A record gets its weight when the run starts; it does not change
    // which files the task touches.
    const std::string weighted = RecordField(record, 6).empty() ? record + ",100" : record;
    // Its reason is not wanted here: a record that does not build touches
    // no file, and the check before a run refuses it with the reason.
    const Result<EngineJob> job = BuildEngineJob(weighted, settings);
    // A record that does not build gives empty lists, so it takes part in no clash.
    if (!job)
        return {};
    return {JobInputs(*job), FilesWritten(job->outputFile, settings.device)};
}

TaskFiles FilesOfNames(const std::vector<std::string>& inputs,
                       const std::vector<std::string>& outputs, const std::string& device) {
    TaskFiles files{inputs, {}};
    for (const std::string& output : outputs)
        for (const std::string& written : FilesWritten(output, device))
            files.outputs.push_back(written);
    return files;
}

Status CheckListClashes(const std::vector<TaskFiles>& tasks) {
    // Each written file of task w is compared with the inputs of every other task; r != w leaves a
    // task's own output and input to CheckJobFiles. Task numbers in the message count from 1.
    for (std::size_t w = 0; w < tasks.size(); ++w)
        for (const std::string& output : tasks[w].outputs)
            for (std::size_t r = 0; r < tasks.size(); ++r)
                for (const std::string& input : tasks[r].inputs)
                    if (r != w && SameFile(output, input))
                        return Fail("Task " + std::to_string(w + 1) + " writes " + output +
                                    ", which task " + std::to_string(r + 1) +
                                    " reads. Please choose another output name.");
    return {};
}

Status CheckTasksCanRun(const std::vector<std::string>& records, const BuildSettings& settings) {
    std::vector<TaskFiles> files;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The first record that does not build or that overwrites its own input stops the check,
        // named by its number counted from 1.
        const Result<EngineJob> job = BuildEngineJob(records[i], settings);
        if (!job)
            return Fail("Task " + std::to_string(i + 1) + " cannot run: " + job.error());
        if (const Status kept = CheckJobFiles(*job, settings.device); !kept)
            return Fail("Task " + std::to_string(i + 1) + " cannot run: " + kept.error());
        files.push_back({JobInputs(*job), FilesWritten(job->outputFile, settings.device)});
    }
    // Clashes between tasks are checked only once every record has built.
    return CheckListClashes(files);
}
