// Input and output selection without windows: fitting the input's picture
// into the device, DVD titles on disk (parts, description, listing), output
// names, and the track chooser's apply rules.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// ---- picture size ----

struct FittedSize {
    int width = 0;
    int height = 0;
};

// The output size for an input of the probed width and height (texts as the
// probe holds them) on a device whose largest output is LMax x HMax.
FittedSize FitInputSize(const QString& probedWidth, const QString& probedHeight, int LMax, int HMax,
                        const QString& device);

// ---- DVD titles ----

// Text with every occurrence of what replaced by with, ignoring case.
QString ReplaceNoCase(QString text, const QString& what, const QString& with);

// For a ".vob" chosen in the middle of a title: the existing first part of
// that title, or "" when the choice stands.
QString FirstPartOfTitle(const QString& chosen);

// The title's IFO file derived from its first part.
QString IfoOfTitle(const QString& firstPart);

// True when the input is the first part of a DVD title whose IFO exists.
bool IsDvdTitle(const QString& path);

// The base path of the title's parts (without "_N.vob"); its description
// is this base + "_INFO.txt".
QString TitleBase(const QString& firstPart);

// The path of part n of the title (resolved without regard to case).
QString PartPath(const QString& dvdTitleBase, int n);

// Counts the parts 1, 2, ... of the title; parts found after a gap (up to
// part 20) are renamed on disk to close it. Returns the number of parts.
int CountAndRenumberParts(const QString& dvdTitleBase);

struct DvdDescription {
    bool present = false;
    QString name;                  // after "Name: " on line 5, usable as a file name
    std::optional<qint64> frames;  // after "Frames: " on line 7
    bool framesUnreadable = false; // line 7 holds no number
};
DvdDescription ReadDvdDescription(const QString& dvdTitleBase);

struct DvdListing {
    bool read = false;       // the listing file could be read
    int durationSeconds = 0; // all duration lines added up
    bool hasDuration = false;
    std::optional<QString> videoComp;
    QStringList subtitles;
};

// Reads the listing lines; audio lines extend the matching audio items with
// their format.
DvdListing ParseDvdListing(const QStringList& lines, QStringList& audioItems);

QString ListingScriptLine(const QString& firstPart);

// Lists the title with the workspace's DVD tool and reads the result.
DvdListing RunDvdListing(const QString& workspace, const QString& firstPart,
                         QStringList& audioItems, int timeoutMs = 30000);

// ---- output names ----

// The path without the extension of its last component.
QString RemoveExtension(const QString& path);

// path without extension + "_" + short device name + ".avi".
QString OutputNameFor(const QString& path, const QString& shortDevice);

// The outputs for several inputs: folder + "/" + each input's name with its
// extension replaced by "_" + short name + ".avi".
QStringList OutputNamesFor(const QStringList& inputs, const QString& folder,
                           const QString& shortDevice);

// True when the output, or its "_Archos_.avi" variant, already exists.
bool OutputExists(const QString& output);

// The chapter file that goes with an output (".avi"/".ogm" → ".chap").
QString ChapterFileOf(const QString& output);

// ---- track chooser ----

// The stream id in an audio item: "Stream 128: fr (AC3)" gives "128".
QString AudioIdFromItem(const QString& item);

// The engine's subtitle options for the chooser's selection (indexes from 0,
// -1 for none): a DVD subtitle, else an embedded one, else " ".
QString SubtitleOptions(int dvdIndex, int embeddedIndex, const QString& inputPath);

// The options for an external subtitle file.
QString ExternalSubtitleOptions(const QString& file);
