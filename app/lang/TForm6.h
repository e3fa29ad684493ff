// The help and settings window.
#pragma once

#include <QWidget>

class TForm6 : public QWidget {
    Q_OBJECT

public:
    explicit TForm6(QWidget* parent = nullptr);
};

// The one instance, created at start-up.
TForm6* Form6();
