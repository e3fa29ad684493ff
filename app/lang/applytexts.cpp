#include "applytexts.h"

#include "app/frame/TForm1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

namespace {

QWidget* TopLevel(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name)
            return widget;
    return nullptr;
}

void SetCaption(QWidget* widget, const QString& text, bool isWindow) {
    if (isWindow)
        widget->setWindowTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
}

} // namespace

void ApplyLanguageTexts(const LanguagePack& pack) {
    for (const LangAssignment& assignment : pack.assignments()) {
        if (assignment.property != LangProperty::Caption &&
            assignment.property != LangProperty::Hint)
            continue;
        QWidget* window = TopLevel(assignment.window);
        if (!window)
            continue;
        QWidget* target =
            assignment.control.isEmpty() ? window : window->findChild<QWidget*>(assignment.control);
        if (!target)
            continue;
        if (assignment.property == LangProperty::Hint)
            target->setToolTip(assignment.text);
        else
            SetCaption(target, assignment.text, target == window);
    }
}

void Apply_Language(const QString& code) {
    // The language files are in the workspace, unpacked at start-up.
    const TForm1* form = Form1();
    if (!form)
        return;
    const QString file = LanguageFileName(form->TempRep, code);
    if (!file.isEmpty() && LoadLanguage(file))
        ApplyLanguageTexts(CurrentLanguage());
}
