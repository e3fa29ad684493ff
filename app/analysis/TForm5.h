// The audio track and subtitle chooser. The caller picks one of its four
// modes; the window writes its results into the main window's fields.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

class TForm5 : public QWidget {
    Q_OBJECT

public:
    explicit TForm5(QWidget* parent = nullptr);
    ~TForm5() override;

    enum class Mode { Audio, DvdSubtitles, EmbeddedSubtitles, ExternalSubtitleFile };
    // Lays the window out for mode, shows it and disables the main window
    // until it closes.
    void ShowMode(Mode mode);

    QLabel* Label27 = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr; // audio streams
    QListWidget* ListBox2 = nullptr; // DVD subtitles
    QListWidget* ListBox3 = nullptr; // embedded subtitles
    QPushButton* dxButton1 = nullptr;
    QPushButton* dxButton2 = nullptr;
    QPushButton* dxButton3 = nullptr;
    QLabel* Label11 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* dxButton5 = nullptr;
    QLabel* Label12 = nullptr;
    QComboBox* ComboBox3 = nullptr; // size
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox2 = nullptr; // code page
    QTimer* Timer1 = nullptr;

    void Timer1Timer();
    void dxButton1Click();
    void dxButton2Click();
    void dxButton3Click();
    void dxButton5Click();
    // Takes a chosen font file (what the font dialog hands over).
    void ChooseFontFile(const QString& file);
    void ComboBox3Change();
    void ComboBox2Change();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

// The one instance, created at start-up.
TForm5* Form5();
