// movarin-cli driven as a user would: the program in build/bin, a private
// home, real clips and the real engine.
#include "app/frame/instance.h"
#include "app/frame/startup.h"
#include "app/frame/workspace.h"
#include "app/jobs/commandbuilder.h"
#include "app/jobs/jobscript.h"
#include "app/jobs/taskrecord.h"
#include "app/options/optionrules.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/desktop.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "tests/support/cli.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"

#include <QString>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <regex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

// Every bad invocation must exit with status 2 and name its reason on the error stream, while help
// and version exit 0 with their text on standard output.
TEST(Cli, HelpVersionAndBadArguments) {
    TestHome home;
    // notes.txt exists and is readable but is not a video, so the last four cases get past reading
    // the file and reach the recogniser.
    ASSERT_TRUE(WriteWholeFile(home.path("notes.txt"), "not a video\n"));
    std::string out, err;
    EXPECT_EQ(RunCli({"--help"}, &out), 0);
    EXPECT_NE(out.find("movarin-cli encode"), std::string::npos);
    EXPECT_EQ(RunCli({"--version"}, &out), 0);
    // rfind from position 0 is a prefix test: it returns 0 only when the version text begins with
    // "movarin-cli ".
    EXPECT_EQ(out.rfind("movarin-cli ", 0), 0u);

    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "no command"},
        {{"frobnicate"}, "unknown command"},
        {{"encode", "--device", "No Such Player", home.path("x.avi")}, "unknown device"},
        {{"encode", "--screen", "7", home.path("x.avi")}, "screen"},
        {{"encode", home.path("missing.avi")}, "cannot read"},
        {{"run", home.path("missing.mvr")}, "cannot read list"},
        {{"add", home.path("x.avi")}, "--list"},
        {{"probe"}, "one file"},
        {{"encode", "--settings"}, "needs a value"},
        {{"encode", "--device", "PDA", home.path("notes.txt")}, "does not recognise"},
        {{"probe", home.path("notes.txt")}, "does not recognise"},
        {{"check", "--device", "PDA", home.path("notes.txt")}, "does not recognise"},
        {{"check", "--device", "PDA"}, "one file"},
    };
    // Each case's message is streamed into both expectations, so a failure report names the case
    // that broke.
    for (const Case& c : cases) {
        EXPECT_EQ(RunCli(c.args, &out, &err), 2) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

// The device listing must succeed and give one tab-separated line per device.
TEST(Cli, DevicesListEveryBuiltInDevice) {
    TestHome home;
    std::string out;
    ASSERT_EQ(RunCli({"devices"}, &out), 0);
    // The PDA line starts with the device name and then PocketPC, the tag that appears in output
    // names such as clip_PocketPC.avi.
    EXPECT_NE(out.find("PDA\tPocketPC\t"), std::string::npos);
    EXPECT_NE(out.find("PC\tPC\t"), std::string::npos);
    for (const std::string& line : SplitLines(out)) {
        if (!line.empty()) {
            // Every non-empty line must give five when counted by CountWords with a tab as the
            // separator.
            EXPECT_EQ(CountWords(line, '\t'), 5) << line;
        }
    }
}

// The job script written out by hand for the list's first record: a plain
// two-pass task (quality 0, 44100 Hz stereo at 128 kbit/s, 320x240, neutral
// picture) of weight 50, for a handheld and an Archos player, in a run and
// in a preview.
TEST(Cli, ScriptIsTheJobScriptOfTheListsFirstRecord) {
    TestHome home;
    const std::string dir = home.root();
    // Only input, output and two-pass are set here; every other field keeps its default, and the
    // expected script below is written for those defaults.
    TaskSettings t;
    // The name holds a space, a percent sign, double quotes and a semicolon, so the script's
    // quoting and escaping are checked along with the command lines.
    t.input = dir + "clip 100% \"q\";b.avi";
    t.output = dir + "clip_PocketPC.avi";
    t.switches.twoPass = true;
    // The list holds two identical records, so the comparison shows that only the first becomes
    // the script.
    ASSERT_TRUE(SaveTaskList(dir + "list.mvr", {MakeTaskRecord(t), MakeTaskRecord(t)}));
    // A known font and the C locale's subtitle encoding.
    EXPECT_TRUE(Registry().setString(RegRoot::HKCU, kSettingsKey, "FontFile2", "/fonts/x.ttf"));
    ::setenv("LC_ALL", "C", 1);

    // Expected quoting of the input: each % is doubled and each " becomes \", all inside double
    // quotes, so clip 100% "q";b.avi is written as "…clip 100%% \"q\";b.avi".
    const std::string in = "\"" + dir + "clip 100%% \\\"q\\\";b.avi\"";
    const std::string out = "\"" + dir + "clip_PocketPC.avi\"";
    // Standard output is appended to 1.txt and standard error to 2.txt; most expected lines end
    // with this.
    const std::string logs = " >> 1.txt 2>> 2.txt";
    // The expected script carries this echo line between steps, with its output sent to the same
    // logs.
    const std::string filler = "echo RIEN" + logs;
    // The subtitle options: latin1 follows from the C locale set above and the font path is the
    // FontFile2 value stored above; the spaces matter because the script is compared byte for
    // byte.
    const std::string sup = " -subfont-autoscale 3  -subcp \"latin1\" -font \"/fonts/x.ttf\"   "
                            "-noodml ";
    // The picture is scaled to 320x240 in the filter chain; the surrounding spaces are part of the
    // exact text.
    const std::string v = " -vf pp=ac,scale=320:240,harddup  -sws 9  ";
    // The first pass drops sound and runs with turbo at vpass=1; only the FourCC differs between
    // devices.
    auto pass1 = [&](const char* fourcc) {
        return "./mencoder " + in + " " + sup + " -nosound" + v +
               " -ovc lavc -lavcopts vcodec=mpeg4:turbo:vhq:vmax_b_frames=0:vbitrate=80:vpass=1 "
               "-ffourcc " +
               fourcc + " -o " + out + logs;
    };
    // The second pass takes the device's audio preload and delay text; its log redirection follows
    // the output name with no space, unlike logs, as the exact expected text has it.
    auto pass2 = [&](const std::string& audio, const char* fourcc) {
        return "./mencoder " + in + " " + audio +
               " -srate 44100 -oac mp3lame -lameopts "
               "mode=0:cbr:br=128  " +
               sup + v +
               " -ovc lavc -lavcopts vcodec=mpeg4:vhq:vmax_b_frames=0:vbitrate=80:vpass=2 "
               "-ffourcc " +
               fourcc + " -o " + out + ">> 1.txt 2>> 2.txt";
    };
    // The lines every script carries after the first pass: fillers, a 55-character separator of
    // '=', and the Stagor VDub step on the output.
    const std::vector<std::string> head = {filler, filler, "echo " + std::string(55, '=') + logs,
                                           filler, filler, "./Stagor VDub " + out};
    // The closing lines: a 55-character separator of '~' to each log alone, then fillers and the
    // final "Stagor 50 5" step.
    const std::vector<std::string> tail = {filler,
                                           filler,
                                           filler,
                                           filler,
                                           "echo " + std::string(55, '~') + " >> 1.txt",
                                           "echo " + std::string(55, '~') + " >> 2.txt",
                                           filler,
                                           filler,
                                           "./Stagor 50 5 " + out};
    // cleanUp: the launcher's guarded removal of the engine's file once the
    // rewritten one is there, between the first two pairs of fillers.
    auto script = [&](std::vector<std::string> middle, const std::string& cleanUp = "") {
        // Each script starts with the PASS 1 progress step, then the device's middle lines, then
        // the tail.
        std::vector<std::string> lines = {"./Stagor 20 1 \"Encoding PASS 1\""};
        lines.insert(lines.end(), middle.begin(), middle.end());
        lines.insert(lines.end(), tail.begin(), tail.end());
        if (!cleanUp.empty())
            lines.insert(lines.end() - static_cast<long>(tail.size()) + 2, cleanUp);
        std::string text;
        // Lines are joined with CR LF after each, including the last.
        for (const std::string& line : lines)
            text += line + "\r\n";
        return text;
    };
    // Builds the middle lines: the first pass, the shared head, then the device's own later steps.
    auto withHead = [&](const std::string& first, std::vector<std::string> rest) {
        std::vector<std::string> l = {first};
        l.insert(l.end(), head.begin(), head.end());
        l.insert(l.end(), rest.begin(), rest.end());
        return l;
    };
    // The handheld script: DX50, PASS 2 reported at 50, and an audio preload of 0.8 with a 0.1
    // delay.
    const std::string handheld =
        script(withHead(pass1("DX50"), {"./Stagor 50 1 \"Encoding PASS 2\"",
                                        pass2(" -audio-preload 0.8 -delay 0.1  ", "DX50")}));
    // The Archos run: XVID, PASS 2 reported at 46, a copy of the output into clip_PocketPC_.avi
    // with a 1.0 preload, then the guarded clean-up naming both files.
    const std::string archos = script(
        withHead(
            pass1("XVID"),
            {"./Stagor 46 1 \"Encoding PASS 2\"", pass2("  ", "XVID"),
             "./Stagor 50 1 \"AVI container creation\"",
             "./mencoder " + out +
                 " -noodml -audio-preload 1.0 -delay 0.1 -ovc copy -oac copy -ffourcc XVID -o \"" +
                 dir + "clip_PocketPC_.avi\"" + logs}),
        "./Stagor VDub " + out + " \"" + dir + "clip_PocketPC_.avi\"");
    // The Archos preview stops after the second pass: PASS 2 is reported at 50, with no container
    // step and no clean-up.
    const std::string archosPreview =
        script(withHead(pass1("XVID"), {"./Stagor 50 1 \"Encoding PASS 2\"", pass2("  ", "XVID")}));

    struct Case {
        const char* device;
        bool preview;
        // A reference to one of the strings above, which outlive the loop that reads it.
        const std::string& script;
    } cases[] = {
        {"PDA", false, handheld},
        {"PDA", true, handheld},
        {"Archos AV500/Gmini500 series", false, archos},
        {"Archos AV500/Gmini500 series", true, archosPreview},
    };
    // The PDA cases expect the same script with and without --preview; the Archos cases expect
    // different ones.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"script", "--device", c.device};
        if (c.preview)
            args.push_back("--preview");
        args.push_back(dir + "list.mvr");
        std::string text, err;
        ASSERT_EQ(RunCli(args, &text, &err), 0) << err;
        // An exact comparison, so any change in spacing, order or line endings fails here with the
        // device and mode named.
        EXPECT_EQ(text, c.script) << c.device << (c.preview ? " preview" : "");
    }
    ::unsetenv("LC_ALL");
}

