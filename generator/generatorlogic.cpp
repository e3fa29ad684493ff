/*
 * Computes what the template generator needs apart from its window. FitPicture fits a picture into
 * a 100 x 100 white bitmap: it lays transparent parts on white, copies the pixels into a float
 * Plane, and runs Resample twice, first along rows and then along columns. It then rounds the
 * result back to bytes, centred in the bitmap. The other functions turn a typed pixel size into a
 * slider position, build the proposed file name, choose the save folder from the stored Path
 * value, and hold the mail body and the French captions; none of them depends on another's state.
 */
#include "generator/generatorlogic.h"

#include "platform/devicetemplate.h"
#include "platform/registry.h"
#include "platform/system.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Cubic weight 2|t|^3 - 3|t|^2 + 1 inside |t| < 1 and zero outside. It gives 1 at t = 0, falls to
// 0 at |t| = 1 and is never negative; for example t = 0.5 gives (1 - 3) x 0.25 + 1 = 0.5.
double Hermite(double t) {
    t = std::fabs(t);
    return t < 1.0 ? (2.0 * t - 3.0) * t * t + 1.0 : 0.0;
}

// One resampling pass along rows (horizontal) of an RGB float picture.
struct Plane {
    // w x h pixels stored row by row with x running fastest; at() returns the first of a pixel's
    // three floats at index (y x w + x) x 3, so callers must keep x and y inside the plane.
    int w = 0, h = 0;
    std::vector<float> rgb; // 3 floats a pixel
    float* at(int x, int y) { return &rgb[(static_cast<std::size_t>(y) * w + x) * 3]; }
};

// Changes the size along one axis only: horizontal passes ignore newH and keep in.h, vertical
// passes ignore newW and keep in.w. FitPicture chains one pass of each kind. srcLen is a divisor
// here, so the input plane must not be empty along the resampled axis.
Plane Resample(Plane& in, int newW, int newH, bool horizontal) {
    Plane out;
    out.w = horizontal ? newW : in.w;
    out.h = horizontal ? in.h : newH;
    out.rgb.assign(static_cast<std::size_t>(out.w) * out.h * 3, 0.f);
    const int srcLen = horizontal ? in.w : in.h;
    const int dstLen = horizontal ? newW : newH;
    const double scale = static_cast<double>(dstLen) / srcLen;
    // Shrinking widens the filter so that every source pixel counts.
    const double support = scale < 1.0 ? 1.0 / scale : 1.0;
    // When shrinking, distances are multiplied by scale, so the kernel reaches 1 / scale source
    // pixels each way. For 200 -> 100, scale is 0.5 and support is 2, and a source pixel 1.5 away
    // gets Hermite(0.75).
    const double factor = scale < 1.0 ? scale : 1.0;
    for (int d = 0; d < dstLen; ++d) {
        // The centre of destination pixel d, mapped back to source coordinates: with scale 0.5, d
        // = 0 gives 0.5 / 0.5 - 0.5 = 0.5.
        const double centre = (d + 0.5) / scale - 0.5;
        // The window is clipped to the plane: centre 0.5 with support 2 gives floor(-1.5) = -2,
        // which becomes 0, and ceil(2.5) = 3, which becomes min(srcLen - 1, 3).
        const int first = std::max(0, static_cast<int>(std::floor(centre - support)));
        const int last = std::min(srcLen - 1, static_cast<int>(std::ceil(centre + support)));
        std::vector<double> weights;
        double total = 0;
        for (int s = first; s <= last; ++s) {
            weights.push_back(Hermite((centre - s) * factor));
            total += weights.back();
        }
        // A destination line whose weights all come to zero keeps the zeros the output was filled
        // with.
        if (total <= 0)
            continue;
        const int lines = horizontal ? in.h : in.w;
        for (int l = 0; l < lines; ++l) {
            double sum[3] = {0, 0, 0};
            for (int s = first; s <= last; ++s) {
                const float* p = horizontal ? in.at(s, l) : in.at(l, s);
                // weights was filled in the same order as s, starting at first, so s - first
                // indexes it.
                const double wgt = weights[static_cast<std::size_t>(s - first)];
                for (int c = 0; c < 3; ++c)
                    sum[c] += p[c] * wgt;
            }
            // Dividing by total makes the clipped weights sum to 1, so a flat colour stays the
            // same even at the plane's edges.
            float* q = horizontal ? out.at(d, l) : out.at(l, d);
            for (int c = 0; c < 3; ++c)
                q[c] = static_cast<float>(sum[c] / total);
        }
    }
    return out;
}

} // namespace

