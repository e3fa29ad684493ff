// The completion window: reports the end of a run and its log.
#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TForm8 : public QWidget {
    Q_OBJECT

public:
    explicit TForm8(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* dxButton17 = nullptr;
    QPushButton* dxButton5 = nullptr;
    QTimer* Timer1 = nullptr;

    // Assembles the report of the run that ended and shows the window.
    void AssembleReport();
    void dxButton17Click(); // view, then send
    void dxButton5Click();  // close
    void Timer1Timer();     // preview epilogue
    void FormActivate();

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
TForm8* Form8();
