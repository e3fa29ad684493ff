/*
 * Builds, reads and rewrites the comma-separated task records and the list files that hold them.
 * MakeTaskRecord escapes the paths and joins the settings into five fields, and RecordField and
 * the other readers pull fields back out by position. ApplyWeights appends a sixth field, a
 * running progress percentage, computed from each record's size weight (field 3, sub-field 6).
 * SaveTaskList and LoadTaskList move whole lists to and from disk, and BlockSizeFor and
 * AlignToBlock round picture sizes to a device's block.
 */
#include "taskrecord.h"

#include "common/fileio.h"
#include "common/linereader.h"
#include "common/words.h"

#include <cerrno>
#include <cstdlib>

namespace {

const char* const kArrow = "  ---->  ";

} // namespace

std::string EscapePath(const std::string& path) {
    // A path that already holds "_comma_" or "_ptvirg_" reads back with a comma or semicolon in
    // their place, which is why such names are refused before a task is added.
    return ReplaceAll(ReplaceAll(path, ",", "_comma_"), ";", "_ptvirg_");
}

std::string UnescapePath(const std::string& text) {
    return ReplaceAll(ReplaceAll(text, "_comma_", ","), "_ptvirg_", ";");
}

std::string EscapeSubOptions(const std::string& options) {
    // "-" goes first because it separates the sub-fields of field 3; the path escapes that follow
    // add no "-", so the order of the two steps cannot reintroduce one.
    return EscapePath(ReplaceAll(options, "-", "_minus_"));
}

std::string UnescapeSubOptions(const std::string& text) {
    return UnescapePath(ReplaceAll(text, "_minus_", "-"));
}

std::string BoolField(bool value) {
    // "-1" for true: ParseBoolField reads any nonzero number as true, so this round-trips.
    return value ? "-1" : "0";
}

std::optional<long long> ParseIntField(const std::string& text) {
    const std::string t = Trim(text);
    if (t.empty())
        return std::nullopt;
    // strtoll only sets errno on failure, so it is cleared first; ERANGE rejects values beyond
    // long long, end at the start means no digits, and anything left after the digits (such as
    // "12abc") is refused. A leading sign is accepted.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (errno != 0 || end == t.c_str() || *end != '\0')
        return std::nullopt;
    return v;
}

std::optional<bool> ParseBoolField(const std::string& text) {
    const std::string lower = LowerAscii(Trim(text));
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    // The untrimmed text is passed on, but ParseIntField trims it itself: "-1" and "2" give true,
    // "0" gives false, "yes" gives nullopt.
    if (auto v = ParseIntField(text))
        return *v != 0;
    return std::nullopt;
}

