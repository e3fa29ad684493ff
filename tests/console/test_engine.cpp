// The engine front (as "mencoder" and "mplayer") and whole jobs: real
// encodes of tiny clips through job scripts written in the forms Movarin
// writes, run by Stagor and mencodersh; the outputs are checked as a device
// would get them, and the registry writes as the reader would see them.

#include "consoleenv.h"

#include "app/jobs/commandbuilder.h"
#include "app/jobs/jobscript.h"

#include "common/fileio.h"
#include "common/words.h"
#include "platform/processes.h"
#include "tests/support/media.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string DQ = "\"";
const std::string kLogs = " >> 1.txt 2>> 2.txt";
const std::string kFiller = "echo RIEN >> 1.txt 2>> 2.txt";

std::string FontFile() {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return FileExists(dejavu) ? dejavu : "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";
}

std::string Stage(int n, const std::string& caption) {
    return "./Stagor " + std::to_string(n) + " 1 " + DQ + caption + DQ;
}

std::vector<std::string> StageWrites(const ConsoleWorkspace& ws) {
    std::vector<std::string> out;
    for (const std::string& w : ws.writes())
        if (w.rfind("Etat=", 0) == 0 || w.rfind("NumEtape=", 0) == 0 ||
            w.rfind("EtapeEnCours=", 0) == 0)
            out.push_back(w);
    return out;
}

std::vector<std::string> Stages(const std::vector<std::pair<int, std::string>>& calls, int weight,
                                const std::string& outputFile) {
    std::vector<std::string> out;
    for (const auto& [n, caption] : calls)
        out.insert(out.end(),
                   {"Etat=" + std::to_string(n), "NumEtape=1", "EtapeEnCours=" + caption});
    out.insert(out.end(),
               {"Etat=" + std::to_string(weight), "NumEtape=5", "EtapeEnCours=" + outputFile});
    return out;
}

std::vector<int> Numbers(const std::vector<std::string>& texts) {
    std::vector<int> out;
    for (const std::string& t : texts)
        out.push_back(std::atoi(t.c_str()));
    return out;
}

// Runs the job as Movarin does: Stagor -e in the workspace, which runs the
// script with mencodersh and waits.
void RunJob(const ConsoleWorkspace& ws, const std::vector<std::string>& lines, int weight,
            const std::string& outputFile) {
    ASSERT_TRUE(SaveToOEMFile(lines, ws.path("temp.bat")));
    ws.clearWrites();
    std::string err;
    ASSERT_EQ(RunCapture(ws.path("Stagor"),
                         {"-e", std::to_string(weight), ParentFolder(outputFile)}, nullptr, &err,
                         ws.dir()),
              0)
        << err;
    const std::string log = FileText(ws.path("1.txt"));
    EXPECT_EQ(log.find("Pos:"), std::string::npos) << "status lines reached the log";
    EXPECT_NE(log.find("RIEN"), std::string::npos);
}

void ExpectDeviceFile(const std::string& path, int width, int height, const std::string& fourcc,
                      double seconds, bool audio = true) {
    SCOPED_TRACE(path);
    const MediaFacts f = ProbeMedia(path);
    EXPECT_TRUE(f.decodes);
    EXPECT_EQ(f.width, width);
    EXPECT_EQ(f.height, height);
    EXPECT_EQ(f.videoCodec, "mpeg4");
    EXPECT_EQ(f.fourcc, fourcc);
    EXPECT_GE(f.videoSeconds, seconds - 0.25);
    if (audio) {
        EXPECT_EQ(f.audioCodec, "mp3");
        EXPECT_GE(f.audioSeconds, seconds - 0.25);
    } else {
        EXPECT_EQ(f.audioStreams, 0);
    }
}

