/*
 * Turns one task record into the engine's command lines. BuildEngineJob splits the record into six
 * fields and reads switches and numbers through a Reader that keeps only the first error. It then
 * derives each option string (codec tag, filters, equaliser, audio, subtitles, bitrate) and checks
 * whether any read failed before it assembles the one-pass line and, for encodes, the two pass
 * lines. The helpers in the anonymous namespace serve only that path, while FramerateInRange and
 * FramerateError are exported through the header. UseOneEngineThread edits an already built job,
 * so it runs after BuildEngineJob.
 */
#include "commandbuilder.h"

#include "common/cmdline.h"
#include "common/words.h"

#include <cstdlib>

namespace {

// Copies text, writing to in place of every match of from, compared in lower case, and scans on
// past each replacement. For example ("clip.OGM", ".ogm", ".avi") gives "clip.avi". Near the end,
// substr returns a shorter piece that cannot match, so the tail is copied byte by byte.
std::string ReplaceAllNoCase(const std::string& text, const std::string& from,
                             const std::string& to) {
    const std::string lowerFrom = LowerAscii(from);
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (LowerAscii(text.substr(i, from.size())) == lowerFrom) {
            out += to;
            i += from.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

bool Contains(const std::string& s, const std::string& t) {
    return StringInString(s, t);
}

// Values that end up inside one engine argument: a blank or a quote would
// let a hand-edited list file add arguments of its own.
bool SingleToken(const std::string& text) {
    // Rejects empty text too, so an empty field fails every read that goes through token.
    return !text.empty() && text.find_first_of(" \t\r\n\"") == std::string::npos;
}

// The extension the way the platform extracts it: from the last "." after
// the last folder separator.
std::string Extension(const std::string& path) {
    // Only '/' counts as a separator. "dir.v/clip" gives "" because its dot lies before the slash.
    // "a/clip.MKV" gives ".MKV" with the dot and the case kept.
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return path.substr(dot);
}

// Collects the first failure of a record. Each method still returns a usable value (0, false or
// the text itself) after a failure, so the builder runs to the end and checks ok once. Later
// failures never overwrite the message in error, which must point at a live string.
struct Reader {
    std::string* error;
    bool ok = true;
    long long integer(const std::string& text) {
        auto v = ParseIntField(text);
        if (!v && ok) {
            ok = false;
            *error = ConversionError(text);
        }
        return v.value_or(0);
    }
    bool boolean(const std::string& text) {
        auto v = ParseBoolField(text);
        if (!v && ok) {
            ok = false;
            *error = "'" + text + "' is not a valid boolean value";
        }
        return v.value_or(false);
    }
    const std::string& token(const std::string& text) {
        if (!SingleToken(text) && ok) {
            ok = false;
            *error = "'" + text + "' is not a valid value";
        }
        return text;
    }
    // A whole number the job can use: a hand-made list with a huge count
    // or size would otherwise keep the builder or the engine busy for ever.
    long long bounded(const std::string& text, long long lo, long long hi, const char* what) {
        const long long v = integer(text);
        if (ok && (v < lo || v > hi)) {
            ok = false;
            *error = std::string(what) + " '" + Trim(text) + "' is out of range (" +
                     std::to_string(lo) + " to " + std::to_string(hi) + ")";
        }
        return v;
    }
    // "W<sep>H", each side a picture size.
    const std::string& size(const std::string& text, char sep, const char* what) {
        // Checks the whole text is one token before splitting. "640x480" then checks 640 and 480
        // against 1..kMaxPictureSide, and a text without sep fails.
        token(text);
        const std::size_t at = text.find(sep);
        if (ok && at == std::string::npos) {
            ok = false;
            *error = "'" + text + "' is not a valid value";
        }
        if (ok) {
            bounded(text.substr(0, at), 1, kMaxPictureSide, what);
            bounded(text.substr(at + 1), 1, kMaxPictureSide, what);
        }
        return text;
    }
    // "W:H:X:Y" (or "W:H"): the sides a picture size, the offsets within
    // one, a negative offset written "_minus_".
    const std::string& crop(const std::string& text, const char* what) {
        // Only two or four ':' parts pass. "720:576:8:_minus_4" checks 720 and 576 as sides, then
        // 8 and -4 as offsets within ±kMaxPictureSide.
        token(text);
        const int parts = CountWords(text, ':');
        if (ok && parts != 2 && parts != 4) {
            ok = false;
            *error = "'" + text + "' is not a valid value";
        }
        for (int i = 1; ok && i <= parts; ++i) {
            const std::string part = ReplaceAllNoCase(ExtractWord(text, i, ':'), "_minus_", "-");
            if (i <= 2)
                bounded(part, 1, kMaxPictureSide, what);
            else
                bounded(part, -kMaxPictureSide, kMaxPictureSide, what);
        }
        return text;
    }
    const std::string& framerate(const std::string& text) {
        token(text);
        // The range check runs only on a single token, so a text with blanks reports the plain
        // token error instead.
        if (ok && !FramerateInRange(text)) {
            ok = false;
            *error = FramerateError(text);
        }
        return text;
    }
};

} // namespace

bool FramerateInRange(const std::string& text) {
    // Commas count as decimal points, so "29,97" is read as 29.97. Signs, exponents, a lone "."
    // and a second dot are refused before strtod, so strtod only ever sees a plain decimal.
    const std::string t = ReplaceAll(Trim(text), ",", ".");
    if (t.empty() || t == "." || t.find_first_not_of("0123456789.") != std::string::npos ||
        t.find('.') != t.rfind('.'))
        return false;
    const double fps = std::strtod(t.c_str(), nullptr);
    return fps >= kMinFramerate && fps <= kMaxFramerate;
}

std::string FramerateError(const std::string& text) {
    // The bounds are printed as whole numbers, giving "1 to 240".
    return "the frame rate '" + Excerpt(Trim(text)) + "' is out of range (" +
           std::to_string(static_cast<int>(kMinFramerate)) + " to " +
           std::to_string(static_cast<int>(kMaxFramerate)) + ")";
}

Result<EngineJob> BuildEngineJob(const std::string& record, const BuildSettings& st) {
    std::string error;
    Reader rd{&error};
    EngineJob j;

    // Fields used below. 1 is the input path, or "parts;audio id;stem" for a DVD. 2 is the output,
    // 3 holds '-' separated numbers and options, 4 is the picture size, 5 holds ';' separated
    // switches with brightness first and frame rate 14th, and 6 is the weight.
    const std::string f1 = RecordField(record, 1);
    const std::string f2 = RecordField(record, 2);
    const std::string f3 = RecordField(record, 3);
    const std::string f4 = RecordField(record, 4);
    const std::string f5 = RecordField(record, 5);
    const std::string f6 = RecordField(record, 6);
    auto sub3 = [&](int n) { return ExtractWord(f3, n, '-'); };
    auto sub5 = [&](int n) { return ExtractWord(f5, n, ';'); };
    // A DVD record is recognised only by field 1 holding at least two ';' separated words.
    j.dvd = CountWords(f1, ';') >= 2;

    // 1. Switches and the working frame rate.
    TaskSwitches& sw = j.switches;
    sw.videoCopy = rd.boolean(sub5(2));
    sw.bFrames = rd.boolean(sub5(3));
    sw.twoPass = rd.boolean(sub5(4));
    sw.deinterlace = rd.boolean(sub5(5));
    sw.vhq = rd.boolean(sub5(6));
    sw.fixedFps = rd.boolean(sub5(7));
    sw.ivtc = rd.boolean(sub5(8));
    sw.xvid = rd.boolean(sub5(9));
    sw.audioCopy = rd.boolean(sub5(10));
    sw.noAudio = rd.boolean(sub5(11));
    sw.liveEffect = rd.boolean(sub5(12));
    sw.normalize = rd.boolean(sub5(13));
    // Kept with a dot for decimals, but it is checked only when fixedFps puts it on the command
    // line.
    j.framerate = ReplaceAll(sub5(14), ",", ".");

    // 2. FourCC written into the output, and the strictness options.
    const std::string& dev = st.device;
    std::string bitexact;
    // An applied template decides the tag alone. Without one, the xvid switch or a device name
    // from the list picks XVID, and every other device gets DX50.
    if (!st.devFile.empty()) {
        j.fourccEnc = st.devFourCC;
    } else if (sw.xvid) {
        j.fourccEnc = "XVID";
        if (Contains(dev, "AV300"))
            bitexact = ":noqpel:nogmc";
    } else {
        bool xvidDevice = dev == "PC" || dev == "HomeCinema" || dev == "High Definition TV";
        for (const char* word : {"AV300", "AV400", "AV500", "AV700", "Archos 404", "Archos 504",
                                 "Archos 604", "Gmini", "Generic"})
            xvidDevice = xvidDevice || Contains(dev, word);
        j.fourccEnc = xvidDevice ? "XVID" : "DX50";
        if (Contains(dev, "AV300"))
            bitexact = ":vstrict=1";
    }
    // The tag goes into the line unquoted, so a template tag with a blank or quote fails the
    // build.
    if (!j.fourccEnc.empty())
        rd.token(j.fourccEnc);

    // 3. to 7. Output, weight, subtitle options.
    j.outputFile = UnescapePath(ReplaceAllNoCase(f2, ".ogm", ".avi"));
    j.weight = static_cast<int>(rd.bounded(f6, 0, 100, "the progress weight"));
    std::string optionsSup = sub3(4);

    // Layout of field 3 by task kind.
    const int volumeIdx = j.dvd ? 7 : 10;
    const int saturationIdx = j.dvd ? 8 : 11;
    const int cropIdx = j.dvd ? 9 : 12;
    const int contrastIdx = j.dvd ? 10 : 15;

    // 8. Task kind.
    std::string audioId;
    if (!j.dvd) {
        j.inputFile = UnescapePath(f1);
        const std::string cutStart = sub3(13);
        const std::string cutLength = sub3(14);
        // A cut needs both start and length present. An empty word or a single blank means no cut.
        if (cutStart != " " && !cutStart.empty() && cutLength != " " && !cutLength.empty()) {
            rd.bounded(cutStart, 0, kMaxSeconds, "the cut start");
            rd.bounded(cutLength, 0, kMaxSeconds, "the cut length");
            j.cut = true;
            optionsSup +=
                " -ss  " + rd.token(cutStart) + " " + " -endpos " + rd.token(cutLength) + " ";
        }
        audioId = sub3(9);
    } else {
        // Parts are counted 1..kMaxDvdParts. The input is the unescaped stem plus "_1.vob", while
        // dvdStem stays escaped.
        optionsSup += " -demuxer 2 ";
        j.dvdParts = static_cast<int>(
            rd.bounded(ExtractWord(f1, 1, ';'), 1, kMaxDvdParts, "the part count"));
        audioId = ExtractWord(f1, 2, ';');
        j.dvdStem = ExtractWord(f1, 3, ';');
        j.inputFile = UnescapePath(j.dvdStem) + "_1.vob";
    }

    // 9. Volume filter.
    const long long v = rd.bounded(sub3(volumeIdx), 0, 360, "the volume");
    // The record stores four times the filter value. A stored 100 becomes volume=25, and anything
    // below 4 becomes 0.
    std::string volume = " -af volume=" + std::to_string(v / 4);
    if (sw.normalize)
        volume += ",volnorm";
    if (sw.liveEffect)
        volume += ",extrastereo=3.6";
    // A zero volume alone drops the whole -af option. With normalize or live effect, only
    // "volume=0," is removed, leaving for example " -af volnorm".
    if (volume == " -af volume=0")
        volume.clear();
    else
        volume = ReplaceAllNoCase(volume, "volume=0,", "");

    // 10. Audio stream.
    const std::string aid = audioId == "0" ? "" : "-aid " + rd.token(audioId);

    // 11. Subtitle options back to their text.
    optionsSup = UnescapeSubOptions(optionsSup);

    // 12. Scale and crop.
    const std::string crop = sub3(cropIdx);
    std::string cropPart;
    // A crop text under five characters means no crop. Negative offsets are written out as "-"
    // only after the checks.
    if (crop.size() >= 5)
        cropPart = ",crop=" + ReplaceAllNoCase(rd.crop(crop, "the crop size"), "_minus_", "-");
    const std::string cropOption =
        "scale=" + ReplaceAllNoCase(rd.size(f4, 'x', "the picture size"), "x", ":") + cropPart;

    // 13. Picture equaliser.
    const long long b = rd.bounded(sub5(1), 0, 80, "the brightness");
    // Brightness 0..80 becomes two digits after "0." in eq2. For 30: 30/20=1, 30/2-10=5, giving
    // "15". For 0, "00" is cut to "0".
    std::string b2 = std::to_string(b / 20) + std::to_string((b / 2) - (b / 20) * 10);
    if (b2 == "00")
        b2 = "0";
    const long long s = rd.bounded(sub3(saturationIdx), 0, 72, "the saturation");
    // Saturation 0..72 becomes one decimal. For 45: 45/30=1, 15-10=5, giving "1.5". For 72 it
    // gives "2.4". For 36 the code gives "1.2", which is rewritten to "1.0", the same as 30.
    std::string s2 = std::to_string(s / 30) + "." + std::to_string((s / 3) - (s / 30) * 10);
    if (s2 == "1.2")
        s2 = "1.0";
    const std::string c2 = rd.token(sub3(contrastIdx));
    rd.bounded(c2, 0, 60, "the contrast");
    // Contrast text is appended after "1." as written, so 5 gives 1.5 and 60 gives 1.60. The
    // equaliser is dropped when every value is neutral.
    std::string eq2 = ",eq2=1.0:1." + c2 + ":0." + b2 + ":" + s2;
    if (eq2 == ",eq2=1.0:1.0:0.0:1.0")
        eq2.clear();
    // Added after the neutral check, so this device always gets expand.
    if (dev == "iRiver H340")
        eq2 += ",expand=220:176";

    // 14. to 19. Rotation, telecine, B-frames, deinterlace, quality, frame rate.
    std::string rotate;
    // Only these two exact orientation texts rotate. Any other value leaves the picture as it is.
    if (st.orientation == "Droite")
        rotate = ",rotate=2";
    else if (st.orientation == "Gauche")
        rotate = ",rotate=1";
    const std::string ivtc = sw.ivtc ? "pullup,softskip," : "";
    std::string bframes;
    if (sw.bFrames)
        bframes = sw.xvid ? "max_bframes=2:" : ":vmax_b_frames=2";
    else
        bframes = sw.xvid ? "max_bframes=0:" : ":vmax_b_frames=0";
    // "/lb" chains the deinterlacer onto pp=ac. Otherwise the comma just separates pp from the
    // next filter.
    const std::string deinterlace = sw.deinterlace ? "/lb," : ",";
    std::string vhq;
    if (sw.xvid)
        vhq = sw.vhq ? "nopacked:noqpel:nogmc:notrellis:vhq=4:profile=asp5:threads=2:"
                     : "nopacked:noqpel:nogmc:notrellis:profile=asp5:threads=2:";
    else
        // One slice thread: a second costs this engine build about 9 % more
        // CPU for the same picture, and tasks side by side take a core each
        // (bench/threads).
        vhq = sw.vhq ? ":v4mv:mbd=2:trell:dia=-1:last_pred=3:vqcomp=0.6:vstrict=1:threads=1"
                     : ":mbd=1:last_pred=2:vstrict=1:threads=1";
    // The frame rate is validated only here, when -ofps is used.
    const std::string fps = sw.fixedFps ? " -ofps " + rd.framerate(j.framerate) + " " : " ";

    // 20. to 22. Subtitle rendering options, for every task.
    const std::string textScale = (st.subSize == "auto" || st.subSize.empty())
                                      ? " -subfont-autoscale 3 "
                                      : " -subfont-text-scale " + rd.token(st.subSize) + " ";
    if (st.fontFile.size() > 2) {
        const std::string font = QuoteArgumentAlways(st.fontFile);
        const std::string& enc = st.encoding;
        std::string fontPart;
        // The two "-i" encodings map to their base code page plus -flip-hebrew. Other iso8859
        // names pass as the encoding, and anything else becomes a -subcp code page.
        if (enc == "unicode")
            fontPart = " -unicode -font " + font + " ";
        else if (enc == "utf8")
            fontPart = " -utf8 -font " + font + " ";
        else if (enc == "iso8859-8-i")
            fontPart = " -subfont-encoding iso8859-8 -flip-hebrew -font " + font + " ";
        else if (enc == "cp1255-i")
            fontPart = " -subfont-encoding cp1255 -flip-hebrew -font " + font + " ";
        else if (Contains(enc, "iso8859"))
            fontPart = " -subfont-encoding " + QuoteArgument(enc) + " -font " + font + " ";
        else
            fontPart = " -subcp " + QuoteArgumentAlways(enc) + " -font " + font + " ";
        optionsSup = textScale + fontPart + optionsSup;
    }
    // Added for every task, after the font options.
    optionsSup += " -noodml ";

    // 23. Audio.
    const std::string q = sub3(2);
    const std::string q1 = sub3(3);
    const std::string q2 = sub3(5);
    std::string paudio;
    // No audio wins over audio copy. Copy keeps a fixed 1.0 preload.
    if (sw.noAudio) {
        paudio = " -nosound ";
    } else if (sw.audioCopy) {
        paudio = " -oac copy  -audio-preload 1.0 ";
    } else {
        // A preload comes from the template or from a device name from the list, and it also adds
        // a 0.1 delay.
        bool preload = !st.devFile.empty() && st.devPreload;
        for (const char* word :
             {"Palm", "PocketPC", "PDA", "AV500", "AV700", "Archos 404", "Archos 504", "Archos 604",
              "AV400", "Gmini", "Generic", "Smartphone"})
            preload = preload || Contains(dev, word);
        paudio = (preload ? " -audio-preload 0.8 -delay 0.1 " : " ") + volume + " " + aid;
        // Only a rate other than "Original" or "original frequency" is checked to 8000..96000 and
        // passed as -srate.
        if (q != "Original" && q != "original frequency") {
            rd.bounded(q, 8000, 96000, "the sample rate");
            paudio += " -srate " + rd.token(q);
        }
        rd.bounded(q1, 8, 640, "the audio bit rate");
        paudio += " -oac mp3lame -lameopts mode=";
        // LAME mode 0 only for "Stereo", and 3 for any other text.
        paudio += (q2 == "Stereo" ? "0:cbr:br=" : "3:cbr:br=") + rd.token(q1) + " ";
    }
    // Archos devices lose every preload and delay, including the 1.0 preload of an audio copy.
    if (Contains(dev, "Archos")) {
        paudio = ReplaceAllNoCase(paudio, " -delay 0.1", "");
        paudio = ReplaceAllNoCase(paudio, " -audio-preload 0.8", "");
        paudio = ReplaceAllNoCase(paudio, " -audio-preload 1.0", "");
    }
    const std::string ext = Extension(j.inputFile);
    // The delay is also dropped for IMA ADPCM input and for these containers. The extension is
    // compared as written.
    bool noDelay = LowerAscii(st.audioFormatTag) == "imaadpcm";
    for (const char* e : {".rm", ".rmvb", ".rv", ".mkv", ".mov", ".qt"})
        noDelay = noDelay || ext == e;
    if (noDelay)
        paudio = ReplaceAll(paudio, " -delay 0.1", "");

    j.audio = paudio;

    // 24. Video bitrate.
    const std::string bitrate =
        std::to_string(rd.bounded(sub3(1), 0, 360, "the video quality") * 14 + 80);

    // All reads happened above, so the first bad field of the whole record is the one reported.
    if (!rd.ok)
        return Fail(error);

    // Assembly.
    const std::string vf = " -vf pp=ac" + deinterlace + ivtc + cropOption + rotate + eq2;
    const std::string ending =
        " -ffourcc " + j.fourccEnc + " -o " + QuoteArgumentAlways(j.outputFile);
    // Pass 1 keeps the subtitle options but replaces the audio with -nosound, and pass 2 repeats
    // the full head.
    const std::string head = paudio + " " + optionsSup;
    const std::string pass1Head = optionsSup + " -nosound";
    const std::string plainTail = ",harddup  -sws 9 ";
    const std::string xvidTail = ",dsize=-1,harddup  -sws 9 ";
    // A video copy sets only params, and pass1 and pass2 stay empty, which matches twoPass() being
    // false for a copy.
    if (sw.videoCopy) {
        j.params = head + " -ovc copy -o " + QuoteArgumentAlways(j.outputFile);
    } else if (Contains(dev, "JBMM") || Contains(dev, "Gemsoc")) {
        const std::string body = vf + plainTail + fps;
        j.params = head + body + " -ovc divx4 -divx4opts q=5:br=" + bitrate + ending;
        j.pass1 = pass1Head + body + " -ovc divx4 -divx4opts q=5:pass=1:br=" + bitrate + ending;
        j.pass2 = head + body + " -ovc divx4 -divx4opts q=5:pass=2:br=" + bitrate + ending;
    } else if (sw.xvid) {
        const std::string body = vf + xvidTail + fps;
        j.params = head + body + " -ovc xvid -xvidencopts " + vhq + bframes + "bitrate=" + bitrate +
                   bitexact + ending;
        // The xvid pass lines use "vhq=4:" instead of the vhq option string, so they carry no
        // threads option.
        j.pass1 = pass1Head + body + " -ovc xvid -xvidencopts vhq=4:" + bframes +
                  "bitrate=" + bitrate + ":pass=1" + bitexact + ending;
        j.pass2 = head + body + " -ovc xvid -xvidencopts vhq=4:" + bframes + "bitrate=" + bitrate +
                  ":pass=2" + bitexact + ending;
    } else {
        const std::string body = vf + plainTail + fps;
        j.params = head + body + " -ovc lavc -lavcopts vcodec=mpeg4" + vhq + bframes +
                   ":vbitrate=" + bitrate + bitexact + ending;
        j.pass1 = pass1Head + body + " -ovc lavc -lavcopts vcodec=mpeg4:turbo:vhq" + bframes +
                  ":vbitrate=" + bitrate + ":vpass=1" + bitexact + ending;
        j.pass2 = head + body + " -ovc lavc -lavcopts vcodec=mpeg4:vhq" + bframes +
                  ":vbitrate=" + bitrate + ":vpass=2" + bitexact + ending;
    }
    return j;
}

void UseOneEngineThread(EngineJob& job) {
    // Rewrites every "threads=2" in all three lines, stepping past each replacement. Among the
    // lines this builder makes, only the single-pass xvid params contain it.
    for (std::string* line : {&job.params, &job.pass1, &job.pass2}) {
        std::size_t at = 0;
        while ((at = line->find("threads=2", at)) != std::string::npos) {
            line->replace(at, 9, "threads=1");
            at += 9;
        }
    }
}
