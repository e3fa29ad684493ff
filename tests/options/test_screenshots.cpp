// The main window and the chooser drawn on a real X server (Xvfb).
#include "tests/support/testenv.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>
#include <set>

namespace {

// Number of distinct colours, a cheap sign that something was drawn.
int Colours(const QImage& image) {
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

} // namespace

TEST(Screenshots, MainWindowAndChooserUnderXvfb) {
    TestHome home;
    const std::string out = home.path("shots");
    std::string stdoutText, stderrText;
    const int status =
        RunCapture("/usr/bin/xvfb-run",
                   {"-a", "-s", "-screen 0 1280x1024x24", SCREENSHOTS_PROGRAM, out, PICTURES_DIR},
                   &stdoutText, &stderrText);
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
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        QImage image(QString::fromStdString(out + "/" + s.name));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), s.width);
        EXPECT_EQ(image.height(), s.height);
        EXPECT_GT(Colours(image), 20);
    }
}
