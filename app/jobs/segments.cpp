/*
 * Decides whether one task's encode may be split into time pieces that run side by side, and
 * writes the script lines for each video piece, for the audio and for the join. PlanSegments first
 * takes any refusal from SegmentKindReason, then checks the free cores and the input's length and
 * places the cuts. PieceEditList turns a plan into the skip list each piece's engine reads.
 * PieceScript indexes files.pieces by the same piece number the plan counts. PieceScript,
 * AudioScript and JoinScript each end with ClosingLines for the task's output file.
 */
#include "segments.h"

#include "common/cmdline.h"
#include "common/words.h"
#include "jobscript.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

bool StartsWith(const std::string& text, const std::string& head) {
    return text.size() >= head.size() && text.compare(0, head.size(), head) == 0;
}

// A pass without its sound: the pieces after the first only carry video.
std::string Silent(const EngineJob& job, const std::string& pass) {
    // Cuts the leading audio part off by its length, so the pass must start with job.audio, which
    // SegmentKindReason requires before any plan is cut; with audio "-oac X" and params "-oac X
    // -ovc Y", the result is " -nosound  -ovc Y".
    return " -nosound " + pass.substr(job.audio.size());
}

// Whatever the locale, the engine reads "." as the decimal point.
std::string Seconds(double s) {
    char text[32];
    // Fixed notation with four decimals, so 12.5 becomes "12.5000", never an exponent form the
    // edit list could not hold.
    const auto end = std::to_chars(text, text + sizeof text, s, std::chars_format::fixed, 4);
    return std::string(text, end.ptr);
}

} // namespace

std::string SegmentKindReason(const EngineJob& job, const std::string& device, bool preview) {
    // The first matching reason is returned, so the order of these checks decides which reason a
    // task that has several of them shows.
    if (preview)
        return "a preview is a short cut of its input";
    if (job.dvd)
        return "a DVD title streams through the joiner, which cannot seek, and its length is "
               "only estimated";
    if (job.cut)
        return "a cut starts at the keyframe the engine seeks to, which only a one-piece encode "
               "finds";
    if (job.switches.videoCopy)
        return "the video is copied, not encoded";
    if (job.switches.audioCopy)
        return "copied audio keeps the input's format, which the join cannot read back whole "
               "for every codec";
    if (job.switches.ivtc)
        return "inverse telecine drops frames by a pattern that runs across the joins";
    if (job.switches.fixedFps)
        return "a fixed frame rate drops and repeats frames by the output's clock, not at the "
               "input's frame boundaries";
    if (StringInString(device, "Archos"))
        return "the Archos container rewrite runs on the whole file";
    // Silent removes the audio part by its length from params and pass2, so it must be a prefix of
    // both; pass2 is only checked for two-pass jobs.
    if (job.audio.empty() || !StartsWith(job.params, job.audio) ||
        (job.twoPass() && !StartsWith(job.pass2, job.audio)))
        return "the engine line has no audio part of its own";
    return {};
}

SegmentPlan PlanSegments(const EngineJob& job, const std::string& device, bool preview, int cores,
                         const InputTiming& input) {
    SegmentPlan plan;
    auto one = [&](std::string reason) {
        plan.reason = std::move(reason);
        return plan;
    };
    if (cores < 2)
        return one("one core is free");
    if (std::string reason = SegmentKindReason(job, device, preview); !reason.empty())
        return one(reason);
    // The default seconds of -1 and fps of 0 mean nothing was learned, and inputs of 60 seconds or
    // less stay whole.
    if (!input.lengthExact || input.seconds <= kSegmentMinSeconds || input.fps <= 0)
        return one("the input is not known to be longer than a minute");
    // One piece per 30 whole seconds, capped by cores: 200 s on 8 cores gives floor(200 / 30) = 6
    // pieces.
    const int pieces =
        std::min(cores, static_cast<int>(std::floor(input.seconds / kSegmentPieceSeconds)));
    if (pieces < 2)
        return one("the input is too short for two pieces");
    const long long frames = std::llround(input.seconds * input.fps);
    for (int k = 1; k < pieces; ++k) {
        // The rounded k-th share of all frames: 200 s at 25 fps is 5000 frames, and for k = 1 of 6
        // this gives (5000 + 3) / 6 = 833.
        const long long boundary = (frames * k + pieces / 2) / pieces;
        // Half a frame before the boundary frame, so the line falls between two frames: (833 -
        // 0.5) / 25 = 33.3 s.
        plan.cuts.push_back((static_cast<double>(boundary) - 0.5) / input.fps);
    }
    return plan;
}

