// drawpictures OUTDIR NAME...: draws each named carried picture into OUTDIR.
// Run at build time; exits non-zero, saying why, if a picture cannot be
// drawn or written, so a broken picture never reaches the program.
#include "app/player/playerscreens.h"
#include "gifwriter.h"
#include "pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <cstdio>

namespace {

// The drawing of each player background; where the window shows it and
// its screen comes from the player's own table.
struct Background {
    // Compared exactly, case included, with the command-line name and with the picture named in
    // the player's screen table.
    const char* file;
    // Passed to pic::PlayerBackground as the device whose background is drawn.
    const char* device;
};

// A screen-table picture that has no row here is not drawn: Draw leaves its loop and reports that
// there is no drawing.
const Background kBackgrounds[] = {
    {"Fond_PC.jpg", "PC"},
    {"Fond_HomeCinema.jpg", "HomeCinema"},
    {"Fond_AV500.jpg", "AV500"},
    {"Fond_AV700.jpg", "AV700"},
    {"Fond_404.jpg", "404"},
    {"Fond_504_604.jpg", "504_604"},
    {"Fond_AV300.jpg", "AV300"},
    {"Fond_AV400.jpg", "AV400"},
    {"Fond_Gmini400.jpg", "Gmini400"},
    {"Fond_PocketPC.jpg", "PocketPC"},
    {"Fond_Smartphone.jpg", "Smartphone"},
    {"Fond_iRiver.jpg", "iRiver"},
    {"Fond_Tungsten.jpg", "Tungsten"},
    {"Fond_PDA_VGA.jpg", "PDA_VGA"},
    {"EcranPDA.jpg", "Generic"},
};

// The Archos model pictures fill the 200 x 200 buttons of the chooser's
// Archos page; every other device picture fits its 60 x 60 buttons.
int ButtonSide(const QString& base) {
    // Matched exactly against the base name, so "AV300.bmp" gets 200 but "av300.bmp" falls through
    // to 60.
    static const char* large[] = {"AV300", "AV400", "AV500", "AV700",
                                  "A404",  "A504",  "A604",  "Gmini400"};
    for (const char* name : large)
        if (base == name)
            return 200;
    return 60;
}

// QSaveFile replaces the target only on commit, so a failed write leaves any earlier file
// untouched. The result is an empty string on success, otherwise the error text. A quality of -1
// leaves the writer's default.
QString Save(const QImage& image, const QString& path, const char* format, int quality) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QImageWriter writer(&file, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        // Discards the partly written data so it never replaces the target.
        file.cancelWriting();
        return writer.errorString();
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

// The whole GIF is encoded before the file is opened, so an encoding error writes nothing.
QString SaveGif(const QImage& image, QColor matte, const QString& path) {
    QByteArray gif;
    const QString error = EncodeGif(image, matte, &gif);
    if (!error.isEmpty())
        return error;
    QSaveFile file(path);
    // A short write also counts as failure, and because of short-circuiting the commit runs only
    // after every byte was written.
    if (!file.open(QIODevice::WriteOnly) || file.write(gif) != gif.size() || !file.commit())
        return file.errorString();
    return {};
}

// Picks the drawing by the lowercased suffix, but compares base names case-sensitively. For
// example, "PDA_gauche.BMP" gives HandheldOrientation(-90, 60). The result is an empty string on
// success, otherwise the reason.
QString Draw(const QString& name, const QString& path) {
    const QFileInfo info(name);
    // Drops only the last suffix, so "a.b.png" gives base "a.b".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().toLower();
    if (suffix == "bmp") {
        QImage image;
        if (base == "PDA_normal")
            image = pic::HandheldOrientation(0, 60);
        else if (base == "PDA_gauche")
            image = pic::HandheldOrientation(-90, 60);
        else if (base == "PDA_droite")
            image = pic::HandheldOrientation(90, 60);
        else
            image = pic::DeviceButton(base, ButtonSide(base));
        if (image.isNull())
            return "no drawing for this picture";
        // Windows bitmaps of 24 bits, as the rollover effect reads them.
        return Save(image.convertToFormat(QImage::Format_RGB888), path, "bmp", -1);
    }
    if (suffix == "jpg") {
        if (base == "Form1_glassy")
            return Save(pic::TaskListGlass(420, 312), path, "jpg", 92);
        // Matches the full name as typed, such as "Fond_PC.jpg", against each table row.
        for (const PlayerScreen& b : kPlayerScreens) {
            if (name != b.picture)
                continue;
            const char* device = nullptr;
            for (const Background& d : kBackgrounds)
                if (name == d.file)
                    device = d.device;
            if (!device)
                break;
            // Makes the screen rectangle relative to the picture. For example, left 100 with
            // imageLeft 20 puts the screen at x 80.
            const QRect screen(b.left - b.imageLeft, b.top - b.imageTop, b.width, b.height);
            QString why;
            const QImage image = pic::PlayerBackground(device, screen, b.imageLeft, &why);
            if (image.isNull())
                return why;
            return Save(image, path, "jpg", 93);
        }
        return "no drawing for this picture";
    }
    if (suffix == "gif") {
        QColor matte;
        const QImage image = pic::HelpPicture(base, &matte);
        if (image.isNull())
            return "no drawing for this picture";
        return SaveGif(image, matte, path);
    }
    if (suffix == "png") {
        // Plain "movarin" means 256. "movarin_32" takes the text after the last underscore, giving
        // 32. "movarin_x" or "movarinfoo" parse as 0 and are refused by the range check.
        const int side = base == "movarin" ? 256 : base.section('_', -1).toInt();
        if (!base.startsWith("movarin") || side < 16 || side > 256)
            return "no drawing for this picture";
        return Save(pic::ProgramIcon(side), path, "png", -1);
    }
    return "no drawing for this picture";
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exit code 2 means wrong usage; 1 means a directory or picture failure.
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: drawpictures OUTDIR NAME...\n");
        return 2;
    }
    const QDir out(args[1]);
    // mkpath also creates any missing parent directories.
    if (!out.exists() && !QDir().mkpath(out.absolutePath())) {
        std::fprintf(stderr, "drawpictures: cannot create %s\n", qPrintable(args[1]));
        return 1;
    }
    int failures = 0;
    // Keeps going after a failure, so one run reports every picture that cannot be made.
    for (int i = 2; i < args.size(); ++i) {
        const QString error = Draw(args[i], out.filePath(args[i]));
        if (!error.isEmpty()) {
            std::fprintf(stderr, "drawpictures: %s: %s\n", qPrintable(args[i]), qPrintable(error));
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
