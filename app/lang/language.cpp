/*
 * Loads interface language files into LanguagePack objects and answers the program's text lookups
 * from them. A fixed table of key reads, built once through the Reads builder, drives parsing. For
 * each read, the value comes from the file, or from a fixed fallback or an earlier key's value, or
 * from a base pack. That value is then stored by section and key, applied to window controls as
 * captions, hints, filters, titles or file names, and/or kept as a named text field. Keys the
 * table does not name are kept afterwards by name. A current pack, which starts as English, and
 * the English pack back every lookup: LangText and LangSetting try current, then English, then the
 * caller's fallback. LanguageFileProblems compares a file's keys with those of en.ini.
 */
#include "language.h"

#include "app/devices/catalogue.h"

#include "common/inifile.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>
#include <vector>

// Description and patterns split by '|', patterns by ';'; used unread as OpenDialog1's filter in
// every language.
const char kVideoFileFilter[] =
    "Video file|*.avi;*.pva;*.nsv;*.vob;*.3gp;*.mp4;*.m4v;*.ram;*.divx;*.mpg;*.mpeg;*.qt;*.mov;"
    "*.ty;*.ogm;*.mkv;*.dv;*.m1v;*.m2v;*.dat;*.swf;*.mpe;*.264;*.vid;*.dvr-ms;*.dvrms;*.dvr;"
    "*.flv;*.ts;*.tp;*.hd;*.hdtv";
const char kSubtitleFileFilter[] = "Subtitle file|*.sub;*.srt;*.mds;*.ssa;*.ass";

namespace {

// One control property a read's value is applied to; an empty control stands for the window
// itself, as for a "Caption" key.
struct Target {
    QString window;
    QString control;
    LangProperty property;
};

// One key the program reads, with everything the reading does with it.
struct KeyRead {
    QString section;
    QString key;
    QList<Target> targets;
    // Non-empty textName makes parse add the value as a text field of textWindow, alongside any
    // targets.
    QString textWindow; // the text field it fills, if any
    QString textName;
    // Fallback: a fixed text, or prefix + the value of another key read before.
    bool hasFallback = false;
    QString fallback;
    // The referenced key is looked up in the pack being filled, so it must come earlier in the
    // table or only an empty string is appended.
    QString refSection;
    QString refKey;
    bool lineBreaks = false; // "'#13'" marks line breaks
    // Fixed reads have no key, so parse never stores them by section and key; they reach only
    // their targets.
    bool fixed = false;      // not read: the value is the fallback, always
};

// Matching is case-sensitive; an unknown suffix yields nullopt, which makes read() treat the whole
// key as a text field name.
std::optional<LangProperty> PropertyOf(const QString& suffix) {
    if (suffix == "Caption")
        return LangProperty::Caption;
    if (suffix == "Hint")
        return LangProperty::Hint;
    if (suffix == "Filter")
        return LangProperty::Filter;
    if (suffix == "Title")
        return LangProperty::Title;
    if (suffix == "FileName")
        return LangProperty::FileName;
    return std::nullopt;
}

// Builds the reading order. Each read's targets follow from its key ("X.Hint"
// sets X's hint, "Caption" the window's caption, other keys fill the text
// field of that name) unless a builder call says otherwise.
class Reads {
public:
    // Following reads are of this file section, for this window.
    void section(const QString& name, const QString& window) {
        section_ = name;
        window_ = window;
    }

    // Example: "Label24.Caption" has its last dot at 7 and suffix "Caption", so it targets
    // Label24's caption in the current window; "Lang_Finalsize" has no dot and becomes a text
    // field of that name. A dot at position 0 also falls to the text branch.
    Reads& read(const QString& key) {
        KeyRead r;
        r.section = section_;
        r.key = key;
        const int dot = key.lastIndexOf('.');
        if (key == "Caption")
            r.targets.append({window_, QString(), LangProperty::Caption});
        else if (dot > 0 && PropertyOf(key.mid(dot + 1)))
            r.targets.append({window_, key.left(dot), *PropertyOf(key.mid(dot + 1))});
        else {
            r.textWindow = window_;
            r.textName = key;
        }
        list_.push_back(r);
        return *this;
    }
    // A key with a caption and a hint, read in that order.
    void captionAndHint(const QString& control) {
        // orPair relies on this order: caption second to last, hint last.
        read(control + ".Caption");
        read(control + ".Hint");
    }
    // A text that is never read from the file.
    Reads& fixed(const QString& control, LangProperty property, const QString& value) {
        // Used for texts that must be identical in every language; the file is never consulted
        // even if it has such a key.
        KeyRead r;
        r.section = section_;
        r.targets.append({window_, control, property});
        r.hasFallback = true;
        r.fallback = value;
        r.fixed = true;
        list_.push_back(r);
        return *this;
    }