// A fresh profile: the font stored is the carried one, unpacked before the
// look-up, whatever command comes first.
TEST(Cli, FreshProfileStoresTheCarriedFont) {
    // Each command gets its own TestHome, so each one starts with a fresh profile.
    for (const char* command : {"script", "run"}) {
        TestHome home;
        TaskSettings t;
        t.input = home.path("gone.avi");
        t.output = home.path("gone_PocketPC.avi");
        ASSERT_TRUE(SaveTaskList(home.path("l.mvr"), {MakeTaskRecord(t)}));
        std::string out, err;
        // The status is not checked: gone.avi never exists, and only the font stored by the time
        // the command ends matters.
        RunCli({command, "--device", "PDA", home.path("l.mvr")}, &out, &err);
        Registry registry;
        // value_or("") turns a missing value into an empty text, which fails the comparison
        // instead of throwing.
        EXPECT_EQ(registry.getString(RegRoot::HKCU, kSettingsKey, "FontFile2").value_or(""),
                  CliWorkspace() + "Vera.ttf")
            << command << "\n"
            << err;
    }
}

TEST(Cli, WorkspaceHeldByMovarinIsRefusedUntouched) {
    TestHome home;
    ClipSpec clip;
    clip.width = 176;
    clip.height = 144;
    clip.seconds = 1;
    ASSERT_TRUE(MakeClip(home.path("a.avi"), clip));
    std::filesystem::create_directories(CliWorkspace());
    // The test itself takes the workspace lock under the holder name test_cli, as the GUI would
    // hold it.
    WorkspaceLock movarin(CliWorkspace());
    ASSERT_EQ(movarin.tryLock("test_cli"), WorkspaceLock::State::Taken);
    std::string out, err;
    // encode must be refused with status 2 while the workspace is held.
    EXPECT_EQ(RunCli({"encode", "--device", "PDA", home.path("a.avi")}, &out, &err), 2);
    // The refusal names the holder: this test program.
    EXPECT_NE(err.find("test_cli (process"), std::string::npos) << err;
    // add is refused as well; the two checks below show that neither the list nor an output was
    // written before the refusal.
    EXPECT_EQ(RunCli({"add", "--list", home.path("l.mvr"), home.path("a.avi")}, &out, &err), 2);
    EXPECT_FALSE(FileExists(home.path("l.mvr")));
    EXPECT_FALSE(FileExists(home.path("a_PocketPC.avi")));
}