class EngineJobs : public ::testing::Test {
protected:
    void SetUp() override {
        input_ = ws_.home() + "clip $(in); 1.avi";
        // ffmpeg's MPEG-4 in AVI (FourCC FMP4): the common DivX-like input.
        ASSERT_TRUE(MakeClip(
            input_, ClipSpec{320, 240, 3.0, 25, true, 44100, 2, "mpeg4", "libmp3lame", ""}));
        font_ = FontFile();
    }
    // The subtitle font part with latin1, as every task gets it.
    std::string FontOptions() const {
        return " -subfont-autoscale 3  -subcp " + DQ + "latin1" + DQ + " -font " + DQ + font_ + DQ +
               " ";
    }
    // The job Movarin builds for a task of weight 100 on a device, with the
    // font above; its engine arguments are checked by each test.
    EngineJob Build(const TaskSettings& task, const std::string& device) const {
        BuildSettings b;
        b.device = device;
        b.subSize = "auto";
        b.encoding = "latin1";
        return Build(task, b);
    }
    EngineJob Build(const TaskSettings& task, BuildSettings b) const {
        b.fontFile = font_;
        const Result<EngineJob> job = BuildEngineJob(MakeTaskRecord(task) + ",100", b);
        EXPECT_TRUE(job) << job.error();
        return job.valueOr({});
    }
    // A plain 176x144 task of quality 12 from the clip.
    TaskSettings Task(const std::string& output) const {
        TaskSettings t;
        t.input = input_;
        t.output = output;
        t.quality = "12";
        t.scaledWidth = 176;
        t.scaledHeight = 144;
        return t;
    }

    ConsoleWorkspace ws_;
    std::string input_;
    std::string font_;
};

// Device "PDA", one pass: the preloading audio part with its delay, 22050 Hz
// mono, the MPEG-4 branch.
TEST_F(EngineJobs, SinglePassFromAFile) {
    const std::string outputFile = ws_.home() + "out % 50 $x;.avi";
    TaskSettings t = Task(outputFile);
    t.sampleRate = "22050";
    t.audioBitrate = "24";
    t.channels = "Mono";
    t.brightness = "6";
    const EngineJob job = Build(t, "PDA");
    EXPECT_EQ(job.params, " -audio-preload 0.8 -delay 0.1   -srate 22050 -oac mp3lame "
                          "-lameopts mode=3:cbr:br=24  " +
                              FontOptions() +
                              "  -noodml  -vf pp=ac,scale=176:144,eq2=1.0:1.0:0.03:1.0,harddup "
                              " -sws 9   -ovc lavc -lavcopts vcodec=mpeg4:mbd=1:last_pred=2:"
                              "vstrict=1:threads=1:vmax_b_frames=0:vbitrate=248 -ffourcc DX50 "
                              "-o " +
                              DQ + outputFile + DQ);
    RunJob(ws_, MakeJobScript(job, "PDA", false).lines, 100, outputFile);

    EXPECT_EQ(StageWrites(ws_), Stages({{100, "Encoding streams"}}, 100, outputFile));
    ExpectDeviceFile(outputFile, 176, 144, "DX50", 3.0);
    // A file input: the engine's position climbs; the values start at 0.
    const std::vector<int> pos = Numbers(ws_.writes("MencoderPos"));
    ASSERT_FALSE(pos.empty());
    EXPECT_EQ(pos.front(), 0);
    EXPECT_GE(*std::max_element(pos.begin(), pos.end()), 9000)
        << ::testing::PrintToString(ws_.writes()) << FileText(ws_.path("1.txt"));
    EXPECT_TRUE(std::is_sorted(pos.begin(), pos.end()));
    EXPECT_FALSE(ws_.writes("MencoderSpeed").empty());
    EXPECT_NE(FileText(ws_.path("1.txt")).find(std::string(55, '~')), std::string::npos);
}

// Two passes with the delete line after the first; the pass log is removed
// by the end-of-task call.
TEST_F(EngineJobs, TwoPassesWithDeleteLine) {
    const std::string outputFile = ws_.home() + "two pass.avi";
    TaskSettings t = Task(outputFile);
    t.sampleRate = "Original";
    t.audioBitrate = "64";
    t.switches.twoPass = true;
    const EngineJob job = Build(t, "PDA");
    const std::string sup = FontOptions() + "  -noodml ";
    const std::string v = " -vf pp=ac,scale=176:144";
    EXPECT_EQ(job.pass1, sup + " -nosound" + v +
                             ",harddup  -sws 9   -ovc lavc -lavcopts vcodec=mpeg4:turbo:vhq:"
                             "vmax_b_frames=0:vbitrate=248:vpass=1 -ffourcc DX50 -o " +
                             DQ + outputFile + DQ);
    EXPECT_EQ(job.pass2, " -audio-preload 0.8 -delay 0.1   -oac mp3lame -lameopts "
                         "mode=0:cbr:br=64  " +
                             sup + v +
                             ",harddup  -sws 9   -ovc lavc -lavcopts vcodec=mpeg4:vhq:"
                             "vmax_b_frames=0:vbitrate=248:vpass=2 -ffourcc DX50 -o " +
                             DQ + outputFile + DQ);
    const JobScript js = MakeJobScript(job, "PDA", false);
    ASSERT_GE(js.lines.size(), 8u);
    EXPECT_EQ(js.lines[7], "./Stagor VDub " + DQ + outputFile + DQ);
    RunJob(ws_, js.lines, 100, outputFile);

    EXPECT_EQ(StageWrites(ws_),
              Stages({{40, "Encoding PASS 1"}, {100, "Encoding PASS 2"}}, 100, outputFile));
    ExpectDeviceFile(outputFile, 176, 144, "DX50", 3.0);
    EXPECT_FALSE(FileExists(ws_.path("divx2pass.log")));
    EXPECT_NE(FileText(ws_.path("1.txt")).find(std::string(55, '=')), std::string::npos);
}

