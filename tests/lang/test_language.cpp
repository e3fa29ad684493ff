/*
 * Tests the language module: the carried English file against the keys the program reads and the
 * lookups in its sources, fallbacks for missing keys, how files with different line ends, quotes,
 * case and bytes are read, which window each text is sent to, and the resolution texts. Loading a
 * file changes one current language that LangText, LangCaption, LangHint and CurrentLanguage all
 * read, so the fixture loads the built-in English before each test and again after it. Tests that
 * call LoadLanguage write their files into a TestHome first; tests that build their own
 * LanguagePack with parse leave the current language alone.
 */
#include "app/devices/catalogue.h"
#include "app/lang/language.h"
#include "common/fileio.h"
#include "common/inifile.h"
#include "tests/support/testenv.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The copy in the source tree; the first test requires the built-in resource ":/lang/en.ini" to be
// byte-for-byte the same.
const std::string kEnglishFile = std::string(MOVARIN_SOURCE_DIR) + "/app/resources/lang/en.ini";

// Every key the program reads from a language file, section by section.
const std::vector<std::pair<std::string, std::vector<std::string>>> kRequiredKeys = {
    {"Form1",
     {"Label1.Caption",
      "Label2.Caption",
      "Label3.Caption",
      "Label4.Caption",
      "Label6.Caption",
      "Label7.Caption",
      "Label10.Caption",
      "Label12.Caption",
      "Label16.Caption",
      "Label17.Caption",
      "Label19.Caption",
      "Label22.Caption",
      "Label24.Caption",
      "Label28.Caption",
      "Button1.Caption",
      "Button1.Hint",
      "dxButton1.Caption",
      "dxButton1.Hint",
      "dxButton2.Caption",
      "dxButton2.Hint",
      "dxButton3.Caption",
      "dxButton3.Hint",
      "dxButton4.Caption",
      "dxButton4.Hint",
      "dxButton5.Caption",
      "dxButton5.Hint",
      "dxButton6.Caption",
      "dxButton6.Hint",
      "dxButton7.Caption",
      "dxButton7.Hint",
      "dxButton8.Caption",
      "dxButton8.Hint",
      "dxButton9.Caption",
      "dxButton9.Hint",
      "dxButton10.Caption",
      "dxButton10.Hint",
      "dxButton11.Caption",
      "dxButton11.Hint",
      "dxButton12.Caption",
      "dxButton12.Hint",
      "dxButton13.Caption",
      "dxButton13.Hint",
      "dxButton14.Caption",
      "dxButton14.Hint",
      "dxButton15.Caption",
      "dxButton15.Hint",
      "dxButton16.Caption",
      "dxButton16.Hint",
      "dxButton17.Caption",
      "dxButton17.Hint",
      "dxButton19.Caption",
      "dxButton19.Hint",
      "dxButton20.Caption",
      "dxButton20.Hint",
      "dxButton21.Caption",
      "dxButton21.Hint",
      "dxButton18.Caption",
      "dxButton18.Hint",
      "dxButton23.Caption",
      "dxButton23.Hint",
      "dxCheckbox1.Caption",
      "dxCheckbox1.Hint",
      "dxCheckbox2.Caption",
      "dxCheckbox2.Hint",
      "dxCheckbox3.Caption",
      "dxCheckbox3.Hint",
      "dxCheckbox6.Caption",
      "dxCheckbox6.Hint",
      "dxCheckbox7.Caption",
      "dxCheckbox7.Hint",
      "dxCheckbox8.Caption",
      "dxCheckbox8.Hint",
      "dxCheckbox9.Caption",
      "dxCheckbox9.Hint",
      "dxCheckbox10.Caption",
      "dxCheckbox10.Hint",
      "dxCheckbox12.Caption",
      "dxCheckbox12.Hint",
      "sCheckbox1.Caption",
      "sCheckbox1.Hint",
      "sCheckbox2.Caption",
      "sCheckbox2.Hint",
      "sCheckbox3.Caption",
      "sCheckbox3.Hint",
      "SaveDialog1.Title",
      "OpenDialog2.Filter",
      "OpenDialog2.Title",
      "SaveDialog2.FileName",
      "SaveDialog2.Filter",
      "SaveDialog2.Title",
      "OpenDialog3.Filter",
      "OpenDialog3.Title",
      "OpenDialog5.Title",
      "Lang_Finalsize",
      "Lang_ExtractSources",
      "Lang_EmptyField",
      "Lang_ExistingFile",
      "Lang_notEnoughFreeSpace",
      "Lang_FreeSpace",
      "Lang_NeededSpace",
      "Lang_VideoSize",
      "Lang_RemainingTask",
      "Lang_DeviceType",
      "Lang_Dimensions",
      "Lang_MaximumResolution",
      "Lang_MediumResolution",
      "Lang_HighResolution",
      "Lang_VeryHighResolution",
      "Lang_MediumResolution_Hint",
      "Lang_HighResolution_Hint",
      "Lang_VeryHighResolution_Hint"}},
    {"Form2",
     {"Caption", "Label3.Caption", "Button1.Caption", "Button1.Hint", "dxCheckbox3.Hint",
      "dxCheckbox3.Caption", "Label1.Caption", "Lang_NormalPriority", "Lang_HighPriority",
      "Lang_HighestPriority", "Lang_EncodingInProgress", "Lang_RemainingTime", "Lang_Speed",
      "Lang_Size", "Lang_WhichFileIsEncoded", "futureImage16.Hint"}},
    {"Form3",
     {"Caption", "dxButton1.Caption", "dxButton1.Hint", "dxButton3.Caption", "dxButton3.Hint",
      "dxButton4.Caption", "dxButton4.Hint", "Lang_VideoSize", "dxCheckbox1.Caption",
      "dxCheckbox1.Hint"}},
    {"Form4",
     {"Lang_DeleteVideoBeforeMark", "Lang_MarkBegining", "Lang_MarkEnding",
      "Lang_DeleteVideoAfterMark", "Lang_CuttingVideo", "Lang_SelectionFailed"}},
    {"Form5",
     {"Label27.Caption", "Label1.Caption", "dxButton1.Caption", "dxButton1.Hint",
      "dxButton2.Caption", "dxButton2.Hint", "dxButton3.Hint", "Caption"}},
    {"Form6",
     {"Caption",
      "LabelURL5.Caption",
      "Label4.Caption",
      "Label12.Caption",
      "dxButton1.Caption",
      "dxButton1.Hint",
      "dxButton3.Caption",
      "dxButton3.Hint",
      "dxButton4.Caption",
      "dxButton4.Hint",
      "dxButton5.Caption",
      "dxButton5.Hint",
      "dxButton2.Hint",
      "LabelURL1.Caption",
      "Label11.Caption",
      "OperationDoneSuccessfully",
      "EncodeWithMVRX",
      "PlayWithMVRX",
      "OpenDialog5.Filter",
      "OpenDialog5.Title",
      "dxButton15.Caption",
      "dxButton15.Hint",
      "Help_title",
      "Help_astuce",
      "Help_attention",
      "Help_retoursommaire",
      "Help_Sommaire"}},
    {"Form7", {"Caption",           "dxButton15.Caption",
               "dxButton15.Hint",   "dxButton5.Caption",
               "dxButton5.Hint",    "GroupBox1.Caption",
               "GroupBox2.Caption", "GroupBox3.Caption",
               "Label1.Caption",    "Label2.Caption",
               "Label3.Caption",    "Label4.Caption",
               "Label5.Caption",    "Label6.Caption",
               "Label7.Caption",    "Label9.Caption",
               "Label10.Caption",   "Label11.Caption",
               "Label13.Caption",   "Label25.Caption",
               "Lang_AudioCodec",   "Lang_VideoCodec",
               "Lang_VBR",          "Lang_FPS",
               "Lang_Height",       "Lang_Width",
               "Lang_Bitrate",      "Lang_PPS",
               "Lang_KO",           "Lang_OK",
               "Lang_BOF",          "Lang_FAILED",
               "Lang_DivideBy16",   "dxButton13.Caption",
               "dxButton13.Hint"}},
    {"Form8",
     {"Lang_EncodingFinished", "dxButton17.Caption", "dxButton5.Caption", "dxButton5.Hint"}},
    {"Form11", {"dxCheckbox5.Caption", "dxCheckbox5.Hint", "Caption", "LabelURL1.Caption"}},
};

