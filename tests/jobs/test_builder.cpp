// The engine command lines built from a task record.
#include "app/jobs/commandbuilder.h"

#include <gtest/gtest.h>

namespace {

TaskSettings PlainTask() {
    TaskSettings s;
    s.input = "/v/clip.avi";
    s.output = "/v/clip_out.avi";
    s.quality = "12";
    s.sampleRate = "22050";
    s.audioBitrate = "24";
    s.channels = "Mono";
    s.sizeWeight = 5400;
    s.brightness = "6";
    return s;
}

BuildSettings Settings(const std::string& device) {
    BuildSettings b;
    b.device = device;
    return b;
}

EngineJob Build(const TaskSettings& task, const BuildSettings& settings,
                const std::string& weight = "100") {
    const Result<EngineJob> job = BuildEngineJob(MakeTaskRecord(task) + "," + weight, settings);
    EXPECT_TRUE(job) << job.error();
    return job.valueOr({});
}

bool Has(const std::string& s, const std::string& t) {
    return s.find(t) != std::string::npos;
}

} // namespace

// The record is a Windows-style line of comma fields: input, output, the dash-separated encoding
// settings, the picture size, the semicolon-separated switches ending in the frame rate, and the
// weight. The expected text is assembled piece by piece, so the empty pieces and the doubled
// spaces are part of the exact result.
TEST(CommandBuilder, DocumentedExampleCharacterForCharacter) {
    const std::string record = "C:\\Films\\clip.avi,C:\\Films\\clip_PocketPC.avi,12-22050-24- "
                               "-Mono-5400-25.000-XVID-0-0-36- - - -0,320x240,"
                               "6;0;0;0;0;0;0;0;0;0;0;0;0;25.000,100";
    // A PDA device yields both the audio preload prefix and the DX50 FourCC, as FourCCDevices and
    // PreloadingDevices show for the bare name "PDA".
    BuildSettings b = Settings("PDA");
    b.orientation = "Normal";
    b.fontFile = "C:\\W\\Vera.ttf";
    // With an "auto" size the command gets -subfont-autoscale 3; SubtitleFontOptions shows that a
    // numeric size gives -subfont-text-scale instead.
    b.subSize = "auto";
    b.encoding = "latin1";
    const Result<EngineJob> built = BuildEngineJob(record, b);
    ASSERT_TRUE(built) << built.error();
    const EngineJob& job = *built;
    const std::string DQ = "\"";
    // Brightness 6 from the record shows up as 0.03 in the third eq2 field, and the Mono channel
    // setting as lameopts mode=3.
    const std::string expected =
        std::string(" -audio-preload 0.8 -delay 0.1 ") + "" + " " + "" + " -srate " + "22050" +
        " -oac mp3lame -lameopts mode=" + "3:cbr:br=" + "24" + " " + " " +
        " -subfont-autoscale 3 " + " -subcp " + DQ + "latin1" + DQ + " -font " + DQ +
        "C:\\W\\Vera.ttf" + DQ + " " + " " + " -noodml " + " -vf pp=ac" + "," +
        "scale=" + "320:240" + ",eq2=1.0:1.0:0.03:1.0" + ",harddup  -sws 9 " + " " +
        " -ovc lavc -lavcopts vcodec=mpeg4" + ":mbd=1:last_pred=2:vstrict=1:threads=1" +
        ":vmax_b_frames=0" + ":vbitrate=" + "248" + " -ffourcc " + "DX50" + " -o " + DQ +
        "C:\\Films\\clip_PocketPC.avi" + DQ;
    // The whole command must match, so any reordering of options or change in spacing fails here
    // even when each option is present.
    EXPECT_EQ(job.params, expected);
    EXPECT_FALSE(job.dvd);
    EXPECT_EQ(job.inputFile, "C:\\Films\\clip.avi");
    EXPECT_EQ(job.weight, 100);
}

