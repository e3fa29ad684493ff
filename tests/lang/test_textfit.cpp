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
#include "tests/support/testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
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
        if (needed > room)
            cut << window->objectName() + "/" + w->objectName() + ": \"" + text + "\" needs " +
                       QString::number(needed) + ", has " + QString::number(room);
    }
    return cut;
}

class TextFit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!qApp) {
            static int argc = 1;
            static char name[] = "test";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        TextFitter::Install();
    }

    void SetUp() override {
        home = std::make_unique<TestHome>();
        PlaceMissingPicture(PrivateTempDir(), "PDA_gauche.bmp");
        mainWin = std::make_unique<MainWindow>(QStringList{});
        mainWin->devicePromptTimer->stop();
        progressWin = std::make_unique<ProgressWindow>();
        helpWin = std::make_unique<HelpWindow>();
        infoWin = std::make_unique<InputInfoWindow>();
        tracksWin = std::make_unique<TrackChooser>();
        completionWin = std::make_unique<CompletionWindow>();
        chooserWin = std::make_unique<DeviceChooser>();
        playerWin = std::make_unique<PlayerWindow>();
        mainWin->building = 0;
        mainWin->Device = "PDA";
    }

    void TearDown() override {
        ApplyLanguage("en");
        playerWin.reset();
        chooserWin.reset();
        completionWin.reset();
        tracksWin.reset();
        infoWin.reset();
        helpWin.reset();
        progressWin.reset();
        mainWin.reset();
        home.reset();
    }

    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    std::unique_ptr<TestHome> home;
    std::unique_ptr<MainWindow> mainWin;
    std::unique_ptr<ProgressWindow> progressWin;
    std::unique_ptr<HelpWindow> helpWin;
    std::unique_ptr<InputInfoWindow> infoWin;
    std::unique_ptr<TrackChooser> tracksWin;
    std::unique_ptr<CompletionWindow> completionWin;
    std::unique_ptr<DeviceChooser> chooserWin;
    std::unique_ptr<PlayerWindow> playerWin;
};

} // namespace

TEST_F(TextFit, EveryCaptionOfEveryLanguageFits) {
    mainWin->show();
    for (const char* code : kLanguages) {
        SCOPED_TRACE(code);
        mainWin->languageCode = code;
        ApplyLanguage(code);
        mainWin->applyDevice();
        mainWin->updateStatusBar();
        Settle();
        QStringList cut = CutCaptions(mainWin.get());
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
    ApplyLanguage("en");
    Settle();
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(mainWin->inputOutputPanel->geometry(), input);
    EXPECT_EQ(mainWin->exitButton->geometry().topLeft(), exit.topLeft());
}
