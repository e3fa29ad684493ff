// The reader's side of the progress channel, fed by values written into the
// real store, and the remaining-time estimate.
#include "app/monitor/progresschannel.h"
#include "platform/registry.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

namespace {

struct Channel {
    TestHome home;
    Registry reg;
    void stage(int stage, int num, const std::string& caption) {
        EXPECT_TRUE(reg.setString(RegRoot::HKCU, kSettingsKey, "Etat", std::to_string(stage)));
        EXPECT_TRUE(reg.setString(RegRoot::HKCU, kSettingsKey, "NumEtape", std::to_string(num)));
        EXPECT_TRUE(reg.setString(RegRoot::HKCU, kSettingsKey, "EtapeEnCours", caption));
    }
    void pos(int p) { EXPECT_TRUE(reg.setDword(RegRoot::HKCU, "", "MencoderPos", p)); }
};

} // namespace

TEST(ProgressChannel, StartsAtZeroWhateverAnOldPositionSays) {
    Channel c;
    c.pos(7300);
    ProgressTracker t;
    const auto step = t.poll(c.reg);
    EXPECT_EQ(t.gauge, 0);
    EXPECT_EQ(step.timer1Interval, 600);
    EXPECT_FALSE(step.taskFinished);
    EXPECT_EQ(ProgressCaption(t.gauge, "Encoding", "a.avi"), "0% - Encoding - a.avi");
}

TEST(ProgressChannel, StageStretchAndEndOfTask) {
    Channel c;
    ProgressTracker t;
    // First pass of a two-pass task that ends the run at 100 %.
    c.stage(40, 1, "Encoding PASS 1");
    auto step = t.poll(c.reg);
    EXPECT_TRUE(step.captionRead);
    EXPECT_EQ(t.stageCaption, "Encoding PASS 1");
    EXPECT_FALSE(c.reg.valueExists(RegRoot::HKCU, kSettingsKey, "EtapeEnCours"));
    EXPECT_EQ(t.stageStartPercent, 0);
    EXPECT_EQ(t.stageEndPercent, 40);
    EXPECT_EQ(t.progress, 0);
    c.pos(5000);
    t.poll(c.reg);
    EXPECT_EQ(t.gauge, 20);
    // The second stage, from 40 to 100, half done: 70 % overall.
    c.stage(100, 1, "Encoding PASS 2");
    t.poll(c.reg);
    EXPECT_EQ(t.stageStartPercent, 40);
    EXPECT_EQ(t.gauge, 40);
    c.pos(5000);
    step = t.poll(c.reg);
    EXPECT_EQ(t.gauge, 70);
    EXPECT_EQ(step.timer1Interval, 3600); // chosen from the gauge before the update
    EXPECT_EQ(*step.timer3Interval, 2400);
    EXPECT_EQ(StagePanelText(t.stageCaption, t.progress), "Encoding PASS 2 (50.00%)");
    // A position above the scale counts as its end.
    c.pos(12000);
    t.poll(c.reg);
    EXPECT_EQ(t.progress, 10000);
    EXPECT_EQ(t.gauge, 100);
    // A new stage asks for the priority again; the last stage call ends
    // the task (Etat and NumEtape are removed) and asks for nothing.
    t.lowerPriority = false;
    c.stage(100, 2, "Muxing");
    t.poll(c.reg);
    EXPECT_TRUE(t.lowerPriority);
    c.stage(100, 5, "/v/out.avi");
    step = t.poll(c.reg);
    EXPECT_TRUE(step.taskFinished);
    EXPECT_FALSE(t.lowerPriority);
    EXPECT_FALSE(c.reg.valueExists(RegRoot::HKCU, kSettingsKey, "Etat"));
    EXPECT_FALSE(c.reg.valueExists(RegRoot::HKCU, kSettingsKey, "NumEtape"));
}

TEST(ProgressChannel, NextTaskStartsWhereThePreviousEnded) {
    Channel c;
    ProgressTracker t;
    c.stage(25, 1, "Encoding streams");
    t.poll(c.reg);
    c.stage(25, 5, "/v/1.avi");
    ASSERT_TRUE(t.poll(c.reg).taskFinished);
    t.stageKind = 0; // the window does this after starting the next task
    c.pos(0);
    c.stage(100, 1, "Encoding streams");
    auto step = t.poll(c.reg);
    EXPECT_FALSE(step.taskFinished);
    EXPECT_EQ(t.stageStartPercent, 25);
    EXPECT_EQ(t.stageEndPercent, 100);
    c.pos(2000);
    t.poll(c.reg);
    EXPECT_EQ(t.gauge, 40);
}

TEST(ProgressChannel, EngineValuesAndUnreadableStageValues) {
    Channel c;
    ProgressTracker t;
    EXPECT_TRUE(c.reg.setDword(RegRoot::HKCU, "", "MencoderSpeed", 87));
    EXPECT_TRUE(c.reg.setDword(RegRoot::HKCU, "", "MencoderSize", 12));
    EXPECT_TRUE(c.reg.setString(RegRoot::HKCU, kSettingsKey, "Etat", "abc"));
    auto step = t.poll(c.reg);
    EXPECT_EQ(step.speed, 87);
    EXPECT_EQ(step.size, 12);
    EXPECT_EQ(t.stageEndPercent, 0);
    EXPECT_TRUE(c.reg.deleteValue(RegRoot::HKCU, "", "MencoderSpeed"));
    EXPECT_EQ(t.poll(c.reg).speed, std::nullopt);
}

TEST(ProgressChannel, TrayTextFallsBack) {
    EXPECT_EQ(TrayText("File: a.avi", 12, "Encoding in progress"), "File: a.avi --> 12%");
    const std::string longName = "File: " + std::string(60, 'x') + ".avi";
    EXPECT_EQ(TrayText(longName, 12, "Encoding in progress"), "Encoding in progress  |  12%");
    EXPECT_EQ(TrayText(longName, 12, std::string(70, 'e')), "Movarin  |  12%");
}

TEST(RemainingTimeEstimate, SmoothingAndText) {
    RemainingTime r;
    EXPECT_EQ(r.update(0, 50, "Remaining"), std::nullopt);
    // 50 % after 60 s: 60 s to go, shown in seconds.
    EXPECT_EQ(*r.update(50, 10, "Remaining"), "Remaining --> 10 s");
    r.remainingSeconds = 0;
    EXPECT_EQ(*r.update(50, 60, "Remaining"), "Remaining --> 20 s"); // (60 + 2*0) / 3
    r.remainingSeconds = 60;
    EXPECT_EQ(*r.update(50, 60, "Remaining"), "Remaining --> 60 s");
    r.remainingSeconds = 0;
    EXPECT_EQ(*r.update(50, 30, "Remaining"), "Remaining --> 15 s"); // (30 + 0) / 2
    r.remainingSeconds = 0;
    EXPECT_EQ(*r.update(1, 10, "Remaining"), "Remaining --> 0 h 16 m"); // raw 990
    r.remainingSeconds = 61;
    EXPECT_EQ(*r.update(50, 61, "Remaining"), "Remaining --> 0 h 1 m");
}
