/*
 * Helpers behind the help window. They build the HTML help page from the carried tagged source and
 * choose the files, code pages and web addresses that depend on the language. ConvertHelp walks
 * the source once, keeping a chapter counter and an item counter. It fills an index list and a
 * page list and returns them joined, index first. Tag matching and replacement ignore case
 * throughout, through the small Replace helpers. Language codes are compared exactly, and any code
 * not listed falls back to the English or default choice.
 */
#include "helppage.h"

#include "app/frame/qtstrings.h"
#include "app/lang/language.h"
#include "app/options/optionrules.h"
#include "common/words.h"

namespace {

// Replaces every occurrence, ignoring case. The text is taken by value, so the caller's string is
// left untouched.
QString Replace(QString text, const QString& from, const QString& to) {
    return text.replace(from, to, Qt::CaseInsensitive);
}

// Replaces only the first case-insensitive match. With no match the text comes back unchanged.
QString ReplaceFirst(QString text, const QString& from, const QString& to) {
    const qsizetype at = text.indexOf(from, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, from.size(), to);
    return text;
}

bool Contains(const QString& text, const QString& tag) {
    return text.contains(tag, Qt::CaseInsensitive);
}

// First word by delimiter, by the word rules of the whole program.
QString FirstWord(const QString& text, char delimiter) {
    return Q(ExtractWord(S(text), 1, delimiter));
}

// Opens a one-cell bordered table that frames a tip or warning box. The heading gets " !"
// appended, so a heading "TIP" renders as "TIP !". kBoxClosing closes the same nested tags.
QString BoxOpening(const QString& cellColour, const QString& picture, const QString& heading) {
    return "<CENTER><TABLE border=2 bordercolor=#FFFFFF bgcolor=\"#FFFFFF\"><TR><TD "
           "bordercolor=\"#000000\" bgcolor=\"" +
           cellColour + "\" border=2><CENTER><H3><IMG SRC=" + picture + "> " + heading +
           " !</H3></CENTER>";
}

const char* const kBoxClosing = "<BR></TD></TR></TABLE></CENTER>";

// TranslateDeviceLink turns this French caption into the invitation below. The comparison is
// exact, so any other wording is left as it is.
const char* const kE800French = "Téléchargez \"TCPMP\", pour lire les DivX sur votre E800";
const char* const kE800Invitation =
    "Venez découvrir la communauté du Toshiba E800 et ses astuces vidéo";

} // namespace

HelpTexts CurrentHelpTexts() {
    return {LangText("Help_title", "Movarin help"), LangText("Help_astuce", "TIP"),
            LangText("Help_attention", "WARNING"),
            LangText("Help_retoursommaire", "Go back to the top of the page"),
            LangText("Help_Sommaire", "Help index")};
}

// Only "fr" has its own source. Every other code, including an empty one, reads the English file.
QString HelpSourceFile(const QString& langue) {
    return langue == "fr" ? "MVR.txt" : "MVRen.txt";
}

// j counts chapters, and k counts the items of the current chapter, going back to zero at each
// chapter. For example, the second <PUCE1> after the third <TITRE1> gets the anchor "3_2".
QStringList ConvertHelp(const QStringList& source, const HelpTexts& texts) {
    QStringList index;
    index << "<HTML><TITLE>" + texts.title + "</TITLE><BODY><A name=0></A><CENTER><H2>" +
                 texts.index + "</H2></CENTER><BLOCKQUOTE>";
    QStringList page;
    int j = 0;
    int k = 0;
    for (const QString& line : source) {
        // <BR> is added to every line before any tag is checked. This is why the index replacement
        // below looks for "</TITRE1><BR>" as one string.
        QString t = line + "<BR>";
        // chapter is computed before the increment, yet it equals the number of the chapter this
        // <TITRE1> opens: 1 for the first one. It therefore matches the anchor that is later built
        // from j.
        const QString chapter = QString::number(j + 1);
        if (Contains(t, "<TITRE1>")) {
            ++j;
            k = 0;
            // The index entry links to the chapter's anchor. The closing tag ends the link and
            // reopens a blockquote that holds that chapter's item entries.
            index << Replace(
                Replace(t, "<TITRE1>",
                        "</BLOCKQUOTE><H4><B><A href=Help.htm#" + chapter + ">" + chapter + " - "),
                "</TITRE1><BR>", "</A></B></H4><BLOCKQUOTE>");
        }
        // item is built from k+1 before k is incremented, so it names the item this <PUCE1> opens.
        const QString item = QString::number(j) + "_" + QString::number(k + 1);
        if (Contains(t, "<PUCE1>")) {
            ++k;
            // The index entry is cut at the first '?', then at '!', then at ':'. For example,
            // "<PUCE1>How to cut: drag" becomes "<PUCE1>How to cut".
            QString entry = FirstWord(FirstWord(FirstWord(t, '?'), '!'), ':');
            index << Replace(entry, "<PUCE1>", "<A href=Help.htm#" + item + ">") + "</A><BR>";
            // The first ':', '?' or '!' closes the bold item heading that the <PUCE1> replacement
            // below opens.
            t = ReplaceFirst(t, ":", ": </B></H4>");
            t = ReplaceFirst(t, "?", "? </B></H4>");
            t = ReplaceFirst(t, "!", "! </B></H4>");
            t = Replace(t, "<PUCE1>", "<A name=" + item + "></A><H4><IMG SRC=puce1.gif><B>");
        }
        // "<IMAGE>name</IMAGE>" becomes an image tag for name.bmp, one of the capture files
        // written into the workspace.
        if (Contains(t, "<IMAGE>"))
            t = Replace(Replace(t, "<IMAGE>", "<IMG SRC="), "</IMAGE>", ".bmp>");
        t = Replace(t, "<ASTUCE>", BoxOpening("#AACCFF", "astuce.gif", texts.tip));
        t = Replace(t, "</ASTUCE>", kBoxClosing);
        t = Replace(t, "<AVERT>", BoxOpening("#FFBBDD", "attention.gif", texts.warning));
        t = Replace(t, "</AVERT>", kBoxClosing);
        // By this point j already counts this chapter, so the anchor current matches the index
        // link. Each chapter body starts with a back-to-index link, a separator, the heading and
        // the chapter's picture current.bmp.
        const QString current = QString::number(j);
        t = Replace(t, "<TITRE1>",
                    "<A href=Help.htm#0><IMG SRC=gohome.gif> " + texts.backToIndex +
                        " <IMG SRC=gohome.gif></A><BR><BR><BR><BR><BR><BR><HR><BR><BR><A name=" +
                        current + "></A><H2><B>" + current + " - ");
        t = Replace(t, "</TITRE1>",
                    "</B></H2><BR><BR><CENTER><IMG border=2 src=" + current + ".bmp></CENTER><BR>");
        page << t;
    }
    // The index is closed before the page lines. Lines before the first <TITRE1> count as chapter
    // 0, and their items are numbered "0_1", "0_2" and so on.
    index << "</BLOCKQUOTE><BR><BR><BR><BR><BR><HR><BR><BR><BR><BR><BR><BR>";
    return index + page;
}

