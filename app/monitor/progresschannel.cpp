#include "progresschannel.h"

#include "app/jobs/taskrecord.h"
#include "platform/registry.h"

#include <cstdio>

void ProgressTracker::reset() {
    Vieux = 0;
    Jeune = 0;
    modeogg = 0;
    progress = 0;
    progres_totale = 0;
    gauge = 0;
    EtapeEnCours.clear();
    mettreEnIdle = true;
}

ProgressTracker::Step ProgressTracker::poll(Registry& reg) {
    Step step;
    if (Jeune > 100)
        Jeune = 0;
    if (Vieux > 100)
        Vieux = 0;

    // Faster polling while the run is young, slower once it is well on.
    const int g = gauge;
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
    int state = Jeune;
    if (auto etat = reg.getString(RegRoot::HKCU, channel.stageKey, "Etat"))
        if (auto v = ParseIntField(*etat))
            state = static_cast<int>(*v);
    int kind = modeogg;
    if (auto num = reg.getString(RegRoot::HKCU, channel.stageKey, "NumEtape"))
        if (auto v = ParseIntField(*num))
            kind = static_cast<int>(*v);
    if (auto caption = reg.getString(RegRoot::HKCU, channel.stageKey, "EtapeEnCours")) {
        EtapeEnCours = *caption;
        step.captionRead = true;
        reg.deleteValue(RegRoot::HKCU, channel.stageKey, "EtapeEnCours");
    }

    if (progress > 10000)
        progress = 10000;
    progres_totale = (Vieux * 10000 + (Jeune - Vieux) * progress) / 100;
    gauge = progres_totale / 100;

    if (state != Jeune) {
        mettreEnIdle = true;
        Vieux = Jeune;
        Jeune = state;
        progress = 0;
        gauge = Vieux;
    }
    if (kind != modeogg) {
        mettreEnIdle = true;
        modeogg = kind;
        if (kind == 5) {
            reg.deleteValue(RegRoot::HKCU, channel.stageKey, "Etat");
            reg.deleteValue(RegRoot::HKCU, channel.stageKey, "NumEtape");
            step.taskFinished = true;
        }
    }
    return step;
}

std::string ProgressCaption(int gauge, const std::string& encodingText, const std::string& file) {
    return std::to_string(gauge) + "% - " + encodingText + " - " + file;
}

std::string StagePanelText(const std::string& stage, int progress) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%02d", progress / 100, progress % 100);
    return stage + " (" + buf + "%)";
}

std::string TrayText(const std::string& label2, int gauge, const std::string& encodingText) {
    const std::string g = std::to_string(gauge) + "%";
    std::string text = label2 + " --> " + g;
    if (text.size() > 62)
        text = encodingText + "  |  " + g;
    if (text.size() > 62)
        text = "Movarin  |  " + g;
    return text;
}

std::optional<std::string> RemainingTime::update(int gauge, long long e,
                                                 const std::string& remainingText) {
    const long long p = static_cast<long long>(gauge) * 100;
    if (p == 0)
        return std::nullopt;
    const long long raw = (e * (10000 - p)) / p;
    if (e > 36)
        temps_restant = (raw + 2 * temps_restant) / 3;
    else if (e > 12)
        temps_restant = (raw + temps_restant) / 2;
    else
        temps_restant = raw;
    const long long h = temps_restant / 3600;
    const long long m = (temps_restant - h * 3600) / 60;
    if (temps_restant > 60)
        return remainingText + " --> " + std::to_string(h) + " h " + std::to_string(m) + " m";
    return remainingText + " --> " + std::to_string(temps_restant) + " s";
}
