/*
 * Holds a fixed catalogue of devices and the rules that derive player settings from a DeviceState.
 * kTable gives each device its name, short name, one width and height per resolution choice,
 * picture and background, and kLegacy maps stored names onto kTable names. normaliseDevice
 * rewrites Device into a catalogue name, a template file name or "PDA"; getShortDevice and
 * getResolution call it first, and the slider, orientation, resolution and background helpers
 * build on those two. The rest estimates output size and builds captions and hints, with French
 * wording when the language is "fr".
 */
#include "catalogue.h"

#include "app/lang/language.h"

#include <cmath>

namespace {

// Sizes for the three resolution choices.
#define ONE(w, h)                                                                                  \
    {w, w, w}, {                                                                                   \
        h, h, h                                                                                    \
    }
// Like ONE, expands to two braced arrays, widths then heights, indexed by Choice; THREE(320, 240,
// 512, 384, 640, 480) gives widths {320, 512, 640} and heights {240, 384, 480}.
#define THREE(w0, h0, w1, h1, w2, h2)                                                              \
    {w0, w1, w2}, {                                                                                \
        h0, h1, h2                                                                                 \
    }

// Names are unique, so FindDevice's first-match search is unambiguous, while many entries share
// the short name "Archos". Entries with an empty picture make DevicePicture return an empty
// string, and the last field is read as largeScreenBackground.
const std::vector<DeviceEntry> kTable = {
    {"PDA", "PocketPC", ONE(320, 240), "PDA_normal.bmp", true, false, 20, 12, 6, 1,
     "Fond_PocketPC.jpg", false},
    {"VGA (e800)", "PocketPcVga", ONE(640, 480), "VGA.bmp", true, false, 199, 80, 9, 7,
     "Fond_PDA_VGA.jpg", false},
    {"Smartphone", "Smartphone", ONE(220, 176), "Smartphone.bmp", true, false, 20, 12, 6, 1,
     "Fond_Smartphone.jpg", false},
    {"Palm Tungsten", "PalmTungsten", ONE(480, 320), "Palm.bmp", true, false, 199, 80, 9, 7,
     "Fond_Tungsten.jpg", false},
    {"Gemsoc Media Jukebox", "GemsocMJB", ONE(352, 240), "", false, false, 36, 20, 9, 6,
     "EcranPDA.jpg", false},
    {"iRiver H340", "H340", ONE(220, 176), "", false, false, 20, 12, 7, -1, "EcranPDA.jpg", false},
    {"iRiver PMP100", "iRiver", THREE(320, 240, 512, 384, 640, 480), "PMP.bmp", false, true, 20, 12,
     6, 1, "Fond_iRiver.jpg", false},
    {"PC", "PC", ONE(512, 384), "Screen.bmp", false, false, 199, 80, 9, 7, "Fond_PC.jpg", false},
    {"HomeCinema", "HomeCinema", ONE(512, 320), "HomeCinema.bmp", false, false, 199, 80, 9, 7,
     "Fond_HomeCinema.jpg", false},
    {"High Definition TV", "HDTV", ONE(1080, 720), "HighDefinitionTV.bmp", false, false, 199, 80, 9,
     7, "Fond_HomeCinema.jpg", false},
    {"Archos AV100/AV300 series", "Archos", THREE(320, 240, 512, 384, 640, 480), "AV300.bmp", false,
     true, 80, 36, 9, 7, "Fond_AV300.jpg", false},
    {"Archos AV300 series", "Archos", THREE(320, 240, 512, 384, 640, 480), "AV300.bmp", false, true,
     80, 36, 9, 7, "EcranPDA.jpg", false},
    {"Archos AV100 series", "Archos", THREE(320, 240, 512, 384, 640, 480), "JBMM20.bmp", false,
     true, 80, 36, 9, 7, "EcranPDA.jpg", false},
    {"Archos AV400/PMA400 series", "Archos", THREE(320, 240, 512, 384, 720, 544), "AV400.bmp",
     false, true, 80, 36, 9, 7, "Fond_AV400.jpg", false},
    {"Archos AV500/Gmini500 series", "Archos", THREE(480, 272, 480, 272, 720, 544), "AV500.bmp",
     false, true, 199, 80, 9, 7, "Fond_AV500.jpg", true},
    {"Archos AV700 series", "Archos", THREE(480, 234, 480, 234, 720, 544), "AV700.bmp", false, true,
     199, 80, 9, 7, "Fond_AV700.jpg", true},
    {"Archos 404 series", "Archos", THREE(320, 240, 512, 384, 720, 544), "A404.bmp", false, true,
     80, 36, 9, 7, "Fond_404.jpg", true},
    {"Archos 504 series", "Archos", THREE(480, 272, 480, 272, 720, 544), "A504.bmp", false, true,
     199, 80, 9, 7, "Fond_504_604.jpg", true},
    {"Archos 604 series", "Archos", THREE(480, 272, 480, 272, 720, 544), "A604.bmp", false, true,
     199, 80, 9, 7, "Fond_504_604.jpg", true},
    {"Archos Gmini400", "Archos", THREE(220, 176, 512, 384, 640, 480), "Gmini400.bmp", false, true,
     80, 36, 9, 7, "Fond_Gmini400.jpg", true},
    {"Archos JBMM10/20 series", "Archos", ONE(352, 288), "JBMM20.bmp", false, true, 36, 20, 9, 6,
     "EcranPDA.jpg", false},
};

#undef ONE
#undef THREE

struct Legacy {
    const char* stored;
    const char* current;
};
// Every current name here is present in kTable, so a Device rewritten through this table is always
// found afterwards.
const Legacy kLegacy[] = {
    {"PDA-VGA", "VGA (e800)"},
    {"Generic screen", "PC"},
    {"Archos AV400 series", "Archos AV400/PMA400 series"},
    {"Archos AV500 series", "Archos AV500/Gmini500 series"},
    {"Tungsten T3", "Palm Tungsten"},
};

// Any value but 1 or 2 (0, negative, 3 or more) falls back to column 0, so width[c] and height[c]
// never index past the three-element arrays.
int Choice(int archosScreen) {
    return archosScreen == 1 || archosScreen == 2 ? archosScreen : 0;
}

} // namespace

