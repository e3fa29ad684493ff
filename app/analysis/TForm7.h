// The input information and compatibility window.
#pragma once

#include <QWidget>

class TForm7 : public QWidget {
    Q_OBJECT

public:
    explicit TForm7(QWidget* parent = nullptr);
};

// The one instance, created at start-up.
TForm7* Form7();