TEST(Cli, AddAppendsTheAnalysedRecordAndProbeReportsTheInput) {
    TestHome home;
    ClipSpec clip;
    clip.width = 320;
    clip.height = 240;
    clip.seconds = 2;
    // The input name holds a space, so the path must pass through probing and listing whole.
    const std::string input = home.path("in put.avi");
    ASSERT_TRUE(MakeClip(input, clip));
    std::string out, err;
    ASSERT_EQ(RunCli({"probe", input}, &out, &err), 0) << err;
    // probe prints one "key: value" line per fact, each ending in a newline.
    EXPECT_NE(out.find("dsMediaVideoWidth: 320\n"), std::string::npos) << out;
    // The frame rate is printed with three decimals.
    EXPECT_NE(out.find("Framerate: 25.000\n"), std::string::npos) << out;

    const std::string list = home.path("l.mvr");
    // Without -o the output takes the input's stem plus _PocketPC.avi for this device; the second
    // add appends a second record instead of replacing the first.
    ASSERT_EQ(RunCli({"add", "--list", list, "--device", "PDA", input}, &out, &err), 0) << err;
    ASSERT_EQ(RunCli({"add", "--list", list, "--device", "PDA", "-o", home.path("x.avi"), input},
                     &out, &err),
              0)
        << err;
    const auto records = LoadTaskList(list);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    // RecordField index 1 holds the input, 2 the output and 4 the picture size, as these
    // expectations read them.
    EXPECT_EQ(RecordField((*records)[0], 1), input);
    EXPECT_EQ(RecordField((*records)[0], 2), home.path("in put_PocketPC.avi"));
    EXPECT_EQ(RecordField((*records)[1], 2), home.path("x.avi"));
    // 320x240 fitted into the handheld's 320x240.
    EXPECT_EQ(RecordField((*records)[0], 4), "320x240");
}

// The four device families a user converts for: what the device gets must
// decode at the expected size with full-length audio and video.
// The information window's rows as lines; the exit status says whether a
// row is marked No.
TEST(Cli, CheckMarksTheInputAgainstTheDevice) {
    TestHome home;
    ClipSpec h264;
    h264.width = 720;
    h264.height = 576;
    h264.videoCodec = "libx264";
    const std::string refused = home.path("h264 clip.avi");
    ASSERT_TRUE(MakeClip(refused, h264));
    ClipSpec divx; // 320x240 DX50, stereo MP3 at 44100 Hz
    // extraArgs give the clip the DX50 tag and 128k audio, which the FourCC and audio rows below
    // expect to pass.
    divx.extraArgs = "-vtag DX50 -b:a 128k";
    const std::string playable = home.path("divx clip.avi");
    ASSERT_TRUE(MakeClip(playable, divx));

    std::string out, err;
    // Status 1 means at least one row is marked No for this device.
    EXPECT_EQ(RunCli({"check", "--device", "Archos AV100/AV300 series", refused}, &out, &err), 1)
        << err;
    const std::vector<std::string> lines = SplitLines(out);
    // At least 18 rows are needed for the row indexes read below: 0 the major type, 1 the
    // compressor, 2 the FourCC, 3 the width, 13 the channels.
    ASSERT_GE(lines.size(), 18u) << out;
    EXPECT_EQ(lines[1], "Compressor : Intel Conferencing  [No] This video codec is not supported "
                        "by your Archos");
    EXPECT_EQ(lines[2], "FourCC : H264  [No] This video codec is not supported by your Archos");
    EXPECT_EQ(lines[3], "Width : 720  [No] This video width is too high for your Archos");
    EXPECT_EQ(lines[13], "Channels : Stereo  [Yes] This parameter seems to be compatible with your "
                         "Archos");
    EXPECT_EQ(lines[0], "Media Major Type : Video");

    // A file that suits the device gives status 0 and no No verdict at all.
    EXPECT_EQ(RunCli({"check", "--device", "Archos AV100/AV300 series", playable}, &out, &err), 0)
        << out << err;
    EXPECT_EQ(out.find("[No]"), std::string::npos) << out;
    EXPECT_NE(out.find("FourCC : DX50  [Yes]"), std::string::npos) << out;
    EXPECT_NE(out.find("Audio Format : MP3  [Yes]"), std::string::npos) << out;

    // Another device: the values, no verdicts.
    EXPECT_EQ(RunCli({"check", "--device", "PDA", refused}, &out), 0);
    EXPECT_EQ(out.find('['), std::string::npos) << out;
    EXPECT_NE(out.find("FourCC : H264\n"), std::string::npos) << out;
}

