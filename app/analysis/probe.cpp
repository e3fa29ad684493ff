/*
 * Runs the engine's identify pass on an input and turns its "ID_..." lines into a ProbeOutcome:
 * record fields, audio and subtitle item lists, and the first line whose number could not be read.
 * RunIdentify removes the old log.txt, runs the engine in the workspace, reads the new log back
 * and stores the input's identity for later output checks. ProbeInput feeds those lines to
 * ParseIdentifyLines and adds the file size. NothingRecognised compares a result with a default
 * record, and AdaptAudioToInput derives audio settings from a record.
 */
#include "probe.h"

#include "app/monitor/outputcheck.h"

#include "app/frame/qtstrings.h"
#include "common/cmdline.h"
#include "common/fileio.h"
#include "common/words.h"
#include "fourcc.h"
#include "scriptrun.h"

#include <QFile>
#include <QFileInfo>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

namespace {

QString Word(const QString& text, int n, char delimiter) {
    return Q(ExtractWord(S(text), n, delimiter));
}

// A whole number as the engine prints it; nullopt when it is none.
std::optional<qint64> ReadInteger(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// A decimal number, the first "," taken as the decimal point.
std::optional<double> ReadDecimal(QString text) {
    // Only the first comma becomes a point: "23,976" reads as 23.976, while "1,234,5" still fails.
    // Infinite and NaN results are refused like text that is not a number.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text[comma] = QLatin1Char('.');
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Appends ": " + language to the items whose second word is exactly id, so
// an item that already carries a language ("id:") is never extended twice.
void AddLanguage(QStringList& items, const QString& id, const QString& language) {
    for (QString& item : items) {
        if (Word(item, 2, ' ') == id)
            item += QStringLiteral(": ") + language;
    }
}

// The engine here names the decoder it picked ("ffmp3float", "mpg123",
// "ffac3") where the program knows the audio by its format ("MP3", "A52");
// the stream's format number, printed before, tells the format.
QString AudioFormatTag(const QString& codec, const QString& formatNumber) {
    // A format number that is not in the table, or is empty because no ID_AUDIO_FORMAT line came
    // before the codec line, falls back to the decoder's name in upper case: "ffac3" gives
    // "FFAC3".
    static const char* const kFormats[][2] = {{"85", "MP3"}, {"17", "IMAADPCM"}, {"8192", "A52"}};
    for (const auto& format : kFormats)
        if (formatNumber == QLatin1String(format[0]))
            return QString::fromLatin1(format[1]);
    return codec.toUpper();
}

} // namespace

// The value is the second '='-separated word of the line. Lines are read in order. The first
// number that cannot be read sets unreadableLine and stops parsing, so the fields set by later
// lines keep what they held. hasVideo is tested outside the else-if chain, so any "ID_VIDEO_" line
// sets it whatever branch the line then takes.
void ParseIdentifyLines(const QStringList& lines, ProbeOutcome& outcome) {
    ProbeRecord& v = outcome.info;
    QString audioFormat;
    for (const QString& line : lines) {
        const QString value = Word(line, 2, '=');
        if (line.startsWith(QLatin1String("ID_VIDEO_")))
            outcome.hasVideo = true;
        // An id already listed, either bare ("Stream 128") or already given a language ("Stream
        // 128: fr"), adds no second item. The audio stream count grows only with new items.
        if (line.contains(QLatin1String("ID_AUDIO_ID"))) {
            const QString item = QStringLiteral("Stream ") + value;
            bool known = false;
            for (const QString& existing : outcome.audioItems)
                known = known || existing == item || existing.contains(item + QStringLiteral(": "));
            if (!known) {
                outcome.audioItems << item;
                ++v.dsMediaAudioStreams;
            }
        } else if (line.contains(QLatin1String("ID_SUBTITLE_ID"))) {
            ++v.dsMediaSubStreams;
            outcome.subtitleItems << QStringLiteral("Subtitle ") + value;
        } else if (line.contains(QLatin1String("ID_AID_")) &&
                   line.contains(QLatin1String("_LANG"))) {
            // The stream id is the third '_'-separated word. "ID_AID_128_LANG=fr" gives "128", so
            // "Stream 128" becomes "Stream 128: fr".
            AddLanguage(outcome.audioItems, Word(line, 3, '_'), value);
        } else if (line.contains(QLatin1String("ID_SID_")) &&
                   line.contains(QLatin1String("_LANG"))) {
            AddLanguage(outcome.subtitleItems, Word(line, 3, '_'), value);
        } else if (line.contains(QLatin1String("ID_VIDEO_FORMAT"))) {
            v.dsMediaVideoFourCC = value;
            v.dsMediaVideoComp = EvalFourCC(value);
        } else if (line.contains(QLatin1String("ID_VIDEO_BITRATE"))) {
            const auto b = ReadInteger(value);
            if (!b) {
                outcome.unreadableLine = line;
                return;
            }
            // Stored in thousands: 1500000 becomes 1500.
            v.dsMediaBitrate = *b / 1000;
        } else if (line.contains(QLatin1String("ID_VIDEO_WIDTH"))) {
            // A width or height reported as "0" is replaced with 720 or 576.
            v.dsMediaVideoWidth = value == QLatin1String("0") ? QStringLiteral("720") : value;
        } else if (line.contains(QLatin1String("ID_VIDEO_HEIGHT"))) {
            v.dsMediaVideoHeight = value == QLatin1String("0") ? QStringLiteral("576") : value;
        } else if (line.contains(QLatin1String("ID_VIDEO_FPS"))) {
            const auto fps = ReadDecimal(value);
            if (!fps) {
                outcome.unreadableLine = line;
                return;
            }
            v.FPS = *fps;
        } else if (line.contains(QLatin1String("ID_VIDEO_ASPECT"))) {
            const auto aspect = ReadDecimal(value);
            if (!aspect) {
                outcome.unreadableLine = line;
                return;
            }
            v.dsMediaVideoAspect = *aspect;
            // The height is recomputed from the width held so far, so the width line must come
            // first. A width that is not a number stops parsing here. With width 720 and aspect
            // 1.7778, thousandths is 1777, and 720000 / 1777 gives a height of 405.
            if (*aspect > 0) {
                const auto width = ReadInteger(v.dsMediaVideoWidth);
                if (!width) {
                    outcome.unreadableLine = line;
                    return;
                }
                // An aspect below 0.001 gives no usable divisor: the height stays.
                const qint64 thousandths = static_cast<qint64>(std::floor(*aspect * 1000));
                if (thousandths > 0)
                    v.dsMediaVideoHeight = QString::number(*width * 1000 / thousandths);
            }
        } else if (line.contains(QLatin1String("ID_AUDIO_CODEC"))) {
            v.dsMediaAudioFormatTag = AudioFormatTag(value, audioFormat);
        } else if (line.contains(QLatin1String("ID_AUDIO_FORMAT"))) {
            audioFormat = value; // no field of its own
        } else if (line.contains(QLatin1String("ID_AUDIO_BITRATE"))) {
            const auto b = ReadInteger(value);
            if (!b) {
                outcome.unreadableLine = line;
                return;
            }
            // 128000 gives 128 and turns VBR off. 127999 gives 127 and leaves the VBR flag as it
            // was.
            if (*b % 1000 == 0)
                v.dsMediaAudioVBR = false;
            v.dsMediaAudioBitrate = static_cast<int>(*b / 1000);
        } else if (line.contains(QLatin1String("ID_AUDIO_RATE"))) {
            v.dsMediaAudioHertz = value;
        } else if (line.contains(QLatin1String("ID_AUDIO_NCH"))) {
            v.dsMediaAudioChannels = value;
        } else if (line.contains(QLatin1String("ID_LENGTH"))) {
            // Only the part before the first '.' counts: "5403.21" gives 5403 seconds. A value
            // outside the int range is treated as unreadable.
            const auto seconds = ReadInteger(Word(value, 1, '.'));
            if (!seconds || *seconds > INT_MAX || *seconds < INT_MIN) {
                outcome.unreadableLine = line;
                return;
            }
            v.dsMediaDuration = static_cast<int>(*seconds);
        }
    }
}

// Rounds to five significant digits first, then prints three decimals. 23.9760239 becomes
// "23.976", and 119.99999 becomes "120", printed as "120.000".
QString FormatFramerate(double fps) {
    char rounded[64];
    std::snprintf(rounded, sizeof rounded, "%.5g", fps);
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", std::strtod(rounded, nullptr));
    return QString::fromLatin1(text);
}

// The engine decodes one frame with no video or audio output and prints its identify lines. The
// shell redirect puts them in log.txt in the folder the script runs in.
QString ProbeScriptLine(const QString& path) {
    return QStringLiteral("./mplayer -frames 1 -quiet -vo null -ao null -identify ") +
           Q(QuoteArgumentAlways(S(path))) + QStringLiteral(" > log.txt");
}

// For "iRiver H340" the defaults come back unchanged. Mono sets quality 2, and the rate rules that
// follow override it: 32000 Hz gives 1, 22050 Hz gives 0, 16000 Hz adds sample rate 6 and 11025 Hz
// adds 7. A rate that is not a number returns after the channel rule only.
AudioAdaptation AdaptAudioToInput(const ProbeRecord& info, const QString& device) {
    AudioAdaptation a;
    if (device == QLatin1String("iRiver H340"))
        return a;
    if (info.dsMediaAudioChannels == QLatin1String("1"))
        a.audioQuality = 2;
    bool ok = false;
    const int hertz = info.dsMediaAudioHertz.toInt(&ok);
    if (!ok)
        return a;
    if (hertz <= 32100)
        a.audioQuality = 1;
    if (hertz <= 22100)
        a.audioQuality = 0;
    if (hertz <= 18000)
        a.sampleRate = 6;
    if (hertz <= 12000)
        a.sampleRate = 7;
    return a;
}

qint64 FileSizeMegabytes(const QString& path) {
    // By bytes: QFileInfo would not find a name that is not UTF-8.
    struct stat st {};
    // A failed stat or anything other than a regular file counts as 0. The size is rounded down,
    // so 1.9 MiB gives 1.
    if (::stat(S(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<qint64>(st.st_size) / 1024 / 1024;
}

// The old log is removed first so that output from an earlier probe is never read as this one's.
// The file's state is taken before the run, so the stored identity refers to the file as it was
// probed. NeedsDirectRun chooses between starting the engine directly and going through a script
// line. status is optional.
QStringList RunIdentify(const QString& workspace, const QString& path, int timeoutMs,
                        ScriptRun* status) {
    const QString log = Q(ResolveCase(S(workspace + QStringLiteral("log.txt"))));
    QFile::remove(log);
    const FileState before = StateOf(S(path));
    ScriptRun run;
    if (NeedsDirectRun(path)) {
        run = RunWorkspaceProgram(
            workspace, QStringLiteral("mplayer"),
            {"-frames", "1", "-quiet", "-vo", "null", "-ao", "null", "-identify", path},
            QStringLiteral("log.txt"), timeoutMs);
    } else {
        run = RunWorkspaceScript(workspace, {ProbeScriptLine(path)}, timeoutMs);
    }
    if (status)
        *status = run;
    QStringList lines;
    if (const auto text = ReadWholeFile(ResolveCase(S(workspace + QStringLiteral("log.txt")))))
        lines = ToQtLines(SplitLines(*text));
    // temp.txt in the workspace is removed after every identify run, whatever the result.
    QFile::remove(Q(ResolveCase(S(workspace + QStringLiteral("temp.txt")))));
    // A task's output check takes the input's length from here rather than
    // identifying the input again.
    if (run == ScriptRun::Finished && !lines.isEmpty())
        RememberIdentity(S(path), before, IdentityFromLines(ToStdLines(lines)));
    return lines;
}

ProbeOutcome ProbeInput(const QString& workspace, const QString& path, int timeoutMs,
                        ScriptRun* run) {
    ProbeOutcome outcome;
    ParseIdentifyLines(RunIdentify(workspace, path, timeoutMs, run), outcome);
    // The size is read from the disk even when the identify run failed.
    outcome.info.dsMediaFileSize = FileSizeMegabytes(path);
    return outcome;
}

// Only the FourCC, the compression, the audio format tag and the two item lists are compared.
// Duration, size, bitrates and hasVideo play no part, so an input with only an ID_LENGTH line
// still counts as nothing recognised.
bool NothingRecognised(const ProbeOutcome& p) {
    const ProbeRecord defaults;
    return p.info.dsMediaVideoFourCC == defaults.dsMediaVideoFourCC &&
           p.info.dsMediaVideoComp == defaults.dsMediaVideoComp &&
           p.info.dsMediaAudioFormatTag == defaults.dsMediaAudioFormatTag &&
           p.audioItems.isEmpty() && p.subtitleItems.isEmpty();
}