// Each row builds PlainTask for one device with the xvid switch on or off. It then checks
// substrings that must appear and ones that must not.
TEST(CommandBuilder, DeviceRules) {
    struct Case {
        const char* device;
        bool xvid;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"Archos AV500/Gmini500 series",
         false,
         {" -ffourcc XVID", "-ovc lavc -lavcopts vcodec=mpeg4"},
         {"-audio-preload", "-delay"}},
        {"Archos AV100/AV300 series",
         true,
         {"bitrate=248:noqpel:nogmc -ffourcc XVID", "-ovc xvid"},
         {"vstrict=1:threads=1:"}},
        {"Archos AV100/AV300 series", false, {":vbitrate=248:vstrict=1 -ffourcc XVID"}, {}},
        {"Gemsoc Media Jukebox",
         false,
         {" -ovc divx4 -divx4opts q=5:br=248 -ffourcc DX50", ",harddup  -sws 9 "},
         {}},
        {"Gemsoc Media Jukebox", true, {"-ovc divx4", " -ffourcc XVID"}, {}},
        {"iRiver H340", false, {",eq2=1.0:1.0:0.03:1.0,expand=220:176,harddup"}, {}},
        {"iRiver H340", true, {",expand=220:176,dsize=-1,harddup"}, {}},
        {"PC", false, {" -ffourcc XVID", " -srate 22050"}, {"-audio-preload"}},
        {"Smartphone", false, {" -audio-preload 0.8 -delay 0.1 "}, {}},
    };
    for (const Case& c : cases) {
        TaskSettings t = PlainTask();
        t.switches.xvid = c.xvid;
        // Only the device and the xvid switch vary per row, so any difference in params comes from
        // the device rules alone.
        const EngineJob job = Build(t, Settings(c.device));
        for (const std::string& p : c.present)
            EXPECT_TRUE(Has(job.params, p)) << c.device << " lacks " << p << "\n" << job.params;
        for (const std::string& a : c.absent)
            EXPECT_FALSE(Has(job.params, a)) << c.device << " has " << a << "\n" << job.params;
    }
}

// Every name of the two device lists, each on a name that holds only that
// word, and near misses: the tests are case-sensitive, "is" tests exact.
TEST(CommandBuilder, FourCCDevices) {
    // Rows on the left hold each listed device word padded with "x ", which proves the match is on
    // a substring. "PC" and "HomeCinema" only match whole, so "PC screen" and "HomeCinema 2" fall
    // back to DX50, as does the lower-case "av300".
    struct Case {
        const char* device;
        const char* fourcc;
    } cases[] = {
        {"x AV300 x", "XVID"},
        {"x AV400 x", "XVID"},
        {"x AV500 x", "XVID"},
        {"x AV700 x", "XVID"},
        {"x Archos 404 x", "XVID"},
        {"x Archos 504 x", "XVID"},
        {"x Archos 604 x", "XVID"},
        {"x Gmini x", "XVID"},
        {"x Generic x", "XVID"},
        {"PC", "XVID"},
        {"HomeCinema", "XVID"},
        {"High Definition TV", "XVID"},
        {"x av300 x", "DX50"},
        {"PC screen", "DX50"},
        {"HomeCinema 2", "DX50"},
        {"PDA", "DX50"},
        {"Archos JBMM10/20 series", "DX50"},
    };
    for (const Case& c : cases) {
        const EngineJob job = Build(PlainTask(), Settings(c.device));
        EXPECT_EQ(job.fourccEnc, c.fourcc) << c.device;
        // The FourCC must sit directly before the output option, not merely anywhere in the
        // command.
        EXPECT_TRUE(Has(job.params, std::string(" -ffourcc ") + c.fourcc + " -o ")) << c.device;
    }
}

// Preloading devices start the command with the preload and delay text. The others start with two
// spaces where that text would be, which the prefix check at the line below relies on.
TEST(CommandBuilder, PreloadingDevices) {
    const std::string preload = " -audio-preload 0.8 -delay 0.1 ";
    struct Case {
        const char* device;
        bool preloads;
    } cases[] = {
        {"x Palm x", true},
        {"x PocketPC x", true},
        {"x PDA x", true},
        {"x AV500 x", true},
        {"x AV700 x", true},
        {"x AV400 x", true},
        {"x Gmini x", true},
        {"x Generic x", true},
        {"x Smartphone x", true},
        // Names with "Archos" lose preload and delay whatever the list says.
        {"Archos 404 series", false},
        {"Archos 504 series", false},
        {"Archos 604 series", false},
        {"Archos AV500/Gmini500 series", false},
        {"x pda x", false},
        {"VGA (e800)", false},
        {"PC", false},
    };
    for (const Case& c : cases) {
        const EngineJob job = Build(PlainTask(), Settings(c.device));
        // rfind with position 0 tests a prefix: it returns 0 only when params begins with the
        // given text.
        EXPECT_EQ(job.params.rfind(c.preloads ? preload : "  ", 0), 0u) << c.device << "\n"
                                                                        << job.params;
        EXPECT_EQ(Has(job.params, "-audio-preload"), c.preloads) << c.device;
    }
}