    // Modifiers of the last read.
    Reads& to(const QString& window, const QString& control, LangProperty property) {
        // Replaces the targets derived from the key but leaves any text field set by read(), so a
        // dotless key keeps filling its text field too.
        last().targets = {{window, control, property}};
        return *this;
    }
    Reads& also(const QString& window, const QString& control, LangProperty property) {
        last().targets.append({window, control, property});
        return *this;
    }
    Reads& asText(const QString& window, const QString& name) {
        last().textWindow = window;
        last().textName = name;
        return *this;
    }
    // Used where the key would otherwise set the window caption, as "Caption" does, but only a
    // named text is wanted.
    Reads& onlyText(const QString& window, const QString& name) {
        last().targets.clear();
        return asText(window, name);
    }
    // Applies only when the key is absent from the file; a key present with an empty value stays
    // empty.
    Reads& orElse(const QString& text) {
        last().hasFallback = true;
        last().fallback = text;
        return *this;
    }
    // Example: dxCheckbox9.Hint absent gives "Very High Quality - " followed by the value already
    // stored for Form1/dxCheckbox1.Hint.
    Reads& orValueOf(const QString& section, const QString& key, const QString& prefix = {}) {
        last().hasFallback = true;
        last().fallback = prefix;
        last().refSection = section;
        last().refKey = key;
        return *this;
    }
    // parse replaces the marker case-insensitively with "\n", whatever the value's source.
    Reads& lineBreaks() {
        last().lineBreaks = true;
        return *this;
    }
    // The last read with a caption and hint: fallbacks for both.
    void orPair(const QString& caption, const QString& hint) {
        KeyRead& hintRead = last();
        KeyRead& captionRead = list_[list_.size() - 2];
        captionRead.hasFallback = hintRead.hasFallback = true;
        captionRead.fallback = caption;
        hintRead.fallback = hint;
    }

