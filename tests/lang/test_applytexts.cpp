/*
 * Builds three top-level widgets with named children and loads a language file that covers only
 * some of their keys, with English as the fallback pack. It then checks what ApplyLanguageTexts
 * puts on each control. Widgets are matched by window object name, then by child object name. Keys
 * missing from the file leave the English caption and hint in place.
 */
#include "app/lang/applytexts.h"
#include "common/fileio.h"
#include "tests/support/testenv.h"
#include "tests/support/windowapp.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The child is owned by parent and deleted with it. Its object name is what the language lookup
// matches.
template <typename T> T* Child(QWidget* parent, const char* name) {
    auto* child = new T(parent);
    child->setObjectName(name);
    return child;
}

} // namespace

TEST(ApplyLanguageTexts, SetsCaptionsAndHintsOfTheNamedControls) {
    EnsureApplication();

    auto main = std::make_unique<QWidget>();
    main->setObjectName("Form1");
    auto* add = Child<QPushButton>(main.get(), "dxButton3");
    auto* copy = Child<QCheckBox>(main.get(), "sCheckBox1");
    auto* label = Child<QLabel>(main.get(), "Label4");
    auto chooser = std::make_unique<QWidget>();
    chooser->setObjectName("Form5");
    auto* font = Child<QPushButton>(chooser.get(), "dxButton5");
    auto info = std::make_unique<QWidget>();
    info->setObjectName("Form7");
    auto* video = Child<QLabel>(info.get(), "sLabel1");
    auto* group = Child<QGroupBox>(info.get(), "Group");

    TestHome home;
    const std::string file = home.path("t.ini");
    ASSERT_TRUE(WriteWholeFile(file, "[Form1]\r\n"
                                     "dxButton3.Caption=Ajouter\r\n"
                                     "dxButton3.Hint=Ajouter la tache\r\n"
                                     "Button1.Hint=Parcourir\r\n"
                                     "[Form7]\r\n"
                                     "Caption=Infos\r\n"
                                     "GroupBox1.Caption=Video !\r\n"));
    LanguagePack pack;
    ASSERT_TRUE(pack.load(QString::fromStdString(file), &EnglishLanguage()));
    ApplyLanguageTexts(pack);

    // The add button takes both values from the file. The check box and the label have no entries
    // there, so they show the English texts.
    EXPECT_EQ(add->text(), "Ajouter");
    EXPECT_EQ(add->toolTip(), "Ajouter la tache");
    EXPECT_EQ(copy->text(), "Direct video stream copy");
    EXPECT_EQ(copy->toolTip(), "The video stream is not reencoded");
    EXPECT_EQ(label->text(), "Video quality :");
    // The Button1 hint from Form1 is expected on dxButton5 of Form5. Form7's window caption and
    // GroupBox1 caption are expected on the title and on sLabel1, while the widget named Group
    // stays untitled.
    EXPECT_EQ(font->toolTip(), "Parcourir");
    EXPECT_EQ(info->windowTitle(), "Infos");
    EXPECT_EQ(video->text(), "Video !");
    EXPECT_EQ(group->title(), "");
}