// An Archos job: the stream encode, the container rewrite with the player's
// FourCC, and, once the rewritten file is there, the intermediate file goes
// by the job script's own guarded clean-up line.
TEST_F(EngineJobs, ArchosContainerRewrite) {
    const std::string outputFile = ws_.home() + "clip_Archos.avi";
    const std::string rewritten = ws_.home() + "clip_Archos_.avi";
    TaskSettings t = Task(outputFile);
    t.quality = "22";
    t.sampleRate = "Original";
    t.audioBitrate = "128";
    const EngineJob job = Build(t, "Archos 404 series");
    EXPECT_EQ(job.params, "   -oac mp3lame -lameopts mode=0:cbr:br=128  " + FontOptions() +
                              "  -noodml  -vf pp=ac,scale=176:144,harddup  -sws 9   -ovc lavc "
                              "-lavcopts vcodec=mpeg4:mbd=1:last_pred=2:vstrict=1:threads=1:"
                              "vmax_b_frames=0:vbitrate=388 -ffourcc XVID -o " +
                              DQ + outputFile + DQ);
    const JobScript js = MakeJobScript(job, "Archos 404 series", false);
    ASSERT_GE(js.lines.size(), 4u);
    EXPECT_EQ(js.lines[3], "./mencoder " + DQ + outputFile + DQ +
                               " -noodml -audio-preload 1.0 -delay 0.1 -ovc copy -oac copy "
                               "-ffourcc XVID -o " +
                               DQ + rewritten + DQ + kLogs);
    RunJob(ws_, js.lines, 100, outputFile);

    EXPECT_EQ(StageWrites(ws_),
              Stages({{92, "Encoding streams"}, {100, "AVI container creation"}}, 100, outputFile));
    // The launcher's guarded clean-up line: the rewritten file is there.
    EXPECT_FALSE(FileExists(outputFile));
    ExpectDeviceFile(rewritten, 176, 144, "XVID", 3.0);
}

// The command-line branches of the builder, run through the front directly.
struct BranchCase {
    std::string name;
    TaskSettings task; // built for settings; none: args are the engine line
    BuildSettings settings;
    std::string args; // after the input, before "-o"
    int width;
    int height;
    std::string fourcc;
    double seconds;
    bool audio;
};

