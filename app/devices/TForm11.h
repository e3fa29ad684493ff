// The device chooser.
#pragma once

#include <QWidget>

class TForm11 : public QWidget {
    Q_OBJECT

public:
    explicit TForm11(QWidget* parent = nullptr);
};

// The one instance, created at start-up.
TForm11* Form11();
