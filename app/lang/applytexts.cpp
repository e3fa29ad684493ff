/*
 * Pushes a loaded language pack into the windows that already exist. Each caption or hint
 * assignment is matched first to a top-level window by object name, then to a control inside it,
 * and written with the setter that fits the widget's type. ApplyLanguage loads the language file
 * from the main window's workspace and applies the pack. It then refreshes the main window's
 * device-dependent texts, resizes one check box of Form11 and refits the captions of every
 * top-level window. Assignments that name windows or controls not yet created are skipped, so
 * texts reach only the windows that exist at the time of the call.
 */
#include "applytexts.h"

#include "app/lang/textfit.h"

#include "app/devices/catalogue.h"
#include "app/frame/mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

namespace {

// When the target is the window itself, the text always becomes its title, even if the window is a
// button or a label. Widgets that are not buttons, labels or group boxes are left unchanged.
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

// A linear search over the current top-level widgets with an exact, case-sensitive match. The
// first widget with the name wins, so later duplicates are never reached.
QWidget* TopLevelNamed(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name)
            return widget;
    return nullptr;
}

// findChild already searches the whole tree, and an exact match is returned at once. Only when
// there is none does a case-insensitive pass over all descendants run; for example "label12" still
// finds "Label12".
QWidget* ChildNamed(QWidget* window, const QString& name) {
    if (QWidget* exact = window->findChild<QWidget*>(name))
        return exact;
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    return nullptr;
}

void ApplyLanguageTexts(const LanguagePack& pack) {
    // Only Caption and Hint assignments are handled here. An empty control name targets the window
    // itself, which SetCaption then turns into a window title.
    for (const LangAssignment& assignment : pack.assignments()) {
        if (assignment.property != LangProperty::Caption &&
            assignment.property != LangProperty::Hint)
            continue;
        QWidget* window = TopLevelNamed(assignment.window);
        if (!window)
            continue;
        QWidget* target =
            assignment.control.isEmpty() ? window : ChildNamed(window, assignment.control);
        if (!target)
            continue;
        if (assignment.property == LangProperty::Hint)
            target->setToolTip(assignment.text);
        else
            SetCaption(target, assignment.text, target == window);
    }
}

void ApplyLanguage(const QString& code) {
    MainWindow* form = mainWindow();
    if (!form)
        return;
    // The language files are in the workspace, unpacked at start-up.
    const QString file = LanguageFileName(form->workspaceDir, code);
    // When the file name is empty, the file is missing or loading fails, nothing in this block
    // runs and the previous texts stay as they were.
    if (!file.isEmpty() && QFile::exists(file) && LoadLanguage(file)) {
        form->languageVersion = kLanguageVersion;
        form->setWindowTitle(QString());
        // Hebrew reads from the right: the windows are mirrored.
        QApplication::setLayoutDirection(RightToLeftLanguage(code) ? Qt::RightToLeft
                                                                   : Qt::LeftToRight);
        ApplyLanguageTexts(CurrentLanguage());

        // The main window's texts that depend on the device.
        form->ShowChosenDevice();
        form->resolutionLabel->setText(ResolutionText(form->ArchosScreen));
        form->resolutionHint->setText(ResolutionHint(form->ArchosScreen, form->getShortDevice()));
        form->outputSizeLabel->setText(VideoSizeText(form->outputWidth, form->outputHeight));
        if (form->building == 0)
            form->updateStatusBar();

        // The template chooser's box is as wide as its caption.
        if (QWidget* window = TopLevelNamed("Form11")) {
            // The check box width is the label's preferred width plus 32 pixels, so a 140-pixel
            // label gives a 172-pixel box. The box keeps its current height.
            auto* label = window->findChild<QLabel*>("Label3");
            auto* box = window->findChild<QCheckBox*>("dxCheckbox5");
            // Without a label of its own the box shows the caption itself.
            if (box)
                box->resize(label ? label->sizeHint().width() + 32 : box->sizeHint().width(),
                            box->height());
        }
        // Every caption of the new language fits its control.
        for (QWidget* window : QApplication::topLevelWidgets())
            FitTexts(window);
    }
    // This runs even when loading failed. With fewer than two cut lengths, the duration label gets
    // the empty-duration text of whichever language is now current.
    if (form->cutLength.size() < 2)
        form->durationLabel->setText(EmptyDurationText());
}