// "My Player" is in neither built-in list, so XVID and the preload here can only come from the
// template fields devFourCC and devPreload that accompany devFile.
TEST(CommandBuilder, TemplateDecidesFourCCAndPreload) {
    BuildSettings b = Settings("My Player");
    b.devFile = "/t/My Player.mvrt";
    b.devFourCC = "XVID";
    b.devPreload = true;
    const EngineJob job = Build(PlainTask(), b);
    EXPECT_TRUE(Has(job.params, " -ffourcc XVID"));
    EXPECT_TRUE(Has(job.params, " -audio-preload 0.8 -delay 0.1 "));
}

// The rows show these outcomes: volume 40 with normalize gives volume=10,volnorm; live effect
// gives extrastereo=3.6 with no volume; volume 2 gives only volnorm; and none of these switches
// gives no -af at all. The delay drops for lower-case .mkv and .rmvb inputs and for an IMAADPCM
// audio tag, but the upper-case .MKV keeps it.
TEST(CommandBuilder, AudioFilterAndDelayRules) {
    struct Case {
        int volume;
        bool normalize, live;
        std::string input;
        std::string tag;
        std::string expectFilter; // "" = no -af at all
        bool delay;
    } cases[] = {
        {40, true, false, "/v/a.avi", "", " -af volume=10,volnorm ", true},
        {3, false, true, "/v/a.avi", "", " -af extrastereo=3.6 ", true},
        {2, true, false, "/v/a.avi", "", " -af volnorm ", true},
        {0, false, false, "/v/a.avi", "", "", true},
        {0, false, false, "/v/a.mkv", "", "", false},
        {0, false, false, "/v/a.MKV", "", "", true},
        {0, false, false, "/v/a.rmvb", "", "", false},
        {0, false, false, "/v/a.avi", "IMAADPCM", "", false},
    };
    for (const Case& c : cases) {
        TaskSettings t = PlainTask();
        t.input = c.input;
        t.volume = std::to_string(c.volume);
        t.switches.normalize = c.normalize;
        t.switches.liveEffect = c.live;
        // The PDA device is used because it preloads, so the delay option is present unless the
        // input or the audio tag removes it.
        BuildSettings b = Settings("PDA");
        b.audioFormatTag = c.tag;
        const EngineJob job = Build(t, b);
        if (c.expectFilter.empty())
            EXPECT_FALSE(Has(job.params, "-af")) << job.params;
        else
            EXPECT_TRUE(Has(job.params, c.expectFilter)) << job.params;
        EXPECT_EQ(Has(job.params, " -delay 0.1"), c.delay) << c.input << " " << c.tag;
    }
}

TEST(CommandBuilder, AudioSwitches) {
    TaskSettings t = PlainTask();
    t.switches.noAudio = true;
    // With no audio the command starts with -nosound followed by two spaces, where the audio
    // options would otherwise go.
    EXPECT_EQ(Build(t, Settings("PC")).params.rfind(" -nosound  ", 0), 0u);
    // "No audio" comes before the copy: both on gives no sound at all.
    t.switches.audioCopy = true;
    EXPECT_EQ(Build(t, Settings("PC")).params.rfind(" -nosound  ", 0), 0u);
    EXPECT_FALSE(Has(Build(t, Settings("PC")).params, "-oac"));
    t.switches.noAudio = false;
    t.switches.audioCopy = true;
    // An audio copy on PC carries its own preload of 1.0, unlike the 0.8 of the device preload.
    EXPECT_TRUE(Has(Build(t, Settings("PC")).params, " -oac copy  -audio-preload 1.0 "));
    // Archos players get no preload, whatever the switches.
    EXPECT_FALSE(Has(Build(t, Settings("Archos 404 series")).params, "preload"));
    t.switches.audioCopy = false;
    // "Original" removes -srate entirely, and Stereo selects lameopts mode=0 where Mono gave
    // mode=3.
    t.sampleRate = "Original";
    t.channels = "Stereo";
    t.audioBitrate = "128";
    const EngineJob job = Build(t, Settings("PC"));
    EXPECT_FALSE(Has(job.params, "-srate"));
    EXPECT_TRUE(Has(job.params, " -oac mp3lame -lameopts mode=0:cbr:br=128 "));
}