// Scales the longer side to 100 and the shorter side in proportion, using integer division in 64
// bits so w x 100 cannot overflow. For 400 x 200: min(100, 200) = 100 and min(100, 50) = 50. Any
// side of 0 or below gives an empty size. So does a picture more than 100 times longer one way
// than the other: 1000 x 1 gives a height of 100 / 1000 = 0.
QSize FittedPictureSize(int w, int h) {
    if (w <= 0 || h <= 0)
        return {};
    const long long lw = w, lh = h;
    return QSize(static_cast<int>(std::min(100LL, lw * 100 / lh)),
                 static_cast<int>(std::min(100LL, lh * 100 / lw)));
}

QImage FitPicture(const QImage& picture) {
    const QSize size = FittedPictureSize(picture.width(), picture.height());
    // A null or empty picture, or a zero-height fitted size, gives a null image; loadPicture reads
    // that as a failure.
    if (size.isEmpty())
        return {};
    // Transparent parts of a picture lie on the white background.
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The painter has to be destroyed, which its scope does here, before flat is read.
        QPainter p(&flat);
        p.drawImage(0, 0, picture);
    }
    Plane in;
    in.w = flat.width();
    in.h = flat.height();
    in.rgb.resize(static_cast<std::size_t>(in.w) * in.h * 3);
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x) {
            const QRgb px = flat.pixel(x, y);
            float* p = in.at(x, y);
            p[0] = static_cast<float>(qRed(px));
            p[1] = static_cast<float>(qGreen(px));
            p[2] = static_cast<float>(qBlue(px));
        }
    // Rows first, to the target width at full height, then columns down to the target height.
    Plane rows = Resample(in, size.width(), in.h, true);
    Plane done = Resample(rows, size.width(), size.height(), false);

    QImage result(100, 100, QImage::Format_RGB888);
    result.fill(Qt::white);
    // The margins left by the shorter side stay white: 100 x 50 is drawn at left 0 and top 25.
    const int left = (100 - size.width()) / 2;
    const int top = (100 - size.height()) / 2;
    // Rounds each channel to the nearest integer and holds it within 0..255.
    auto channel = [](float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
    for (int y = 0; y < done.h; ++y)
        for (int x = 0; x < done.w; ++x) {
            const float* p = done.at(x, y);
            result.setPixel(left + x, top + y, qRgb(channel(p[0]), channel(p[1]), channel(p[2])));
        }
    return result;
}

// The added brightness falls off linearly from 255 at (50, 50) to 0 at distance 50: distance 25
// adds lround(127.5) = 128. Because add is never negative, max(c, c + add) is c + add, and the
// clamp caps it at 255, so the middle turns white. The centre is fixed at (50, 50) whatever the
// picture's size.
QImage GlowPicture(const QImage& picture) {
    QImage out = picture.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const double d = std::hypot(x - 50.0, y - 50.0);
            const double r = std::max(0.0, 50.0 - d);
            const int add = static_cast<int>(std::lround(255.0 * r / 50.0));
            const QRgb px = out.pixel(x, y);
            auto glow = [add](int c) { return std::clamp(std::max(c, c + add), 0, 255); };
            out.setPixel(x, y, qRgb(glow(qRed(px)), glow(qGreen(px)), glow(qBlue(px))));
        }
    return out;
}

std::optional<int> PositionPourPixels(const QString& text, int min, int max) {
    const QString trimmed = text.trimmed();
    qsizetype digits = 0;
    // At most 9 leading digits, so toInt cannot pass the range of int. A leading '-' or a letter
    // gives no digits, so "-5" and "abc" return nothing.
    while (digits < trimmed.size() && digits < 9 && trimmed[digits].isDigit())
        ++digits;
    if (digits == 0)
        return std::nullopt;
    const int pixels = trimmed.left(digits).toInt();
    // Rounds to the nearest multiple of 8, with halves going up: "320 pixels" gives 324 / 8 = 40,
    // 323 gives 40, and 324 gives 41.
    return std::clamp((pixels + 4) / 8, min, max);
}

