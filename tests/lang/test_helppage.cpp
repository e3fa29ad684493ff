// The help page conversion, the read-me version mark and the choices a
// language pick makes in the help window.
#include "app/lang/helppage.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Words the converter puts into the page, in the order HelpTexts takes them: title, tip heading,
// warning heading, back-to-top text and index heading.
const HelpTexts kTexts{"Movarin help", "TIP", "WARNING", "Go back to the top of the page",
                       "Help index"};
// Opening of every converted page up to the start of the index. Anchor 0 here is the target of
// each back-to-top link.
const QString kHeader = "<HTML><TITLE>Movarin help</TITLE><BODY><A name=0></A><CENTER><H2>Help "
                        "index</H2></CENTER><BLOCKQUOTE>";
const QString kIndexEnd = "</BLOCKQUOTE><BR><BR><BR><BR><BR><HR><BR><BR><BR><BR><BR><BR>";
const QString kBoxEnd = "<BR></TD></TR></TABLE></CENTER>";

// Block that opens chapter j: a link back to anchor 0, anchor j, the numbered heading and the
// capture j.bmp. For example, TitleLine(2, "B") gives name=2 and the heading "2 - B".
QString TitleLine(int j, const QString& title) {
    const QString n = QString::number(j);
    return "<A href=Help.htm#0><IMG SRC=gohome.gif> Go back to the top of the page <IMG "
           "SRC=gohome.gif></A><BR><BR><BR><BR><BR><BR><HR><BR><BR><A name=" +
           n + "></A><H2><B>" + n + " - " + title +
           "</B></H2><BR><BR><CENTER><IMG border=2 src=" + n + ".bmp></CENTER><BR><BR>";
}

} // namespace