TEST(Cli, EncodeGivesFilesTheDevicesPlay) {
    TestHome home;
    const std::string dir = home.root();
    ClipSpec clip;
    clip.width = 176;
    clip.height = 144;
    clip.seconds = 2;
    ASSERT_TRUE(MakeClip(dir + "clip.avi", clip));
    // A settings file that selects PC and two passes; encoding with it yields clip_PC.avi.
    SettingsFile twoPass;
    twoPass.Device = "PC";
    twoPass.TwoPass = true;
    ASSERT_TRUE(WriteSettingsFile(QString::fromStdString(dir + "twopass.mvrx"), twoPass));

    struct Case {
        std::vector<std::string> options;
        std::string output;
        std::string fourcc;
        int width;
        int height;
    } cases[] = {
        // 176x144 fits every one of these screens without upscaling and is a
        // multiple of their blocks, so the picture keeps its size.
        {{"--device", "PDA"}, "clip_PocketPC.avi", "DX50", 176, 144},
        {{"--device", "Archos AV500/Gmini500 series"}, "clip_Archos_.avi", "XVID", 176, 144},
        {{"--device", "Gemsoc Media Jukebox"}, "clip_GemsocMJB.avi", "DX50", 176, 144},
        {{"--settings", dir + "twopass.mvrx"}, "clip_PC.avi", "XVID", 176, 144},
        // The H340 forces XviD, and its picture is framed into its 220x176 screen.
        {{"--device", "iRiver H340"}, "clip_H340.avi", "XVID", 220, 176},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"encode"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(dir + "clip.avi");
        std::string out, err;
        // The exit status is checked but the loop goes on, so every device's output is still
        // probed and reported.
        EXPECT_EQ(RunCli(args, &out, &err), 0) << c.output << "\n" << err;
        // ProbeMedia decodes the result; video and audio must both last within 0.3 s of the clip's
        // two seconds.
        const MediaFacts m = ProbeMedia(dir + c.output);
        EXPECT_TRUE(m.decodes) << c.output;
        EXPECT_EQ(m.width, c.width) << c.output;
        EXPECT_EQ(m.height, c.height) << c.output;
        EXPECT_EQ(m.videoCodec, "mpeg4") << c.output;
        EXPECT_EQ(m.fourcc, c.fourcc) << c.output;
        EXPECT_EQ(m.audioCodec, "mp3") << c.output;
        EXPECT_NEAR(m.videoSeconds, 2.0, 0.3) << c.output;
        EXPECT_NEAR(m.audioSeconds, 2.0, 0.3) << c.output;
        // Standard output must name the written file.
        EXPECT_NE(out.find(dir + c.output), std::string::npos) << out;
    }
    // The Archos output is the rewritten clip_Archos_.avi; the engine's file without the trailing
    // underscore must be gone after the run.
    EXPECT_FALSE(FileExists(dir + "clip_Archos.avi")) << "the intermediate file stays";
}

TEST(Cli, FailedTaskIsNamedAndExitsOne) {
    TestHome home;
    const std::string dir = home.root();
    TaskSettings t;
    t.input = dir + "gone.avi"; // not there any more when the list runs
    t.output = dir + "gone_PocketPC.avi";
    ASSERT_TRUE(SaveTaskList(dir + "l.mvr", {MakeTaskRecord(t)}));
    std::string out, err;
    // A task whose input is missing makes the run exit 1 and names the task by its output.
    EXPECT_EQ(RunCli({"run", "--device", "PDA", dir + "l.mvr"}, &out, &err), 1);
    EXPECT_NE(err.find("gone_PocketPC.avi"), std::string::npos) << err;

    // A device file left by an earlier run is no output of this one.
    t.output = dir + "gone_Archos.avi";
    ASSERT_TRUE(SaveTaskList(dir + "l.mvr", {MakeTaskRecord(t)}));
    const std::string stale = dir + "gone_Archos_.avi";
    ASSERT_TRUE(WriteWholeFile(stale, "from an earlier run"));
    // Backdated by an hour so it is older than this run; the run must still fail and name it
    // rather than count it as written.
    std::filesystem::last_write_time(stale, std::filesystem::file_time_type::clock::now() -
                                                std::chrono::hours(1));
    EXPECT_EQ(RunCli({"run", "--device", "Archos 404 series", dir + "l.mvr"}, &out, &err), 1);
    EXPECT_NE(err.find("gone_Archos_.avi"), std::string::npos) << err;
}

