// The progress window: watches a run through the progress channel.
#pragma once

#include <QWidget>

class TForm2 : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
};

// The one instance, created at start-up.
TForm2* Form2();
