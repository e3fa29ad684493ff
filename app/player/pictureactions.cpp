/*
 * Builds, from plain values, what the preview sample, the resync and the player launch need: the
 * sample's start second, task and file name, a parsed cut, the resynchronised file's name with its
 * job script and launcher arguments, and a safe player argument. The main window passes
 * RandomPreviewStart's result into PreviewTask and writes the sample to PreviewSampleFile's path.
 * For a resync, the one name from ResyncTarget goes into both ResyncScript and the job's output.
 */
#include "pictureactions.h"

#include "app/frame/qtstrings.h"
#include "app/jobs/jobscript.h"
#include "common/cmdline.h"
#include "common/words.h"

#include <QDateTime>
#include <random>

int PreviewStart(int duration, bool dvd, int random) {
    if (duration <= 0)
        return 0;
    // Worked numbers, duration 600 and random 320: a plain file starts at 60 + 3200 / 16 = 260, a
    // DVD title at 60 + 160 = 220.
    return dvd ? duration / 10 + random / 2 : duration / 10 + random * 10 / 16;
}

int RandomPreviewStart(int duration, bool dvd) {
    // Without this return, the distribution below would get the empty range 0 .. -1.
    if (duration <= 0)
        return 0;
    // Seeded from the millisecond clock, so calls a millisecond or more apart get different seeds.
    std::mt19937 generator(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()));
    std::uniform_int_distribution<int> draw(0, duration - 1);
    return PreviewStart(duration, dvd, draw(generator));
}

TaskSettings PreviewTask(const OptionState& options, const DeviceState& device, AnalysedInput input,
                         bool dvd, int start) {
    input.vidsize = 1000 * 1000LL; // a size weight of 1000
    if (dvd)
        input.fourCC = "VOB";
    input.cutStart = QString::number(start);
    input.cutLength = QString::number(kPreviewSeconds);
    TaskSettings t = TaskFromOptions(options, device, input);
    t.dvd = false; // the first part is encoded as a plain file
    return t;
}

std::string PreviewSampleFile(const std::string& workspace, const std::string& output) {
    // workspace is joined without a separator, so it must already end with one.
    return workspace + "Preview_" + LastComponent(output);
}

std::optional<std::pair<int, int>> ParseCut(const QString& text, QString* error) {
    const QStringList parts = text.split(',');
    bool okStart = false, okLength = false;
    // value() gives an empty string for a missing part, and its toInt fails, so "30" alone is
    // rejected without indexing past the list. trimmed() lets spaces stand around either number,
    // as in " 30 , 10 ".
    const int start = parts.value(0).trimmed().toInt(&okStart);
    const int length = parts.value(1).trimmed().toInt(&okLength);
    // Also rejects "1,2,3", a negative start and a zero length.
    if (parts.size() != 2 || !okStart || !okLength || start < 0 || length < 1) {
        *error = "a cut is START,LENGTH in whole seconds, the length at least 1: " + text;
        return std::nullopt;
    }
    return std::make_pair(start, length);
}

std::string ResyncTarget(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = file.substr(nameStart);
    const std::string ending = "_resynched.avi";
    bool replaced = false;
    // Only the name is searched, so a folder ending in ".avi" stays as it is. After a replacement
    // the index skips the inserted ending, so its own ".avi" is never matched again. Examples:
    // "Clip.AVI" gives "Clip_resynched.avi", "a.avi.avi" gives "a_resynched.avi_resynched.avi",
    // and "film.mkv" gives "film.mkv_resynched.avi".
    for (std::size_t at = 0; at + 4 <= name.size();) {
        if (LowerAscii(name.substr(at, 4)) == ".avi") {
            name.replace(at, 4, ending);
            at += ending.size();
            replaced = true;
        } else {
            ++at;
        }
    }
    if (!replaced)
        name += ending;
    return file.substr(0, nameStart) + name;
}

std::vector<std::string> ResyncScript(const std::string& file, const std::string& target,
                                      const std::string& device) {
    // Every command appends its output to 1.txt and its errors to 2.txt in the current folder.
    // startResync sets that folder to the workspace before the run.
    const std::string logs = " >> 1.txt 2>> 2.txt";
    const std::string filler = "echo RIEN" + logs;
    // The Archos AV100/AV300 variant leaves out the audio preload and delay options. Both variants
    // copy the video and audio streams unchanged.
    const std::string shift = device == "Archos AV100/AV300 series"
                                  ? " -noodml -ovc copy -oac copy -ffourcc XVID -o "
                                  : " -noodml -audio-preload 1.0 -delay 0.2 -ovc copy -oac copy "
                                    "-ffourcc XVID -o ";
    return {"./Stagor 100 1 " + QuoteArgumentAlways("AVI resynchronization"),
            "./mencoder " + QuoteArgumentAlways(file) + shift + QuoteArgumentAlways(target) + logs,
            filler,
            filler,
            std::string("echo ") + sep12 + " >> 1.txt",
            std::string("echo ") + sep12 + " >> 2.txt",
            filler,
            filler,
            "./Stagor 100 5 " + QuoteArgumentAlways(file)};
}

std::vector<std::string> ResyncLauncherArguments(const std::string& file) {
    return {"-e", "100", ParentFolder(file)};
}

std::string PlayerMediaArgument(const std::string& path) {
    // A leading "-" would be read as an option. With "./" in front it stays a path, relative to
    // the player's working folder, which playFile sets to the workspace: "-clip.avi" becomes
    // "./-clip.avi".
    if (!path.empty() && path[0] == '-')
        return "./" + path;
    return path;
}