const std::vector<DeviceEntry>& DeviceTable() {
    return kTable;
}

// Exact, case-sensitive match; the pointer refers into the static table and stays valid for the
// whole run.
const DeviceEntry* FindDevice(const QString& name) {
    for (const DeviceEntry& e : kTable)
        if (name == QLatin1String(e.name))
            return &e;
    return nullptr;
}

// An empty result means the name has no stored alias.
QString LegacyDeviceName(const QString& name) {
    for (const Legacy& l : kLegacy)
        if (name == QLatin1String(l.stored))
            return QString::fromLatin1(l.current);
    return QString();
}

// True for a current name as well as for a stored alias of one.
bool IsCatalogueName(const QString& name) {
    return FindDevice(name) || !LegacyDeviceName(name).isEmpty();
}

// Copies each template-derived field from a default-constructed DeviceState, so the defaults live
// only in the struct's initialisers; Device and ArchosScreen are left as they were.
void DeviceState::clearTemplate() {
    const DeviceState clean;
    DevWidth = clean.DevWidth;
    DevHeight = clean.DevHeight;
    DevScreen = clean.DevScreen;
    DevVidMin = clean.DevVidMin;
    DevVidMax = clean.DevVidMax;
    DevAudMin = clean.DevAudMin;
    DevAudMax = clean.DevAudMax;
    DevDefVid = clean.DevDefVid;
    DevDefAud = clean.DevDefAud;
    DevSupDivX = clean.DevSupDivX;
    DevSupXviD = clean.DevSupXviD;
    DevSupBFra = clean.DevSupBFra;
    DevFps = clean.DevFps;
    DevDefDivX = clean.DevDefDivX;
    DevDefXviD = clean.DevDefXviD;
    DevDefBFra = clean.DevDefBFra;
    DevDefVHQ = clean.DevDefVHQ;
    DevDef2Pas = clean.DevDef2Pas;
    DevDefNorm = clean.DevDefNorm;
    DevDefNoAu = clean.DevDefNoAu;
    DevFourCC = clean.DevFourCC;
    DevPreload = clean.DevPreload;
    DevConstru.clear();
    DevModel.clear();
    DevDesc.clear();
    DevAuthor.clear();
    DevEMail.clear();
    DevFile.clear();
}

// A catalogue name stays, an alias is replaced, and any other name becomes the template file name,
// or "PDA" when none is set; "Tungsten T3" becomes "Palm Tungsten", and "Foo" with an empty
// DevFile becomes "PDA".
void DeviceState::normaliseDevice() {
    if (FindDevice(Device))
        return;
    const QString current = LegacyDeviceName(Device);
    if (!current.isEmpty())
        Device = current;
    else if (DevFile.isEmpty())
        Device = "PDA";
    else
        Device = DevFile;
}

// Normalises Device as a side effect; a template file name gives "Encoded".
QString DeviceState::getShortDevice() {
    normaliseDevice();
    const DeviceEntry* e = FindDevice(Device);
    return e ? QString::fromLatin1(e->shortName) : QString("Encoded");
}