TEST_F(EngineJobs, EveryBranchGivesAPlayableFile) {
    const std::string f = DQ + font_ + DQ;
    auto settings = [](const char* device, const char* encoding, const char* subSize,
                       const char* orientation = "Normal") {
        BuildSettings b;
        b.device = device;
        b.encoding = encoding;
        b.subSize = subSize;
        b.orientation = orientation;
        return b;
    };
    // XviD switch with VHQ, B-frames, deinterlace, IVTC, crop, rotation, the
    // equaliser, a fixed frame rate and every volume effect.
    TaskSettings xvid = Task("");
    xvid.volume = "40";
    xvid.switches = {.bFrames = true,
                     .deinterlace = true,
                     .vhq = true,
                     .fixedFps = true,
                     .ivtc = true,
                     .xvid = true,
                     .liveEffect = true,
                     .normalize = true};
    xvid.sampleRate = "32000";
    xvid.audioBitrate = "96";
    xvid.crop = "160:128:8:8";
    xvid.brightness = "80";
    xvid.saturation = "39";
    xvid.contrast = "5";
    // JBMM / Gemsoc: the DivX 4 codec, rendered for this engine.
    TaskSettings divx4 = Task("");
    divx4.sampleRate = "Original";
    // Video and audio copy.
    TaskSettings copy = Task("");
    copy.switches = {.videoCopy = true, .audioCopy = true};
    // A cut, no sound, VHQ with B-frames, the iRiver frame.
    TaskSettings cut = Task("");
    cut.cutStart = "1";
    cut.cutLength = "1";
    cut.switches = {.bFrames = true, .vhq = true, .noAudio = true};
    cut.brightness = "80";
    cut.saturation = "72";
    cut.contrast = "10";
    const std::vector<BranchCase> cases = {
        {"xvid", xvid, settings("Archos AV100/AV300 series", "utf8", "3", "Droite"),
         "  -af volume=10,volnorm,extrastereo=3.6  -srate 32000 -oac mp3lame -lameopts "
         "mode=0:cbr:br=96   -subfont-text-scale 3  -utf8 -font " +
             f +
             "   -noodml  -vf pp=ac/lb,pullup,softskip,scale=176:144,crop=160:128:8:8,rotate=2,"
             "eq2=1.0:1.5:0.40:1.3,dsize=-1,harddup  -sws 9  -ofps 25.000  -ovc xvid "
             "-xvidencopts nopacked:noqpel:nogmc:notrellis:vhq=4:profile=asp5:threads=2:"
             "max_bframes=2:bitrate=248:noqpel:nogmc -ffourcc XVID",
         128, 160, "XVID", 3.0, true},
        {"divx4", divx4, settings("Gemsoc Media Jukebox", "iso8859-8-i", "auto"),
         "   -oac mp3lame -lameopts mode=0:cbr:br=128   -subfont-autoscale 3  -subfont-encoding "
         "iso8859-8 -flip-hebrew -font " +
             f +
             "   -noodml  -vf pp=ac,scale=176:144,harddup  -sws 9   -ovc divx4 -divx4opts "
             "q=5:br=248 -ffourcc DX50",
         176, 144, "DX50", 3.0, true},
        {"copy", copy, settings("PC", "cp1251", "auto"),
         " -oac copy  -audio-preload 1.0   -subfont-autoscale 3  -subcp " + DQ + "cp1251" + DQ +
             " -font " + f + "   -noodml  -ovc copy",
         320, 240, "FMP4", 3.0, true},
        // The resynchronisation: a container rewrite with an audio delay.
        {"resync", TaskSettings{}, BuildSettings{},
         " -noodml -audio-preload 1.0 -delay 0.2 -ovc copy -oac copy -ffourcc XVID", 320, 240,
         "XVID", 3.0, true},
        {"cut", cut, settings("iRiver H340", "unicode", "auto"),
         " -nosound   -subfont-autoscale 3  -unicode -font " + f +
             "   -ss  1  -endpos 1  -noodml  -vf pp=ac,scale=176:144,eq2=1.0:1.10:0.40:2.4,"
             "expand=220:176,harddup  -sws 9   -ovc lavc -lavcopts vcodec=mpeg4:v4mv:mbd=2:"
             "trell:dia=-1:last_pred=3:vqcomp=0.6:vstrict=1:threads=1:vmax_b_frames=2:"
             "vbitrate=248 -ffourcc DX50",
         220, 176, "DX50", 1.0, false},
    };
    std::vector<std::string> lines;
    for (BranchCase c : cases) {
        const std::string out = " -o " + DQ + ws_.home() + c.name + ".avi" + DQ;
        std::string args = c.args + out;
        if (!c.settings.device.empty()) {
            c.task.output = ws_.home() + c.name + ".avi";
            args = Build(c.task, c.settings).params;
            EXPECT_EQ(args, c.args + out) << c.name;
        }
        lines.push_back("./mencoder " + DQ + input_ + DQ + " " + args + kLogs);
    }
    ASSERT_EQ(ws_.runScript(lines), 0);
    for (const BranchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectDeviceFile(ws_.home() + c.name + ".avi", c.width, c.height, c.fourcc, c.seconds,
                         c.audio);
    }
    EXPECT_EQ(FileText(ws_.path("1.txt")).find("Pos:"), std::string::npos);
}

