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

class TrackChooser : public QWidget {
    Q_OBJECT

public:
    explicit TrackChooser(QWidget* parent = nullptr);
    ~TrackChooser() override;

    enum class Mode { Audio, DvdSubtitles, EmbeddedSubtitles, ExternalSubtitleFile };
    // Lays the window out for mode, shows it and disables the main window
    // until it closes.
    void ShowMode(Mode mode);

    QLabel* audioHeading = nullptr;
    QLabel* subtitleHeading = nullptr;
    QListWidget* audioList = nullptr;            // audio streams
    QListWidget* dvdSubtitleList = nullptr;      // DVD subtitles
    QListWidget* embeddedSubtitleList = nullptr; // embedded subtitles
    QPushButton* applyAudioButton = nullptr;
    QPushButton* applySubtitleButton = nullptr;
    QPushButton* applyFileButton = nullptr;
    QLabel* fontCaption = nullptr;
    QLineEdit* fontEdit = nullptr;
    QPushButton* browseFontButton = nullptr;
    QLabel* sizeCaption = nullptr;
    QComboBox* sizeList = nullptr; // size
    QLabel* codePageCaption = nullptr;
    QComboBox* codePageList = nullptr; // code page
    QTimer* selectionTimer = nullptr;

    void enableApplyButtons();
    void applyAudio();
    void applySubtitle();
    void applySubtitleFile();
    void browseFont();
    // Takes a chosen font file (what the font dialog hands over).
    void ChooseFontFile(const QString& file);
    void sizeChanged();
    void codePageChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

// The one instance, created at start-up.
TrackChooser* trackChooser();