TEST(Cli, InterruptLeavesNoJobProcessAndAResumableList) {
    TestHome home;
    const std::string dir = home.root();
    // An input that never ends: the job runs until it is interrupted.
    ClipSpec clip;
    // A one-second, silent, raw-frame clip whose bytes seed the endless input below.
    clip.seconds = 1;
    clip.audio = false;
    clip.videoCodec = "wrapped_avframe";
    clip.extraArgs = "-pix_fmt yuv420p";
    ASSERT_TRUE(MakeClip(dir + "start.y4m", clip));
    // HeldOpenInput writes start.y4m's content to long.y4m; made() must be true before the task is
    // listed.
    HeldOpenInput input(dir + "long.y4m", *ReadWholeFile(dir + "start.y4m"));
    ASSERT_TRUE(input.made());
    TaskSettings t;
    t.input = dir + "long.y4m";
    t.output = dir + "long_PC.avi";
    t.sizeWeight = 60;
    t.switches.twoPass = true;
    const std::string record = MakeTaskRecord(t);
    ASSERT_TRUE(SaveTaskList(dir + "l.mvr", {record}));

    SpawnOptions options;
    options.stdoutFile = dir + "out.txt";
    options.stderrFile = dir + "err.txt";
    ::unsetenv("DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    const pid_t pid =
        SpawnProcess(CliPath(), {"run", "--device", "PC", dir + "l.mvr"}, options).valueOr(-1);
    ASSERT_GT(pid, 0);
    const std::string workspace = CliWorkspace();
    // Waits up to 60000 ms for a process whose name contains mencoder to run beside the workspace.
    ASSERT_TRUE(PollFor(
        [&] {
            for (const ProcessInfo& p : ProcessesBesideCli(workspace))
                if (p.name.find("mencoder") != std::string::npos)
                    return true;
            return false;
        },
        60000))
        << "the engine never started";
    // A second converter finds the workspace held and leaves it alone.
    std::string out, err;
    // While the job holds the workspace, a second CLI exits 2 with a message naming the workspace.
    EXPECT_EQ(RunCli({"probe", dir + "start.y4m"}, &out, &err), 2);
    EXPECT_NE(err.find("workspace"), std::string::npos) << err;
    // Lets the encode run for a second before the interrupt.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ::kill(pid, SIGINT);
    // 130 is 128 plus SIGINT's number 2, the usual status for a process ended by an interrupt.
    EXPECT_EQ(WaitProcess(pid), 130);
    // No engine or helper may be left running beside the workspace.
    EXPECT_TRUE(ProcessesBesideCli(workspace).empty());
    const auto left = LoadTaskList(dir + "l.mvr");
    ASSERT_TRUE(left);
    ASSERT_EQ(left->size(), 1u);
    // The list still holds the interrupted task with its input and output unchanged.
    EXPECT_EQ(RecordField((*left)[0], 1), t.input);
    EXPECT_EQ(RecordField((*left)[0], 2), t.output);
    // Movarin's own resume list is kept too, and the left list runs again.
    EXPECT_TRUE(FileExists(workspace + "movarinTaches.txt"));
    // The kept list is valid input for script and still names the output.
    EXPECT_EQ(RunCli({"script", "--device", "PC", dir + "l.mvr"}, &out, &err), 0) << err;
    EXPECT_NE(out.find("long_PC.avi"), std::string::npos);
}

TEST(Cli, DesktopEntriesAndLanguageCheck) {
    TestHome home;
    std::string out;
    // Without a file, lang-check must pass with status 0.
    EXPECT_EQ(RunCli({"lang-check"}, &out), 0) << out;
    // The file has one key that exists in en.ini and one that does not, and lacks Label2.Caption,
    // so both kinds of report are expected.
    ASSERT_TRUE(WriteWholeFile(home.path("xx.ini"),
                               "[Form1]\r\nLabel1.Caption=Entrée\r\nNothing=here\r\n"));
    // Any reported difference makes the status 1.
    EXPECT_EQ(RunCli({"lang-check", home.path("xx.ini")}, &out), 1);
    EXPECT_NE(out.find("missing key Form1/Label2.Caption"), std::string::npos) << out;
    EXPECT_NE(out.find("key not in en.ini: Form1/Nothing"), std::string::npos) << out;

    // install writes the desktop entry under the data home's applications folder and prints a
    // fixed success line.
    EXPECT_EQ(RunCli({"desktop", "install"}, &out), 0);
    EXPECT_EQ(out, "Operation successfully done !\n");
    const auto entry = ReadWholeFile(DataHome() + "/applications/movarin-encode.desktop");
    ASSERT_TRUE(entry.has_value());
    // The entry must end its command with %f, the desktop entry field code for a single file.
    EXPECT_NE(entry->find("Movarin\" %f\n"), std::string::npos) << *entry;
    // The carried icon, a PNG picture of 48 x 48 pixels.
    const std::string icon = ReadWholeFile(IconPath(48)).value_or("");
    // A PNG file starts with an 8-byte signature whose bytes 1 to 3 read PNG; the first chunk's
    // width and height follow at bytes 16 and 20 as big-endian 32-bit numbers, 0x30 being 48.
    ASSERT_GE(icon.size(), 24u);
    EXPECT_EQ(icon.substr(1, 3), "PNG");
    EXPECT_EQ(icon.substr(16, 8), std::string("\0\0\0\x30\0\0\0\x30", 8));
    Registry registry;
    // A stored value makes sure the settings key exists, so the check after uninstall shows it
    // removed.
    EXPECT_TRUE(registry.setString(RegRoot::HKCU, kSettingsKey, "Path", "/opt/"));
    EXPECT_EQ(RunCli({"desktop", "uninstall"}, &out), 0);
    EXPECT_FALSE(FileExists(DataHome() + "/applications/movarin-encode.desktop"));
    EXPECT_FALSE(FileExists(IconPath(48)));
    EXPECT_FALSE(registry.keyExists(RegRoot::HKCU, kSettingsKey));
    // An unknown desktop action exits 2.
    EXPECT_EQ(RunCli({"desktop", "everything"}, &out), 2);
}

namespace {

// A 176x144, one-second clip shared by the tests below.
ClipSpec SmallClip() {
    ClipSpec clip;
    clip.width = 176;
    clip.height = 144;
    clip.seconds = 1;
    return clip;
}

} // namespace

// An output, or the Archos container rewritten next to it, that is an
// input is refused before anything runs, in a list read from a file too
// (the task is named by its place, as the window names it). Names holding
// the list's escape texts are refused at Add. No input is ever touched.
TEST(Cli, OutputsThatAreInputsAndUnkeepableNamesAreRefused) {
    TestHome home;
    const std::string d = home.root();
    // Clips are made for every name the cases use, including the names that are only outputs, so
    // an output that is an existing input can be detected.
    for (const char* name :
         {"wide.avi", "v_.avi", "a_comma_b.avi", "clip.avi", "clip_PocketPC.avi"})
        ASSERT_TRUE(MakeClip(d + name, SmallClip())) << name;
    // The bytes of wide.avi are kept to prove after the refusals that the input was never touched.
    const auto original = ReadWholeFile(d + "wide.avi");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"encode", "--device", "PDA", "-o", d + "wide.avi", d + "wide.avi"},
         "overwrite the input"},
        {{"encode", "--device", "PDA", "-o", d + "./wide.avi", d + "wide.avi"},
         "overwrite the input"},
        {{"encode", "--device", "Archos 404 series", "-o", d + "v.avi", d + "v_.avi"},
         "overwrite the input"},
        // The first input's output is the second input.
        {{"encode", "--device", "PDA", d + "clip.avi", d + "clip_PocketPC.avi"},
         "overwrite the input"},
        {{"add", "--list", d + "l.mvr", d + "a_comma_b.avi"}, "_comma_"},
        {{"add", "--list", d + "l.mvr", "-o", d + "x_ptvirg_.avi", d + "clip.avi"}, "_ptvirg_"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(RunCli(c.args, &out, &err), 2) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // Each refusal comes before anything is written, so no list appears.
    EXPECT_FALSE(FileExists(d + "l.mvr"));
    EXPECT_EQ(ReadWholeFile(d + "wide.avi"), original);
    // v_.avi still decodes after the Archos case that would have rewritten it.
    EXPECT_TRUE(ProbeMedia(d + "v_.avi").decodes);

    // A hand-made list: its first task would write over its input. The
    // list is refused whole before anything runs, as the window refuses it.
    TaskSettings bad;
    bad.input = d + "wide.avi";
    bad.output = d + "wide.avi";
    TaskSettings good;
    good.input = d + "clip.avi";
    good.output = d + "clip_PC.avi";
    good.sizeWeight = 1;
    // The bad task comes first and the good one second, so any run of the good task would show up
    // as clip_PC.avi.
    ASSERT_TRUE(SaveTaskList(d + "l.mvr", {MakeTaskRecord(bad), MakeTaskRecord(good)}));
    std::string out, err;
    EXPECT_EQ(RunCli({"run", "--device", "PC", d + "l.mvr"}, &out, &err), 2);
    // The message must begin with this prefix; the task is named by its place in the list,
    // counting from 1.
    EXPECT_EQ(err.rfind("movarin-cli: Task 1 cannot run: ", 0), 0u) << err;
    EXPECT_NE(err.find("overwrite the input"), std::string::npos) << err;
    EXPECT_EQ(ReadWholeFile(d + "wide.avi"), original);
    EXPECT_FALSE(FileExists(d + "clip_PC.avi")) << "nothing runs";
}

