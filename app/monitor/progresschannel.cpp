/*
 * Turns the values the engine and its stages leave in the registry into one overall progress
 * figure. ProgressTracker holds the current stage as a stretch of the overall percent, from
 * stageStartPercent to stageEndPercent, and poll places the engine's position inside that stretch;
 * when the reported stage end changes, the stretch moves on. The text helpers and RemainingTime
 * turn the resulting gauge into captions and a smoothed time left.
 */
#include "progresschannel.h"

#include "app/jobs/taskrecord.h"
#include "platform/registry.h"

#include <cstdio>

void ProgressTracker::reset() {
    stageStartPercent = 0;
    stageEndPercent = 0;
    stageKind = 0;
    progress = 0;
    overallProgress = 0;
    gauge = 0;
    stageCaption.clear();
    lowerPriority = true;
}

// Works from the last values seen: a missing registry value keeps the previous one, and the gauge
// of the previous step picks the timer intervals for this one.
ProgressTracker::Step ProgressTracker::poll(Registry& reg) {
    Step step;
    // A start or end above 100 is taken as bad and restarts from 0, so the stretch stays inside
    // the overall percent.
    if (stageEndPercent > 100)
        stageEndPercent = 0;
    if (stageStartPercent > 100)
        stageStartPercent = 0;

    // Faster polling while the run is young, slower once it is well on.
    const int g = gauge;
    // The intervals go to the window's QTimers, so they are milliseconds; below 1% only the
    // polling interval is set and the remaining-time timer keeps its own.
    if (g > 20) {
        step.timer1Interval = 3600;
        step.timer3Interval = 2400;
    } else if (g >= 9) {
        step.timer1Interval = 2400;
        step.timer3Interval = 1200;
    } else if (g >= 4) {
        step.timer1Interval = 1600;
        step.timer3Interval = 800;
    } else if (g >= 1) {
        step.timer1Interval = 1200;
    } else {
        step.timer1Interval = 600;
    }

    if (auto pos = reg.getDword(RegRoot::HKCU, channel.engineKey, "MencoderPos"))
        progress = *pos;
    step.speed = reg.getDword(RegRoot::HKCU, channel.engineKey, "MencoderSpeed");
    step.size = reg.getDword(RegRoot::HKCU, channel.engineKey, "MencoderSize");

    // A missing or unreadable stage value means "unchanged".
    int state = stageEndPercent;
    if (auto stage = reg.getString(RegRoot::HKCU, channel.stageKey, "Etat"))
        if (auto v = ParseIntField(*stage))
            state = static_cast<int>(*v);
    int kind = stageKind;
    if (auto num = reg.getString(RegRoot::HKCU, channel.stageKey, "NumEtape"))
        if (auto v = ParseIntField(*num))
            kind = static_cast<int>(*v);
    if (auto caption = reg.getString(RegRoot::HKCU, channel.stageKey, "EtapeEnCours")) {
        stageCaption = *caption;
        step.captionRead = true;
        // A caption left behind is only read again, the same.
        static_cast<void>(reg.deleteValue(RegRoot::HKCU, channel.stageKey, "EtapeEnCours"));
    }

    // The engine's position is capped at 10000, the whole stage, so the overall figure cannot pass
    // the stage's end.
    if (progress > 10000)
        progress = 10000;
    // The position fills the stretch: start 20, end 60 and position 5000 give (200000 + 40 * 5000)
    // / 100 = 4000 hundredths, a gauge of 40.
    overallProgress =
        (stageStartPercent * 10000 + (stageEndPercent - stageStartPercent) * progress) / 100;
    gauge = overallProgress / 100;

    // A new Etat closes the stage: its end becomes the next start, the new value the next end, and
    // the gauge drops back to that start; the overall figure above still used the old stretch.
    if (state != stageEndPercent) {
        lowerPriority = true;
        stageStartPercent = stageEndPercent;
        stageEndPercent = state;
        progress = 0;
        gauge = stageStartPercent;
    }
    if (kind != stageKind) {
        lowerPriority = true;
        stageKind = kind;
        // Kind 5 marks the task's end; clearing Etat and NumEtape keeps the next task from reading
        // this task's last stage.
        if (kind == 5) {
            // Left behind, they are cleared before the next job starts.
            static_cast<void>(reg.deleteValue(RegRoot::HKCU, channel.stageKey, "Etat"));
            static_cast<void>(reg.deleteValue(RegRoot::HKCU, channel.stageKey, "NumEtape"));
            step.taskFinished = true;
            // The task's programs are ending: a walk of every process to
            // find them would lower nothing.
            lowerPriority = false;
        }
    }
    return step;
}

std::string ProgressCaption(int gauge, const std::string& encodingText, const std::string& file) {
    return std::to_string(gauge) + "% - " + encodingText + " - " + file;
}

std::string StagePanelText(const std::string& stage, int progress) {
    char buf[32];
    // Hundredths of a percent as a decimal: position 1234 shows as 12.34.
    std::snprintf(buf, sizeof buf, "%d.%02d", progress / 100, progress % 100);
    return stage + " (" + buf + "%)";
}

std::string TrayText(const std::string& label2, int gauge, const std::string& encodingText) {
    const std::string g = std::to_string(gauge) + "%";
    std::string text = label2 + " --> " + g;
    // Past 62 characters the label gives way to the encoding text, then to a fixed name with only
    // the percent.
    if (text.size() > 62)
        text = encodingText + "  |  " + g;
    if (text.size() > 62)
        text = "Movarin  |  " + g;
    return text;
}

std::optional<std::string> RemainingTime::update(int gauge, long long e,
                                                 const std::string& remainingText) {
    const long long p = static_cast<long long>(gauge) * 100;
    // A gauge of 0 would divide by zero below, so no estimate is given yet.
    if (p == 0)
        return std::nullopt;
    // Time still to go at the rate so far: gauge 25 after 60 s gives p 2500 and 60 * 7500 / 2500 =
    // 180 s.
    const long long raw = (e * (10000 - p)) / p;
    // Past 36 s the new figure weighs a third against the previous estimate, past 12 s a half, so
    // early figures follow the rate quickly and later swings are damped.
    if (e > 36)
        remainingSeconds = (raw + 2 * remainingSeconds) / 3;
    else if (e > 12)
        remainingSeconds = (raw + remainingSeconds) / 2;
    else
        remainingSeconds = raw;
    const long long h = remainingSeconds / 3600;
    const long long m = (remainingSeconds - h * 3600) / 60;
    // 180 s shows as 0 h 3 m; 60 s or less shows in seconds.
    if (remainingSeconds > 60)
        return remainingText + " --> " + std::to_string(h) + " h " + std::to_string(m) + " m";
    return remainingText + " --> " + std::to_string(remainingSeconds) + " s";
}
