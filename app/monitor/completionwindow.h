// The completion window: reports the end of a run and its log.
#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class CompletionWindow : public QWidget {
    Q_OBJECT

public:
    explicit CompletionWindow(QWidget* parent = nullptr);

    QLabel* messageLabel = nullptr;
    QPlainTextEdit* logView = nullptr;
    QPushButton* viewLogButton = nullptr;
    QPushButton* closeButton = nullptr;
    QTimer* epilogueTimer = nullptr;

    // Assembles the report of the run that ended and shows the window.
    void AssembleReport();
    void viewThenSendLog(); // view, then send
    void closeReport();     // close
    void previewEpilogue(); // preview epilogue
    void onActivation();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void centreOverMainWindow();
    QString viewCaption() const;
    QString reportCaption() const;
};

// The one instance, created at start-up.
CompletionWindow* completionWindow();
