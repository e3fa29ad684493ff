// The player and picture window.
#pragma once

#include <QWidget>

class TForm12 : public QWidget {
    Q_OBJECT

public:
    explicit TForm12(QWidget* parent = nullptr);
};

// The one instance, created at start-up.
TForm12* Form12();
