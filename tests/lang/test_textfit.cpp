// Every caption of every language fits its control in the windows a new
// user sees first, and Hebrew mirrors them; offscreen.
#include "app/analysis/inputinfowindow.h"
#include "app/analysis/trackchooser.h"
#include "app/devices/devicechooser.h"
#include "app/frame/mainwindow.h"
#include "app/lang/applytexts.h"
#include "app/lang/helpwindow.h"
#include "app/lang/textfit.h"
#include "app/monitor/completionwindow.h"
#include "app/monitor/progresswindow.h"
#include "app/player/playerwindow.h"
#include "platform/system.h"
#include "tests/frame/frame_support.h"
#include "tests/lang/everywindow.h"
#include "tests/support/testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

namespace {

const char* const kLanguages[] = {"en", "fr", "de", "es", "it", "pt", "pt_br", "ja", "he",
                                  "du", "cz", "ru", "ko", "th", "hu", "sr",    "tr"};

int Widest(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// "window/control: text" for each shown control whose caption is wider
// than the control.
QStringList CutCaptions(QWidget* window) {
    QStringList cut;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->width() <= 0)
            continue;
        QString text;
        int needed = 0, room = w->width();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            if (text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text))
                continue;
            needed = Widest(label->fontMetrics(), text);
            room = label->contentsRect().width() - 2 * label->margin();
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            text = static_cast<QAbstractButton*>(w)->text();
            if (text.isEmpty())
                continue;
            needed = w->sizeHint().width();
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            text = button->text();
            if (text.isEmpty() || button->inherits("ImageButton"))
                continue;
            needed = Widest(button->fontMetrics(), QString(text).remove('&')) + 6 +
                     (button->icon().isNull() ? 0 : button->iconSize().width());
        } else {
            continue;
        }
        // A control running past its parent's edge is cut there (the status
        // bar's panels).
        // (One wholly outside shows nothing.)
        const QRect inside = w->geometry() & QRect(QPoint(0, 0), w->parentWidget()->size());
        if (inside.isEmpty())
            continue;
        room -= w->width() - inside.width();
        if (needed > room)
            cut << window->objectName() + "/" + w->objectName() + ": \"" + text + "\" needs " +
                       QString::number(needed) + ", has " + QString::number(room);
    }
    return cut;
}

// Where a control draws dark pixels (text, icon), between its edges and
// within the given distance of its middle.
QRect DrawnPart(QWidget* control, int reach = 10000) {
    const QImage image = control->grab().toImage();
    QRect drawn;
    const int middle = image.width() / 2;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = std::max(3, middle - reach); x < std::min(image.width() - 3, middle + reach);
             ++x)
            if (qGray(image.pixel(x, y)) < 100)
                drawn |= QRect(x, y, 1, 1);
    return drawn;
}

class TextFit : public ::testing::Test, protected EveryWindow {
protected:
    static void SetUpTestSuite() {
        EnsureApplication();
        TextFitter::Install();
    }

    void SetUp() override {
        home = std::make_unique<TestHome>();
        openEveryWindow();
        mainWin->Device = "PDA";
    }

    void TearDown() override {
        ApplyLanguage("en");
        closeEveryWindow();
        home.reset();
    }

    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    std::unique_ptr<TestHome> home;
};

} // namespace

TEST_F(TextFit, EveryCaptionOfEveryLanguageFits) {
    mainWin->show();
    for (const char* code : kLanguages) {
        SCOPED_TRACE(code);
        mainWin->languageCode = code;
        ApplyLanguage(code);
        QStringList cut;
        // The Archos family's default sound fills the status bar most.
        for (const char* device : {"PDA", "Archos AV100/AV300 series"}) {
            WriteDevice(device);
            mainWin->restoreSettings();
            mainWin->applyDevice();
            mainWin->updateStatusBar();
            Settle();
            cut << CutCaptions(mainWin.get());
        }
        // The task list closed: the device and the advanced options.
        mainWin->taskListPanel->hide();
        Settle();
        cut << CutCaptions(mainWin.get());
        mainWin->taskListPanel->show();
        progressWin->show();
        helpWin->show();
        completionWin->AssembleReport();
        Settle();
        cut << CutCaptions(progressWin.get()) << CutCaptions(helpWin.get())
            << CutCaptions(completionWin.get());
        completionWin->viewThenSendLog();
        Settle();
        cut << CutCaptions(completionWin.get());
        for (bool resize : {true, false}) {
            playerWin->prepare(resize);
            playerWin->show();
            Settle();
            cut << CutCaptions(playerWin.get());
            playerWin->hide();
        }
        for (QWidget* w :
             std::initializer_list<QWidget*>{progressWin.get(), helpWin.get(), completionWin.get()})
            w->hide();
        EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
    }
}

TEST_F(TextFit, HebrewMirrorsTheWindowsAndEnglishPutsThemBack) {
    mainWin->show();
    ApplyLanguage("en");
    Settle();
    const QRect input = mainWin->inputOutputPanel->geometry();
    const QRect exit = mainWin->exitButton->geometry();
    ApplyLanguage("he");
    Settle();
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    // The input box moves to the right, Exit to the left of its bar.
    EXPECT_EQ(mainWin->inputOutputPanel->x(), mainWin->width() - input.x() - input.width());
    EXPECT_LT(mainWin->exitButton->x(), mainWin->taskButtonsBar->width() / 2);
    // Code that places a control afterwards is mirrored too.
    mainWin->exitButton->move(690, mainWin->exitButton->y());
    Settle();
    EXPECT_EQ(mainWin->exitButton->x(), mainWin->taskButtonsBar->width() - 690 - exit.width());
    // The progress window is mirrored when it opens.
    progressWin->show();
    Settle();
    EXPECT_GT(progressWin->progressBar->x() + progressWin->progressBar->width(),
              progressWin->width() - progressWin->progressBar->x() - 1);
    // The status bar reads from the right too: its first panel is the
    // rightmost and the others follow leftwards, none over another.
    QLabel* const* panels = mainWin->statusPanels;
    EXPECT_GE(panels[0]->geometry().right(), mainWin->statusBar->width() - 4);
    for (int i = 1; i < 10; ++i)
        EXPECT_LE(panels[i]->geometry().right(), panels[i - 1]->x()) << "panel " << i;
    // A button's icon and caption stay together in the middle.
    for (QPushButton* button : {mainWin->exitButton, mainWin->encodeAllButton}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QRect drawn = DrawnPart(button);
        EXPECT_NEAR(drawn.left(), button->width() - 1 - drawn.right(), 4);
    }
    // The percentage shows on a bar that fills from the right.
    progressWin->progressBar->setValue(12);
    Settle();
    EXPECT_FALSE(
        DrawnPart(progressWin->progressBar, progressWin->progressBar->width() / 3).isEmpty());
    ApplyLanguage("en");
    Settle();
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(panels[0]->x(), 2);
    EXPECT_EQ(mainWin->inputOutputPanel->geometry(), input);
    EXPECT_EQ(mainWin->exitButton->geometry().topLeft(), exit.topLeft());
}
