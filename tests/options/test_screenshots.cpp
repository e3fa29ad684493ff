// The main window and the chooser drawn on a real X server (Xvfb).
#include "common/fileio.h"
#include "common/words.h"
#include "tests/support/testenv.h"

#include <QImage>
#include <QString>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace {

// Number of distinct colours, a cheap sign that something was drawn.
int Colours(const QImage& image) {
    // Only every third pixel in each direction is sampled to keep the count cheap; a single-colour
    // shot gives 1.
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

// Mean difference per colour channel between a part of a shot and a
// picture drawn into that part as a picture button draws it: scaled to fit,
// centred.
double DifferenceFromPicture(const QImage& shot, const QRect& button, const QString& picture) {
    // A picture that fails to load, or an empty button, returns 1e9, far above any real mean,
    // which cannot exceed 255 per channel.
    const QImage source(picture);
    if (source.isNull() || button.isEmpty())
        return 1e9;
    // The picture is fitted inside the button with its shape kept, for example 60x60 in a 100x80
    // button becomes 80x80, offset by 10 across and 0 down.
    const QSize size = source.size().scaled(button.size(), Qt::KeepAspectRatio);
    const QPoint at = button.topLeft() + QPoint((button.width() - size.width()) / 2,
                                                (button.height() - size.height()) / 2);
    // IgnoreAspectRatio is right here because size already carries the aspect-kept fit.
    const QImage expected = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = shot.pixel(at.x() + x, at.y() + y);
            const QRgb b = expected.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
        }
    }
    // The sum covers three channels per pixel, so dividing by 3 × pixel count gives a mean per
    // channel in 0 to 255.
    return sum / (3.0 * size.width() * size.height());
}

} // namespace

TEST(Screenshots, MainWindowAndChooserUnderXvfb) {
    TestHome home;
    const std::string out = home.path("shots");
    std::string stdoutText, stderrText;
    // xvfb-run -a picks a free display, and the server gets a 1280x1024 24-bit screen; the program
    // writes its shots and geometry.txt into out and reads pictures from PICTURES_DIR.
    const int status =
        RunCapture("/usr/bin/xvfb-run",
                   {"-a", "-s", "-screen 0 1280x1024x24", SCREENSHOTS_PROGRAM, out, PICTURES_DIR},
                   &stdoutText, &stderrText);
    // A non-zero exit prints the program's stderr.
    ASSERT_EQ(status, 0) << stderrText;
    struct Shot {
        const char* name;
        int width, height;
    } shots[] = {{"main-tasklist.png", 816, 560},    {"main-archos.png", 816, 560},
                 {"main-audio-panel.png", 816, 560}, {"main-pda.png", 816, 560},
                 {"main-av500.png", 816, 560},       {"main-h340.png", 816, 560},
                 {"tasklist-open.png", 816, 560},    {"tasklist-delete.png", 816, 560},
                 {"tasklist-reload.png", 816, 560},  {"chooser.png", 673, 168},
                 {"chooser-archos.png", 440, 306}};
    // Each shot must exist, have its window's size and show more than 20 sampled colours.
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        QImage image(QString::fromStdString(out + "/" + s.name));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), s.width);
        EXPECT_EQ(image.height(), s.height);
        EXPECT_GT(Colours(image), 20);
    }

    // The device picture shows the chosen device's own picture, not another's.
    const QString pictures = QString(PICTURES_DIR) + "/";
    // Each geometry.txt line reads "shot control x y w h"; a missing file gives an empty text and
    // so no button.
    const std::string geometry = ReadWholeFile(out + "/geometry.txt").value_or("");
    struct Device {
        const char* shot;
        const char* picture;
        const char* other;
    } devices[] = {{"main-pda.png", "PDA_normal.bmp", "AV500.bmp"},
                   {"main-av500.png", "AV500.bmp", "PDA_normal.bmp"}};
    for (const Device& d : devices) {
        SCOPED_TRACE(d.shot);
        QRect button;
        for (const std::string& line : SplitLines(geometry)) {
            std::istringstream words(line);
            std::string shot, control;
            int x = 0, y = 0, w = 0, h = 0;
            // Lines that do not parse as six fields are skipped, and the last matching line wins.
            if (words >> shot >> control >> x >> y >> w >> h && shot == d.shot &&
                control == "futureImage11")
                button = QRect(x, y, w, h);
        }
        ASSERT_FALSE(button.isEmpty()) << "the device picture is not shown";
        const QImage image(QString::fromStdString(out + "/" + d.shot));
        // The gap between the thresholds, below 12 for its own picture and above 24 for the other
        // device's, means one blurred middle picture cannot pass both checks.
        EXPECT_LT(DifferenceFromPicture(image, button, pictures + d.picture), 12);
        EXPECT_GT(DifferenceFromPicture(image, button, pictures + d.other), 24);
    }
}
