// The reader's side of the progress channel: one polling step turns the
// engine and stage values of the store into the run's overall progress.
// Plain code, fed by the Registry; the progress window only shows it.
#pragma once

#include "platform/registry.h"

#include <optional>
#include <string>

class ProgressTracker {
public:
    int stageStartPercent = 0; // overall percent at the start of the stage
    int stageEndPercent = 0;   // overall percent at its end (last Etat seen)
    int stageKind = 0;         // last stage kind seen; 0 = none yet
    int progress = 0;          // stage position 0..10000
    int overallProgress = 0;   // overall, hundredths of a percent
    int gauge = 0;             // overall, whole percent
    std::string stageCaption;
    bool lowerPriority = true;
    // Where the followed job reports: the lone job's places by default.
    JobChannel channel = JobChannelNamed("");

    struct Step {
        int timer1Interval = 2400;
        std::optional<int> timer3Interval; // unchanged when empty
        std::optional<int> speed;          // MencoderSpeed, when present
        std::optional<int> size;           // MencoderSize, when present
        bool captionRead = false;          // EtapeEnCours was read (and deleted)
        bool taskFinished = false;         // NumEtape turned 5; Etat and NumEtape deleted
    };

    // Run start: stretch and kind back to nothing.
    void reset();

    // One polling step (without the window's own parts: priority, next task,
    // display). The engine and stage values come from the channel's keys.
    Step poll(Registry& registry);
};

// Window caption: G + "% - " + encodingText + " - " + file.
std::string ProgressCaption(int gauge, const std::string& encodingText, const std::string& file);
// Status panel 0: stage caption + " (" + position with two decimals + "%)".
std::string StagePanelText(const std::string& stage, int progress);
// The tray tip, falling back to shorter forms past 62 characters.
std::string TrayText(const std::string& label2, int gauge, const std::string& encodingText);

// The remaining-time estimate of the whole run, smoothed over time.
class RemainingTime {
public:
    long long remainingSeconds = 0;
    // The label text for this gauge and elapsed time, or nothing when the
    // gauge is still 0.
    std::optional<std::string> update(int gauge, long long elapsedSeconds,
                                      const std::string& remainingText);
};
