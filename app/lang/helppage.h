// The help page: the carried help source (HTML with six tags of its own)
// turned into "Help.htm" with an index, chapter anchors and pictures; the
// read-me and change log texts of the help window; the language-dependent
// choices of that window.
#pragma once

#include <QString>
#include <QStringList>

// The texts of the help page, from the language file.
struct HelpTexts {
    QString title;       // Help_title
    QString tip;         // Help_astuce
    QString warning;     // Help_attention
    QString backToIndex; // Help_retoursommaire
    QString index;       // Help_Sommaire
};

// The help texts of the current language.
HelpTexts CurrentHelpTexts();

// The help source of a language: "MVR.txt" for "fr", "MVRen.txt" otherwise.
QString HelpSourceFile(const QString& langue);

// The lines of "Help.htm" for the lines of a help source: the index first,
// then the converted lines. Chapters <TITRE1> and items <PUCE1> are
// numbered from 1; tags match without regard to case.
QStringList ConvertHelp(const QStringList& source, const HelpTexts& texts);

// The window captures the generator writes into the workspace, without
// ".bmp": "0", "1", ... "Form12".
const QStringList& HelpCaptureNames();

// The carried read-me for a language: French, Brazilian Portuguese and
// Italian have their own, every other language reads the English one.
QString ReadmeResource(const QString& langue);

// "##VERSION##" replaced by version in the first eleven lines only.
QString ReplaceVersion(const QString& text, const QString& version);

// The subtitle code page that choosing a language sets.
QString CodePageForLanguage(const QString& langue);

// The device link's caption after a language choice: the TCPMP wording in
// French for "fr", in English otherwise; for "fr" the E800 wording becomes
// the invitation to the E800 community site.
QString TranslateDeviceLink(QString caption, const QString& langue);

// The web pages the help window's links open ("" for none).
QString ProductAddress(const QString& langue);                            // LabelURL2
QString DeviceLinkAddress(const QString& caption, const QString& langue); // LabelURL4
QString PartnerAddress(const QString& langue);                            // Image2
QString AuthorAddress();  // LabelURL1: a mailto address
QString FanSiteAddress(); // Image3
QString E800Address();    // Image4