// A DVD title in two parts, joined by cat into the engine on a pipe, two
// passes with the XviD codec.
TEST_F(EngineJobs, DvdPartsThroughTheJoiner) {
    const std::string title = ws_.home() + "title.vob";
    ASSERT_EQ(RunCapture("ffmpeg", {"-v",
                                    "error",
                                    "-y",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "testsrc=size=720x576:rate=25",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "sine=sample_rate=48000",
                                    "-t",
                                    "3",
                                    "-target",
                                    "pal-dvd",
                                    "-b:v",
                                    "1500k",
                                    "-ac",
                                    "2",
                                    title}),
              0);
    const std::string data = FileText(title);
    const std::string stem = ws_.home() + "VIDEO_TS/VTS_01";
    ASSERT_TRUE(DirectoryExists(ws_.home()) &&
                ::mkdir((ws_.home() + "VIDEO_TS").c_str(), 0755) == 0);
    const std::size_t half = data.size() / 2;
    WriteText(stem + "_1.vob", data.substr(0, half));
    WriteText(stem + "_2.vob", data.substr(half));

    const std::string outputFile = ws_.home() + "VTS_01_PDA.avi";
    TaskSettings t = Task(outputFile);
    t.dvd = true;
    t.dvdParts = 2;
    t.dvdStem = stem;
    t.sampleRate = "Original";
    t.audioBitrate = "64";
    t.switches.twoPass = true;
    t.switches.xvid = true;
    const EngineJob job = Build(t, "PDA");
    const std::string sup = FontOptions() + "  -demuxer 2  -noodml ";
    const std::string v = " -vf pp=ac,scale=176:144,dsize=-1,harddup  -sws 9  ";
    EXPECT_EQ(job.pass1, sup + " -nosound" + v +
                             " -ovc xvid -xvidencopts vhq=4:max_bframes=0:bitrate=248:pass=1 "
                             "-ffourcc XVID -o " +
                             DQ + outputFile + DQ);
    EXPECT_EQ(job.pass2, " -audio-preload 0.8 -delay 0.1   -oac mp3lame -lameopts "
                         "mode=0:cbr:br=64  " +
                             sup + v +
                             " -ovc xvid -xvidencopts vhq=4:max_bframes=0:bitrate=248:pass=2 "
                             "-ffourcc XVID -o " +
                             DQ + outputFile + DQ);
    const JobScript js = MakeJobScript(job, "PDA", false);
    ASSERT_GE(js.lines.size(), 2u);
    EXPECT_EQ(js.lines[1], "./cat " + DQ + stem + "_1.vob" + DQ + " " + DQ + stem + "_2.vob" + DQ +
                               " | ./mencoder " + job.pass1 + " -" + kLogs);
    RunJob(ws_, js.lines, 100, outputFile);

    EXPECT_EQ(StageWrites(ws_),
              Stages({{40, "Encoding PASS 1"}, {100, "Encoding PASS 2"}}, 100, outputFile));
    ExpectDeviceFile(outputFile, 176, 144, "XVID", 2.9);

    // Reading a pipe, the engine never writes a position: every non-zero
    // MencoderPos is the joiner's, climbing through each pass; the engine's
    // size estimate stays 0 while its speed is reported.
    // Both programs zero the values as they start, at the same moment, so
    // the engine's zero may fall between two of the joiner's writes.
    std::vector<std::vector<int>> runs;
    int previous = -1;
    for (int p : Numbers(ws_.writes("MencoderPos"))) {
        if (p == 0)
            continue;
        if (p < previous || runs.empty())
            runs.emplace_back();
        runs.back().push_back(p);
        previous = p;
    }
    const std::size_t passes = runs.size();
    for (const std::vector<int>& run : runs)
        EXPECT_GE(run.back(), 9900);
    EXPECT_EQ(passes, 2u);
    for (int size : Numbers(ws_.writes("MencoderSize")))
        EXPECT_EQ(size, 0);
    EXPECT_GT(ws_.writes("MencoderSpeed").size(), 8u);
}

TEST(EngineFront, MissingEnginePackage) {
    ConsoleWorkspace ws;
    ::setenv("MOVARIN_ENGINE_DIR", (ws.home() + "no engine").c_str(), 1);
    for (const char* name : {"mencoder", "mplayer"}) {
        std::string out, err;
        EXPECT_NE(ws.run(name, {"clip.avi", "-o", "x.avi"}, &out, &err), 0);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(std::string("Debian package ") + name), std::string::npos) << err;
        EXPECT_EQ(out, "");
    }
    ::unsetenv("MOVARIN_ENGINE_DIR");
}