std::string ConversionError(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

std::string MakeTaskRecord(const TaskSettings& s) {
    std::string f1;
    if (s.dvd)
        f1 = std::to_string(s.dvdParts) + ";" + s.audioId + ";" + EscapePath(s.dvdStem);
    else
        f1 = EscapePath(s.input);
    const std::string f2 = EscapePath(s.output);
    // The size weight is sub-field 6 for both kinds of record because the DVD-only omissions all
    // come after it, so ApplyWeights can read it at the same place.
    std::vector<std::string> f3 = {s.quality,      s.sampleRate,
                                   s.audioBitrate, s.subOptions.empty() ? " " : s.subOptions,
                                   s.channels,     std::to_string(s.sizeWeight)};
    // A file record's field 3 has 15 sub-fields, a DVD record's 10: frame rate, FourCC, audio id,
    // cut start and cut length are dropped, the DVD audio id living in field 1 instead.
    if (!s.dvd) {
        f3.push_back(s.inputFrameRate);
        f3.push_back(s.inputFourCC);
        f3.push_back(s.audioId);
    }
    f3.push_back(s.volume);
    f3.push_back(s.saturation);
    f3.push_back(s.crop.empty() ? " " : s.crop);
    if (!s.dvd) {
        f3.push_back(s.cutStart.empty() ? " " : s.cutStart);
        f3.push_back(s.cutLength.empty() ? " " : s.cutLength);
    }
    f3.push_back(s.contrast);
    std::string field3;
    for (std::size_t i = 0; i < f3.size(); ++i)
        field3 += (i ? "-" : "") + (f3[i].empty() ? std::string(" ") : f3[i]);

    const std::string f4 = std::to_string(s.scaledWidth) + "x" + std::to_string(s.scaledHeight);
    const TaskSwitches& w = s.switches;
    std::string fps = s.frameRateText;
    // A decimal comma would split the record at its top-level separator: "29,970" is stored as
    // "29.970".
    for (char& c : fps)
        if (c == ',')
            c = '.';
    const std::string f5 =
        s.brightness + ";" + BoolField(w.videoCopy) + ";" + BoolField(w.bFrames) + ";" +
        BoolField(w.twoPass) + ";" + BoolField(w.deinterlace) + ";" + BoolField(w.vhq) + ";" +
        BoolField(w.fixedFps) + ";" + BoolField(w.ivtc) + ";" + BoolField(w.xvid) + ";" +
        BoolField(w.audioCopy) + ";" + BoolField(w.noAudio) + ";" + BoolField(w.liveEffect) + ";" +
        BoolField(w.normalize) + ";" + (fps.empty() ? " " : fps);
    return f1 + "," + f2 + "," + field3 + "," + f4 + "," + f5;
}

std::string RecordField(const std::string& record, int n) {
    return ExtractWord(record, n, ',');
}

bool IsDvdRecord(const std::string& record) {
    // A DVD triple such as "3;0;stem" holds two semicolons; an escaped path holds none and counts
    // as one word.
    return CountWords(RecordField(record, 1), ';') >= 2;
}

std::string VisibleEntryFromRecord(const std::string& record) {
    return RecordField(record, 1) + kArrow + RecordField(record, 2);
}

std::string VisibleEntryForPaths(const std::string& input, const std::string& output) {
    return LastComponent(input) + kArrow + LastComponent(output);
}

bool ApplyWeights(std::vector<std::string>& records, std::string* error) {
    std::vector<long long> sizes;
    long long total = 0;
    for (const std::string& record : records) {
        const std::string text = ExtractWord(RecordField(record, 3), 6, '-');
        const auto v = ParseIntField(text);
        if (!v) {
            if (error)
                *error = ConversionError(text);
            return false;
        }
        // The sum times 100 must stay a number: a length beyond years is a
        // broken list, not a video.
        if (*v < 0 || *v > kMaxSizeWeight) {
            if (error)
                *error = "the size weight '" + Trim(text) + "' is out of range (0 to " +
                         std::to_string(kMaxSizeWeight) + ")";
            return false;
        }
        sizes.push_back(*v);
        total += *v;
    }
    const std::size_t n = records.size();
    long long running = 0;
    // Sizes 100, 300, 600 (total 1000) give weights 10, 40 and 100; with a zero total and three
    // records they give 33, 66 and 100. The last record is always 100.
    for (std::size_t k = 0; k < n; ++k) {
        running += sizes[k];
        long long weight = 100;
        if (k + 1 < n) {
            // A hand-made list can sum to zero: share the run out evenly then.
            weight = total > 0 ? running * 100 / total : static_cast<long long>((k + 1) * 100 / n);
        }
        // Only the first five fields are kept, so a weight from an earlier call is replaced rather
        // than stacked.
        std::string five;
        for (int f = 1; f <= 5; ++f)
            five += (f > 1 ? "," : "") + RecordField(records[k], f);
        records[k] = five + "," + std::to_string(weight);
    }
    return true;
}

bool SaveTaskList(const std::string& path, const std::vector<std::string>& records,
                  std::string* error, Durability durability) {
    std::string data;
    // Every record, the last included, ends with CR LF.
    for (const std::string& record : records)
        data += record + "\r\n";
    return WriteWholeFile(path, data, error, durability);
}

std::optional<std::vector<std::string>> LoadTaskList(const std::string& path, std::string* error) {
    auto lines = ReadBoundedLines(path, kMaxTaskLine);
    if (!lines) {
        if (error)
            *error = lines.error();
        return std::nullopt;
    }
    return std::move(lines).value();
}

int BlockSizeFor(const std::string& device, bool templateActive) {
    // An active template overrides the device; names must match exactly, and any other device gets
    // 4.
    if (templateActive)
        return 16;
    for (const char* name : {"Archos AV700 series", "Archos 404 series", "Archos 504 series",
                             "Archos 604 series", "Archos AV500/Gmini500 series"})
        if (device == name)
            return 2;
    for (const char* name : {"Archos AV400/PMA400 series", "Archos AV100/AV300 series",
                             "HomeCinema", "High Definition TV"})
        if (device == name)
            return 16;
    return 4;
}

int AlignToBlock(int value, int m) {
    // With m = 16, 327 gives (327 + 8) / 16 = 20, that is 320, while 328 gives 336 / 16 = 21, that
    // is 336.
    return ((value + m / 2) / m) * m;
}