bool TemplateNameGiven(const QString& constructor, const QString& model) {
    // Text made only of blanks counts as not given.
    return !constructor.trimmed().isEmpty() || !model.trimmed().isEmpty();
}

QString ProposedName(const QString& constructor, const QString& model) {
    // The parts are not trimmed: "Acme" and an empty model give "Acme .mvrt", and "Acme" with
    // "X/2" gives "Acme X-2.mvrt".
    QString name = constructor + " " + model + ".mvrt";
    // A name, not a path: a "/" would point the dialog elsewhere.
    name.replace('/', '-');
    return name;
}

QString PathValue() {
    // When there is no file at the settings store's default path, the function returns an empty
    // text without opening a Registry. A missing Path value also reads as empty.
    if (!QFileInfo::exists(QString::fromStdString(Registry::DefaultPath())))
        return {};
    Registry registry;
    return QString::fromStdString(
        registry.getString(RegRoot::HKCU, kSettingsKey, "Path").value_or(std::string()));
}

QString SaveFolder(const QString& pathValue, bool* userFolder) {
    const QFileInfo program(pathValue);
    // The Path value is used only when it is non-empty, names an existing folder and that folder
    // is writable; the returned folder then ends in "/".
    const bool usable = !pathValue.isEmpty() && program.isDir() && program.isWritable();
    if (userFolder)
        *userFolder = !usable;
    if (usable)
        return QDir(pathValue).absolutePath() + "/";
    const QString own = QString::fromStdString(UserTemplatesFolder());
    // The user's templates folder is created if needed; the result of mkpath is not checked.
    QDir().mkpath(own);
    return own;
}

QString MailBody(const QString& constructor, const QString& model, const QString& author,
                 const QString& email) {
    // The device name is quoted as constructor, a blank, then model. The author and email lines
    // are added even when empty, which leaves blank lines.
    return "Dear Movarin author,\n\nI just made a great template file for the \"" + constructor +
           " " + model +
           "\" device and attached it to this email.\n\nCould you please add it to the template "
           "page of the Movarin website so that everyone can download it?\nThanks in advance, "
           "you're the best!\n\nBye\n\n" +
           author + "\n" + email + "\n\n";
}

bool FrenchLocale(const std::string& posixLocale) {
    return LanguageCodeForLocale(posixLocale) == "fr";
}

// The table is built once, on the first call, and the returned reference stays valid for the
// program's lifetime. Its keys are widget object names that translateToFrench looks up; two labels
// may share a caption, as Label2 and Label17 do.
const std::vector<std::pair<const char*, const char*>>& FrenchCaptions() {
    static const std::vector<std::pair<const char*, const char*>> captions = {
        {"Label1", "Bienvenue sur le générateur de templates de Movarin"},
        {"Label8", "Résolution d'écran"},
        {"Label9", "Largeur"},
        {"Label10", "Hauteur"},
        {"sCheckBox5",
         "Cet appareil peut être connecté à un écran externe (TV, vidéoprojecteur, etc...)"},
        {"Label2", "Qualité vidéo"},
        {"Label17", "Qualité vidéo"},
        {"Label5", "Qualité audio"},
        {"Label18", "Qualité audio"},
        {"Label3", "Min:"},
        {"Label6", "Min:"},
        {"Label4", "Max:"},
        {"Label7", "Max:"},
        {"Label12", "Params par défaut"},
        {"Label11", "Options vidéo supportées"},
        {"Label19", "Options vidéo par défaut"},
        {"sCheckBox11", "Encodage 2 passes"},
        {"Label16", "Options audio par défaut"},
        {"sCheckBox12", "Normalisation audio"},
        {"sCheckBox13", "pas de son"},
        {"Label14", "Options de compatibilité"},
        {"Label15", "Forcer le FourCC"},
        {"sCheckBox4", "Pré-charger la piste audio"},
        {"Label20", "Infos matérielles"},
        {"Label21", "Constructeur"},
        {"Label22", "Modèle"},
        {"Label13", "Description"},
        {"Label23", "Infos sur l'auteur"},
        {"Label24", "Nom"},
        {"Label25", "Email (optionnel)"},
        {"sBitBtn1", "Quitter"},
        {"sBitBtn2", "Enregistrer"},
    };
    return captions;
}