    // Moves the list out; called once, at the end of the table.
    std::vector<KeyRead> take() { return std::move(list_); }

private:
    KeyRead& last() { return list_.back(); }
    QString section_;
    QString window_;
    std::vector<KeyRead> list_;
};

// Built on first use and shared by every pack; the order matters, as orValueOf refers back to
// earlier reads and later text fields and assignments overwrite earlier ones.
const std::vector<KeyRead>& KeyReads() {
    static const std::vector<KeyRead> reads = [] {
        using P = LangProperty;
        Reads r;

        r.section("Form1", "Form1");
        for (const char* label : {"Label1", "Label2", "Label3", "Label4", "Label6", "Label7",
                                  "Label10", "Label12", "Label16", "Label17", "Label19", "Label22"})
            r.read(QString(label) + ".Caption");
        r.read("Label24.Caption").orElse("Contrast :");
        r.read("Label28.Caption").orElse("Orientation : ");
        r.captionAndHint("Button1");
        for (int i = 1; i <= 17; ++i)
            r.captionAndHint(QString("dxButton%1").arg(i));
        r.captionAndHint("dxButton19");
        r.orPair("Load settings", "Load some preset parameters from a file");
        r.captionAndHint("dxButton20");
        r.orPair("Save settings", "Save some preset parameters to a file");
        r.captionAndHint("dxButton21");
        // Only the hint read gets this fallback; the caption falls back to the base pack.
        r.orElse("Open a subtitle file");
        r.captionAndHint("dxButton18");
        r.orPair("More programs", "Discover the other programs of the author of Movarin");
        r.captionAndHint("dxButton23");
        r.orPair("Make a donation",
                 "If you want to support the author of Movarin, please make a donation");
        r.captionAndHint("dxCheckbox1");
        r.captionAndHint("dxCheckbox2");
        r.orPair("Framerate (fps) :", "Force the output framerate");
        r.captionAndHint("dxCheckbox3");
        r.orPair("No audio", "Create a video file with no audio stream");
        r.captionAndHint("dxCheckbox6");
        r.orPair("Direct audio stream copy", "No audio re-compression");
        r.captionAndHint("dxCheckbox7");
        r.orPair("IVTC", "Useful for fixing syncing issues with NTSC movies");
        r.captionAndHint("dxCheckbox8");
        r.orPair("De-interlace", "De-interlace output");
        r.read("dxCheckbox9.Caption").orElse("VHQ");
        r.read("dxCheckbox9.Hint").orValueOf("Form1", "dxCheckbox1.Hint", "Very High Quality - ");
        r.captionAndHint("dxCheckbox10");
        r.orPair("XviD", "Use the XviD codec as the video compressor");
        r.captionAndHint("dxCheckbox12");
        r.orPair("B-Frames", "Adds Bidirectionnal Frames into the video created.");
        // The window's boxes are named sCheckBox1..3.
        r.read("sCheckbox1.Caption").to("Form1", "sCheckBox1", P::Caption);
        r.read("sCheckbox1.Hint").to("Form1", "sCheckBox1", P::Hint);
        r.orPair("Direct video stream copy", "The video stream is not reencoded");
        r.read("sCheckbox2.Caption").to("Form1", "sCheckBox2", P::Caption);
        r.read("sCheckbox2.Hint").to("Form1", "sCheckBox2", P::Hint);
        r.orPair("\"Live\" effect", "Gives the audio track a \"live\" effect by increasing the "
                                    "differences between the right and left audio channels");
        r.read("sCheckbox3.Caption").to("Form1", "sCheckBox3", P::Caption);
        r.read("sCheckbox3.Hint").to("Form1", "sCheckBox3", P::Hint);
        r.orPair("Audio normalization",
                 "Dynamically raises the volume when it is low and lowers it when it is high");
        r.read("SaveDialog1.Title");
        r.read("OpenDialog2.Filter");
        r.read("OpenDialog2.Title");
        r.read("SaveDialog2.FileName");
        r.read("SaveDialog2.Filter");
        r.read("SaveDialog2.Title");
        r.read("OpenDialog3.Filter");
        r.read("OpenDialog3.Title");
        // Keeps the dialog-title target and also fills the text Lang_ChooseSubtitles; the one
        // fallback serves both.
        r.read("OpenDialog5.Title")
            .asText("Form1", "Lang_ChooseSubtitles")
            .orElse("Select a subtitle file");
        r.read("Lang_Finalsize");
        r.read("Lang_ExtractSources");
        r.read("Lang_EmptyField");
        r.read("Lang_ExistingFile").lineBreaks();
        r.read("Lang_notEnoughFreeSpace");
        r.read("Lang_FreeSpace");
        r.read("Lang_NeededSpace");
        r.read("Lang_VideoSize");
        r.read("Lang_RemainingTask");
        r.read("Lang_DeviceType").orElse("Select Your Target Device Below : ");
        r.read("Lang_Dimensions").orElse("Size : ");
        r.read("Lang_MaximumResolution").orElse("Maximum resolution");
        r.read("Lang_MediumResolution").orElse("Medium");
        r.read("Lang_HighResolution").orElse("High");
        r.read("Lang_VeryHighResolution").orElse("Very high");
        r.read("Lang_MediumResolution_Hint").orElse("(for viewing movies on the Archos screen)");
        r.read("Lang_HighResolution_Hint")
            .orElse("(for viewing movies on the TV or the computer screen)");
        r.read("Lang_VeryHighResolution_Hint")
            .orElse("(for viewing movies on a high resolution screen - not recommended)");
        for (const char* key :
             {"Lang_ChangeDevice", "Lang_ChangeDeviceHint", "Lang_Narrower", "Lang_Wider",
              "Lang_Lower", "Lang_Higher", "Lang_TemplateSkipped", "Lang_TemplatesSkipped",
              "Lang_TemplatesLeftOut", "Lang_ConfirmUninstall", "Lang_NoDesktopFolder",
              "Lang_NoBrowser", "Lang_EmptyTaskList", "Lang_MegabyteUnit"})
            r.read(key);
        r.read("Lang_QuitWhileEncoding").lineBreaks();
        // The input and subtitle dialogs filter alike in every language.
        r.fixed("OpenDialog1", P::Filter, kVideoFileFilter);
        r.fixed("OpenDialog5", P::Filter, kSubtitleFileFilter);

        r.section("Form2", "Form2");
        r.read("Caption");
        r.read("Label3.Caption");
        r.captionAndHint("Button1");
        r.read("dxCheckbox3.Hint");
        r.read("dxCheckbox3.Caption");
        r.read("Label1.Caption");
        for (const char* key : {"Lang_NormalPriority", "Lang_HighPriority", "Lang_HighestPriority",
                                "Lang_EncodingInProgress", "Lang_RemainingTime", "Lang_Speed",
                                "Lang_Size", "Lang_WhichFileIsEncoded"})
            r.read(key);
        r.read("futureImage16.Hint").orElse("Minimize Movarin...");

        // Resize and cut mode are two sections of the one player window.
        r.section("Form3", "Form12");
        // Clears the window-caption target so Form3's Caption does not rename the shared Form12
        // window, keeping it only as the text Lang_ResizeVideo.
        r.read("Caption").onlyText("Form12", "Lang_ResizeVideo");
        r.captionAndHint("dxButton1");
        r.captionAndHint("dxButton3");
        r.captionAndHint("dxButton4");
        r.orPair("Maximize video", "Use this option if you want to maximize the picture by "
                                   "cropping the left and right borders");
        r.read("Lang_VideoSize");
        r.captionAndHint("dxCheckbox1");

        r.section("Form4", "Form12");
        // A dotless key after to() both sets the target and fills its own text field; the loop
        // below reads it again as text only.
        r.read("Lang_DeleteVideoBeforeMark").to("Form12", "dxButton2", P::Hint);
        r.read("Lang_MarkBegining").to("Form12", "dxButton2", P::Caption);
        for (const char* key :
             {"Lang_MarkBegining", "Lang_MarkEnding", "Lang_DeleteVideoBeforeMark",
              "Lang_DeleteVideoAfterMark", "Lang_CuttingVideo"})
            r.read(key);
        r.read("Lang_SelectionFailed").lineBreaks();

        r.section("Form5", "Form5");
        r.read("Label27.Caption");
        r.read("Label1.Caption").orElse("Select the subtitle you want to use");
        r.captionAndHint("dxButton1");
        r.read("dxButton2.Caption").orElse("Apply");
        r.read("dxButton2.Hint").orElse("Add these subtitles into the video picture");
        // The same file key read twice: its second use gives dxButton3 the caption of dxButton2.
        r.read("dxButton2.Caption").to("Form5", "dxButton3", P::Caption).orElse("Apply");
        r.read("dxButton3.Hint").orElse("Apply");
        // Label27.Caption was read above, so the window title can fall back to it.
        r.read("Caption").orValueOf("Form5", "Label27.Caption");

        r.section("Form6", "Form6");
        r.read("Caption");
        r.read("LabelURL5.Caption").orElse("I like this soft and I want to support its author !");
        r.read("Label4.Caption");
        r.read("Label12.Caption").orElse("Cores to use :");
        r.captionAndHint("dxButton1");
        r.captionAndHint("dxButton3");
        r.orPair("Uninstall",
                 "Remove the right-click entries, the desktop shortcut and the settings that "
                 "Movarin added");
        r.captionAndHint("dxButton4");
        r.orPair("Add a right-click menu", "Add Encode and Play with Movarin to the file "
                                           "manager's right-click menu for videos");
        r.captionAndHint("dxButton5");
        r.orPair("Add a shortcut on your desktop", "Add a shortcut to Movarin on your desktop");
        // Texts of the track chooser's font row live in this section.
        r.read("dxButton2.Hint")
            .to("Form5", "dxButton5", P::Hint)
            .orValueOf("Form1", "Button1.Hint");
        r.read("LabelURL1.Caption");
        r.read("Label11.Caption")
            .to("Form5", "Label11", P::Caption)
            .orElse("Choose your subtitles font :");
        r.read("OperationDoneSuccessfully").orElse("Operation successfully done !");
        r.read("EncodeWithMVRX").orElse("Encode with Movarin");
        r.read("PlayWithMVRX").orElse("Play with Movarin");
        r.read("OpenDialog5.Filter")
            .to("Form5", "OpenDialog5", P::Filter)
            .orElse("Font file|*.ttf");
        r.read("OpenDialog5.Title")
            .to("Form5", "OpenDialog5", P::Title)
            .orElse("Select a font file");
        // also keeps dxButton15's own caption target and adds LabelURL6's caption.
        r.read("dxButton15.Caption").also("Form6", "LabelURL6", P::Caption).orElse("Detailed help");
        r.read("dxButton15.Hint")
            .orElse("Show an HTML help file with screenshots and detailed informations about each "
                    "MVR option");
        r.read("Help_title").orElse("Movarin help");
        r.read("Help_astuce").orElse("TIP");
        r.read("Help_attention").orElse("WARNING");
        r.read("Help_retoursommaire").orElse("Go back to the top of the page");
        r.read("Help_Sommaire").orElse("Help index");

        r.section("Form7", "Form7");
        r.read("Caption");
        r.captionAndHint("dxButton15");
        r.captionAndHint("dxButton5");
        // GroupBox1..3 captions set sLabel1..3.
        for (int i = 1; i <= 3; ++i)
            r.read(QString("GroupBox%1.Caption").arg(i))
                .to("Form7", QString("sLabel%1").arg(i), P::Caption);
        for (const char* label : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6",
                                  "Label7", "Label9", "Label10", "Label11", "Label13", "Label25"})
            r.read(QString(label) + ".Caption");
        r.read("Lang_AudioCodec").orElse("This audio codec is not supported by your");
        r.read("Lang_VideoCodec").orElse("This video codec is not supported by your");
        r.read("Lang_VBR").orElse("Audio variable bitrate is not supported by your");
        r.read("Lang_FPS").orElse("This framerate is too high for your");
        r.read("Lang_Height").orElse("This video height is too high for your");
        r.read("Lang_Width").orElse("This video width is too high for your");
        r.read("Lang_Bitrate").orElse("This bitrate is too high for your");
        r.read("Lang_PPS")
            .orElse("Too much pixel per second (PPS = Width x Height x Framerate) for your");
        r.read("Lang_KO").orElse("This parameter is not compatible with your");
        r.read("Lang_OK").orElse("This parameter seems to be compatible with your");
        r.read("Lang_BOF").orElse("Perhaps will this parameter not be supported by your");
        r.read("Lang_FAILED")
            .orElse("Detection of this parameter has failed. It may not be compatible with your");
        r.read("Lang_DivideBy16")
            .orElse("This number is not a multiple of \"16\". The file may not be correctly "
                    "rendered on your");
        r.captionAndHint("dxButton13");
        r.orPair("Play this file",
                 "Press \"f\" for fullscreen mode and the keyboard arrows for forward/rewind");

        r.section("Form8", "Form8");
        r.read("Lang_EncodingFinished");
        // Sets the control caption and the Form8 window caption alike.
        r.read("dxButton17.Caption").also("Form8", QString(), P::Caption);
        // Falls back to Form7's button texts, read earlier in the table.
        r.read("dxButton5.Caption").orValueOf("Form7", "dxButton5.Caption");
        r.read("dxButton5.Hint").orValueOf("Form7", "dxButton5.Hint");

        r.section("Form11", "Form11");
        r.read("dxCheckbox5.Caption")
            .also("Form11", "Label3", P::Caption)
            .orElse("Don't show this message again");
        r.read("dxCheckbox5.Hint").orElse("Remember these settings");
        // Lang_DeviceType is stored even when it came from its fallback, so the title falls back
        // to the file value or that fallback.
        r.read("Caption").orValueOf("Form1", "Lang_DeviceType");
        r.read("LabelURL1.Caption").orElse("Download more device templates >>");
        return r.take();
    }();
    return reads;
}

