// The input information and compatibility window: the rows of the
// information sheet (compatibility.h) with their marks, Play and the problem
// report.
#pragma once

#include "compatibility.h"

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

class InputInfoWindow : public QWidget {
    Q_OBJECT

public:
    explicit InputInfoWindow(QWidget* parent = nullptr);

    // Per row, in the sheet's order; their object names are the controls'
    // names (Label9, Edit9, Image6...). Rows without a mark have none.
    std::array<QLabel*, kInfoRows> Labels{};
    std::array<QLineEdit*, kInfoRows> Edits{};
    std::array<QLabel*, kInfoRows> Images{};
    QLabel* videoTitle = nullptr; // group titles: video, audio, system
    QLabel* audioTitle = nullptr;
    QLabel* systemTitle = nullptr;
    QPushButton* playButton = nullptr;   // play the input
    QPushButton* reportButton = nullptr; // problem report
    QPushButton* closeButton = nullptr;  // close

    // Fills the rows and the marks from the main window's probe record and
    // device.
    void fillSheet();
    void playInput();
    void reportProblem();
    void closeSheet();
    // A click on a row's mark: its explanation in a message box.
    void explainMark(InfoRow row);

    const InfoSheet& sheet() const { return sheet_; }
    // The address the problem report opens.
    QString ProblemReportAddress() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    InfoSheet sheet_;
    QString reportedError_;
};

// The one instance, created at start-up.
InputInfoWindow* inputInfoWindow();
