// The template generator's one window: the device described by its
// controls, saved as a .mvrt template and offered by mail.
#pragma once

#include "platform/devicetemplate.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

// The three-line message dialog; returns false only when "No" was pressed.
class ThreeLineDialog : public QDialog {
    Q_OBJECT

public:
    explicit ThreeLineDialog(QWidget* parent = nullptr);
    static bool ask(const QString& line1, const QString& line2, bool yesNo, const QString& line3,
                    QWidget* parent = nullptr);
    QLabel* lines[3] = {};
    QPushButton* Yes = nullptr;
    QPushButton* No = nullptr;
    QPushButton* OK = nullptr;
};

class TemplateGeneratorWindow : public QWidget {
    Q_OBJECT

public:
    explicit TemplateGeneratorWindow(QWidget* parent = nullptr);

    QScrollBar *videoMinSlider, *videoMaxSlider, *audioMinSlider, *audioMaxSlider, *widthSlider,
        *heightSlider, *videoDefaultSlider, *audioDefaultSlider;
    QLineEdit *videoMinEdit, *videoMaxEdit, *audioMinEdit, *audioMaxEdit, *widthEdit, *heightEdit,
        *videoDefaultEdit, *audioDefaultEdit;
    QLineEdit *constructorEdit, *modelEdit, *authorEdit, *emailEdit, *descriptionEdit;
    QLabel *videoMinUnit, *videoMaxUnit, *audioMinUnit, *audioMaxUnit, *videoDefaultUnit,
        *audioDefaultUnit;
    QCheckBox *supportsDivxBox, *supportsXvidBox, *supportsBFramesBox, *preloadBox,
        *externalScreenBox, *defaultDivxBox, *defaultXvidBox, *defaultBFramesBox, *defaultVhqBox,
        *defaultTwoPassBox, *defaultNormaliseBox, *defaultNoAudioBox;
    QComboBox *fourccList, *frameRateList;
    QLabel* pictureLabel; // the template's picture
    QLabel* glowLabel;    // its glow, over it while the mouse is there
    QPushButton *exitButton, *saveButton;
    bool checked = false;

    void onActivation();
    void videoSliderChanged();
    void audioSliderChanged(QScrollBar* changed);
    void sizeSliderChanged(QScrollBar* changed);
    void supportsDivxClicked();
    void supportsXvidClicked();
    void defaultDivxClicked();
    void defaultXvidClicked();
    void choosePicture();
    void saveAs();
    void exitGenerator();

    // Takes a picture file for the template; false (pictures unchanged)
    // when it cannot be read.
    bool loadPicture(const QString& fileName);
    const QImage& image() const { return picture_; }
    // The template the controls describe.
    TemplateIni values() const;
    // Saves the template as file (steps after the save dialog), asking
    // before replacing, then offers it by mail. False when nothing was
    // written (refused, or failed with a message shown).
    bool save(const QString& file);
    // Sends the saved template to the author, or opens a mailto address.
    void sendTemplate(const QString& file);
    // The French captions.
    void translateToFrench();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showPicture(const QImage& picture);
    QImage picture_;
    bool activated_ = false;
};

// The one window of the process.
TemplateGeneratorWindow* generatorWindow();