TEST(CommandBuilder, CutDvdAndAudioStream) {
    TaskSettings t = PlainTask();
    t.cutStart = "600";
    t.cutLength = "120";
    t.audioId = "2";
    EngineJob job = Build(t, Settings("PC"));
    // Start and length become -ss and -endpos with the spacing shown.
    EXPECT_TRUE(Has(job.params, std::string(" -ss  600 ") + " -endpos 120 "));
    EXPECT_TRUE(Has(job.params, "-aid 2"));
    // A blank length drops the cut entirely even though cutStart is still 600.
    t.cutLength = " ";
    EXPECT_FALSE(Has(Build(t, Settings("PC")).params, "-ss"));

    // A DVD task reads its first part from the stem plus "_1.vob". The semicolon in the stem must
    // survive untouched even though the record also uses semicolons as separators.
    TaskSettings d = PlainTask();
    d.dvd = true;
    d.dvdParts = 3;
    d.dvdStem = "/dvd/a;b/VTS_01";
    d.audioId = "128";
    job = Build(d, Settings("PC"));
    EXPECT_TRUE(job.dvd);
    EXPECT_EQ(job.dvdParts, 3);
    EXPECT_EQ(job.inputFile, "/dvd/a;b/VTS_01_1.vob");
    EXPECT_TRUE(Has(job.params, "-aid 128"));
    EXPECT_TRUE(Has(job.params, " -demuxer 2 "));
    // Audio id 0 on a DVD means no -aid option at all.
    d.audioId = "0";
    EXPECT_FALSE(Has(Build(d, Settings("PC")).params, "-aid"));
}

// A DVD record has 10 sub-fields in field 3: volume 7, saturation 8, crop 9,
// contrast 10. Written by hand so that a shifted reader shows.
TEST(CommandBuilder, DvdRecordSubFieldPositions) {
    // Both records must produce the same audio and picture filters. A reader off by one position
    // would, for example, take 40 as saturation and change the eq2 text. Brightness 25 travels in
    // the first switch field in both records.
    const std::string record = "2;0;/dvd/VTS_01,/out/t_PC.avi,"
                               "12-22050-24- -Stereo-3-40-72-304:224-5,320x240,"
                               "25;0;0;0;0;0;0;0;0;0;0;0;0;25.000,100";
    Result<EngineJob> built = BuildEngineJob(record, Settings("PC"));
    ASSERT_TRUE(built) << built.error();
    EngineJob job = *built;
    EXPECT_TRUE(job.dvd);
    EXPECT_TRUE(Has(job.params, " -af volume=10 ")) << job.params;
    EXPECT_TRUE(Has(job.params, ",scale=320:240,crop=304:224,eq2=1.0:1.5:0.12:2.4,harddup"))
        << job.params;
    // The same values in a single-file record sit at 10, 11, 12 and 15.
    const std::string file = "/in.avi,/out/t_PC.avi,"
                             "12-22050-24- -Stereo-3-25.000-none-0-40-72-304:224- - -5,320x240,"
                             "25;0;0;0;0;0;0;0;0;0;0;0;0;25.000,100";
    built = BuildEngineJob(file, Settings("PC"));
    ASSERT_TRUE(built) << built.error();
    job = *built;
    EXPECT_TRUE(Has(job.params, " -af volume=10 ")) << job.params;
    EXPECT_TRUE(Has(job.params, ",scale=320:240,crop=304:224,eq2=1.0:1.5:0.12:2.4,harddup"))
        << job.params;
}