// An unreadable file gives an empty array, which the callers' checks catch.
QByteArray ReadAll(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test starts from English texts and leaves them current.
class Language : public ::testing::Test {
protected:
    // ASSERT stops the test if the built-in English cannot be loaded, since every expectation
    // depends on it.
    void SetUp() override { ASSERT_TRUE(LoadLanguage(":/lang/en.ini")); }
    // Restores English, because the current language outlives the test and later tests expect
    // English.
    void TearDown() override { LoadLanguage(":/lang/en.ini"); }

    // Writes a language file into the test home and returns its name.
    QString WriteLanguage(const std::string& name, const std::string& text) {
        // EXPECT rather than ASSERT, because an ASSERT cannot return from a function with a value;
        // the caller's LoadLanguage then fails if the write failed.
        const std::string file = home_.path(name);
        EXPECT_TRUE(WriteWholeFile(file, text));
        return QString::fromStdString(file);
    }

    TestHome home_;
};

} // namespace

TEST_F(Language, TheCarriedEnglishFileHoldsEveryKeyWithCrLfLineEnds) {
    const QByteArray bytes = ReadAll(QString::fromStdString(kEnglishFile));
    ASSERT_FALSE(bytes.isEmpty()) << kEnglishFile;
    EXPECT_EQ(ReadAll(":/lang/en.ini"), bytes) << "the built-in copy differs from the file";
    // The file must end with CR LF. The two counts below then require every '\n' to follow a '\r'
    // and every '\r' to precede a '\n': "a\r\nb\n" gives 1 against 2 and fails.
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n')) << "a line ends without CR LF";
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\r')) << "a lone CR";

    IniFile ini(kEnglishFile);
    std::set<std::string> required;
    for (const auto& [section, names] : kRequiredKeys)
        for (const std::string& key : names) {
            // Gathered as "section/key" so the second loop can tell required keys from extra ones.
            required.insert(section + "/" + key);
            ASSERT_TRUE(ini.hasKey(section, key)) << "[" << section << "] " << key;
            // Only the source-export label is meant to show no caption.
            if (!(section == "Form1" && key == "Label6.Caption")) {
                EXPECT_FALSE(ini.readString(section, key).empty()) << "[" << section << "] " << key;
            }
            // The built-in English pack must also know the key, not just the file on disk.
            EXPECT_TRUE(EnglishLanguage().contains(QString::fromStdString(section),
                                                   QString::fromStdString(key)))
                << "not read: [" << section << "] " << key;
        }
    // Nothing else but further message texts, which the sources name.
    for (const std::string& section : ini.sections())
        for (const std::string& key : ini.keys(section))
            EXPECT_TRUE(required.count(section + "/" + key) || key.rfind("Lang_", 0) == 0)
                << "[" << section << "] " << key << " is never read";
}

