// The completion window: reports the end of a run and its log.
#pragma once

#include <QWidget>

class TForm8 : public QWidget {
    Q_OBJECT

public:
    explicit TForm8(QWidget* parent = nullptr);
};

// The one instance, created at start-up.
TForm8* Form8();
