// The stage launcher Stagor: stage calls, the end-of-task clean-up, VDub
// deletes and running the job script.

#include "consoleenv.h"

#include "common/fileio.h"
#include "common/words.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

namespace {

// The files that the step-5 clean-up is expected to remove: the position file, the two-pass log
// and one Script_vts_N.vcf for each N from 1 to 9.
const std::vector<std::string> kTempNames = {
    "temppos.txt",      "divx2pass.log",    "Script_vts_1.vcf", "Script_vts_2.vcf",
    "Script_vts_3.vcf", "Script_vts_4.vcf", "Script_vts_5.vcf", "Script_vts_6.vcf",
    "Script_vts_7.vcf", "Script_vts_8.vcf", "Script_vts_9.vcf"};

// Creates each listed file, plus keep.txt, which is not in the list, so a test can show that the
// clean-up deletes only the listed names.
void MakeTempFiles(const ConsoleWorkspace& ws) {
    for (const std::string& name : kTempNames)
        WriteText(ws.path(name), "x");
    WriteText(ws.path("keep.txt"), "x");
}

// Keeps only the recorded writes of Etat, NumEtape and EtapeEnCours, in the order they were made.
// Other values such as the Mencoder ones are left out. A write matches when its text starts with
// the prefix, since rfind with position 0 only finds a match at the start.
std::vector<std::string> StageWrites(const ConsoleWorkspace& ws) {
    std::vector<std::string> out;
    for (const std::string& w : ws.writes())
        if (w.rfind("Etat=", 0) == 0 || w.rfind("NumEtape=", 0) == 0 ||
            w.rfind("EtapeEnCours=", 0) == 0)
            out.push_back(w);
    return out;
}

// A stage call other than step 5 stores its three arguments in order and deletes nothing. Etat and
// NumEtape are stored as string values even though they look numeric.
TEST(Launcher, StageCallWritesThreeValuesInOrderAndDeletesNothing) {
    ConsoleWorkspace ws;
    MakeTempFiles(ws);
    ws.clearWrites();
    std::string out, err;
    EXPECT_EQ(ws.run("Stagor", {"40", "1", "Encoding PASS 1"}, &out, &err), 0);
    EXPECT_EQ(StageWrites(ws),
              (std::vector<std::string>{"Etat=40", "NumEtape=1", "EtapeEnCours=Encoding PASS 1"}));
    Registry registry;
    EXPECT_EQ(registry.valueType(RegRoot::HKCU, kSettingsKey, "Etat"), REG_SZ);
    EXPECT_EQ(registry.valueType(RegRoot::HKCU, kSettingsKey, "NumEtape"), REG_SZ);
    for (const std::string& name : kTempNames)
        EXPECT_TRUE(FileExists(ws.path(name))) << name;
    EXPECT_EQ(err, "");
}

// A step-5 caption and whether the listed temp files should be gone afterwards.
struct EndCase {
    std::string name;
    std::string caption;
    bool cleansUp;
};

class LauncherEnd : public ::testing::TestWithParam<EndCase> {};

// The launcher runs from ws.home(), not the workspace, so the result shows that the clean-up finds
// its files without depending on the current folder. keep.txt must survive in every case.
TEST_P(LauncherEnd, StepFiveCleansUpOnlyForAnAbsoluteOutput) {
    ConsoleWorkspace ws;
    MakeTempFiles(ws);
    ws.clearWrites();
    const std::string caption = GetParam().caption;
    // Started from elsewhere: the clean-up works in the workspace anyway.
    EXPECT_EQ(RunCapture(ws.path("Stagor"), {"100", "5", caption}, nullptr, nullptr, ws.home()), 0);
    EXPECT_EQ(StageWrites(ws),
              (std::vector<std::string>{"Etat=100", "NumEtape=5", "EtapeEnCours=" + caption}));
    for (const std::string& name : kTempNames)
        EXPECT_EQ(FileExists(ws.path(name)), !GetParam().cleansUp) << name;
    EXPECT_TRUE(FileExists(ws.path("keep.txt")));
}

// Only captions starting with "/" clean up. The odd absolute name shows that quotes, "$()",
// backticks, "&" and "%" in the caption do not change that outcome.
INSTANTIATE_TEST_SUITE_P(
    Captions, LauncherEnd,
    ::testing::Values(EndCase{"Absolute", "/home/u/Out/film_Archos.avi", true},
                      EndCase{"AbsoluteOddName", "/tmp/a b;$(touch x)`y`&%.avi", true},
                      EndCase{"Relative", "film_Archos.avi", false},
                      EndCase{"RelativeFolder", "Out/film.avi", false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// A name that differs from a listed one only in letter case is still deleted.
TEST(Launcher, CleanUpMatchesNamesWithoutRegardToCase) {
    ConsoleWorkspace ws;
    WriteText(ws.path("DivX2Pass.LOG"), "x");
    WriteText(ws.path("script_VTS_3.VCF"), "x");
    EXPECT_EQ(ws.run("Stagor", {"100", "5", "/v/out.avi"}), 0);
    EXPECT_FALSE(FileExists(ws.path("DivX2Pass.LOG")));
    EXPECT_FALSE(FileExists(ws.path("script_VTS_3.VCF")));
}

// The quotes and "$(name)" in the target's name reach the delete unchanged, since the file is gone
// afterwards.
TEST(Launcher, VDubDeletesQuietly) {
    ConsoleWorkspace ws;
    const std::string target = ws.home() + "a \"quoted\" $(name).avi";
    WriteText(target, "x");
    WriteText(ws.path("relative.avi"), "x");
    std::string out, err;
    EXPECT_EQ(RunCapture(ws.path("Stagor"), {"VDub", target}, &out, &err, ws.home()), 0);
    EXPECT_FALSE(FileExists(target));
    // A relative name is taken in the workspace.
    EXPECT_EQ(RunCapture(ws.path("Stagor"), {"VDub", "relative.avi"}, &out, &err, ws.home()), 0);
    EXPECT_FALSE(FileExists(ws.path("relative.avi")));
    // Missing file, missing argument: nothing said, status 0.
    EXPECT_EQ(ws.run("Stagor", {"VDub", ws.home() + "missing.avi"}, &out, &err), 0);
    EXPECT_EQ(ws.run("Stagor", {"VDub"}, &out, &err), 0);
    EXPECT_EQ(out + err, "");
    // "vdub" is no command: it is a stage call.
    ws.clearWrites();
    EXPECT_EQ(ws.run("Stagor", {"vdub", "x"}), 0);
    EXPECT_EQ(StageWrites(ws), (std::vector<std::string>{"Etat=vdub", "NumEtape=x"}));
}

// With -e the launcher runs temp.bat from the workspace and waits for it. 1.txt is complete when
// Stagor returns, and the nested Stagor line has written its stage values. The "%" in the last
// echo survives into the file.
TEST(Launcher, RunsTheJobScriptInTheWorkspaceAndWaits) {
    ConsoleWorkspace ws;
    ASSERT_TRUE(SaveToOEMFile(
        {"echo first >> 1.txt", "./Stagor 50 1 \"Encoding streams\"", "echo 100% done >> 1.txt"},
        ws.path("temp.bat")));
    ws.clearWrites();
    std::string out, err;
    // Started from another folder, as a detached launch would be.
    EXPECT_EQ(RunCapture(ws.path("Stagor"), {"-e", "50", ws.home()}, &out, &err, ws.home()), 0)
        << err;
    EXPECT_EQ(FileText(ws.path("1.txt")), "first\n100% done\n");
    EXPECT_EQ(StageWrites(ws),
              (std::vector<std::string>{"Etat=50", "NumEtape=1", "EtapeEnCours=Encoding streams"}));
}

// Each failure is checked in turn: a missing script, then a missing TempRep value, then TempRep
// naming an absent folder.
TEST(Launcher, MissingWorkspaceOrScript) {
    ConsoleWorkspace ws;
    std::string out, err;
    // No temp.bat: the call ends, and says the job did not run.
    EXPECT_EQ(ws.run("Stagor", {"-e"}, &out, &err), 1);
    // jobstatus.txt names the interpreter and ends with the job's exit status.
    const std::string status = FileText(ws.path("jobstatus.txt"));
    EXPECT_NE(status.find("mencodersh"), std::string::npos) << status;
    EXPECT_EQ(status.substr(status.size() - 9), "status 1\n") << status;

    Registry registry;
    EXPECT_TRUE(registry.deleteValue(RegRoot::HKCU, kSettingsKey, "TempRep"));
    EXPECT_NE(ws.run("Stagor", {"-e"}, &out, &err), 0);
    EXPECT_NE(err.find("TempRep"), std::string::npos) << err;

    // The error shows "gone/", with the slash the launcher appends to TempRep.
    EXPECT_TRUE(registry.setString(RegRoot::HKCU, kSettingsKey, "TempRep", ws.home() + "gone"));
    EXPECT_NE(ws.run("Stagor", {"-e"}, &out, &err), 0);
    EXPECT_NE(err.find("gone/"), std::string::npos) << err;

    // A trailing "/" is added to TempRep when it lacks one.
    EXPECT_TRUE(registry.setString(RegRoot::HKCU, kSettingsKey, "TempRep",
                                   ws.dir().substr(0, ws.dir().size() - 1)));
    // TempRep is now the workspace folder without its last character, so this run only works if
    // the launcher adds the slash back.
    ASSERT_TRUE(SaveToOEMFile({"echo ran > ran.txt"}, ws.path("temp.bat")));
    EXPECT_EQ(RunCapture(ws.path("Stagor"), {"-e"}, &out, &err, ws.home()), 0);
    EXPECT_EQ(FileText(ws.path("ran.txt")), "ran\n");
}

} // namespace