// The window a file section's texts belong to.
QString WindowOfSection(const QString& section) {
    const QString lower = section.toLower();
    if (lower == "form3" || lower == "form4")
        return "Form12";
    for (const KeyRead& read : KeyReads())
        if (read.section.toLower() == lower)
            return read.section;
    return section;
}

// Lowercased so section and key lookups ignore case; "Form1", "Label24.Caption" gives
// "form1/label24.caption".
QString SlotKey(const QString& section, const QString& key) {
    return (section + '/' + key).toLower();
}

// Window and control lowercased, plus the property's enum number, so any case of a control name
// finds the same entry.
QString AssignKey(const QString& window, const QString& control, LangProperty property) {
    return window.toLower() + '/' + control.toLower() + '/' +
           QString::number(static_cast<int>(property));
}

// Language files are UTF-8; a file in a single-byte code page is taken as
// Latin-1 rather than having its accented letters replaced.
class ValueDecoder {
public:
    // The whole file is decoded once only to test it; the decoded text is dropped and just the
    // error flag kept, so one bad byte anywhere switches every value to Latin-1.
    explicit ValueDecoder(const QByteArray& bytes) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8(bytes); // decoding happens on conversion
        utf8_ = !utf8.hasError();
    }
    QString operator()(const std::string& value) const {
        return utf8_ ? QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()))
                     : QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size()));
    }