// Numbers no device needs are refused at once with the field named: no
// spinning builder, no engine running for ever.
TEST(Cli, OutOfBoundsListsAndSettingsAreRefused) {
    TestHome home;
    const std::string d = home.root();
    ASSERT_TRUE(MakeClip(d + "clip.avi", SmallClip()));
    TaskSettings dvd;
    dvd.dvd = true;
    // 999999999 parts, a count the refusal message quotes.
    dvd.dvdParts = 999999999;
    dvd.dvdStem = d + "VTS_01";
    dvd.output = d + "title.avi";
    ASSERT_TRUE(SaveTaskList(d + "dvd.mvr", {MakeTaskRecord(dvd)}));
    // FPS=1e308 with the frame rate option switched on.
    ASSERT_TRUE(
        WriteWholeFile(d + "fps.mvrx", "[AdvancedOptions]\r\nFramerate=1\r\nFPS=1e308\r\n"));
    ASSERT_TRUE(WriteWholeFile(d + "quality.mvrx", "[Options]\r\nVideoQuality=999999999999\r\n"));
    ASSERT_TRUE(WriteWholeFile(d + "screen.mvrx", "[AdvancedOptions]\r\nArchosScreen=7\r\n"));
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"script", "--device", "PC", d + "dvd.mvr"}, "the part count '999999999' is out of range"},
        {{"run", "--device", "PC", d + "dvd.mvr"}, "the part count '999999999' is out of range"},
        {{"encode", "--settings", d + "fps.mvrx", d + "clip.avi"}, "FPS=1e308"},
        {{"encode", "--settings", d + "quality.mvrx", d + "clip.avi"}, "VideoQuality=999999999999"},
        {{"encode", "--settings", d + "screen.mvrx", d + "clip.avi"}, "ArchosScreen=7"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(RunCli(c.args, &out, &err), 2) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // No encode output and no DVD title appear after any of the refusals.
    EXPECT_FALSE(FileExists(d + "clip_PocketPC.avi"));
    EXPECT_FALSE(FileExists(d + "title.avi"));
}

// Each failure names its cause: the engine package, the settings store,
// an input without video, a full disk under the workspace.
TEST(Cli, FailuresNameTheirCause) {
    TestHome home;
    const std::string d = home.root();
    ASSERT_TRUE(MakeClip(d + "clip.avi", SmallClip()));
    ClipSpec tone = SmallClip();
    // extraArgs make a clip the CLI must report as having no video.
    tone.extraArgs = "-vn";
    ASSERT_TRUE(MakeClip(d + "tone.avi", tone));
    std::string out, err;

    ::mkdir((d + "noengine").c_str(), 0700);
    ::setenv("MOVARIN_ENGINE_DIR", (d + "noengine").c_str(), 1);
    EXPECT_EQ(RunCli({"encode", "--device", "PDA", d + "clip.avi"}, &out, &err), 2);
    ::unsetenv("MOVARIN_ENGINE_DIR");
    EXPECT_NE(err.find("Debian packages mencoder and mplayer"), std::string::npos) << err;
    EXPECT_NE(err.find("apt-get install mencoder mplayer"), std::string::npos) << err;

    EXPECT_EQ(RunCli({"encode", "--device", "PDA", d + "tone.avi"}, &out, &err), 2);
    EXPECT_NE(err.find("tone.avi has no video"), std::string::npos) << err;

    // Another program holds the store for writing.
    const std::string store = Registry::DefaultPath();
    {
        Registry registry; // made with its schema
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &holder), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once and holds it until ROLLBACK, so the CLI
    // finds the store taken.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(RunCli({"probe", d + "clip.avi"}, &out, &err), 2);
    // The lock is released and the connection closed before the message is checked, so the store
    // is free for the next part either way.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // The message names the holder as this test program with its pid.
    EXPECT_NE(
        err.find("is locked by another program: test_cli (pid " + std::to_string(::getpid()) + ")"),
        std::string::npos)
        << err;

    // A damaged store is named and kept for the user to look at.
    const std::string junk(4096, 'x');
    // The journal companion files are removed so only the junk file stands as the store.
    for (const char* companion : {"-wal", "-shm"})
        ::unlink((store + companion).c_str());
    ASSERT_TRUE(WriteWholeFile(store, junk));
    EXPECT_EQ(RunCli({"probe", d + "clip.avi"}, &out, &err), 2);
    EXPECT_NE(err.find("The settings store " + store + " is damaged"), std::string::npos) << err;
    // The damaged file is left as it was, byte for byte.
    EXPECT_EQ(ReadWholeFile(store), junk);
    ::unlink(store.c_str());

    // Mounting a tmpfs needs root; the text names the part that is skipped otherwise.
    if (RunningAsRoot("a full disk under the workspace")) {
        const std::string small = d + "small";
        ::mkdir(small.c_str(), 0700);
        // A 512k tmpfs owned by root with mode 0700.
        ASSERT_EQ(RunCapture("mount", {"-t", "tmpfs", "-o", "size=512k,mode=0700", "tmpfs", small}),
                  0);
        ::setenv("XDG_CACHE_HOME", small.c_str(), 1);
        const int status = RunCli({"encode", "--device", "PDA", d + "clip.avi"}, &out, &err);
        ::setenv("XDG_CACHE_HOME", (d + ".cache").c_str(), 1);
        RunCapture("umount", {small});
        EXPECT_EQ(status, 2);
        EXPECT_NE(err.find("No space left on device. The disk holding it is full"),
                  std::string::npos)
            << err;
        EXPECT_FALSE(FileExists(d + "clip_PocketPC.avi"));
    }
}

