// One long input encoded in segments side by side: which tasks are cut,
// where, and the job scripts of the pieces, of the audio and of the join.
//
// Each video piece is the task's own engine line on the whole input with an
// edit list that skips what lies outside the piece, seeking to the exact
// frame (-hr-edl-seek). The first piece keeps the task's audio options so
// that the engine drops or repeats the same frames at the start as a
// one-piece encode does; the others run without sound. The audio is encoded
// whole in its own run, so it has no join at all. The join copies the video
// pieces into one stream, then puts the audio beside it, both without
// re-encoding.
#pragma once

#include "commandbuilder.h"

#include <string>
#include <vector>

// Inputs up to this long are encoded in one piece.
inline constexpr double kSegmentMinSeconds = 60;
// The shortest piece worth its own engine.
inline constexpr double kSegmentPieceSeconds = 30;

// What the engine's identify mode said of the input.
struct InputTiming {
    double seconds = -1;
    double fps = 0;
    bool lengthExact = false;
};

struct SegmentPlan {
    // Where piece k ends and piece k + 1 begins, in seconds of the input:
    // halfway between two frames, so that no frame is on the line.
    std::vector<double> cuts;
    int pieces() const { return static_cast<int>(cuts.size()) + 1; }
    // Why the task runs in one piece (empty when it is cut).
    std::string reason;
};

// Why a task of this kind runs in one piece whatever its length; empty
// when it may be cut.
std::string SegmentKindReason(const EngineJob& job, const std::string& device, bool preview);

// The one rule deciding which tasks are cut, and where. cores: the places
// free for this task.
SegmentPlan PlanSegments(const EngineJob& job, const std::string& device, bool preview, int cores,
                         const InputTiming& input);

// The edit list of piece k: what the engine skips.
std::string PieceEditList(const SegmentPlan& plan, int piece);

// The edit list a piece's folder holds, by this name.
inline constexpr const char* kPieceEditList = "cut.edl";

// The files of a segmented task: one per video piece, the audio (empty
// without sound), the joined video before the audio joins it (empty without
// sound) and the output written aside.
struct SegmentFiles {
    std::vector<std::string> pieces;
    std::string audio;
    std::string video;
    std::string output;
};

// The job script of video piece k (one or two passes), written into the
// piece's job folder; tools as for MakeJobScript.
std::vector<std::string> PieceScript(const EngineJob& job, const SegmentPlan& plan, int piece,
                                     const SegmentFiles& files, const std::string& tools);
// The audio, encoded whole with the task's audio options.
std::vector<std::string> AudioScript(const EngineJob& job, const SegmentFiles& files,
                                     const std::string& tools);
// The join of the pieces and the audio into files.output.
std::vector<std::string> JoinScript(const EngineJob& job, const SegmentFiles& files,
                                    const std::string& tools);
