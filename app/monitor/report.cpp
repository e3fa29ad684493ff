/*
 * Builds the text of a completion report and its one-line summary. AssembleReport stacks a
 * caption, the device, the last script's command lines (with lines containing "echo" or "Stagor"
 * dropped), then both logs without their trailing lines, with each section set off by two
 * separator rows. BlankNoise then empties known noise lines in place. CompletionLine counts
 * written outcomes and adds one line per failed task.
 */
#include "report.h"

#include "common/words.h"

#include <algorithm>

namespace {

const std::string kSeparator(55, '~');

// Compares case-insensitively at each position and skips a whole match, otherwise copies one
// character; "aRIENb" with "RIEN" gives "ab".
std::string RemoveNoCase(const std::string& text, const std::string& what) {
    const std::string lowerWhat = LowerAscii(what);
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (LowerAscii(text.substr(i, what.size())) == lowerWhat)
            i += what.size();
        else
            out += text[i++];
    }
    return out;
}

void AddLogWithoutTail(std::vector<std::string>& out, const std::string& log, std::size_t drop) {
    std::vector<std::string> lines = SplitLines(log);
    // Drops the last `drop` lines; a log shorter than that adds nothing, e.g. 2 lines with drop 3
    // keeps 0.
    lines.resize(lines.size() > drop ? lines.size() - drop : 0);
    for (const std::string& line : lines)
        out.push_back(RemoveNoCase(line, "RIEN"));
}

} // namespace

std::vector<std::string> AssembleReport(const ReportSources& s) {
    std::vector<std::string> out = {s.mainCaption, "", "    Template selected : " + s.device, ""};
    if (s.lastScript)
        for (const std::string& line : SplitLines(*s.lastScript))
            if (line.find("echo") == std::string::npos && line.find("Stagor") == std::string::npos)
                out.push_back(">  " + RemoveNoCase(ASCII2ANSI(line), " >> 1.txt 2>> 2.txt"));
    out.insert(out.end(), {"", kSeparator, kSeparator, ""});
    if (s.log1)
        AddLogWithoutTail(out, *s.log1, 3);
    out.insert(out.end(), {"", kSeparator, kSeparator, ""});
    if (s.log2)
        AddLogWithoutTail(out, *s.log2, 4);
    if (s.stopped)
        out.push_back("The encoding process was stopped before the end...");
    return out;
}

void BlankNoise(std::vector<std::string>& lines) {
    for (std::string& line : lines)
        if (line.find("frameno.avi") != std::string::npos ||
            line.find("codecs.conf") != std::string::npos ||
            line.find("codecs.ini") != std::string::npos ||
            line.find("The selected video_out device is incompatible with this codec.") !=
                std::string::npos ||
            line == ": No such file or directory")
            line.clear();
}

std::string CompletionLine(const std::vector<TaskOutcome>& outcomes, const CompletionTexts& texts,
                           bool stopped, int total) {
    int written = 0;
    std::string failed;
    for (const TaskOutcome& o : outcomes) {
        if (o.written)
            ++written;
        else
            failed += "\n" + texts.failed + " " + LastComponent(o.output) +
                      (o.reason.empty() ? "" : " (" + o.reason + ")");
    }
    std::string line = std::to_string(written) + " " + texts.finished;
    if (stopped)
        line = ReplaceAll(ReplaceAll(texts.stopped, "%1", std::to_string(outcomes.size())), "%2",
                          std::to_string(std::max<int>(total, static_cast<int>(outcomes.size()))));
    return line + failed;
}
