// The template file: its INI keys, and archives that come from anywhere.
#include "app/devices/templates.h"
#include "common/fileio.h"
#include "common/inifile.h"
#include "platform/devicetemplate.h"
#include "platform/zip.h"
#include "tests/support/testenv.h"
#include "tests/templates/templatezip.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read parses the lines as one INI text and returns the fields exactly as ReadTemplateIni
// interprets them.
TemplateIni Read(const std::vector<std::string>& lines) {
    IniFile ini;
    ini.parse(Ini(lines));
    return ReadTemplateIni(ini);
}

// Every name below a folder, relative to it ("a", "a/b").
std::set<std::string> Tree(const std::string& root, const std::string& prefix = "") {
    std::set<std::string> names;
    // A folder that cannot be opened yields an empty set rather than an error.
    DIR* dir = ::opendir((root + prefix).c_str());
    if (!dir)
        return names;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        names.insert(prefix + name);
        struct stat st {};
        // lstat does not follow links, so a link to a folder is listed but not walked into. That
        // keeps the recursion inside root.
        if (::lstat((root + prefix + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            for (const std::string& sub : Tree(root, prefix + name + "/"))
                names.insert(sub);
    }
    ::closedir(dir);
    return names;
}

// kGoodIni is a small valid template, 24 by 18 units with an XVID FourCC, shared by the archive
// tests below.
const std::string kGoodIni = Ini(
    {"[Resolution]", "Width=24", "Height=18", "[Compatibility]", "FourCC=XVID", "AudioPreload=1"});

} // namespace

// A file with only an empty [Resolution] section shows every default the reader fills in.
TEST(TemplateIni, ReaderDefaultsBoundsAndKeys) {
    const TemplateIni defaults = Read({"[Resolution]"});
    EXPECT_EQ(defaults.Width, 40);
    EXPECT_EQ(defaults.Height, 30);
    EXPECT_EQ(defaults.VideoMax, 80);
    EXPECT_EQ(defaults.DefaultVideo, 20);
    EXPECT_EQ(defaults.AudioMin, 1);
    EXPECT_EQ(defaults.DefaultAudio, 7);
    EXPECT_TRUE(defaults.SupDivX && defaults.SupXviD && defaults.SupBFrames);
    EXPECT_EQ(defaults.Framerate, "any framerate");
    EXPECT_EQ(defaults.FourCC, "DX50");
    EXPECT_EQ(defaults.Constructor, "Generic");
    EXPECT_EQ(defaults.Model, "Portable Video Player");
    EXPECT_EQ(defaults.Author, "NoOne");
    EXPECT_TRUE(defaults.DefNormalisation);

    // Each case checks one reading rule. For example, Width=0 rises to 2 and Height=99999 falls to
    // 250. A VideoMin of 100 pulls both Max=50 and Video=400 to 100.
    struct Case {
        std::vector<std::string> lines;
        std::function<bool(const TemplateIni&)> check;
        const char* what;
    } cases[] = {
        {{"[resolution]", "WIDTH=30", "height=40"},
         [](auto& t) { return t.Width == 30 && t.Height == 40; },
         "sections and keys without case"},
        {{"[Information]", "Email=me@example.org"},
         [](auto& t) { return t.Email == "me@example.org"; },
         "the address stored under Email"},
        {{"[Resolution]", "Width=abc", "Height=12abc"},
         [](auto& t) { return t.Width == 40 && t.Height == 30; },
         "not an integer: the default"},
        {{"[Resolution]", "Width=0", "Height=99999"},
         [](auto& t) { return t.Width == 2 && t.Height == 250; },
         "sizes kept to 2..250"},
        {{"[Video Quality]", "Min=100", "Max=50", "[Default Quality Settings]", "Video=400"},
         [](auto& t) { return t.VideoMin == 100 && t.VideoMax == 100 && t.DefaultVideo == 100; },
         "maximum and default never below the minimum"},
        {{"[Audio Quality]", "Min=0", "Max=11", "[Default Quality Settings]", "Audio=-3"},
         [](auto& t) { return t.AudioMin == 1 && t.AudioMax == 10 && t.DefaultAudio == 1; },
         "audio kept to 1..10"},
        {{"[Compatibility]", "FourCC=X;rm"},
         [](auto& t) { return t.FourCC == "DX50"; },
         "a FourCC that is not four letters or digits"},
        {{"[Compatibility]", "FourCC=DIVX"},
         [](auto& t) { return t.FourCC == "DIVX"; },
         "another FourCC of four letters"},
        {{"[Supported Video Options]", "Framerate=25.000 fps"},
         [](auto& t) { return t.Framerate == "25.000 fps"; },
         "a listed frame rate"},
        {{"[Supported Video Options]", "Framerate=12 fps -vf x"},
         [](auto& t) { return t.Framerate == "any framerate"; },
         "an unlisted frame rate"},
        {{"[Supported Video Options]", "DivX=0", "XviD=2", "B-Frames=yes"},
         [](auto& t) { return !t.SupDivX && t.SupXviD && t.SupBFrames; },
         "booleans: any integer but 0 is true, a word the default"},
    };
    // A failing case reports only its description, not which field differed.
    for (const Case& c : cases)
        EXPECT_TRUE(c.check(Read(c.lines))) << c.what;
}

// The writer emits sections in a fixed order with CRLF line ends, starting with Resolution and
// then Video Quality. The Description's newline becomes a space so it fits on one INI line.
TEST(TemplateIni, WriterOrderAndRoundTrip) {
    TemplateIni t;
    t.Width = 60;
    t.Height = 34;
    t.ExternalScreen = true;
    t.VideoMin = 5;
    t.VideoMax = 90;
    t.DefaultVideo = 33;
    t.AudioMin = 2;
    t.AudioMax = 8;
    t.DefaultAudio = 4;
    t.SupDivX = false;
    t.DefDivX = false;
    t.DefXviD = true;
    t.Framerate = "23.976 fps";
    t.FourCC = "XVID";
    t.AudioPreload = true;
    t.Constructor = "Sony";
    t.Model = "PSP";
    t.Description = "two\nlines";
    t.Author = "Me";
    t.Email = "me@example.org";
    const std::string text = TemplateIniText(t);
    // rfind searching from position 0 can only match at 0, so this checks that the text starts
    // with the prefix.
    EXPECT_EQ(text.rfind("[Resolution]\r\nWidth=60\r\nHeight=34\r\nExternalScreen=1\r\n"
                         "[Video Quality]\r\nMin=5\r\nMax=90\r\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("[Information]\r\nConstructor=Sony\r\nModel=PSP\r\nDescription=two "
                        "lines\r\nAuthor=Me\r\nEmail=me@example.org\r\n"),
              std::string::npos)
        << text;
    // Reading the written text back must give the same values, which shows writer and reader agree
    // on keys and formats.
    IniFile ini;
    ini.parse(text);
    const TemplateIni back = ReadTemplateIni(ini);
    EXPECT_EQ(back.Width, 60);
    EXPECT_TRUE(back.ExternalScreen);
    EXPECT_EQ(back.DefaultVideo, 33);
    EXPECT_EQ(back.DefaultAudio, 4);
    EXPECT_FALSE(back.SupDivX);
    EXPECT_TRUE(back.DefXviD);
    EXPECT_EQ(back.Framerate, "23.976 fps");
    EXPECT_EQ(back.FourCC, "XVID");
    EXPECT_TRUE(back.AudioPreload);
    EXPECT_EQ(back.Email, "me@example.org");
}

// Each case writes one kind of broken archive next to the good one. ReadTemplate must fail with an
// error containing the listed words.
TEST(TemplateArchive, BrokenArchivesAreSkippedWithAReason) {
    TestHome home;
    const std::string good = home.path("good.mvrt");
    ASSERT_TRUE(MakeTemplate(good, kGoodIni));
    // The good archive's bytes are kept so the truncated case can be half of a real archive.
    const std::string bytes = *ReadWholeFile(good);

    struct Case {
        const char* name;
        std::function<bool(const std::string&)> make;
        const char* reason; // part of the reason given
    } cases[] = {
        {"empty", [](auto& p) { return WriteWholeFile(p, "").ok(); }, "ZIP"},
        {"text", [](auto& p) { return WriteWholeFile(p, "[Resolution]\nWidth=20\n").ok(); }, "ZIP"},
        {"truncated",
         [&](auto& p) { return WriteWholeFile(p, bytes.substr(0, bytes.size() / 2)).ok(); }, "ZIP"},
        {"picture only",
         [](auto& p) {
             return MakeZip(p, {{"Template.bmp", SmallBitmap()}});
         },
         "no Template.ini"},
        {"empty ini",
         [](auto& p) {
             return MakeZip(p, {{"Template.ini", ""}});
         },
         "no template settings"},
        {"other text",
         [](auto& p) {
             return MakeZip(p, {{"Template.ini", "hello\nworld"}});
         },
         "no template settings"},
        {"in a folder",
         [](auto& p) {
             // An INI inside a folder is refused even though its content would be valid.
             return MakeZip(p, {{"sub/Template.ini", "[Resolution]"}});
         },
         "folder"},
        {"too large",
         [](auto& p) {
             // Three hundred thousand semicolons push the INI entry over the size limit while it
             // stays valid text.
             return MakeZip(p, {{"Template.ini", "[Resolution]\n" + std::string(300000, ';')}});
         },
         "too large"},
        {"one entry too many",
         [](auto& p) {
             // A third entry is refused even though both required entries are present. The limit
             // is two entries in total.
             return MakeZip(p, {{"Template.ini", "[Resolution]"},
                                {"Template.bmp", SmallBitmap()},
                                {"readme.txt", ""}});
         },
         "3 entries, at most 2"},
    };
    // Each case gets its own file name, so all nine broken archives remain in the home root for
    // the loading step below.
    for (const Case& c : cases) {
        const std::string path = home.path(std::string(c.name) + ".mvrt");
        ASSERT_TRUE(c.make(path)) << c.name;
        const Result<LoadedTemplate> t = ReadTemplate(QString::fromStdString(path));
        EXPECT_FALSE(t) << c.name;
        EXPECT_NE(t.error().find(c.reason), std::string::npos) << c.name << ": " << t.error();
    }

    // The good ones among them still load, in name order without case.
    ASSERT_TRUE(MakeTemplate(home.path("Zeta.mvrt"), kGoodIni));
    // The upper-case extension still counts as a template, and a template's name is its file name
    // without the extension.
    ASSERT_TRUE(MakeTemplate(home.path("alpha.MVRT"), kGoodIni));
    QStringList names;
    const TemplatesReport report = LoadTemplates({QString::fromStdString(home.root())},
                                                 [&](const LoadedTemplate& t) { names << t.name; });
    // The root now holds twelve archives. The nine broken ones are skipped with reasons, and the
    // three good ones load sorted without case.
    EXPECT_EQ(names, QStringList({"alpha", "good", "Zeta"}));
    EXPECT_EQ(report.skipped.size(), 9);
    EXPECT_TRUE(TemplatesLeftOutText(report).startsWith("9 templates skipped: "));
}

TEST(TemplateArchive, IsReadInMemoryAndEntriesWithAFolderAreRefused) {
    TestHome home;
    const std::string root = home.root();
    // Each name tries to point outside the archive: a parent step, an absolute path, backslash
    // forms, or a drive letter.
    const std::string names[] = {"../Template.ini", root + "abs/Template.ini", "..\\Template.ini",
                                 "C:\\Template.ini", "sub/../../Template.ini"};
    for (const std::string& name : names) {
        const std::string archive = home.path("evil.mvrt");
        ASSERT_TRUE(MakeZip(archive, {{name, "[Resolution]"}, {"Template.bmp", SmallBitmap()}}));
        // Snapshots of the whole home tree before and after the read show that nothing was
        // extracted to disk, wherever the name points.
        const std::set<std::string> before = Tree(root);
        const auto read = ReadTemplateFile(archive);
        EXPECT_FALSE(read) << name;
        EXPECT_NE(read.error().find("folder part"), std::string::npos) << read.error();
        EXPECT_EQ(Tree(root), before) << name << ": nothing is written";
    }

    // A good one: both entries come back as bytes, and still nothing is written.
    const std::string good = home.path("good.mvrt");
    ASSERT_TRUE(MakeTemplate(good, kGoodIni));
    const std::set<std::string> before = Tree(root);
    const auto read = ReadTemplateFile(good);
    ASSERT_TRUE(read) << read.error();
    // The picture is returned as the bitmap's own bytes alongside the parsed INI.
    EXPECT_EQ(read->picture, SmallBitmap());
    EXPECT_EQ(read->ini.Width, 24);
    EXPECT_EQ(Tree(root), before);
}

namespace {

// The end record of an archive with no entries in it but a count it
// declares: a bomb is refused on that count alone.
std::string EndRecords(std::uint64_t entries, bool zip64) {
    std::string out;
    // put appends v in little-endian order using the given number of bytes.
    auto put = [&](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    if (zip64) {
        // ZIP64 end record: remaining size 44, version 45 twice, disk numbers 0, the entry count
        // twice, a directory size of 46 bytes per entry (a central header's fixed part), and
        // offset 0.
        put(0x06064b50, 4); // ZIP64 end record at offset 0
        put(44, 8);
        put(45, 2);
        put(45, 2);
        put(0, 4);
        put(0, 4);
        put(entries, 8);
        put(entries, 8);
        put(entries * 46, 8);
        put(0, 8);
        // The locator points at the ZIP64 record at offset 0 on disk 0, of 1 disk in total.
        put(0x07064b50, 4); // its locator
        put(0, 4);
        put(0, 8);
        put(1, 4);
    }
    // For ZIP64 the classic record carries the 0xFFFF and 0xFFFFFFFF markers that send a reader to
    // the ZIP64 counts. Otherwise it holds the count itself, written in two bytes.
    const std::uint64_t small = zip64 ? 0xFFFF : entries;
    put(0x06054b50, 4);
    put(0, 2);
    put(0, 2);
    put(small, 2);
    put(small, 2);
    put(zip64 ? 0xFFFFFFFF : entries * 46, 4);
    put(0, 4);
    put(0, 2);
    return out;
}

} // namespace

// These files hold only end records and no entries at all, so a refusal can only come from the
// declared count.
TEST(TemplateArchive, AnArchiveDeclaringManyEntriesIsRefusedOnItsCount) {
    TestHome home;
    struct Case {
        const char* name;
        std::uint64_t entries;
        bool zip64;
        const char* reason;
    } cases[] = {
        {"65535 entries", 65535, false, "65535 entries, at most 2"},
        {"a million (ZIP64)", 1000000, true, "1000000 entries, at most 2"},
        {"3 entries", 3, false, "3 entries, at most 2"},
    };
    // Every case reuses bomb.mvrt, overwriting the previous one.
    for (const Case& c : cases) {
        const std::string path = home.path("bomb.mvrt");
        ASSERT_TRUE(WriteWholeFile(path, EndRecords(c.entries, c.zip64)));
        const auto read = ReadTemplateFile(path);
        EXPECT_FALSE(read) << c.name;
        EXPECT_NE(read.error().find(c.reason), std::string::npos) << c.name << ": " << read.error();
    }
    // At the bound the archive is opened (and, empty, lacks its INI).
    ASSERT_TRUE(WriteWholeFile(home.path("two.mvrt"), EndRecords(2, false)));
    // A count of 2 passes the entry check. The read still fails because the INI is missing, but
    // the error must not mention the limit.
    EXPECT_EQ(ReadTemplateFile(home.path("two.mvrt")).error().find("at most"), std::string::npos);
}

// The picture is judged on its header size alone, with at most 400 on each side. A refused picture
// leaves the template readable, with an empty picture and pictureRefused naming the size.
TEST(TemplateArchive, APictureIsRefusedOnItsHeaderSizeAndTheTemplateStays) {
    TestHome home;
    struct Case {
        int width, height;
        bool kept;
    } cases[] = {
        {400, 400, true},    {401, 400, false},
        {400, 401, false},   {400, -400, true}, // drawn top down
        {5700, 5700, false},
    };
    for (const Case& c : cases) {
        const std::string path = home.path("picture.mvrt");
        ASSERT_TRUE(MakeZip(
            path, {{"Template.ini", kGoodIni}, {"Template.bmp", BitmapHeader(c.width, c.height)}}));
        const auto read = ReadTemplateFile(path);
        ASSERT_TRUE(read) << read.error();
        // The picture is kept exactly when it comes back non-empty.
        EXPECT_EQ(!read->picture.empty(), c.kept) << c.width << " x " << c.height;
        if (!c.kept) {
            EXPECT_NE(read->pictureRefused.find(std::to_string(c.width) + " x "), std::string::npos)
                << read->pictureRefused;
        }
    }
    int w = 0, h = 0;
    // A "BM" signature with a zero header size, and a different signature, both give no size.
    EXPECT_FALSE(BitmapSize("BM" + std::string(30, '\0'), &w, &h)) << "no header size";
    EXPECT_FALSE(BitmapSize("GIF89a" + std::string(30, '\0'), &w, &h));
}

// A fixed seed makes each round reproducible. After every read, the box folder may hold only the
// two archives this test writes.
TEST(TemplateArchive, RandomDamageNeverCrashesOrWritesElsewhere) {
    TestHome home;
    const std::string box = home.path("box/");
    ::mkdir(box.c_str(), 0700);
    const std::string good = box + "good.mvrt";
    const std::string damagedFile = box + "damaged.mvrt";
    ASSERT_TRUE(MakeTemplate(good, kGoodIni));
    const std::string bytes = *ReadWholeFile(good);
    std::mt19937 random(20261214);
    const std::set<std::string> allowed = {"good.mvrt", "damaged.mvrt"};
    int loaded = 0;
    for (int round = 0; round < 400; ++round) {
        std::string damaged = bytes;
        if (round % 5 == 0) {
            // Every fifth round truncates the file at a random length, which can be 0. The other
            // rounds overwrite 1 to 8 random bytes.
            damaged.resize(random() % damaged.size());
        } else {
            const int flips = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < flips; ++i)
                damaged[random() % damaged.size()] = static_cast<char>(random() & 255);
        }
        ASSERT_TRUE(WriteWholeFile(damagedFile, damaged));
        // A failed read is acceptable here. Only successful reads are counted.
        if (ReadTemplate(QString::fromStdString(damagedFile)))
            ++loaded;
        for (const std::string& name : Tree(box))
            ASSERT_TRUE(allowed.count(name)) << "round " << round << " wrote " << name;
    }
    // Damage in the picture or in unused bytes leaves a usable template.
    EXPECT_GT(loaded, 0);
}

// The archive starts with a readme and an old lower-case template.ini. Adding must keep the readme
// first, replace the old INI under the name Template.ini with the new content, and append the
// picture.
TEST(TemplateArchive, AddingKeepsOtherEntriesAndReplacesTheTemplate) {
    TestHome home;
    const std::string archive = home.path("Sony PSP.mvrt");
    ASSERT_TRUE(MakeZip(archive, {{"readme.txt", "keep me"}, {"template.ini", "old"}}));
    ASSERT_TRUE(WriteWholeFile(home.path("Template.ini"), kGoodIni));
    ASSERT_TRUE(WriteWholeFile(home.path("Template.bmp"), SmallBitmap()));
    const Status added =
        AddToArchive(archive, {home.path("Template.ini"), home.path("Template.bmp")}, false);
    ASSERT_TRUE(added) << added.error();
    const ZipEntries entries = ReadZip(archive);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"readme.txt", "keep me"}));
    EXPECT_EQ(entries[1], (std::pair<std::string, std::string>{"Template.ini", kGoodIni}));
    EXPECT_EQ(entries[2].first, "Template.bmp");

    // A file that is not an archive is replaced only when asked to.
    const std::string other = home.path("notes.mvrt");
    // Without the replace flag, a file that is not an archive makes the call fail and stays
    // unchanged. With the flag, it becomes an archive holding only the added entry.
    ASSERT_TRUE(WriteWholeFile(other, "not a zip"));
    EXPECT_FALSE(AddToArchive(other, {home.path("Template.ini")}, false));
    EXPECT_EQ(*ReadWholeFile(other), "not a zip");
    const Status replaced = AddToArchive(other, {home.path("Template.ini")}, true);
    EXPECT_TRUE(replaced) << replaced.error();
    EXPECT_EQ(ReadZip(other).size(), 1u);
}
