// The audio track and subtitle chooser.
#pragma once

#include <QWidget>

class TForm5 : public QWidget {
    Q_OBJECT

public:
    explicit TForm5(QWidget* parent = nullptr);
};

// The one instance, created at start-up.
TForm5* Form5();