// Brightness 0 with the default saturation and contrast is neutral, so no eq2 filter is added.
TEST(CommandBuilder, PictureFilters) {
    TaskSettings t = PlainTask();
    t.brightness = "0";
    EXPECT_FALSE(Has(Build(t, Settings("PC")).params, "eq2")); // neutral: no filter
    t.brightness = "25";
    t.saturation = "72";
    t.contrast = "5";
    t.crop = "304:224";
    t.switches.deinterlace = true;
    t.switches.ivtc = true;
    BuildSettings b = Settings("PC");
    b.orientation = "Gauche";
    // The order checked is pp=ac with /lb for deinterlace, then pullup,softskip for IVTC, then
    // scale, crop, rotate (Gauche gives 1), eq2 and harddup.
    EXPECT_TRUE(Has(Build(t, b).params, " -vf pp=ac/lb,pullup,softskip,scale=320:240,crop=304:224,"
                                        "rotate=1,eq2=1.0:1.5:0.12:2.4,harddup"));
    t.saturation = "33";
    t.brightness = "80";
    t.contrast = "60";
    b.orientation = "Droite";
    // Droite gives rotate=2. Saturation 33, brightness 80 and contrast 60 appear as 1.60, 0.40 and
    // 1.1 in eq2.
    EXPECT_TRUE(Has(Build(t, b).params, ",rotate=2,eq2=1.0:1.60:0.40:1.1,"));
}

// A crop text of 5 characters or more is kept; shorter ones are no crop.
TEST(CommandBuilder, CropLengthBoundary) {
    struct Case {
        const char* crop;
        const char* filter;
    } cases[] = {
        {" ", ",scale=320:240,harddup"},
        {"9:72", ",scale=320:240,harddup"},
        {"96:72", ",scale=320:240,crop=96:72,harddup"},
        {"304:224", ",scale=320:240,crop=304:224,harddup"},
    };
    // Each crop is tested with brightness 0 so that the filter chain ends right after scale or
    // crop.
    for (const Case& c : cases) {
        TaskSettings t = PlainTask();
        t.brightness = "0"; // no equaliser between scale and the tail
        t.crop = c.crop;
        EXPECT_TRUE(Has(Build(t, Settings("PC")).params, c.filter)) << "\"" << c.crop << "\"";
    }
}

// With subSize 4 every row carries -subfont-text-scale 4. An encoding ending in "-i" loses that
// suffix and adds -flip-hebrew; iso8859 and cp1255 go to -subfont-encoding, while cp1251 goes to
// -subcp in quotes.
TEST(CommandBuilder, SubtitleFontOptions) {
    struct Case {
        const char* encoding;
        const char* part;
    } cases[] = {
        {"unicode", " -unicode -font \"/f/Vera.ttf\" "},
        {"utf8", " -utf8 -font \"/f/Vera.ttf\" "},
        {"iso8859-8-i", " -subfont-encoding iso8859-8 -flip-hebrew -font \"/f/Vera.ttf\" "},
        {"cp1255-i", " -subfont-encoding cp1255 -flip-hebrew -font \"/f/Vera.ttf\" "},
        {"iso8859-2", " -subfont-encoding iso8859-2 -font \"/f/Vera.ttf\" "},
        {"cp1251", " -subcp \"cp1251\" -font \"/f/Vera.ttf\" "},
    };
    for (const Case& c : cases) {
        BuildSettings b = Settings("PC");
        b.fontFile = "/f/Vera.ttf";
        b.encoding = c.encoding;
        b.subSize = "4";
        const EngineJob job = Build(PlainTask(), b);
        EXPECT_TRUE(Has(job.params, std::string(" -subfont-text-scale 4 ") + c.part)) << job.params;
    }
    // With the two-character font path "ab" the command gets no font option and no encoding option
    // either, not even the utf8 one asked for.
    BuildSettings b = Settings("PC");
    b.fontFile = "ab";
    b.encoding = "utf8";
    const EngineJob job = Build(PlainTask(), b);
    EXPECT_FALSE(Has(job.params, "font"));
    EXPECT_FALSE(Has(job.params, "utf8"));
}