TEST(EngineFront, PassesLinesAndExitStatusOn) {
    ConsoleWorkspace ws;
    const std::string clip = ws.home() + "c.avi";
    ASSERT_TRUE(
        MakeClip(clip, ClipSpec{176, 144, 2.0, 25, true, 44100, 2, "mpeg4", "libmp3lame", ""}));
    std::string out, err;
    EXPECT_EQ(ws.run("mencoder",
                     {clip, "-oac", "copy", "-ovc", "copy", "-o", ws.home() + "copy.avi"}, &out,
                     &err),
              0);
    EXPECT_NE(out.find("Video stream:"), std::string::npos) << out;
    EXPECT_EQ(out.find("Pos:"), std::string::npos);

    // A failing engine run: the engine's own status and messages.
    std::string directOut, directErr;
    const int direct = RunCapture(
        "/usr/bin/mencoder",
        {ws.home() + "absent.avi", "-ovc", "copy", "-oac", "copy", "-o", ws.home() + "a.avi"},
        &directOut, &directErr);
    EXPECT_NE(direct, 0);
    EXPECT_EQ(ws.run("mencoder",
                     {ws.home() + "absent.avi", "-ovc", "copy", "-oac", "copy", "-o",
                      ws.home() + "a.avi"},
                     &out, &err),
              direct);
    EXPECT_EQ(err, directErr);
}

// The player: slave commands on standard input, answers on standard output,
// Windows-only drivers rendered.
TEST(EngineFront, PlayerActsByItsName) {
    ConsoleWorkspace ws;
    const std::string clip = ws.home() + "c.avi";
    ASSERT_TRUE(
        MakeClip(clip, ClipSpec{176, 144, 2.0, 25, true, 44100, 2, "mpeg4", "libmp3lame", ""}));
    WriteText(ws.home() + "commands.txt", "get_time_pos\nget_percent_pos\nquit\n");
    SpawnOptions options;
    options.workingDirectory = ws.dir();
    options.stdinFile = ws.home() + "commands.txt";
    options.stdoutFile = ws.home() + "out.txt";
    options.stderrFile = ws.home() + "err.txt";
    EXPECT_EQ(RunAndWait(ws.path("mplayer"),
                         {"-slave", "-quiet", "-vo", "null", "-ao", "null", clip}, options)
                  .valueOr(-1),
              0);
    const std::string out = FileText(ws.home() + "out.txt");
    EXPECT_NE(out.find("Starting playback..."), std::string::npos) << out;
    EXPECT_NE(out.find("ANS_TIME_POSITION="), std::string::npos) << out;
    EXPECT_NE(out.find("ANS_PERCENT_POSITION="), std::string::npos) << out;

    // No display here: the rendered drivers are tried and fail as X drivers,
    // not as unknown Windows ones.
    ::unsetenv("DISPLAY");
    std::string o, e;
    ws.run("mplayer", {"-vo", "directx:noaccel", "-ao", "dsound", "-frames", "1", clip}, &o, &e);
    EXPECT_EQ((o + e).find("directx"), std::string::npos) << o << e;
    EXPECT_EQ((o + e).find("dsound"), std::string::npos) << o << e;
}

// A private X server for the drawing tests; stopped by its pid.
class PrivateXServer {
public:
    PrivateXServer() {
        for (int n = 40 + ::getpid() % 200; n < 400 && pid_ <= 0; n += 7) {
            if (FileExists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                FileExists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            display_ = ":" + std::to_string(n);
            SpawnOptions quiet;
            quiet.stdoutFile = "/dev/null";
            quiet.stderrFile = "/dev/null";
            pid_ = SpawnProcess("Xvfb",
                                {display_, "-nolisten", "tcp", "-screen", "0", "640x480x24"}, quiet)
                       .valueOr(-1);
        }
        for (int i = 0; i < 50 && pid_ > 0; ++i) {
            if (RunCapture("xdpyinfo", {"-display", display_}) == 0) {
                ready_ = true;
                break;
            }
            ::usleep(100000);
        }
    }
    ~PrivateXServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            WaitProcess(pid_);
        }
    }
    bool ready() const { return ready_; }
    const std::string& display() const { return display_; }
    // The id of the root window, as a window handle for "-wid".
    std::string rootWindow() const {
        std::string out;
        RunCapture("xwininfo", {"-root", "-display", display_}, &out);
        const std::size_t at = out.find("Window id: ");
        return at == std::string::npos ? "" : ExtractWord(out.substr(at + 11), 1, ' ');
    }

private:
    pid_t pid_ = -1;
    std::string display_;
    bool ready_ = false;
};

