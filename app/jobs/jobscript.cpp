#include "jobscript.h"

#include "common/cmdline.h"
#include "common/fileio.h"
#include "common/words.h"

#include <sys/stat.h>

const char* const sepsteps = "=======================================================";
const char* const sep12 = "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";

namespace {

const std::string kLogs = " >> 1.txt 2>> 2.txt";
const std::string kFiller = "echo RIEN >> 1.txt 2>> 2.txt";

std::string Stage(const std::string& tools, int n, const std::string& caption) {
    return tools + "Stagor " + std::to_string(n) + " 1 " + QuoteArgumentAlways(caption);
}

std::string Joiner(const EngineJob& job, const std::string& tools) {
    std::string stem = job.dvdStem;
    // The stem's escapes go back to their characters.
    for (auto [from, to] :
         {std::pair<std::string, std::string>{"_comma_", ","}, {"_ptvirg_", ";"}}) {
        std::size_t pos = 0;
        while ((pos = stem.find(from, pos)) != std::string::npos) {
            stem.replace(pos, from.size(), to);
            pos += to.size();
        }
    }
    std::string line = tools + "cat";
    for (int k = 1; k <= job.dvdParts; ++k)
        line += " " + QuoteArgumentAlways(ResolveCase(stem + "_" + std::to_string(k) + ".vob"));
    return line;
}

} // namespace

std::string RewriteTarget(const std::string& output) {
    if (output.size() >= 4 && LowerAscii(output.substr(output.size() - 4)) == ".avi")
        return output.substr(0, output.size() - 4) + "_" + output.substr(output.size() - 4);
    // Names the program proposes always end in ".avi"; keep any other one apart too.
    return output + "_.avi";
}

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

JobScript MakeJobScript(const EngineJob& job, const std::string& device, bool preview,
                        const std::string& tools) {
    JobScript out;
    std::vector<std::string>& l = out.lines;
    const int w = job.weight;
    const int p1 = w * 100 / 250;
    const int pa = w * 100 / 108;
    const bool archos = StringInString(device, "Archos") && !preview;
    const std::string input = QuoteArgumentAlways(job.fichierDepart);
    const std::string output = QuoteArgumentAlways(job.fich);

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
    out.rewriteTarget = archos ? ResolveCase(RewriteTarget(job.fich)) : "";
    const std::string rewrite =
        tools + "mencoder " + output +
        (device == "Archos AV100/AV300 series" ? " -noodml -ovc copy -oac copy -ffourcc "
                                               : " -noodml -audio-preload 1.0 -delay 0.1 -ovc "
                                                 "copy -oac copy -ffourcc ") +
        job.fourccEnc + " -o " + QuoteArgumentAlways(out.rewriteTarget) + kLogs;

    if (job.twoPass()) {
        l.push_back(Stage(tools, p1, "Encoding PASS 1"));
        l.push_back(engine(job.pass1));
        l.insert(l.end(),
                 {kFiller, kFiller, "echo " + std::string(sepsteps) + kLogs, kFiller, kFiller});
        // The first pass's file is only a by-product of the pass log.
        if (!job.dvd)
            l.push_back(tools + "Stagor VDub " + output);
        if (archos) {
            l.push_back(Stage(tools, pa, "Encoding PASS 2"));
            l.push_back(secondPass());
            l.push_back(Stage(tools, w, "AVI container creation"));
            l.push_back(rewrite);
        } else {
            l.push_back(Stage(tools, w, "Encoding PASS 2"));
            l.push_back(secondPass());
        }
    } else if (archos) {
        l.push_back(Stage(tools, pa, "Encoding streams"));
        l.push_back(engine(job.params));
        l.push_back(Stage(tools, w, "AVI container creation"));
        l.push_back(rewrite);
    } else {
        l.push_back(Stage(tools, w, "Encoding streams"));
        l.push_back(engine(job.params));
    }

    l.insert(l.end(), {kFiller, kFiller});
    // The launcher removes the engine's file only once the rewrite has
    // written its replacement (present, not empty, not older), so the
    // clean-up holds whether or not the starter still runs, and a failed
    // or absent rewrite never costs the encoded file.
    if (DeletesIntermediate(device) && (job.dvd || !preview))
        l.push_back(tools + "Stagor VDub " + output + " " +
                    QuoteArgumentAlways(ResolveCase(RewriteTarget(job.fich))));
    l.insert(l.end(), {kFiller, kFiller, "echo " + std::string(sep12) + " >> 1.txt",
                       "echo " + std::string(sep12) + " >> 2.txt", kFiller, kFiller});
    l.push_back(tools + "Stagor " + std::to_string(w) + " 5 " + output);
    out.finalOutput = archos ? out.rewriteTarget : job.fich;
    return out;
}

std::vector<std::string> LauncherArguments(const EngineJob& job, const std::string& jobName) {
    std::vector<std::string> args = {"-e", std::to_string(job.weight), ReductionChemin(job.fich)};
    if (!jobName.empty())
        args.push_back(jobName);
    return args;
}