// The workspace and the settings folder are the user's alone: a link, a
// file, another user's folder are refused with the reason and left as
// they are; the user's own folder open to others is closed.
TEST(Cli, WorkspaceAndSettingsFolderArePrivateOrRefused) {
    struct Case {
        const char* what;
        // Each folder is a path under the test home, where the CLI looks for its workspace and
        // settings.
        const char* folder; // under the test home
        // Builds the case's folder at path; the link cases also make a target folder in the home.
        std::function<void(const std::string& path, const std::string& home)> make;
        const char* message; // "" when the command runs
        bool needsRoot;
    } cases[] = {
        {"workspace link", ".cache/movarin",
         [](const std::string& p, const std::string& h) {
             ::mkdir((h + "target").c_str(), 0755);
             ::symlink((h + "target").c_str(), p.c_str());
         },
         "The workspace", false},
        {"workspace file", ".cache/movarin",
         [](const std::string& p, const std::string&) { EXPECT_TRUE(WriteWholeFile(p, "mine")); },
         "is a file, not a folder", false},
        {"workspace of another user", ".cache/movarin",
         [](const std::string& p, const std::string&) {
             ::mkdir(p.c_str(), 0777);
             ::chmod(p.c_str(), 0777);
             // Giving the folder to uid 4321 needs root, hence needsRoot for this case.
             EXPECT_EQ(::chown(p.c_str(), 4321, 4321), 0);
         },
         "belongs to another user (uid 4321)", true},
        {"own open workspace", ".cache/movarin",
         [](const std::string& p, const std::string&) {
             ::mkdir(p.c_str(), 0700);
             ::chmod(p.c_str(), 0777);
         },
         "", false},
        {"settings link", ".config/movarin",
         [](const std::string& p, const std::string& h) {
             ::mkdir((h + "target").c_str(), 0755);
             ::symlink((h + "target").c_str(), p.c_str());
         },
         "The settings folder", false},
        {"own open settings folder", ".config/movarin",
         [](const std::string& p, const std::string&) {
             ::mkdir(p.c_str(), 0755);
             ::chmod(p.c_str(), 0755);
         },
         "", false},
    };
    for (const Case& c : cases) {
        // Root-only cases are skipped when the test is not root.
        if (c.needsRoot && !RunningAsRoot(c.what))
            continue;
        TestHome home;
        const std::string d = home.root();
        ASSERT_TRUE(MakeClip(d + "clip.avi", SmallClip()));
        const std::string path = d + c.folder;
        c.make(path, d);
        // Only the link cases make target, so its mode and contents are checked afterwards only
        // when it exists.
        struct stat target {};
        const bool hasTarget = ::stat((d + "target").c_str(), &target) == 0;
        std::string out, err;
        const int status = RunCli({"probe", d + "clip.avi"}, &out, &err);
        // A non-empty message means a refusal is expected; an empty one means the command runs.
        if (*c.message) {
            EXPECT_EQ(status, 2) << c.what;
            EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
            // The refusal must name the folder's full path.
            EXPECT_NE(err.find(path), std::string::npos) << c.what << ": " << err;
        } else {
            EXPECT_EQ(status, 0) << c.what << ": " << err;
            struct stat st {};
            // lstat is used so the check reads the folder itself; an own folder that was open to
            // others must now be 0700.
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u) << c.what;
        }
        if (hasTarget) {
            struct stat after {};
            ASSERT_EQ(::stat((d + "target").c_str(), &after), 0);
            // The target keeps its 0755 mode and stays empty, so nothing followed the link.
            EXPECT_EQ(after.st_mode & 0777, 0755u) << c.what << ": the target was changed";
            EXPECT_TRUE(std::filesystem::is_empty(d + "target")) << c.what;
        }
    }
}

// A disk that fills up during the encode leaves a file cut short: the task
// is named as failed, never as written.
TEST(Cli, OutputCutShortByAFullDiskIsAFailedTask) {
    TestHome home;
    const std::string dir = home.root();
    // A 48k tmpfs mounted under the test home.
    const SmallTmpfs disk(dir + "small", "48k");
    REQUIRE_TMPFS(disk);
    ClipSpec clip;
    clip.width = 320;
    clip.height = 240;
    // An eight-second 320x240 encode, against the 48k disk.
    clip.seconds = 8;
    ASSERT_TRUE(MakeClip(dir + "clip.avi", clip));
    const std::string output = dir + "small/clip_PC.avi";
    std::string out, err;
    EXPECT_EQ(RunCli({"encode", "--device", "PC", "-o", output, dir + "clip.avi"}, &out, &err), 1)
        << err;
    // The failure names the output and is followed by a reason after the colon.
    EXPECT_NE(err.find("task failed: " + output + ": "), std::string::npos) << err;
    // The cut-short file must not be reported on standard output as written.
    EXPECT_EQ(out.find(output), std::string::npos) << out;
}