// "Archos 404 series" with ArchosScreen 2 gives "720x544". A template device with DevScreen gets
// fixed sizes for choices 1 and 2; otherwise the larger side comes first, so a 240 x 320 template
// reads "320x240".
QString DeviceState::getResolution() {
    normaliseDevice();
    const int c = Choice(ArchosScreen);
    if (const DeviceEntry* e = FindDevice(Device))
        return QString("%1x%2").arg(e->width[c]).arg(e->height[c]);
    if (DevScreen && c == 1)
        return "512x384";
    if (DevScreen && c == 2)
        return "800x600";
    return QString("%1x%2").arg(std::max(DevWidth, DevHeight)).arg(std::min(DevWidth, DevHeight));
}

// Works on a temporary state, so the caller's strings are not rewritten.
QString getShortDevice(const QString& device, const QString& devFile) {
    DeviceState state;
    state.Device = device;
    state.DevFile = devFile;
    return state.getShortDevice();
}

// Aliases are resolved here only when their current name starts with "Archos": "Archos AV400
// series" gives "AV400.bmp", while "Generic screen" and "Tungsten T3" give an empty string.
QString DevicePicture(const QString& device) {
    if (device == "PDA-VGA")
        return "VGA.bmp";
    const DeviceEntry* e = FindDevice(device);
    if (!e) {
        const QString current = LegacyDeviceName(device);
        if (current.startsWith("Archos"))
            e = FindDevice(current);
    }
    return e ? QString::fromLatin1(e->picture) : QString();
}

// Normalises a copy so the caller's Device is untouched. A template device in landscape with a
// height above 360 (640 x 480) gets the home-cinema background, and 480 x 640 or 480 x 320 gets
// "EcranPDA.jpg".
QString PlayerBackground(const DeviceState& state) {
    DeviceState s = state;
    s.normaliseDevice();
    if (const DeviceEntry* e = FindDevice(s.Device)) {
        if (e->largeScreenBackground && s.ArchosScreen == 2)
            return "Fond_PC.jpg";
        return QString::fromLatin1(e->background);
    }
    if (s.DevWidth > s.DevHeight && s.DevHeight > 360)
        return "Fond_HomeCinema.jpg";
    return "EcranPDA.jpg";
}

// Takes a non-const state because getShortDevice normalises Device. Applied template limits win;
// otherwise the width decides: "Archos 404 series" at choice 0 is 320 wide and lands in the Archos
// branch, while at choice 1 it is 512 wide and takes the 353-and-above branch. A width that does
// not parse reads as 0 and falls through to the name checks.
SliderRule SliderRuleFor(DeviceState& state) {
    SliderRule r;
    const QString shortName = state.getShortDevice();
    const QStringList size = state.getResolution().split('x');
    const int lMax = size.value(0).toInt();
    if (state.templateApplied()) {
        r.useMinimums = true;
        r.videoMin = state.DevVidMin;
        r.videoMax = state.DevVidMax;
        r.videoPos = state.DevDefVid;
        r.audioMin = state.DevAudMin;
        r.audioMax = state.DevAudMax;
        r.audioPos = state.DevDefAud;
    } else if (lMax >= 353) {
        r.videoMax = 199, r.videoPos = 80, r.audioMax = 9, r.audioPos = 7;
        r.neutralPicture = true;
    } else if (lMax == 352) {
        r.videoMax = 36, r.videoPos = 20, r.audioMax = 9, r.audioPos = 6;
    } else if (shortName == "Archos") {
        r.videoMax = 80, r.videoPos = 36, r.audioMax = 9, r.audioPos = 7;
    } else if (state.Device == "iRiver H340") {
        r.videoMax = 20, r.videoPos = 12, r.audioMax = 7, r.audioPos = -1;
    } else {
        r.videoMax = 20, r.videoPos = 12, r.audioMax = 6, r.audioPos = 1;
    }
    return r;
}

// The product is computed in long long so vidH * lMax cannot overflow int before the division.
// Capping at hMax does not shrink the width again; 720 x 544 fitted to 320 x 240 gives 544 * 320 /
// 720 = 241, capped to 240, then both sides are rounded down to even numbers.
void FitSize(int& vidL, int& vidH, int lMax, int hMax) {
    // An output width of 0 (nothing chosen yet) keeps the height as it is.
    if (vidL > 0)
        vidH = static_cast<int>(static_cast<long long>(vidH) * lMax / vidL);
    if (vidH > hMax)
        vidH = hMax;
    vidL = lMax;
    vidL -= vidL % 2;
    vidH -= vidH % 2;
}

// An applied template offers orientation only when it is portrait; otherwise only the four
// handheld short names do.
bool OffersOrientation(DeviceState& state) {
    const QString shortName = state.getShortDevice();
    if (state.templateApplied())
        return state.DevHeight > state.DevWidth;
    return shortName == "PocketPC" || shortName == "Smartphone" || shortName == "PocketPcVga" ||
           shortName == "PalmTungsten";
}

