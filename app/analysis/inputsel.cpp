/*
 * Helpers for choosing an input and naming outputs. They fit the probed picture into a device's
 * maximum size, and find a DVD title's first part, its IFO and its numbered parts. They also read
 * the title's _INFO.txt description and the vstrip listing, and build output, chapter and subtitle
 * option strings. Paths pass through ResolveCase before they are tested or read. The DVD helpers
 * chain: TitleBase turns a first part into a base, and PartPath, CountAndRenumberParts and
 * ReadDvdDescription append to that base. ParseDvdListing and RunDvdListing change the caller's
 * audio items in place.
 */
#include "inputsel.h"

#include "app/frame/qtstrings.h"
#include "common/cmdline.h"
#include "common/fileio.h"
#include "common/words.h"
#include "scriptrun.h"

#include <QFile>

namespace {

QString Resolved(const QString& path) {
    return Q(ResolveCase(S(path)));
}

bool Exists(const QString& path) {
    return FileExists(ResolveCase(S(path)));
}

QString Word(const QString& text, int n, char delimiter) {
    return Q(ExtractWord(S(text), n, delimiter));
}

// Rounds down to an even number, e.g. 479 gives 478 and 480 stays 480.
int EvenDown(int x) {
    return x - x % 2;
}

// The probed dimension, or fallback when it is too short or not a usable number.
int Dimension(const QString& probed, int fallback) {
    // A one-character value counts as unusable, as does empty text.
    if (probed.size() < 2)
        return fallback;
    bool ok = false;
    const int value = probed.toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

// Worked case for a device other than the ones named below: probed 720×576 with LMax 320 and HMax
// 240. Fitting to width gives 320×256, and 256 > 240 refits to 300×240. That is not above the
// probed size, no multiple-of-16 rounding applies, and 240 is within 8 of HMax, so the result is
// 300×240.
FittedSize FitInputSize(const QString& probedWidth, const QString& probedHeight, int LMax, int HMax,
                        const QString& device) {
    FittedSize s;
    s.width = Dimension(probedWidth, LMax);
    s.height = Dimension(probedHeight, HMax);
    if (s.width > 0 && LMax > 0) {
        // This scales to the maximum width while keeping the aspect ratio; the 64-bit product
        // keeps height × LMax from overflowing int.
        s.height = EvenDown(static_cast<int>(static_cast<qint64>(s.height) * LMax / s.width));
        s.width = LMax;
        if (s.height > HMax) {
            s.width = EvenDown(static_cast<int>(static_cast<qint64>(s.width) * HMax / s.height));
            s.height = HMax;
        }
    }
    const bool bigArchos = device == QLatin1String("Archos AV100/AV300 series") ||
                           device == QLatin1String("Archos JBMM10/20 series");
    // Except for the two large Archos series, the result never exceeds the probed size, so no
    // upscaling happens. An unusable probe falls back to the current size and changes nothing.
    if (probedWidth.size() > 1 && probedHeight.size() > 1 && !bigArchos) {
        const int w = Dimension(probedWidth, s.width);
        const int h = Dimension(probedHeight, s.height);
        if (s.width > w)
            s.width = w;
        if (s.height > h)
            s.height = h;
    }
    // This rounds each side to the nearest multiple of 16, with an exact half going up: 300 gives
    // 304, 240 stays 240, and 8 gives 16.
    if (bigArchos || device == QLatin1String("Sony PSP")) {
        s.width = (s.width + 8) / 16 * 16;
        s.height = (s.height + 8) / 16 * 16;
    }
    // A side within 7 of its maximum becomes the maximum. For example, height 248 after rounding
    // with HMax 242 gives 242, and 232 with HMax 234 gives 234.
    if (s.height - 8 < HMax && HMax < s.height + 8)
        s.height = HMax;
    if (s.width - 8 < LMax && LMax < s.width + 8)
        s.width = LMax;
    return s;
}

QString ReplaceNoCase(QString text, const QString& what, const QString& with) {
    return text.replace(what, with, Qt::CaseInsensitive);
}

// Only .vob names count. Parts _2 to _9 are mapped to _1, e.g. VTS_01_3.VOB to VTS_01_1.vob. The
// result is empty unless that first part exists.
QString FirstPartOfTitle(const QString& chosen) {
    if (!chosen.endsWith(QLatin1String(".vob"), Qt::CaseInsensitive))
        return QString();
    QString first = chosen;
    for (int n = 2; n <= 9; ++n)
        first = ReplaceNoCase(first, QStringLiteral("_%1.vob").arg(n), QStringLiteral("_1.vob"));
    first = Resolved(first);
    return FileExists(S(first)) ? first : QString();
}

QString IfoOfTitle(const QString& firstPart) {
    return Resolved(ReplaceNoCase(firstPart, QStringLiteral("_1.vob"), QStringLiteral("_0.ifo")));
}

// Both "_1.vob" and "vts_" must occur in any case, and the IFO must exist: VTS_01_1.VOB needs
// VTS_01_0.ifo beside it.
bool IsDvdTitle(const QString& path) {
    const QString lower = path.toLower();
    if (!lower.contains(QLatin1String("_1.vob")) || !lower.contains(QLatin1String("vts_")))
        return false;
    return Exists(ReplaceNoCase(path, QStringLiteral("1.vob"), QStringLiteral("0.ifo")));
}

// For example, /dvd/VTS_02_1.VOB gives /dvd/VTS_02.
QString TitleBase(const QString& firstPart) {
    // Only the title's own files: another title's description would make
    // that title's parts be renumbered and encoded instead.
    return ReplaceNoCase(firstPart, QStringLiteral("_1.vob"), QString());
}

QString PartPath(const QString& dvdTitleBase, int n) {
    return Resolved(dvdTitleBase + QStringLiteral("_%1.vob").arg(n));
}

// Part 1 is counted without a check. The parts after 1 are counted up to the first gap, and then
// parts up to 20 beyond the gap are renamed to close it. With parts 1, 2, 3, 5 and 7, the first
// loop stops at n = 4; 5 becomes _4 and 7 becomes _5, returning 5. A failed rename stops the loop
// and returns the count so far.
int CountAndRenumberParts(const QString& dvdTitleBase) {
    int dvdParts = 1;
    int n = 2;
    while (FileExists(S(PartPath(dvdTitleBase, n)))) {
        ++dvdParts;
        ++n;
    }
    for (int m = n + 1; m <= 20; ++m) {
        const QString part = PartPath(dvdTitleBase, m);
        if (!FileExists(S(part)))
            continue;
        // Keep the extension's case of the moved part.
        const QString target = dvdTitleBase + QStringLiteral("_%1").arg(n) + part.right(4);
        if (!QFile::rename(part, target))
            break;
        ++dvdParts;
        ++n;
    }
    return dvdParts;
}

// This reads <base>_INFO.txt. The fifth line gives the name after "Name: " and the seventh the
// frame count after "Frames: ". Without the file, present stays unset and nothing else is read.
// Fewer than seven lines, or a count that is not a whole number, sets framesUnreadable.
DvdDescription ReadDvdDescription(const QString& dvdTitleBase) {
    DvdDescription d;
    const auto text = ReadWholeFile(ResolveCase(S(dvdTitleBase + QStringLiteral("_INFO.txt"))));
    if (!text)
        return d;
    d.present = true;
    const QStringList lines = ToQtLines(SplitLines(*text));
    if (lines.size() >= 5) {
        QString name = lines[4];
        const qsizetype at = name.indexOf(QLatin1String("Name: "));
        if (at >= 0)
            name = name.mid(at + 6);
        // The name becomes a file name in the title's folder: no folder
        // parts may come from the file.
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        name.remove(QChar(0));
        // A bare "." or ".." would name the folder itself or its parent, so its dots become
        // underscores.
        if (name.trimmed() == QLatin1String(".") || name.trimmed() == QLatin1String(".."))
            name.replace(QLatin1Char('.'), QLatin1Char('_'));
        d.name = name;
    }
    if (lines.size() >= 7) {
        QString frames = lines[6];
        const qsizetype at = frames.indexOf(QLatin1String("Frames: "));
        if (at >= 0)
            frames = frames.mid(at + 8);
        bool ok = false;
        const qint64 value = frames.trimmed().toLongLong(&ok);
        if (ok)
            d.frames = value;
        else
            d.framesUnreadable = true;
    } else {
        d.framesUnreadable = true;
    }
    return d;
}

// Each line goes to the first matching case in the order Audio (except DTS), Duration, Video,
// Subtitle. An audio line appends " (format)" to every item whose text after "Stream " equals the
// line's fourth comma word. Duration lines add up, e.g. words 1, 2 and 3 give 3723 seconds; a line
// whose three words are not all whole numbers adds nothing. The last Video line gives the
// compressor.
DvdListing ParseDvdListing(const QStringList& lines, QStringList& audioItems) {
    DvdListing listing;
    // read is set whatever the lines hold; RunDvdListing returns a value-initialised DvdListing
    // instead when Temp.txt cannot be read.
    listing.read = true;
    for (const QString& line : lines) {
        if (line.contains(QLatin1String("Audio: ")) && !line.contains(QLatin1String("DTS"))) {
            const QString rest = QString(line).remove(QStringLiteral("Audio: "));
            const QString id = Word(rest, 4, ',');
            const QString format = Word(rest, 1, ',');
            for (QString& item : audioItems) {
                if (QString(item).remove(QStringLiteral("Stream ")) == id)
                    item += QStringLiteral(" (") + format + QStringLiteral(")");
            }
        } else if (line.contains(QLatin1String("Duration: "))) {
            const QString rest = QString(line).remove(QStringLiteral("Duration: "));
            bool okH = false, okM = false, okS = false;
            const int h = Word(rest, 2, ':').trimmed().toInt(&okH);
            const int m = Word(rest, 3, ':').trimmed().toInt(&okM);
            const int s = Word(rest, 4, ':').trimmed().toInt(&okS);
            if (okH && okM && okS) {
                listing.durationSeconds += h * 3600 + m * 60 + s;
                listing.hasDuration = true;
            }
        } else if (line.contains(QLatin1String("Video: "))) {
            listing.videoComp = Word(QString(line).remove(QStringLiteral("Video: ")), 1, ',');
        } else if (line.contains(QLatin1String("Subtitle: "))) {
            listing.subtitles << QString(line).remove(QStringLiteral("Subtitle: "));
        }
    }
    return listing;
}

QString ListingScriptLine(const QString& firstPart) {
    return QStringLiteral("./vstrip -l -i ") + Q(QuoteArgumentAlways(S(IfoOfTitle(firstPart)))) +
           QStringLiteral(" > Temp.txt");
}

DvdListing RunDvdListing(const QString& workspace, const QString& firstPart,
                         QStringList& audioItems, int timeoutMs) {
    // The old Temp.txt is removed first, so a failed run cannot be parsed from an earlier title's
    // listing.
    QFile::remove(Resolved(workspace + QStringLiteral("Temp.txt")));
    const QString ifo = IfoOfTitle(firstPart);
    // When NeedsDirectRun holds for the IFO path, vstrip gets the path as an argument with its
    // output sent to Temp.txt; otherwise it goes through a script line.
    if (NeedsDirectRun(ifo)) {
        RunWorkspaceProgram(workspace, QStringLiteral("vstrip"), {"-l", "-i", ifo},
                            QStringLiteral("Temp.txt"), timeoutMs);
    } else {
        RunWorkspaceScript(workspace, {ListingScriptLine(firstPart)}, timeoutMs);
    }
    const auto text = ReadWholeFile(ResolveCase(S(workspace + QStringLiteral("Temp.txt"))));
    if (!text)
        return DvdListing{};
    return ParseDvdListing(ToQtLines(SplitLines(*text)), audioItems);
}

// Only a dot after the last slash counts: "/a/c.mpg" gives "/a/c", while "/a.b/c" stays whole.
QString RemoveExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return dot > slash ? path.left(dot) : path;
}

// For example, "film.mpg" with "Archos" gives "film_Archos.avi".
QString OutputNameFor(const QString& path, const QString& shortDevice) {
    return RemoveExtension(path) + QStringLiteral("_") + shortDevice + QStringLiteral(".avi");
}

QStringList OutputNamesFor(const QStringList& inputs, const QString& folder,
                           const QString& shortDevice) {
    QStringList out;
    for (const QString& input : inputs)
        out << folder + QStringLiteral("/") +
                   OutputNameFor(Q(LastComponent(S(input))), shortDevice);
    return out;
}

// The "_Archos_.avi" spelling of the same output also counts as existing.
bool OutputExists(const QString& output) {
    return Exists(output) || Exists(ReplaceNoCase(output, QStringLiteral("_Archos.avi"),
                                                  QStringLiteral("_Archos_.avi")));
}

// ".avi" and ".ogm" are replaced anywhere in the name, in any case, e.g. "x_PSP.avi" gives
// "x_PSP.chap".
QString ChapterFileOf(const QString& output) {
    return ReplaceNoCase(ReplaceNoCase(output, QStringLiteral(".avi"), QStringLiteral(".chap")),
                         QStringLiteral(".ogm"), QStringLiteral(".chap"));
}

// For example, "Stream 128: ac3" loses "Stream ", keeps the first space-separated word "128:" and
// drops the colon, giving "128".
QString AudioIdFromItem(const QString& item) {
    QString id = ReplaceNoCase(item, QStringLiteral("Stream "), QString());
    id = Word(id, 1, ' ');
    id.remove(QLatin1Char(':'));
    return id.trimmed();
}

// A DVD index wins over an embedded one. The DVD form starts with a space and the embedded form
// ends with one; with neither index, a single space is returned.
QString SubtitleOptions(int dvdIndex, int embeddedIndex, const QString& inputPath) {
    if (dvdIndex >= 0) {
        return QStringLiteral(" -ifo ") + Q(QuoteArgumentAlways(S(IfoOfTitle(inputPath)))) +
               QStringLiteral(" -sid %1").arg(dvdIndex);
    }
    if (embeddedIndex >= 0)
        return QStringLiteral("-sid %1 ").arg(embeddedIndex);
    return QStringLiteral(" ");
}

// The spaces on both sides let the result be joined straight into a command line.
QString ExternalSubtitleOptions(const QString& file) {
    return QStringLiteral(" -sub ") + Q(QuoteArgumentAlways(S(file))) + QStringLiteral(" ");
}
