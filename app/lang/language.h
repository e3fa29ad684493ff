// The interface texts. Every text the user sees comes from a language file,
// one INI file per language code. The English file is built into the
// program: its texts show from the start, and they stand in for every key
// that another language file lacks and that has no fallback of its own.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What a language text sets on a control (or on the window itself).
enum class LangProperty { Caption, Hint, Filter, Title, FileName };

// One text that applying a language writes into a window.
struct LangAssignment {
    QString window;  // object name of the window: "Form1", "Form2", ... "Form12"
    QString control; // object name of the control or file dialog; empty: the window
    LangProperty property = LangProperty::Caption;
    QString text;
};

// The texts of one language file, read key by key in the program's reading
// order, each missing key replaced by its fallback. In Lang_ExistingFile and
// Lang_SelectionFailed the marker '#13' becomes a line break ("\n", which is
// what breaks a line in a message box here).
class LanguagePack {
public:
    // Reads a language file. A key the file lacks takes its own fallback when
    // it has one, else the text of `base` (the English pack), else the empty
    // text. False, with an empty pack, when the file cannot be read.
    bool load(const QString& fileName, const LanguagePack* base = nullptr);
    void parse(const QByteArray& bytes, const LanguagePack* base = nullptr);

    bool isEmpty() const { return values_.isEmpty(); }

    // The value of a key of a file section after fallbacks, for instance
    // ("Form1", "dxButton3.Caption") or ("Form3", "Lang_VideoSize"). Keys the
    // program does not read come as the file holds them.
    QString value(const QString& section, const QString& key) const;
    bool contains(const QString& section, const QString& key) const;

    // A text field ("Lang_ExistingFile", "Help_title", "Lang_ChooseSubtitles"):
    // the one of `window` when given, else the first one in reading order
    // (for "Lang_VideoSize" the main window's; the player's is "Form12").
    QString text(const QString& name, const QString& window = QString()) const;
    bool hasText(const QString& name, const QString& window = QString()) const;

    // What applying this language writes into the windows, in order.
    const QList<LangAssignment>& assignments() const { return assignments_; }
    // The last text assigned to that property of that control, if any.
    bool assigned(const QString& window, const QString& control, LangProperty property,
                  QString* text) const;

private:
    struct TextField {
        QString window;
        QString name;
        QString value;
    };
    void addText(const QString& window, const QString& name, const QString& value);

    QHash<QString, QString> values_; // "section/key" in lower case -> value
    QList<TextField> texts_;         // in reading order
    QList<LangAssignment> assignments_;
    QHash<QString, QString> assignedIndex_; // "window/control/property" -> last text
};

// The English pack carried in the program (":/lang/en.ini").
const LanguagePack& EnglishLanguage();
// The texts in use: the English ones until a language file is loaded.
const LanguagePack& CurrentLanguage();
// Makes the texts of a language file current. False, with nothing changed,
// when the file does not exist or cannot be read.
bool LoadLanguage(const QString& fileName);
// The file of a language code in a folder (trailing "/"): folder + code +
// ".ini". Empty for a code that is not a plain file name.
QString LanguageFileName(const QString& folder, const QString& code);

// The current text of key, or fallback when neither the current language
// nor English has it. The key is a text field name ("Lang_EmptyField",
// "EncodeWithMVRX") or a section and key of the file joined by "/"
// ("Form1/dxButton3.Caption", "Form3/Lang_VideoSize").
QString LangText(const QString& key, const QString& fallback);
// The caption, the hint or a dialog setting that the current language gives
// a control of a window (object names; an empty control names the window
// itself), or fallback when it gives none.
QString LangCaption(const QString& window, const QString& control,
                    const QString& fallback = QString());
QString LangHint(const QString& window, const QString& control,
                 const QString& fallback = QString());
QString LangSetting(const QString& window, const QString& control, LangProperty property,
                    const QString& fallback = QString());

// What keeps a language file from standing beside the English one: text
// that is not UTF-8, lines the profile reader does not take as a section or
// a key (blank lines and ";" comments are fine), keys given twice, keys the
// English file has and this one lacks, keys it has that English has not.
// Section and key names compare without case. Empty when the file is sound.
QStringList LanguageFileProblems(const QByteArray& file, const QByteArray& english);

// --- What applying a language does beyond the assignments ---

// The main window's `Version` after a language has been applied.
inline constexpr char kLanguageVersion[] = "0.4.5";
// The filters of the input and subtitle file dialogs, the same in every
// language (also part of the assignments).
extern const char kVideoFileFilter[];
extern const char kSubtitleFileFilter[];

// The device caption (`Label27`): Lang_DeviceType, a blank and the device.
QString DeviceTypeText(const QString& device);
// The resolution caption (`Label15`) for the resolution choice
// `ArchosScreen`: 1 high, 2 very high, any other value medium.
QString ResolutionText(int archosScreen);
// The resolution hint (`Label36`): the choice's hint with the device's
// short name in place of "Archos", worded so that template and Archos
// devices read as "the device".
QString ResolutionHint(int archosScreen, const QString& shortDevice);
// The output size label (`Label7`): Lang_VideoSize, " : ", width "x" height.
QString VideoSizeText(const QString& width, const QString& height);
// The duration label (`Label14`) when no cut is set: the information
// window's duration caption and a zero time. Applying a language shows it
// when the cut length `cutLength` has fewer than 2 characters.
QString EmptyDurationText();

// Loads the language file named code + ".ini" from the workspace and applies
// its texts to every window.
void ApplyLanguage(const QString& code);