// Pass 1 runs with -nosound and no mp3lame, and lavc adds turbo there; pass 2 keeps the audio
// encoder. With xvid and B-frames both passes use vhq=4 and max_bframes=2, and the JBMM device
// switches to divx4 with pass numbers inside divx4opts.
TEST(CommandBuilder, TwoPassForms) {
    TaskSettings t = PlainTask();
    t.switches.twoPass = true;
    t.switches.vhq = true;
    EngineJob job = Build(t, Settings("PC"));
    EXPECT_TRUE(job.twoPass());
    EXPECT_TRUE(Has(job.pass1, " -noodml  -nosound -vf pp=ac"));
    EXPECT_FALSE(Has(job.pass1, "mp3lame"));
    EXPECT_TRUE(Has(job.pass1, " -ovc lavc -lavcopts vcodec=mpeg4:turbo:vhq:vmax_b_frames=0:"
                               "vbitrate=248:vpass=1 -ffourcc XVID -o \"/v/clip_out.avi\""));
    EXPECT_TRUE(Has(job.pass2, "mp3lame"));
    EXPECT_TRUE(Has(job.pass2, " -ovc lavc -lavcopts vcodec=mpeg4:vhq:vmax_b_frames=0:"
                               "vbitrate=248:vpass=2 -ffourcc"));
    t.switches.xvid = true;
    t.switches.bFrames = true;
    job = Build(t, Settings("PC"));
    EXPECT_TRUE(Has(job.pass1, ",dsize=-1,harddup  -sws 9   -ovc xvid -xvidencopts vhq=4:"
                               "max_bframes=2:bitrate=248:pass=1 -ffourcc XVID"));
    EXPECT_TRUE(Has(job.pass2, "vhq=4:max_bframes=2:bitrate=248:pass=2 -ffourcc"));
    job = Build(t, Settings("Archos JBMM10/20 series"));
    EXPECT_TRUE(Has(job.pass1, " -ovc divx4 -divx4opts q=5:pass=1:br=248"));
    EXPECT_TRUE(Has(job.pass2, " -ovc divx4 -divx4opts q=5:pass=2:br=248"));
}

// Video copy takes precedence over two-pass: the job is a single pass whose video options are just
// -ovc copy.
TEST(CommandBuilder, CopyWithTwoPassRunsAsTheCopy) {
    TaskSettings t = PlainTask();
    t.switches.twoPass = true;
    t.switches.videoCopy = true;
    const EngineJob job = Build(t, Settings("PC"));
    EXPECT_FALSE(job.twoPass());
    EXPECT_TRUE(Has(job.params, " -noodml  -ovc copy -o \"/v/clip_out.avi\""));
}

// The .ogm extension becomes .avi in outputFile. In params each double quote is escaped with a
// backslash and the comma is kept, so both paths stay single quoted arguments.
TEST(CommandBuilder, OutputAndFontPathsStayOneArgument) {
    TaskSettings t = PlainTask();
    t.output = "/v/we\"ird,name.ogm";
    BuildSettings b = Settings("PC");
    b.fontFile = "/f/a\"b.ttf";
    b.encoding = "utf8";
    const EngineJob job = Build(t, b);
    EXPECT_EQ(job.outputFile, "/v/we\"ird,name.avi");
    EXPECT_TRUE(Has(job.params, " -o \"/v/we\\\"ird,name.avi\""));
    EXPECT_TRUE(Has(job.params, " -font \"/f/a\\\"b.ttf\" "));
}

// Each row must fail with a non-empty error: the record without a weight, a word in the numeric
// quality field, a switch that is neither 0 nor 1, and a sample rate holding extra options.
TEST(CommandBuilder, MalformedRecordsStopTheBuilder) {
    const std::string good = MakeTaskRecord(PlainTask());
    struct Case {
        const char* what;
        std::string record;
    } cases[] = {
        {"no weight", good},
        {"word quality", "/i,/o,x-22050-24- -Mono-1-25.000-none-0-0-36- - - -0,320x240,"
                         "0;0;0;0;0;0;0;0;0;0;0;0;0;25.000,100"},
        {"bad switch", "/i,/o,1-22050-24- -Mono-1-25.000-none-0-0-36- - - -0,320x240,"
                       "0;maybe;0;0;0;0;0;0;0;0;0;0;0;25.000,100"},
        {"extra arguments in a value",
         "/i,/o,1-22050 -o /etc/x-24- -Mono-1-25.000-none-0-0-36- - - -0,320x240,"
         "0;0;0;0;0;0;0;0;0;0;0;0;0;25.000,100"},
    };
    for (const Case& c : cases) {
        const Result<EngineJob> job = BuildEngineJob(c.record, Settings("PC"));
        EXPECT_FALSE(job) << c.what;
        EXPECT_FALSE(job.error().empty()) << c.what;
    }
}