private:
    bool utf8_ = true;
};

// First use copies the English pack, so lookups work before any language is loaded.
LanguagePack& Current() {
    static LanguagePack current = EnglishLanguage();
    return current;
}

} // namespace

// The pack is emptied first, so a file that cannot be opened leaves it empty and returns false; an
// empty but readable file returns true.
bool LanguagePack::load(const QString& fileName, const LanguagePack* base) {
    *this = LanguagePack();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    parse(file.readAll(), base);
    return true;
}

// Reset so a reused pack keeps nothing from an earlier parse.
void LanguagePack::parse(const QByteArray& bytes, const LanguagePack* base) {
    *this = LanguagePack();
    IniFile ini;
    ini.parse(bytes.toStdString());
    const ValueDecoder decode(bytes);

    for (const KeyRead& read : KeyReads()) {
        QString value;
        const std::string section = read.section.toStdString();
        const std::string key = read.key.toStdString();
        // Order of sources: the file (unless fixed), then the fallback with any referenced value,
        // then the base pack, else empty.
        if (!read.fixed && ini.hasKey(section, key))
            value = decode(ini.readString(section, key));
        else if (read.hasFallback)
            value = read.fallback +
                    (read.refKey.isEmpty() ? QString() : this->value(read.refSection, read.refKey));
        else if (base)
            value = base->value(read.section, read.key);
        if (read.lineBreaks)
            value.replace("'#13'", "\n", Qt::CaseInsensitive);

        // Stored before the targets are applied so that later orValueOf reads see it.
        if (!read.fixed)
            values_.insert(SlotKey(read.section, read.key), value);
        // The list keeps every assignment in table order; the index keeps, per target, the value
        // of the last read that set it.
        for (const Target& target : read.targets) {
            assignments_.append({target.window, target.control, target.property, value});
            assignedIndex_.insert(AssignKey(target.window, target.control, target.property), value);
        }
        if (!read.textName.isEmpty())
            addText(read.textWindow, read.textName, value);
    }

    // Keys the program does not read stay available by name, as stored.
    for (const std::string& section : ini.sections()) {
        const QString sectionName = QString::fromStdString(section);
        for (const std::string& key : ini.keys(section)) {
            const QString keyName = QString::fromStdString(key);
            const QString slot = SlotKey(sectionName, keyName);
            if (values_.contains(slot))
                continue;
            const QString value = decode(ini.readString(section, key));
            values_.insert(slot, value);
            // Untracked Lang_ keys also become text fields of their section's window, Form3 and
            // Form4 going to Form12.
            if (keyName.startsWith("Lang_", Qt::CaseInsensitive))
                addText(WindowOfSection(sectionName), keyName, value);
        }
    }
}

