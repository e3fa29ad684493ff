// The carried pictures: every file is there, decodes, has the size its
// window expects; device buttons are 24-bit bitmaps on white; each player
// background has a dark screen exactly where the player puts the video.
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>

namespace {

// MOVARIN_PICTURE_FILES is a '|'-separated list of paths; empty parts are dropped, so a trailing
// '|' adds nothing.
QStringList ListedFiles() {
    return QString(MOVARIN_PICTURE_FILES).split('|', Qt::SkipEmptyParts);
}

// Every picture the workspace carries, with its size.
const std::map<QString, QSize>& Expected() {
    // The map is built once, on the first call; backgrounds are kept out of it because they are
    // checked against their screens instead.
    static const std::map<QString, QSize> sizes = [] {
        std::map<QString, QSize> m;
        for (const char* name :
             {"PDA_normal", "VGA", "Smartphone", "Archos", "Palm", "Screen", "HomeCinema",
              "PDA_gauche", "PDA_droite", "HighDefinitionTV", "PMP", "ArchosTV", "Projo"})
            m[QString(name) + ".bmp"] = QSize(60, 60); // chooser buttons, 60 x 60
        for (const char* name :
             {"AV300", "AV400", "AV500", "AV700", "A404", "A504", "A604", "Gmini400"})
            m[QString(name) + ".bmp"] = QSize(200, 200); // Archos page, 200 x 200
        m["Form1_glassy.jpg"] = QSize(420, 312);
        m["gohome.gif"] = QSize(32, 32);
        m["mvr.gif"] = QSize(240, 64);
        for (const char* name : {"puce1", "puce2", "puce3", "puce4", "puce5"})
            m[QString(name) + ".gif"] = QSize(16, 16);
        m["smiley.gif"] = QSize(24, 24);
        m["astuce.gif"] = QSize(32, 32);
        m["attention.gif"] = QSize(32, 32);
        m["deinterlace.gif"] = QSize(320, 120);
        m["movarin.png"] = QSize(256, 256);
        m["movarin_48.png"] = QSize(48, 48);
        return m;
    }();
    return sizes;
}

// Where the player window places each background and its screen (window
// pixels: picture left, top; screen left, top, width, height).
struct Background {
    const char* file;
    QPoint picture;
    QRect screen;
};

// Both points are in window pixels, and subtracting picture gives the screen inside the image, for
// example Fond_PC at 8,-24 puts screen 94,36 at 86,60.
const Background kBackgrounds[] = {
    {"Fond_PC.jpg", {8, -24}, {94, 36, 512, 384}},
    {"Fond_HomeCinema.jpg", {51, 1}, {89, 44, 512, 320}},
    {"Fond_AV500.jpg", {0, 0}, {54, 106, 480, 272}},
    {"Fond_AV700.jpg", {0, 24}, {117, 78, 480, 272}},
    {"Fond_404.jpg", {132, 32}, {162, 65, 320, 240}},
    {"Fond_504_604.jpg", {20, 16}, {66, 54, 480, 272}},
    {"Fond_AV300.jpg", {99, 49}, {164, 102, 320, 240}},
    {"Fond_AV400.jpg", {72, 48}, {139, 102, 320, 240}},
    {"Fond_Gmini400.jpg", {56, 32}, {242, 108, 220, 176}},
    {"Fond_PocketPC.jpg", {59, 65}, {186, 103, 320, 240}},
    {"Fond_Smartphone.jpg", {59, 65}, {283, 113, 220, 176}},
    {"Fond_iRiver.jpg", {48, 38}, {210, 111, 320, 240}},
    {"Fond_Tungsten.jpg", {75, 49}, {204, 120, 320, 213}},
    {"Fond_PDA_VGA.jpg", {59, 57}, {215, 108, 320, 240}},
    {"EcranPDA.jpg", {96, 56}, {210, 111, 320, 240}},
};

// The first listed path with that file name wins; an empty string comes back when none matches,
// and that fails the exists checks.
QString PathOf(const QString& name) {
    for (const QString& path : ListedFiles())
        if (QFileInfo(path).fileName() == name)
            return path;
    return {};
}

// The format is decided from the content, so a file whose extension does not match its content
// still loads.
QImage Load(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

// The largest channel, 0 to 255, so a saturated colour counts as bright.
int Brightness(QRgb c) {
    return std::max({qRed(c), qGreen(c), qBlue(c)});
}

// Every path must sit in a folder named "carried", and the sorted names must equal the expected
// ones plus the backgrounds, so a missing, extra or doubled file fails.
TEST(CarriedPictures, ListHoldsEveryPictureUnderItsCarriedName) {
    QStringList names;
    for (const QString& path : ListedFiles()) {
        EXPECT_EQ(QFileInfo(path).dir().dirName(), "carried") << path.toStdString();
        names << QFileInfo(path).fileName();
    }
    QStringList expected;
    for (const auto& [name, size] : Expected())
        expected << name;
    for (const Background& b : kBackgrounds)
        expected << b.file;
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
}

TEST(CarriedPictures, EachDecodesAtItsSize) {
    // A copy, so backgrounds can be added with an invalid QSize, which skips the size comparison.
    std::map<QString, QSize> all = Expected();
    for (const Background& b : kBackgrounds)
        all[b.file] = QSize(); // size checked with the screen below
    for (const auto& [name, size] : all) {
        SCOPED_TRACE(name.toStdString());
        const QString path = PathOf(name);
        ASSERT_TRUE(QFileInfo::exists(path));
        const QImage image = Load(path);
        ASSERT_FALSE(image.isNull());
        if (size.isValid()) {
            EXPECT_EQ(image.size(), size);
        }
    }
}

TEST(CarriedPictures, DeviceButtonsAre24BitBitmapsOnWhite) {
    for (const auto& [name, size] : Expected()) {
        if (!name.endsWith(".bmp"))
            continue;
        SCOPED_TRACE(name.toStdString());
        QFile file(PathOf(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // 54 bytes are the 14-byte BMP file header plus the 40-byte info header; bytes 28 and 29
        // hold bits per pixel, little-endian.
        const QByteArray head = file.read(54);
        ASSERT_EQ(head.size(), 54);
        EXPECT_TRUE(head.startsWith("BM"));
        EXPECT_EQ(uchar(head[28]) | uchar(head[29]) << 8, 24); // bits per pixel
        // The rollover glow leaves pure white alone: the whole border is
        // background, and the device itself is not white.
        const QImage image = Load(file.fileName()).convertToFormat(QImage::Format_RGB32);
        const int w = image.width(), h = image.height();
        for (int x = 0; x < w; ++x) {
            EXPECT_EQ(image.pixel(x, 0), qRgb(255, 255, 255)) << "top " << x;
            EXPECT_EQ(image.pixel(x, h - 1), qRgb(255, 255, 255)) << "bottom " << x;
        }
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(image.pixel(0, y), qRgb(255, 255, 255)) << "left " << y;
            EXPECT_EQ(image.pixel(w - 1, y), qRgb(255, 255, 255)) << "right " << y;
        }
        EXPECT_NE(image.pixel(w / 2, h / 2), qRgb(255, 255, 255));
    }
}

TEST(CarriedPictures, OrientationPicturesAreTheHandheldTurned) {
    const QImage normal = Load(PathOf("PDA_normal.bmp"));
    const QImage left = Load(PathOf("PDA_gauche.bmp"));
    const QImage right = Load(PathOf("PDA_droite.bmp"));
    // Upright handheld is taller than wide; the turned ones wider than tall.
    auto extent = [](const QImage& image) {
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (Brightness(image.pixel(x, y)) < 200)
                    r |= QRect(x, y, 1, 1);
        return r;
    };
    EXPECT_GT(extent(normal).height(), extent(normal).width());
    EXPECT_GT(extent(left).width(), extent(left).height());
    EXPECT_GT(extent(right).width(), extent(right).height());
    // The two turned pictures must differ, so one cannot be a copy of the other.
    EXPECT_NE(left, right);
}

TEST(CarriedPictures, GifsAreGif89aThatFfmpegDecodes) {
    for (const auto& [name, size] : Expected()) {
        if (!name.endsWith(".gif"))
            continue;
        SCOPED_TRACE(name.toStdString());
        const QString path = PathOf(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The first six bytes are the GIF signature and version.
        EXPECT_EQ(file.read(6), QByteArray("GIF89a"));
        // Counting the frames decodes them all.
        std::string out, err;
        // Counting frames makes ffprobe decode the whole stream; its CSV "width,height,frames"
        // must match the expected size and one frame, and any error text fails.
        ASSERT_EQ(
            RunCapture("ffprobe",
                       {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=width,height,nb_read_frames", "-of", "csv=p=0", path.toStdString()},
                       &out, &err),
            0)
            << err;
        EXPECT_EQ(err, "");
        EXPECT_EQ(QString::fromStdString(out).trimmed(),
                  QString("%1,%2,1").arg(size.width()).arg(size.height()));
    }
    // Icons keep their surroundings see-through.
    const QImage home = Load(PathOf("gohome.gif"));
    // The bottom-left corner is transparent and a point inside the icon is opaque.
    EXPECT_EQ(qAlpha(home.pixel(0, 31)), 0);
    EXPECT_EQ(qAlpha(home.pixel(16, 20)), 255);
}

TEST(CarriedPictures, PlayerBackgroundsHaveTheirScreenWhereTheVideoGoes) {
    for (const Background& b : kBackgrounds) {
        SCOPED_TRACE(b.file);
        const QImage image = Load(PathOf(b.file)).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull());
        // The player shows the picture unscaled in a 696 x 593 area.
        EXPECT_LE(image.width(), 696);
        EXPECT_LE(image.height(), 593);
        // Moves the screen from window pixels into image pixels.
        const QRect screen = b.screen.translated(-b.picture);
        // A screen reaching past the picture would read pixels outside it, so the test stops here.
        ASSERT_TRUE(image.rect().contains(screen)) << screen.x() << "," << screen.y();
        long long sum = 0;
        int brightest = 0;
        for (int y = screen.top(); y <= screen.bottom(); ++y)
            for (int x = screen.left(); x <= screen.right(); ++x) {
                const int v = Brightness(image.pixel(x, y));
                brightest = std::max(brightest, v);
                sum += v;
            }
        // Dark means no pixel above 60 and a mean of at most 30.
        EXPECT_LE(brightest, 60);
        EXPECT_LE(sum / (screen.width() * screen.height()), 30);
        // The panel edge lies right outside: a screen off by a pixel or two
        // fails one of the two checks.
        long long ring = 0;
        int count = 0;
        // The ring one pixel outside is the top and bottom rows, corners included, then the left
        // and right columns; count grows by two per step, one per pixel read.
        for (int x = screen.left() - 1; x <= screen.right() + 1; ++x, count += 2)
            ring += Brightness(image.pixel(x, screen.top() - 1)) +
                    Brightness(image.pixel(x, screen.bottom() + 1));
        for (int y = screen.top(); y <= screen.bottom(); ++y, count += 2)
            ring += Brightness(image.pixel(screen.left() - 1, y)) +
                    Brightness(image.pixel(screen.right() + 1, y));
        EXPECT_GE(ring / count, 70);
        // A device around it, on a light backdrop: the screen is not just
        // part of a dark picture.
        EXPECT_GT(Brightness(image.pixel(image.width() - 1, image.height() - 1)), 200);
        EXPECT_GT(Brightness(image.pixel(image.width() - 1, 0)), 200);
    }
}

TEST(CarriedPictures, ProgramIconHasTransparentCorners) {
    for (const char* name : {"movarin.png", "movarin_48.png"}) {
        SCOPED_TRACE(name);
        const QImage icon = Load(PathOf(name));
        // Without an alpha channel every pixel would report alpha 255 and the corner check would
        // fail.
        ASSERT_TRUE(icon.hasAlphaChannel());
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(icon.pixel(icon.width() / 2, icon.height() / 2)), 255);
    }
}

} // namespace