// Slave playback into a given window, with the Windows video and sound
// drivers of the player's command line: the rendered drivers draw into the
// X window (Xv, else plain X11) and the slave answers come back.
TEST(EngineFront, PlayerDrawsIntoAWindowUnderX) {
    ConsoleWorkspace ws;
    PrivateXServer x;
    ASSERT_TRUE(x.ready());
    const std::string clip = ws.home() + "c.avi";
    ASSERT_TRUE(
        MakeClip(clip, ClipSpec{176, 144, 2.0, 25, true, 44100, 2, "mpeg4", "libmp3lame", ""}));
    WriteText(ws.home() + "commands.txt", "get_percent_pos\nget_time_pos\nquit\n");
    const std::string wid = x.rootWindow();
    ASSERT_FALSE(wid.empty());
    ::setenv("DISPLAY", x.display().c_str(), 1);
    SpawnOptions options;
    options.workingDirectory = ws.dir();
    options.stdinFile = ws.home() + "commands.txt";
    options.stdoutFile = ws.home() + "out.txt";
    options.stderrFile = ws.home() + "err.txt";
    const int status = RunAndWait(ws.path("mplayer"),
                                  {"-slave", "-quiet", "-wid", wid, "-vo", "directx:noaccel", "-ao",
                                   "null", "-nosound", clip},
                                  options)
                           .valueOr(-1);
    const std::string out = FileText(ws.home() + "out.txt");
    EXPECT_EQ(status, 0) << out << FileText(ws.home() + "err.txt");

    // Plain playback in the player's own window, turned, ends with the clip.
    std::string plain, plainErr;
    EXPECT_EQ(ws.run("mplayer", {"-vf", "rotate=1", clip}, &plain, &plainErr), 0) << plainErr;
    EXPECT_NE(plain.find("VO: ["), std::string::npos) << plain;
    EXPECT_NE(plain.find("Exiting... (End of file)"), std::string::npos) << plain;
    ::unsetenv("DISPLAY");
    EXPECT_NE(out.find("VO: [x11]"), std::string::npos) << out;
    EXPECT_NE(out.find("Starting playback..."), std::string::npos);
    EXPECT_NE(out.find("ANS_PERCENT_POSITION="), std::string::npos);
    EXPECT_NE(out.find("ANS_TIME_POSITION="), std::string::npos);
}

// Stopping a run kills the processes named like the engine; the real
// engine under the front must not outlive it.
TEST(EngineFront, EngineEndsWithItsFront) {
    ConsoleWorkspace ws;
    const std::string fifo = ws.home() + "title.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open for writing (read-write does not wait for a reader), so
    // that the engine's side opens at once and then waits for data.
    const int writer = ::open(fifo.c_str(), O_RDWR);
    // Killed outright (the engine follows through its parent-death signal)
    // or asked to end (the front passes the signal on).
    for (int sig : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(sig);
        SpawnOptions options;
        options.workingDirectory = ws.dir();
        options.stdinFile = fifo; // a DVD pipe that never delivers
        options.stdoutFile = ws.home() + "out.txt";
        options.stderrFile = ws.home() + "err.txt";
        const pid_t front = SpawnProcess(ws.path("mencoder"),
                                         {"-", "-demuxer", "2", "-oac", "copy", "-ovc", "copy",
                                          "-o", ws.home() + "x.avi"},
                                         options)
                                .valueOr(-1);
        ASSERT_GT(front, 0);
        pid_t engine = 0;
        for (int i = 0; i < 50 && engine == 0; ++i) {
            for (const ProcessInfo& p : ProcessSnapshot())
                if (p.parent == front && p.name == "mencoder")
                    engine = p.pid;
            if (engine == 0)
                ::usleep(100000);
        }
        ASSERT_GT(engine, 0);
        ::kill(front, sig);
        WaitProcess(front);
        bool gone = false;
        for (int i = 0; i < 50 && !gone; ++i) {
            // Ended: gone, or a zombie that nobody has reaped yet.
            const std::string stat = FileText("/proc/" + std::to_string(engine) + "/stat");
            const std::size_t close = stat.rfind(')');
            gone = ::kill(engine, 0) != 0 || (close != std::string::npos &&
                                              close + 2 < stat.size() && stat[close + 2] == 'Z');
            if (!gone)
                ::usleep(100000);
        }
        EXPECT_TRUE(gone);
    }
    ::close(writer);
}

} // namespace