TEST(HelpPage, ConversionCases) {
    struct Case {
        const char* what;
        QStringList source;
        QStringList index; // between the header and the index end
        // Lines that follow the index end.
        QStringList page;
    } cases[] = {
        {"two chapters and an item",
         {"<TITRE1>Input file</TITRE1>", "<PUCE1> File to encode : If you want ...",
          "<TITRE1>Output file</TITRE1>"},
         {"</BLOCKQUOTE><H4><B><A href=Help.htm#1>1 - Input file</A></B></H4><BLOCKQUOTE>",
          "<A href=Help.htm#1_1> File to encode </A><BR>",
          "</BLOCKQUOTE><H4><B><A href=Help.htm#2>2 - Output file</A></B></H4><BLOCKQUOTE>"},
         {TitleLine(1, "Input file"),
          "<A name=1_1></A><H4><IMG SRC=puce1.gif><B> File to encode : </B></H4> If you want "
          "...<BR>",
          TitleLine(2, "Output file")}},
        {"items count per chapter, tags without case, a question and an exclamation",
         {"<titre1>A</Titre1>", "<puce1> Why ? Because: it is", "<PUCE1> Stop ! now",
          "<TITRE1>B</TITRE1>", "<PUCE1> Next"},
         {"</BLOCKQUOTE><H4><B><A href=Help.htm#1>1 - A</A></B></H4><BLOCKQUOTE>",
          "<A href=Help.htm#1_1> Why </A><BR>", "<A href=Help.htm#1_2> Stop </A><BR>",
          "</BLOCKQUOTE><H4><B><A href=Help.htm#2>2 - B</A></B></H4><BLOCKQUOTE>",
          "<A href=Help.htm#2_1> Next<BR></A><BR>"},
         {TitleLine(1, "A"),
          "<A name=1_1></A><H4><IMG SRC=puce1.gif><B> Why ? </B></H4> Because: </B></H4> it "
          "is<BR>",
          "<A name=1_2></A><H4><IMG SRC=puce1.gif><B> Stop ! </B></H4> now<BR>", TitleLine(2, "B"),
          "<A name=2_1></A><H4><IMG SRC=puce1.gif><B> Next<BR>"}},
        {"pictures, tip and warning boxes, plain lines",
         {"See <IMAGE>4_1</IMAGE> and <image>Form12</image>", "<ASTUCE>Drop it</ASTUCE>",
          "<AVERT>Careful</AVERT>", "plain"},
         {},
         {"See <IMG SRC=4_1.bmp> and <IMG SRC=Form12.bmp><BR>",
          "<CENTER><TABLE border=2 bordercolor=#FFFFFF bgcolor=\"#FFFFFF\"><TR><TD "
          "bordercolor=\"#000000\" bgcolor=\"#AACCFF\" border=2><CENTER><H3><IMG SRC=astuce.gif> "
          "TIP !</H3></CENTER>Drop it" +
              kBoxEnd + "<BR>",
          "<CENTER><TABLE border=2 bordercolor=#FFFFFF bgcolor=\"#FFFFFF\"><TR><TD "
          "bordercolor=\"#000000\" bgcolor=\"#FFBBDD\" border=2><CENTER><H3><IMG "
          "SRC=attention.gif> WARNING !</H3></CENTER>Careful" +
              kBoxEnd + "<BR>",
          "plain<BR>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case without chapters has an empty index, so the header is followed directly by the
        // index end.
        const QStringList expected =
            QStringList{kHeader} + c.index + QStringList{kIndexEnd} + c.page;
        const QStringList page = ConvertHelp(c.source, kTexts);
        // Sizes are compared first so that a mismatch prints the whole output. Lines are then
        // compared one by one.
        ASSERT_EQ(page.size(), expected.size()) << page.join('\n').toStdString();
        for (int i = 0; i < page.size(); ++i)
            EXPECT_EQ(page[i].toStdString(), expected[i].toStdString()) << "line " << i;
    }
}

// The carried help sources make pages whose pictures are the captures or
// carried pictures and whose index links all land on an anchor.
TEST(HelpPage, CarriedSourcesGivePagesWhoseLinksResolve) {
    // Allowed names are lowercase: each capture name with .bmp, plus the fixed .gif pictures.
    // Found names are lowered before lookup, so a difference in case alone does not fail.
    QSet<QString> pictures;
    for (const QString& name : HelpCaptureNames())
        pictures.insert(name.toLower() + ".bmp");
    for (const char* gif : {"mvr", "puce1", "puce2", "puce3", "puce4", "puce5", "gohome", "astuce",
                            "attention", "smiley", "deinterlace"})
        pictures.insert(QString(gif) + ".gif");
    for (const char* source : {"MVR.txt", "MVRen.txt"}) {
        SCOPED_TRACE(source);
        // Each help source is read from the source tree through the build's source-directory
        // macro.
        QFile file(QString(MOVARIN_SOURCE_DIR) + "/app/resources/help/" + source);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const QString page = ConvertHelp(text.split('\n'), kTexts).join('\n');

        static const QRegularExpression image("<IMG [^>]*src=([^ >]+)",
                                              QRegularExpression::CaseInsensitiveOption);
        int images = 0;
        for (const auto& m : image.globalMatch(page)) {
            EXPECT_TRUE(pictures.contains(m.captured(1).toLower())) << m.captured(1).toStdString();
            ++images;
        }
        EXPECT_GT(images, 20);
        // Chapters show the capture of their number: 1 to 8 exist.
        EXPECT_FALSE(page.contains("src=9.bmp></CENTER>"));

        // Every index link target must be one of the anchors collected from the same page, and
        // more than 20 links must be found.
        static const QRegularExpression link("href=Help\\.htm#([0-9_]+)>");
        static const QRegularExpression anchor("<A name=([0-9_]+)>");
        QSet<QString> anchors;
        for (const auto& m : anchor.globalMatch(page))
            anchors.insert(m.captured(1));
        int links = 0;
        for (const auto& m : link.globalMatch(page)) {
            EXPECT_TRUE(anchors.contains(m.captured(1))) << m.captured(1).toStdString();
            ++links;
        }
        EXPECT_GT(links, 20);
    }
}

TEST(HelpPage, VersionMarkOnlyInTheFirstElevenLines) {
    QStringList lines;
    // Thirteen lines, each with two marks. Only the first eleven, indices 0 to 10, get both
    // replaced; indices 11 and 12 keep theirs.
    for (int i = 1; i <= 13; ++i)
        lines << QString("line %1 ##VERSION## ##VERSION##").arg(i);
    const QStringList out = ReplaceVersion(lines.join('\n'), "0.4.5").split('\n');
    ASSERT_EQ(out.size(), 13);
    EXPECT_EQ(out[0], "line 1 0.4.5 0.4.5");
    EXPECT_EQ(out[10], "line 11 0.4.5 0.4.5");
    EXPECT_EQ(out[11], "line 12 ##VERSION## ##VERSION##");
    // A single line without a newline is replaced as well.
    EXPECT_EQ(ReplaceVersion("##VERSION##", "0.4.5"), "0.4.5");
}

TEST(HelpPage, WhatALanguageChooses) {
    struct Case {
        const char* code;
        const char* codePage;
        const char* readme;
        const char* help;
    } cases[] = {
        {"cz", "cp1250", "readme_en", "MVRen.txt"},
        {"sr", "cp1250", "readme_en", "MVRen.txt"},
        {"ru", "cp1251", "readme_en", "MVRen.txt"},
        {"ko", "cp949", "readme_en", "MVRen.txt"},
        {"th", "cp874", "readme_en", "MVRen.txt"},
        {"tr", "cp1254", "readme_en", "MVRen.txt"},
        {"fr", "latin1", "readme_fr", "MVR.txt"},
        {"it", "latin1", "readme_it", "MVRen.txt"},
        {"pt_br", "latin1", "readme_pt_br", "MVRen.txt"},
        {"pt", "latin1", "readme_en", "MVRen.txt"},
        {"he", "latin1", "readme_en", "MVRen.txt"},
        {"test", "latin1", "readme_en", "MVRen.txt"},
    };
    // All three choices are checked together for each code. pt, he and test share latin1 with the
    // English read-me and help, and only fr gets the MVR.txt help.
    for (const Case& c : cases) {
        EXPECT_EQ(CodePageForLanguage(c.code), c.codePage) << c.code;
        EXPECT_EQ(ReadmeResource(c.code), c.readme) << c.code;
        EXPECT_EQ(HelpSourceFile(c.code), c.help) << c.code;
    }
}

TEST(HelpPage, DeviceLinkFollowsTheLanguage) {
    const QString english = "Download \"TCPMP\", the recommended player for your PDA";
    const QString french =
        QString::fromUtf8("Téléchargez \"TCPMP\", pour lire les DivX sur votre PDA");
    EXPECT_EQ(TranslateDeviceLink(english, "fr"), french);
    EXPECT_EQ(TranslateDeviceLink(french, "en"), english);
    // A code other than fr gives back the English caption, even when starting from the French one.
    EXPECT_EQ(TranslateDeviceLink(TranslateDeviceLink(english, "fr"), "de"), english);
    // The E800 wording becomes an invitation in French, and that opens the
    // community site; the TCPMP caption opens the player's page.
    const QString e800 =
        TranslateDeviceLink("Download \"TCPMP\", the recommended player for your E800", "fr");
    EXPECT_FALSE(e800.contains("TCPMP"));
    EXPECT_EQ(DeviceLinkAddress(e800, "fr"), E800Address());
    EXPECT_TRUE(DeviceLinkAddress(english, "en").contains("tcpmp"));
    // The website caption has no address, which is why clicking it opens nothing.
    EXPECT_EQ(DeviceLinkAddress("Visit iRiver Website !", "en"), "");
    // pt_br gets =BR at the end of the product link, while ja is expected to get =EN.
    EXPECT_TRUE(ProductAddress("pt_br").endsWith("=BR"));
    EXPECT_TRUE(ProductAddress("ja").endsWith("=EN"));
}