// Linear, case-insensitive search; a repeat name replaces the value but keeps the first field's
// spelling and position.
void LanguagePack::addText(const QString& window, const QString& name, const QString& value) {
    for (TextField& field : texts_)
        if (field.window.compare(window, Qt::CaseInsensitive) == 0 &&
            field.name.compare(name, Qt::CaseInsensitive) == 0) {
            field.value = value;
            return;
        }
    texts_.append({window, name, value});
}

// A missing key gives an empty string, indistinguishable from an empty value; contains() tells
// them apart.
QString LanguagePack::value(const QString& section, const QString& key) const {
    return values_.value(SlotKey(section, key));
}

bool LanguagePack::contains(const QString& section, const QString& key) const {
    return values_.contains(SlotKey(section, key));
}

// An empty window matches any window and the first field in table order wins: "Lang_VideoSize"
// gives Form1's text, read before Form3's.
QString LanguagePack::text(const QString& name, const QString& window) const {
    for (const TextField& field : texts_)
        if (field.name.compare(name, Qt::CaseInsensitive) == 0 &&
            (window.isEmpty() || field.window.compare(window, Qt::CaseInsensitive) == 0))
            return field.value;
    return QString();
}

bool LanguagePack::hasText(const QString& name, const QString& window) const {
    for (const TextField& field : texts_)
        if (field.name.compare(name, Qt::CaseInsensitive) == 0 &&
            (window.isEmpty() || field.window.compare(window, Qt::CaseInsensitive) == 0))
            return true;
    return false;
}