// The list is built on the first call and returned by reference. Its order follows the order of
// the Capture calls in the help window's openHelpPage.
const QStringList& HelpCaptureNames() {
    static const QStringList names = {
        "0",         "1",         "2",          "3",          "3_1",        "4",
        "4_1",       "4_2",       "4_3",        "4_4",        "4_5",        "5",
        "5_1",       "5_2",       "6",          "6_1",        "8",          "Button1",
        "dxButton3", "dxButton6", "dxButton11", "dxButton16", "dxButton17", "dxButton21",
        "dxButton1", "9",         "10",         "7",          "8_6",        "Form12",
        "8_2",       "8_3"};
    return names;
}

// Only these three codes have a resource of their own. Any other code, including an unknown one,
// gets "readme_en".
QString ReadmeResource(const QString& langue) {
    if (langue == "fr" || langue == "pt_br" || langue == "it")
        return "readme_" + langue;
    return "readme_en";
}

// Only the first eleven lines are scanned; an occurrence on line twelve or later stays as written.
// Splitting on '\n' and joining again keeps the number of lines.
QString ReplaceVersion(const QString& text, const QString& version) {
    QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size() && i < 11; ++i)
        lines[i].replace("##VERSION##", version);
    return lines.join('\n');
}

// "cz" and "sr" share cp1250. Every code not listed, English and French included, gets latin1.
QString CodePageForLanguage(const QString& langue) {
    if (langue == "cz" || langue == "sr")
        return "cp1250";
    if (langue == "ru")
        return "cp1251";
    if (langue == "ko")
        return "cp949";
    if (langue == "th")
        return "cp874";
    if (langue == "tr")
        return "cp1254";
    return "latin1";
}

// The caption is first put into English wording, then turned back into French only for "fr".
// Repeated language changes therefore swap between the two wordings instead of stacking
// replacements.
QString TranslateDeviceLink(QString caption, const QString& langue) {
    caption = Replace(caption, "Téléchargez", "Download");
    caption =
        Replace(caption, ", pour lire les DivX sur votre ", ", the recommended player for your ");
    if (langue == "fr") {
        caption = Replace(caption, "Download", "Téléchargez");
        caption = Replace(caption, ", the recommended player for your ",
                          ", pour lire les DivX sur votre ");
        if (caption == kE800French)
            caption = kE800Invitation;
    }
    return caption;
}

QString ProductAddress(const QString& langue) {
    // Codes not listed map to EN.
    const QString code = langue == "fr"      ? "FR"
                         : langue == "pt_br" ? "BR"
                         : langue == "it"    ? "IT"
                                             : "EN";
    return "https://www.zazadodi.com/movarin/?lang=" + code;
}

// Captions are matched exactly or by substring, and the first match wins. A caption that matches
// none gives an empty address, which the help window's OpenUrl ignores.
QString DeviceLinkAddress(const QString& caption, const QString& langue) {
    if (caption == kE800Invitation)
        return E800Address();
    if (caption.contains("TCPMP"))
        return "https://www.tcpmp.com/download.html";
    if (caption.contains("forum"))
        return "https://www.archosfans.com/forum/";
    if (caption.contains("Gemsoc"))
        return "https://www.gemsoc.com/";
    if (caption == "Archos website")
        return "https://www.archos.com/";
    if (caption.contains("donation"))
        return DonationAddress(langue);
    return QString();
}

// "pt" and "pt_br" share one partner site, and other codes get the default.
QString PartnerAddress(const QString& langue) {
    if (langue == "fr")
        return "https://www.videohelp.fr/";
    if (langue == "de")
        return "https://www.videohelp.de/";
    if (langue == "pt" || langue == "pt_br")
        return "https://www.videohelp.com.br/";
    return "https://www.videohelp.com/";
}

QString AuthorAddress() {
    return "mailto:movarin@zazadodi.com";
}

QString FanSiteAddress() {
    return "https://www.archosfans.com/";
}

QString E800Address() {
    return "https://www.e800-community.net/";
}
