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
class TFormsDialog : public QDialog {
    Q_OBJECT

public:
    explicit TFormsDialog(QWidget* parent = nullptr);
    static bool ShowsDialog(const QString& line1, const QString& line2, bool yesNo,
                            const QString& line3, QWidget* parent = nullptr);
    QLabel* lines[3] = {};
    QPushButton* Yes = nullptr;
    QPushButton* No = nullptr;
    QPushButton* OK = nullptr;
};

class TGeneratorForm : public QWidget {
    Q_OBJECT

public:
    explicit TGeneratorForm(QWidget* parent = nullptr);

    QScrollBar *sScrollBar1, *sScrollBar2, *sScrollBar3, *sScrollBar4, *sScrollBar5, *sScrollBar6,
        *sScrollBar7, *sScrollBar8;
    QLineEdit *sEdit1, *sEdit2, *sEdit3, *sEdit4, *sEdit5, *sEdit6, *sEdit7, *sEdit8;
    QLineEdit *sEdit9, *sEdit10, *sEdit11, *sEdit12, *sEdit13;
    QLabel *Label26, *Label27, *Label28, *Label29, *Label30, *Label31;
    QCheckBox *sCheckBox1, *sCheckBox2, *sCheckBox3, *sCheckBox4, *sCheckBox5, *sCheckBox7,
        *sCheckBox8, *sCheckBox9, *sCheckBox10, *sCheckBox11, *sCheckBox12, *sCheckBox13;
    QComboBox *sComboBox1, *sComboBox2;
    QLabel* Fut1; // the template's picture
    QLabel* Fut2; // its glow, over it while the mouse is there
    QPushButton *sBitBtn1, *sBitBtn2;
    bool Chk = false;

    void FormActivate();
    void sScrollBar1Change();
    void sScrollBar3Change(QScrollBar* changed);
    void sScrollBar5Change(QScrollBar* changed);
    void sCheckBox1Click();
    void sCheckBox2Click();
    void sCheckBox7Click();
    void sCheckBox8Click();
    void Fut1Click();
    void sBitBtn2Click();
    void sBitBtn1Click();

    // Takes a picture file for the template; false (pictures unchanged)
    // when it cannot be read.
    bool ChargerImage(const QString& fileName);
    const QImage& image() const { return picture_; }
    // The template the controls describe.
    TemplateIni Valeurs() const;
    // Saves the template as file (steps after the save dialog), asking
    // before replacing, then offers it by mail. False when nothing was
    // written (refused, or failed with a message shown).
    bool Enregistrer(const QString& file);
    // Sends the saved template to the author, or opens a mailto address.
    void EnvoyerTemplate(const QString& file);
    // The French captions.
    void Traduire();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void montrerImage(const QImage& picture);
    QImage picture_;
    bool activated_ = false;
};

// The one window of the process.
TGeneratorForm* GeneratorForm();