TEST_F(Language, EveryTextTheProgramAsksForIsInTheEnglishFile) {
    // LangText("key", ...), LangCaption("Window", "Control"...), LangHint(...)
    const QRegularExpression textCall(R"(\bLangText\(\s*"([^"]+)\")");
    // Captures Caption or Hint, the window and the control; the control may be "", meaning the
    // window itself.
    const QRegularExpression controlCall(R"(\bLang(Caption|Hint)\(\s*"([^"]+)\"\s*,\s*"([^"]*)\")");
    int calls = 0;
    // Every .cpp and .h file under app, including its subfolders, is scanned as UTF-8 text.
    QDirIterator files(QString(MOVARIN_SOURCE_DIR) + "/app", {"*.cpp", "*.h"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString source = QString::fromUtf8(ReadAll(file));
        for (auto m = textCall.globalMatch(source); m.hasNext();) {
            const QString key = m.next().captured(1);
            ++calls;
            // "Form1/dxButton3.Caption" splits at the slash into section "Form1" and key
            // "dxButton3.Caption"; a key without a slash is looked up by text name.
            const int slash = key.indexOf('/');
            const bool known = slash >= 0
                                   ? EnglishLanguage().contains(key.left(slash), key.mid(slash + 1))
                                   : EnglishLanguage().hasText(key);
            EXPECT_TRUE(known) << key.toStdString() << " used in " << file.toStdString();
        }
        for (auto m = controlCall.globalMatch(source); m.hasNext();) {
            const auto match = m.next();
            ++calls;
            const LangProperty property =
                match.captured(1) == "Caption" ? LangProperty::Caption : LangProperty::Hint;
            // assigned with a null last argument only asks whether the English pack gives that
            // window and control a text of that kind.
            EXPECT_TRUE(
                EnglishLanguage().assigned(match.captured(2), match.captured(3), property, nullptr))
                << match.captured(0).toStdString() << " in " << file.toStdString();
        }
    }
    // Zero matches means the regexes or the folder no longer fit the sources, and the loops would
    // pass without checking anything.
    EXPECT_GT(calls, 0) << "no text lookups found: the scan looks in the wrong place";
}

TEST_F(Language, EnglishTextsShowFromTheStart) {
    EXPECT_EQ(LangText("Lang_RemainingTask", "x"),
              "Last time, a task didn't reach its end. Do you want to reload it ?");
    EXPECT_EQ(LangText("Lang_EmptyField", "x"), "A needed field is empty !");
    EXPECT_EQ(LangText("Lang_DeviceType", "x"), "Select Your Target Device Below : ");
    EXPECT_EQ(LangText("Lang_ChooseSubtitles", "x"), "Select a subtitle file");
    EXPECT_EQ(LangText("Lang_ResizeVideo", "x"), "Resize the video");
    EXPECT_EQ(LangText("Lang_VideoSize", "x"), "Video size");
    EXPECT_EQ(LangText("Form1/dxButton3.Caption", "x"), "Add to the list");
    EXPECT_EQ(LangText("Form1/Label28.Caption", "x"), "Orientation : ");
    // The control is named "sCheckBox2" while the key read is sCheckbox2.Caption, so control names
    // match without regard to case.
    EXPECT_EQ(LangCaption("Form1", "sCheckBox2"), "\"Live\" effect");
    EXPECT_EQ(LangText("Lang_ExistingFile", "x"),
              "The output file already exists.\nIf you continue, it will be overwritten...");
    // A key, section key or control the language lacks gives the caller's fallback.
    EXPECT_EQ(LangText("Lang_NoSuchText", "fallback"), "fallback");
    EXPECT_EQ(LangText("Form1/NoSuchKey.Caption", "fallback"), "fallback");
    EXPECT_EQ(LangCaption("Form1", "NoSuchControl", "fallback"), "fallback");
    EXPECT_EQ(EmptyDurationText(), "Duration : 00:00:00");
    // The device-type text ends in a blank and one more blank comes before the device name, giving
    // two blanks.
    EXPECT_EQ(DeviceTypeText("PDA"), "Select Your Target Device Below :  PDA");
}

TEST_F(Language, MissingKeysTakeTheirFallbackOrTheEnglishText) {
    const QString file =
        WriteLanguage("de.ini", "[Form1]\r\n"
                                "Button1.Hint=Videodatei wählen\r\n"
                                "dxCheckbox1.Hint=Zwei Durchgänge\r\n"
                                "Lang_DeviceType=Zielgerät :\r\n"
                                "Label6.Caption=\r\n"
                                "Lang_Finalsize=Endgröße\r\n"
                                "[Form5]\r\n"
                                "Label27.Caption=Tonspur wählen\r\n"
                                "[Form7]\r\n"
                                "dxButton5.Caption=Schließen\r\n"
                                "[Form9]\r\n"
                                "Lang_Old=from a window that no longer exists\r\n");
    ASSERT_TRUE(LoadLanguage(file));
    const LanguagePack& de = CurrentLanguage();
    // Read from the file, an empty value included.
    EXPECT_EQ(LangText("Lang_Finalsize", "x"), "Endgröße");
    // A key present with an empty value gives the empty text, not the fallback.
    EXPECT_EQ(LangText("Form1/Label6.Caption", "x"), "");
    // Fallbacks of their own, some built from texts read before.
    EXPECT_EQ(de.value("Form1", "dxCheckbox9.Hint"), "Very High Quality - Zwei Durchgänge");
    // Form5 has no caption in the file, so it takes Form5's Label27 text, and LangCaption with an
    // empty control reads the same value.
    EXPECT_EQ(de.value("Form5", "Caption"), "Tonspur wählen");
    EXPECT_EQ(LangCaption("Form5", ""), "Tonspur wählen");
    // Texts missing in one window are taken from related keys elsewhere: Form1's Button1 hint,
    // Form7's dxButton5 caption and Form1's device-type text.
    EXPECT_EQ(LangHint("Form5", "dxButton5"), "Videodatei wählen");
    EXPECT_EQ(LangCaption("Form8", "dxButton5"), "Schließen");
    EXPECT_EQ(LangCaption("Form11", ""), "Zielgerät :");
    // These keys are in the fallback table but not in the file, so their English texts appear.
    EXPECT_EQ(de.value("Form1", "Label24.Caption"), "Contrast :");
    EXPECT_EQ(de.value("Form6", "EncodeWithMVRX"), "Encode with Movarin");
    // No fallback of its own: the English text rather than nothing.
    EXPECT_EQ(LangText("Lang_EmptyField", "x"), "A needed field is empty !");
    EXPECT_EQ(LangCaption("Form2", "Button1"), "Stop");
    // Keys the program does not read stay available by name.
    EXPECT_EQ(LangText("Lang_Old", "x"), "from a window that no longer exists");
}

TEST_F(Language, WithoutEnglishAMissingKeyWithoutFallbackIsEmpty) {
    LanguagePack pack;
    // parse without the English pack: the result is a pack with only the file's keys and the
    // built-in fallbacks.
    pack.parse("[Form1]\nLang_FreeSpace=Espace libre\n");
    EXPECT_EQ(pack.value("Form1", "Lang_FreeSpace"), "Espace libre");
    // The key counts as present even without a value, and its value is empty because no English
    // text stands behind it.
    EXPECT_TRUE(pack.contains("Form1", "Lang_EmptyField"));
    EXPECT_EQ(pack.value("Form1", "Lang_EmptyField"), "");
    EXPECT_EQ(pack.value("Form6", "Help_astuce"), "TIP");
    // The fallback prefix is still added, followed by an empty dxCheckbox1.Hint.
    EXPECT_EQ(pack.value("Form1", "dxCheckbox9.Hint"), "Very High Quality - ");
}

TEST_F(Language, AMissingFileChangesNothing) {
    const QString file = WriteLanguage("fr.ini", "[Form1]\nLang_EmptyField=Un champ est vide !\n");
    ASSERT_TRUE(LoadLanguage(file));
    // A failed load returns false and leaves fr current, as the text below shows.
    EXPECT_FALSE(LoadLanguage(QString::fromStdString(home_.path("xx.ini"))));
    EXPECT_EQ(LangText("Lang_EmptyField", "x"), "Un champ est vide !");

    // The name is the directory, the code and ".ini". An empty code, ".." and any code with a
    // slash give "", so such a code cannot name a file outside the directory.
    EXPECT_EQ(LanguageFileName("/ws/", "pt_br"), "/ws/pt_br.ini");
    for (const char* code : {"", "..", "../../etc/passwd", "a/b"})
        EXPECT_EQ(LanguageFileName("/ws/", code), "") << code;
}

TEST_F(Language, CrLfLfAndCrFilesReadAlike) {
    const std::string lines[] = {"  [form1]", "  lang_emptyfield =  Champ vide  ",
                                 "Lang_DeviceType=\"Appareil : \"", "[Form7]",
                                 "Label4.Caption=Durée :"};
    // Each pass builds the same lines with CR LF, LF or CR endings; every one must read the same.
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        std::string text;
        for (const std::string& line : lines)
            text += line + end;
        LanguagePack pack;
        // Passing EnglishLanguage() supplies texts the file lacks, such as Form7's Label5.Caption.
        pack.parse(QByteArray::fromStdString(text), &EnglishLanguage());
        // Prints the line end so a failure shows which style broke.
        const auto shown = ::testing::PrintToString(end);
        // The header and key match in another case, and blanks around the key and value are
        // trimmed: "  lang_emptyfield =  Champ vide  " reads "Champ vide".
        EXPECT_EQ(pack.text("Lang_EmptyField"), "Champ vide") << shown;
        // Surrounding quotes are removed and the blanks inside them are kept.
        EXPECT_EQ(pack.text("Lang_DeviceType"), "Appareil : ") << shown;
        EXPECT_EQ(pack.value("Form7", "Label4.Caption"), "Durée :") << shown;
        EXPECT_EQ(pack.value("Form7", "Label5.Caption"), "FourCC :") << shown;
    }
}

TEST_F(Language, OnlyTwoTextsTurnTheMarkerIntoALineBreak) {
    const QString file =
        WriteLanguage("t.ini", "[Form1]\n"
                               "Lang_ExistingFile=The output file already exists.'#13'If you "
                               "continue, it will be overwritten...\n"
                               "Lang_EmptyField=one'#13'two\n"
                               "[Form4]\n"
                               "Lang_SelectionFailed=a'#13'b'#13'c\n");
    ASSERT_TRUE(LoadLanguage(file));
    // The test's name gives the rule: only Lang_ExistingFile and Lang_SelectionFailed turn '#13'
    // into a newline, every occurrence of it; Lang_EmptyField keeps the marker as literal text.
    EXPECT_EQ(LangText("Lang_ExistingFile", "x"),
              "The output file already exists.\nIf you continue, it will be overwritten...");
    EXPECT_EQ(LangText("Lang_SelectionFailed", "x"), "a\nb\nc");
    EXPECT_EQ(LangText("Lang_EmptyField", "x"), "one'#13'two");
}

TEST_F(Language, TextsGoToTheWindowsThatShowThem) {
    const QString file = WriteLanguage("t.ini", "[Form1]\n"
                                                "Lang_VideoSize=Main size\n"
                                                "OpenDialog1.Filter=ignored|*.x\n"
                                                "OpenDialog5.Filter=ignored|*.y\n"
                                                "OpenDialog5.Title=Sub title\n"
                                                "[Form3]\n"
                                                "Caption=Resize!\n"
                                                "Lang_VideoSize=Player size\n"
                                                "[Form4]\n"
                                                "Lang_MarkBegining=Start here\n"
                                                "[Form6]\n"
                                                "Label11.Caption=Font :\n"
                                                "OpenDialog5.Title=Font title\n"
                                                "dxButton15.Caption=More help\n"
                                                "[Form7]\n"
                                                "GroupBox2.Caption=Sound\n"
                                                "[Form8]\n"
                                                "dxButton17.Caption=Log\n"
                                                "[Form11]\n"
                                                "dxCheckbox5.Caption=Quiet\n");
    ASSERT_TRUE(LoadLanguage(file));
    // The same key in two sections goes to different windows: Form1's value is the plain lookup,
    // and Form12 reads Form3's.
    EXPECT_EQ(LangText("Lang_VideoSize", "x"), "Main size");
    EXPECT_EQ(CurrentLanguage().text("Lang_VideoSize", "Form12"), "Player size");
    EXPECT_EQ(LangText("Form3/Lang_VideoSize", "x"), "Player size");
    // Lang_ResizeVideo is taken from Form3's caption, and Form12 gets no caption assignment of its
    // own.
    EXPECT_EQ(LangText("Lang_ResizeVideo", "x"), "Resize!");
    EXPECT_FALSE(CurrentLanguage().assigned("Form12", "", LangProperty::Caption, nullptr));
    // Form12's dxButton2 caption and Lang_MarkBegining both come from Form4.
    EXPECT_EQ(LangCaption("Form12", "dxButton2"), "Start here");
    EXPECT_EQ(LangText("Lang_MarkBegining", "x"), "Start here");
    // Lang_ChooseSubtitles and the Form1 subtitle dialog title come from Form1's
    // OpenDialog5.Title; Form5's dialog takes Form6's.
    EXPECT_EQ(LangText("Lang_ChooseSubtitles", "x"), "Sub title");
    EXPECT_EQ(LangSetting("Form1", "OpenDialog5", LangProperty::Title), "Sub title");
    EXPECT_EQ(LangSetting("Form5", "OpenDialog5", LangProperty::Title), "Font title");
    // File filters ignore the file and stay at the program's constants.
    EXPECT_EQ(LangSetting("Form1", "OpenDialog1", LangProperty::Filter), kVideoFileFilter);
    EXPECT_EQ(LangSetting("Form1", "OpenDialog5", LangProperty::Filter), kSubtitleFileFilter);
    // Controls of one window are labelled from keys of another: Form5 from Form6, a Form6 link
    // from its dxButton15, Form7's sLabel2 from GroupBox2, and Form11's Label3 from dxCheckbox5.
    EXPECT_EQ(LangCaption("Form5", "Label11"), "Font :");
    EXPECT_EQ(LangCaption("Form6", "LabelURL6"), "More help");
    EXPECT_EQ(LangCaption("Form7", "sLabel2"), "Sound");
    // Form8's title and its dxButton17 both use the same caption.
    EXPECT_EQ(LangCaption("Form8", ""), "Log");
    EXPECT_EQ(LangCaption("Form8", "dxButton17"), "Log");
    EXPECT_EQ(LangCaption("Form11", "Label3"), "Quiet");

    // The main window's filters are set after its own texts, before the
    // progress window's.
    const auto& list = CurrentLanguage().assignments();
    // The last index of each kind is kept, except firstProgressWin, which keeps the first Form2
    // index; -1 means not found.
    int filter = -1, firstProgressWin = -1, lastMainWin = -1;
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].control == "OpenDialog1")
            filter = i;
        if (list[i].window == "Form2" && firstProgressWin < 0)
            firstProgressWin = i;
        if (list[i].window == "Form1" && list[i].control != "OpenDialog1" &&
            list[i].control != "OpenDialog5")
            lastMainWin = i;
    }
    // Requires the order last Form1 text, then the Form1 filter, then the first Form2 text.
    EXPECT_LT(lastMainWin, filter);
    EXPECT_LT(filter, firstProgressWin);
}

// The texts the main window shows for a resolution choice (its labels are
// set from ResolutionTextsFor): "Archos" in the hint becomes the short name,
// and a template's "Encoded" reads as "the device".
TEST_F(Language, TheResolutionHintNamesTheDevice) {
    // Each case gives a screen index and a short name, and the label and hint the English texts
    // must yield for them.
    const struct {
        int screen;
        const char* shortName;
        const char* text;
        const char* hint;
    } cases[] = {
        {0, "Smartphone", "Maximum resolution : Medium",
         "(for viewing movies on the Smartphone screen)"},
        {0, "Archos", "Maximum resolution : Medium", "(for viewing movies on the Archos screen)"},
        {0, "iRiver", "Maximum resolution : Medium", "(for viewing movies on the iRiver screen)"},
        {7, "Encoded", "Maximum resolution : Medium", "(for viewing movies on the device screen)"},
        {1, "iRiver", "Maximum resolution : High",
         "(for viewing movies on the TV or the computer screen)"},
        {2, "Archos", "Maximum resolution : Very high",
         "(for viewing movies on a high resolution screen - not recommended)"},
    };
    for (const auto& c : cases) {
        // The label depends only on the screen index; the hint puts the short name in place of the
        // device word.
        const ResolutionTexts texts = ResolutionTextsFor(c.screen, c.shortName);
        EXPECT_EQ(texts.label, c.text) << c.screen;
        EXPECT_EQ(texts.hint, c.hint) << c.shortName;
    }
    // Any case of "Archos" and of "Encoded"; "l'Encoded" reads "l'appareil".
    const QString file = WriteLanguage(
        "fr.ini", "[Form1]\nLang_MediumResolution_Hint=(pour voir les films sur l'ARCHOS)\n"
                  "Lang_HighResolution_Hint=(sur ARCHOS et encoded)\n");
    ASSERT_TRUE(LoadLanguage(file));
    // The device word, in any case, becomes the short name, and "Encoded" after "l'" becomes
    // "l'appareil".
    EXPECT_EQ(ResolutionTextsFor(0, "Archos").hint, "(pour voir les films sur l'Archos)");
    EXPECT_EQ(ResolutionTextsFor(0, "Encoded").hint, "(pour voir les films sur l'appareil)");
    // Any other short name goes in after "l'" unchanged.
    EXPECT_EQ(ResolutionTextsFor(0, "PocketPC").hint, "(pour voir les films sur l'PocketPC)");
    // Traced through this case, both the device word and "encoded" in the high-resolution hint
    // come out as "PMP" when the short name is "Encoded".
    EXPECT_EQ(ResolutionTextsFor(1, "Encoded").hint, "(sur PMP et PMP)");
}

TEST_F(Language, ASingleByteFileKeepsItsLetters) {
    LanguagePack pack;
    // The file holds a byte that is not valid UTF-8; the expectation shows the text is still read
    // with its accented letter.
    pack.parse(QByteArray("[Form1]\nLang_EmptyField=Un champ n\xe9"
                          "cessaire est vide !\n"));
    EXPECT_EQ(pack.text("Lang_EmptyField"), QString::fromUtf8("Un champ nécessaire est vide !"));
}