std::string PieceEditList(const SegmentPlan& plan, int piece) {
    // Each line skips a stretch ("start end 0"); the last one runs past
    // any end the input can have.
    std::string list;
    // Every piece after the first skips from 0 to its start; every piece before the last skips
    // from its end to kMaxSeconds. For the middle piece of three, both lines are written.
    if (piece > 0)
        list += "0 " + Seconds(plan.cuts[piece - 1]) + " 0\n";
    if (piece + 1 < plan.pieces())
        list += Seconds(plan.cuts[piece]) + " " + std::to_string(kMaxSeconds) + " 0\n";
    return list;
}

std::vector<std::string> PieceScript(const EngineJob& given, const SegmentPlan& plan, int piece,
                                     const SegmentFiles& files, const std::string& tools) {
    // The piece's job writes to its own file in files.pieces; given still names the task's output,
    // which the closing lines use.
    const EngineJob job = WrittenAside(given, files.pieces[piece]);
    // The first piece keeps the sound so that the engine's start matches a
    // one-piece encode frame for frame.
    const bool sound = piece == 0;
    // The edit list is named without a folder, so the engine reads the cut.edl of the piece's job
    // folder.
    const std::string engine = tools + "mencoder " + QuoteArgumentAlways(job.inputFile) + " -edl " +
                               kPieceEditList + " -hr-edl-seek ";
    const std::string caption =
        " (" + std::to_string(piece + 1) + "/" + std::to_string(plan.pieces()) + ")";
    std::vector<std::string> l;
    if (job.twoPass()) {
        // Pass 1 gets the stage value 100 * 100 / 250, which is 40 in integer arithmetic.
        l.push_back(StageLine(tools, 100 * 100 / 250, "Encoding PASS 1" + caption));
        l.push_back(Logged(engine + job.pass1));
        l.push_back(StageLine(tools, 100, "Encoding PASS 2" + caption));
        // Pass 1 keeps its options on every piece; only pass 2 loses its audio on the pieces after
        // the first.
        l.push_back(Logged(engine + (sound ? job.pass2 : Silent(job, job.pass2))));
    } else {
        l.push_back(StageLine(tools, 100, "Encoding streams" + caption));
        l.push_back(Logged(engine + (sound ? job.params : Silent(job, job.params))));
    }
    const auto closing = ClosingLines(tools, 100, given.outputFile);
    l.insert(l.end(), closing.begin(), closing.end());
    return l;
}

std::vector<std::string> AudioScript(const EngineJob& job, const SegmentFiles& files,
                                     const std::string& tools) {
    // Only the sound is encoded here: the video is copied and the audio is written as a raw stream
    // to files.audio.
    std::vector<std::string> l = {StageLine(tools, 100, "Encoding audio"),
                                  Logged(tools + "mencoder " + QuoteArgumentAlways(job.inputFile) +
                                         " " + job.audio + " -ovc copy -of rawaudio -o " +
                                         QuoteArgumentAlways(files.audio))};
    const auto closing = ClosingLines(tools, 100, job.outputFile);
    l.insert(l.end(), closing.begin(), closing.end());
    return l;
}

std::vector<std::string> JoinScript(const EngineJob& job, const SegmentFiles& files,
                                    const std::string& tools) {
    // The options come first: after a file name they would be that file's.
    const std::string copy = " -noodml -ovc copy -ffourcc " + job.fourccEnc;
    // Without audio, the pieces are joined straight into the output; with audio, they go to
    // files.video first and a second run adds the sound.
    const std::string& joined = files.audio.empty() ? files.output : files.video;
    std::string pieces;
    for (const std::string& piece : files.pieces)
        pieces += " " + QuoteArgumentAlways(piece);
    std::vector<std::string> l = {
        StageLine(tools, 100, "Joining the segments"),
        Logged(tools + "mencoder -nosound" + copy + pieces + " -o " + QuoteArgumentAlways(joined))};
    // Puts the audio file beside the joined video, copying both streams into files.output.
    if (!files.audio.empty())
        l.push_back(Logged(tools + "mencoder " + QuoteArgumentAlways(files.video) + " -audiofile " +
                           QuoteArgumentAlways(files.audio) + copy + " -oac copy -o " +
                           QuoteArgumentAlways(files.output)));
    const auto closing = ClosingLines(tools, 100, job.outputFile);
    l.insert(l.end(), closing.begin(), closing.end());
    return l;
}