// text may be null when only presence is wanted; it is written only on a match.
bool LanguagePack::assigned(const QString& window, const QString& control, LangProperty property,
                            QString* text) const {
    const auto found = assignedIndex_.constFind(AssignKey(window, control, property));
    if (found == assignedIndex_.constEnd())
        return false;
    if (text)
        *text = *found;
    return true;
}

// Loaded once from the Qt resource with no base, so absent keys without fallbacks stay empty; a
// failed load leaves an empty pack.
const LanguagePack& EnglishLanguage() {
    static const LanguagePack english = [] {
        LanguagePack pack;
        pack.load(":/lang/en.ini");
        return pack;
    }();
    return english;
}

const LanguagePack& CurrentLanguage() {
    return Current();
}

// English is the base, so keys missing from the file take English values; on failure the current
// language is left unchanged.
bool LoadLanguage(const QString& fileName) {
    LanguagePack pack;
    if (!pack.load(fileName, &EnglishLanguage()))
        return false;
    Current() = std::move(pack);
    return true;
}

// Plain concatenation: folder must end with its separator; "/x/lang/" and "fr" give
// "/x/lang/fr.ini".
QString LanguageFileName(const QString& folder, const QString& code) {
    // The code may come from stored settings: it names a file in the folder
    // and nothing else.
    if (code.isEmpty() || code.contains('/') || code.contains(QChar(0)) || code == "." ||
        code == "..")
        return QString();
    return folder + code + ".ini";
}