// The job goes on after its starter is killed: meanwhile the workspace is
// refused with the job's output named, nothing of the workspace is deleted,
// and the launcher's guarded clean-up leaves only the rewritten file, aside.
TEST(Cli, KilledStarterLeavesTheJobToEndAndOnlyTheRewrittenFileAside) {
    TestHome home;
    const std::string dir = home.root();
    ClipSpec clip;
    clip.width = 640;
    clip.height = 480;
    // A 640x480 clip of 20 seconds, long enough that the engine is still running when its starter
    // is killed.
    clip.seconds = 20;
    ASSERT_TRUE(MakeClip(dir + "clip.avi", clip));
    SpawnOptions options;
    options.stdoutFile = dir + "out.txt";
    options.stderrFile = dir + "err.txt";
    ::unsetenv("DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    const pid_t pid =
        SpawnProcess(CliPath(), {"encode", "--device", "Archos 404 series", dir + "clip.avi"},
                     options)
            .valueOr(-1);
    ASSERT_GT(pid, 0);
    const std::string workspace = CliWorkspace();
    auto engineRuns = [&] {
        for (const ProcessInfo& p : ProcessesBesideCli(workspace))
            if (p.name == "mencoder")
                return true;
        return false;
    };
    ASSERT_TRUE(PollFor(engineRuns, 60000)) << "the engine never started";
    ::kill(pid, SIGKILL);
    WaitProcess(pid);

    std::string out, err;
    // While the job runs the workspace is refused, and the message names the file still being
    // written.
    EXPECT_EQ(RunCli({"probe", dir + "clip.avi"}, &out, &err), 2);
    EXPECT_NE(err.find("still writing " + dir + "clip_Archos_.avi"), std::string::npos) << err;
    // The job's tool is still in the workspace: nothing there was deleted.
    EXPECT_TRUE(FileExists(workspace + "Stagor"));
    // Waits up to 240000 ms, four minutes, for every process beside the workspace to end.
    ASSERT_TRUE(PollFor([&] { return ProcessesBesideCli(workspace).empty(); }, 240000))
        << "the job never ended";
    // Without its starter nobody checked the job's file: it stays aside,
    // whole, under its partial name, and nothing takes the output's name.
    const std::string partial = FindPartialFile(dir + "clip_Archos_.avi", 0);
    ASSERT_NE(partial, "");
    const MediaFacts m = ProbeMedia(partial);
    EXPECT_TRUE(m.decodes);
    // The aside file holds the full 20 seconds, within 0.5 s.
    EXPECT_NEAR(m.videoSeconds, 20, 0.5);
    // Neither the Archos output nor the engine's own file takes its final name.
    EXPECT_FALSE(FileExists(dir + "clip_Archos_.avi"));
    EXPECT_FALSE(FileExists(dir + "clip_Archos.avi"));
    EXPECT_EQ(FindPartialFile(dir + "clip_Archos.avi", 0), "");
    // The job has let the workspace go.
    EXPECT_EQ(RunCli({"probe", dir + "clip.avi"}, &out, &err), 0) << err;
}

// An engine that stands still (its input never comes) is ended after the
// settable limit as a failed task with that reason; the next task runs.
TEST(Cli, StalledJobIsEndedAndTheRunGoesOn) {
    TestHome home;
    const std::string dir = home.root();
    // A FIFO with no writer: opening it for reading blocks, so the engine's input never comes.
    ASSERT_EQ(::mkfifo((dir + "never.avi").c_str(), 0600), 0);
    ClipSpec clip;
    clip.width = 176;
    clip.height = 144;
    clip.seconds = 1;
    ASSERT_TRUE(MakeClip(dir + "good.avi", clip));
    // Sets the stall limit to 3 seconds in the store, which the message below quotes.
    EXPECT_TRUE(Registry().setDword(RegRoot::HKCU, kSettingsKey, "StallSeconds", 3));
    TaskSettings stuck;
    stuck.input = dir + "never.avi";
    stuck.output = dir + "never_PC.avi";
    TaskSettings good;
    good.input = dir + "good.avi";
    good.output = dir + "good_PC.avi";
    // The stalled task comes first, so the good task shows that the run went on after it.
    ASSERT_TRUE(SaveTaskList(dir + "l.mvr", {MakeTaskRecord(stuck), MakeTaskRecord(good)}));
    std::string out, err;
    // One failed task makes the status 1.
    EXPECT_EQ(RunCli({"run", "--device", "PC", dir + "l.mvr"}, &out, &err), 1) << err;
    EXPECT_NE(err.find("task failed: " + stuck.output + ": the engine made no progress for 3"),
              std::string::npos)
        << err;
    // The good task's output is reported on standard output as written.
    EXPECT_NE(out.find(good.output), std::string::npos) << out;
    // The stalled engine was ended: nothing remains beside the workspace.
    EXPECT_TRUE(ProcessesBesideCli(CliWorkspace()).empty());
}

// --jobs 1 runs a list one task at a time as before: the workspace's job
// script is the one `script` writes for the task, and no job folder is
// made. --jobs takes 1 to 64.
TEST(Cli, JobsOneRunsTheListAsBeforeAndJobsIsBounded) {
    TestHome home;
    const std::string dir = home.root();
    ASSERT_TRUE(MakeClip(dir + "a.mp4", SmallClip()));
    ASSERT_TRUE(MakeClip(dir + "b.mp4", SmallClip()));
    std::string out, err;
    // A list of two tasks for a.mp4 and b.mp4.
    ASSERT_EQ(
        RunCli({"add", "--list", dir + "two.mvr", "--device", "PDA", dir + "a.mp4", dir + "b.mp4"},
               &out, &err),
        0)
        << err;
    // A list holding only b.mp4, so its script is the one the workspace's temp.bat should hold
    // once two.mvr's run has reached b.
    ASSERT_EQ(
        RunCli({"add", "--list", dir + "last.mvr", "--device", "PDA", dir + "b.mp4"}, &out, &err),
        0)
        << err;
    std::string script;
    ASSERT_EQ(RunCli({"script", "--device", "PDA", dir + "last.mvr"}, &script, &err), 0) << err;
    ASSERT_EQ(RunCli({"run", "--jobs", "1", "--device", "PDA", dir + "two.mvr"}, &out, &err), 0)
        << err;
    const std::string workspace = CliWorkspace();
    // The engine writes aside under a partial name beside the output.
    EXPECT_EQ(std::regex_replace(ReadWholeFile(workspace + "temp.bat").value_or(""),
                                 std::regex("\\.movarin-partial-......-"), ""),
              script);
    // A one-at-a-time run makes no jobs folder in the workspace.
    EXPECT_FALSE(std::filesystem::exists(workspace + "jobs"));

    struct Case {
        std::string jobs;
        bool refused;
    } cases[] = {{"0", true}, {"1", false}, {"64", false}, {"65", true}, {"x", true}, {"-1", true}};
    for (const Case& c : cases) {
        // A missing input is only found after --jobs was read.
        EXPECT_EQ(
            RunCli({"encode", "--jobs", c.jobs, "--device", "PDA", dir + "none.mp4"}, &out, &err),
            2)
            << c.jobs;
        EXPECT_EQ(err.find("--jobs takes a number from 1 to 64") != std::string::npos, c.refused)
            << c.jobs << ": " << err;
    }
}
