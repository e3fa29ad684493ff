// Every caption of every language fits its control in the windows a new
// user sees first, and Hebrew mirrors them; offscreen.
#include "app/analysis/TForm5.h"
#include "app/analysis/TForm7.h"
#include "app/devices/TForm11.h"
#include "app/frame/TForm1.h"
#include "app/lang/TForm6.h"
#include "app/lang/applytexts.h"
#include "app/lang/textfit.h"
#include "app/monitor/TForm2.h"
#include "app/monitor/TForm8.h"
#include "app/player/TForm12.h"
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
        EnsureApplication();
        TextFitter::Install();
    }

    void SetUp() override {
        home = std::make_unique<TestHome>();
        PlaceMissingPicture(PrivateTempDir(), "PDA_gauche.bmp");
        form1 = std::make_unique<TForm1>(QStringList{});
        form1->Timer5->stop();
        form2 = std::make_unique<TForm2>();
        form6 = std::make_unique<TForm6>();
        form7 = std::make_unique<TForm7>();
        form5 = std::make_unique<TForm5>();
        form8 = std::make_unique<TForm8>();
        form11 = std::make_unique<TForm11>();
        form12 = std::make_unique<TForm12>();
        form1->Tag = 0;
        form1->Device = "PDA";
    }

    void TearDown() override {
        Apply_Language("en");
        form12.reset();
        form11.reset();
        form8.reset();
        form5.reset();
        form7.reset();
        form6.reset();
        form2.reset();
        form1.reset();
        home.reset();
    }

    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    std::unique_ptr<TestHome> home;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm6> form6;
    std::unique_ptr<TForm7> form7;
    std::unique_ptr<TForm5> form5;
    std::unique_ptr<TForm8> form8;
    std::unique_ptr<TForm11> form11;
    std::unique_ptr<TForm12> form12;
};

} // namespace

TEST_F(TextFit, EveryCaptionOfEveryLanguageFits) {
    form1->show();
    for (const char* code : kLanguages) {
        SCOPED_TRACE(code);
        form1->Langue = code;
        Apply_Language(code);
        form1->MAJDevice();
        form1->MAJBar();
        Settle();
        QStringList cut = CutCaptions(form1.get());
        // The task list closed: the device and the advanced options.
        form1->sPanel5->hide();
        Settle();
        cut << CutCaptions(form1.get());
        form1->sPanel5->show();
        form2->show();
        form6->show();
        form8->AssembleReport();
        Settle();
        cut << CutCaptions(form2.get()) << CutCaptions(form6.get()) << CutCaptions(form8.get());
        form8->dxButton17Click();
        Settle();
        cut << CutCaptions(form8.get());
        for (bool resize : {true, false}) {
            form12->SetupForm12(resize);
            form12->show();
            Settle();
            cut << CutCaptions(form12.get());
            form12->hide();
        }
        for (QWidget* w : std::initializer_list<QWidget*>{form2.get(), form6.get(), form8.get()})
            w->hide();
        EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
    }
}

TEST_F(TextFit, HebrewMirrorsTheWindowsAndEnglishPutsThemBack) {
    form1->show();
    Apply_Language("en");
    Settle();
    const QRect input = form1->sPanel1->geometry();
    const QRect exit = form1->dxButton5->geometry();
    Apply_Language("he");
    Settle();
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    // The input box moves to the right, Exit to the left of its bar.
    EXPECT_EQ(form1->sPanel1->x(), form1->width() - input.x() - input.width());
    EXPECT_LT(form1->dxButton5->x(), form1->Shape5->width() / 2);
    // Code that places a control afterwards is mirrored too.
    form1->dxButton5->move(690, form1->dxButton5->y());
    Settle();
    EXPECT_EQ(form1->dxButton5->x(), form1->Shape5->width() - 690 - exit.width());
    // The progress window is mirrored when it opens.
    form2->show();
    Settle();
    EXPECT_GT(form2->ProgressCyl1->x() + form2->ProgressCyl1->width(),
              form2->width() - form2->ProgressCyl1->x() - 1);
    Apply_Language("en");
    Settle();
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(form1->sPanel1->geometry(), input);
    EXPECT_EQ(form1->dxButton5->geometry().topLeft(), exit.topLeft());
}