namespace {

// The "section/key" names of a profile text in file order, with the
// problems of its lines.
QStringList ProfileKeys(const QString& text, QStringList* problems) {
    QStringList keys;
    QString section;
    int number = 0;
    for (QString line : text.split('\n')) {
        ++number;
        line = line.trimmed(); // also drops a CR of CR LF
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        const QString where = QString("line %1: ").arg(number);
        if (line.startsWith('[')) {
            // "[]" is under three characters and so rejected, as is a header without a closing
            // bracket.
            if (!line.endsWith(']') || line.size() < 3)
                problems->append(where + "not a section header: " + line);
            else
                section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // No '=' or an empty name before it.
        if (equals <= 0) {
            problems->append(where + "not a key and value: " + line);
            continue;
        }
        if (section.isEmpty()) {
            problems->append(where + "key outside a section: " + line);
            continue;
        }
        const QString name = section + '/' + line.left(equals).trimmed();
        // A repeated name is reported, case-insensitively, yet still appended, so it is checked
        // like any other key.
        for (const QString& seen : keys)
            if (seen.compare(name, Qt::CaseInsensitive) == 0)
                problems->append(where + "key given twice: " + name);
        keys.append(name);
    }
    return keys;
}

bool ContainsNoCase(const QStringList& list, const QString& name) {
    for (const QString& item : list)
        if (item.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Problems of en.ini itself are discarded; the checked file's keys are compared both ways with its
// keys, ignoring case.
QStringList LanguageFileProblems(const QByteArray& file, const QByteArray& english) {
    QStringList problems;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(file);
    // Checking goes on with the replacement characters from decoding, so key problems are still
    // listed.
    if (utf8.hasError())
        problems.append("not UTF-8 text");
    QStringList ignored;
    const QStringList englishKeys = ProfileKeys(QString::fromUtf8(english), &ignored);
    const QStringList keys = ProfileKeys(text, &problems);
    for (const QString& key : englishKeys)
        if (!ContainsNoCase(keys, key))
            problems.append("missing key " + key);
    for (const QString& key : keys)
        if (!ContainsNoCase(englishKeys, key))
            problems.append("key not in en.ini: " + key);
    return problems;
}

// A key with '/' is looked up as section/key; one without is a text field in any window. A key
// stored empty in the current pack still wins over English.
QString LangText(const QString& key, const QString& fallback) {
    const int slash = key.indexOf('/');
    if (slash >= 0) {
        const QString section = key.left(slash);
        const QString name = key.mid(slash + 1);
        if (CurrentLanguage().contains(section, name))
            return CurrentLanguage().value(section, name);
        if (EnglishLanguage().contains(section, name))
            return EnglishLanguage().value(section, name);
        return fallback;
    }
    if (CurrentLanguage().hasText(key))
        return CurrentLanguage().text(key);
    if (EnglishLanguage().hasText(key))
        return EnglishLanguage().text(key);
    return fallback;
}

// The current pack's assignment wins even when empty; English is tried only when the current pack
// has none.
QString LangSetting(const QString& window, const QString& control, LangProperty property,
                    const QString& fallback) {
    QString text;
    if (CurrentLanguage().assigned(window, control, property, &text) ||
        EnglishLanguage().assigned(window, control, property, &text))
        return text;
    return fallback;
}

QString LangCaption(const QString& window, const QString& control, const QString& fallback) {
    return LangSetting(window, control, LangProperty::Caption, fallback);
}

QString LangHint(const QString& window, const QString& control, const QString& fallback) {
    return LangSetting(window, control, LangProperty::Hint, fallback);
}

// With no Lang_DeviceType text anywhere, the result starts with the space.
QString DeviceTypeText(const QString& device) {
    return LangText("Lang_DeviceType", QString()) + ' ' + device;
}

namespace {
// 1 takes the "High" texts, 2 the "VeryHigh" ones, any other value "Medium".
QString ResolutionKey(int archosScreen) {
    switch (archosScreen) {
    case 1:
        return "Lang_HighResolution";
    case 2:
        return "Lang_VeryHighResolution";
    default:
        return "Lang_MediumResolution";
    }
}
} // namespace

// Example: 1 with the built-in fallbacks gives "Maximum resolution : High".
QString ResolutionText(int archosScreen) {
    return LangText("Lang_MaximumResolution", QString()) + " : " +
           LangText(ResolutionKey(archosScreen), QString());
}

// The longer wordings are replaced first so the bare "Archos" rule cannot split them; "the Archos
// screen" becomes "the device screen".
QString ResolutionHint(int archosScreen, const QString& shortDevice) {
    // As the device chooser words it, then Archos devices too read as
    // "the device".
    QString hint =
        AdaptHint(LangText(ResolutionKey(archosScreen) + "_Hint", QString()), shortDevice);
    static const char* const kWordings[][2] = {
        {"l'Archos", "l'appareil"}, {"the Archos", "the device"}, {"Archos", "PMP"}};
    for (const auto& wording : kWordings)
        hint.replace(wording[0], wording[1], Qt::CaseInsensitive);
    return hint;
}

// Example: "640" and "480" with no Lang_VideoSize text anywhere gives "Video size : 640x480".
QString VideoSizeText(const QString& width, const QString& height) {
    return LangText("Lang_VideoSize", "Video size") + " : " + width + "x" + height;
}

// Form7's Label4 caption, set from the table, followed by a zero duration.
QString EmptyDurationText() {
    return LangCaption("Form7", "Label4") + " 00:00:00";
}