bool OffersResolution(DeviceState& state) {
    const QString shortName = state.getShortDevice();
    if (state.templateApplied())
        return state.DevScreen;
    return shortName == "Archos" || shortName == "iRiver";
}

// Cycles Normal, Droite, Gauche; any unknown value restarts at "Droite".
QString NextOrientation(const QString& orientation) {
    if (orientation == "Normal")
        return "Droite";
    if (orientation == "Droite")
        return "Gauche";
    if (orientation == "Gauche")
        return "Normal";
    return "Droite";
}

// "Archos AV100 series" is excluded from the Archos test, so it falls through to the generic
// "device" caption; a stored alias such as "Archos AV400 series" still counts as Archos.
QString DeviceLink(const QString& device, const QString& langue) {
    const bool french = langue == "fr";
    auto player = [](const QString& word) {
        return QString("Download \"TCPMP\", the recommended player for your ") + word;
    };
    QString caption;
    const DeviceEntry* e = FindDevice(device);
    const QString legacy = LegacyDeviceName(device);
    const bool archos =
        device != "Archos AV100 series" &&
        ((e && QString::fromLatin1(e->shortName) == "Archos") || legacy.startsWith("Archos"));
    if (device == "PDA")
        caption = player("PDA");
    else if (device == "VGA (e800)" || device == "PDA-VGA")
        caption = player("E800");
    else if (device == "Smartphone")
        caption = player("Smartphone");
    else if (device == "Generic screen" || device == "PC" || device == "HomeCinema" ||
             device == "High Definition TV")
        caption = french ? "Faire une donation" : "Make a donation";
    else if (archos)
        caption = french ? "Allez visiter ce forum pour les machines Archos" : "Archos website";
    else if (device == "Gemsoc Media Jukebox")
        caption = "Visit Gemsoc Website !";
    else if (device == "iRiver PMP100")
        caption = "Visit iRiver Website !";
    else if (device == "Tungsten T3" || device == "Palm Tungsten")
        caption = player("Palm");
    else
        caption = player("device");
    // Only the player sentence is translated here; the Gemsoc and iRiver captions stay in English.
    if (french) {
        caption.replace("Download", QString::fromUtf8("Téléchargez"), Qt::CaseInsensitive);
        caption.replace(", the recommended player for your ", ", pour lire les DivX sur votre ",
                        Qt::CaseInsensitive);
    }
    return caption;
}

// Order matters: substituting shortName may insert "Encoded", which the next lines turn into "the
// device" or "l'appareil"; these longer forms come before bare "Encoded" so they are not turned
// into "PMP" first.
QString AdaptHint(QString hint, const QString& shortName) {
    hint.replace("Archos", shortName, Qt::CaseInsensitive);
    hint.replace("l'Encoded", "l'appareil", Qt::CaseInsensitive);
    hint.replace("the Encoded", "the device", Qt::CaseInsensitive);
    hint.replace("Encoded", "PMP", Qt::CaseInsensitive);
    return hint;
}

// ArchosScreen 0 and any value other than 1 or 2 take the medium-resolution hint.
ResolutionTexts ResolutionTextsFor(int archosScreen, const QString& shortName) {
    const char* hintKey = archosScreen == 1   ? "Lang_HighResolution_Hint"
                          : archosScreen == 2 ? "Lang_VeryHighResolution_Hint"
                                              : "Lang_MediumResolution_Hint";
    return {ResolutionText(archosScreen), AdaptHint(LangText(hintKey, QString()), shortName)};
}

// A percentage applied by EstimateSize: 96 below 260 pixels, 100 up to 320, 112 up to 512 and 118
// above.
int ContainerOverhead(int vidL) {
    if (vidL < 260)
        return 96;
    if (vidL <= 320)
        return 100;
    if (vidL <= 512)
        return 112;
    return 118;
}

// A coup2 of exactly one space takes vidsize / 100; any other coup2 is read as a number times 10,
// and text that does not parse gives 0. With vidsize 600000, videoPos 80, audio 128 and vidL 320:
// d = 6000, video 720 * 0.1 = 72, audio 12.9, total 84.9 * 100 / 100 = 84.9.
double EstimateSize(int vidsize, const QString& coup2, int vidL, int videoPos, int audioKbps) {
    const double d = coup2 == " " ? vidsize / 100.0 : coup2.trimmed().toDouble() * 10.0;
    const double video = (80.0 + videoPos * 8.0) * d / 60000.0;
    const double audio = (1.0 + audioKbps) * d / 60000.0;
    return (video + audio) * ContainerOverhead(vidL) / 100.0;
}

// The amount is inserted as given; only the unit suffix follows the language.
QString SizeText(const QString& amount, const QString& langue) {
    return ">" + LangText("Lang_Finalsize", "Estimated size") + " : " + amount +
           (langue == "fr" ? "Mo" : "MB");
}
