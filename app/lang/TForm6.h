// The help and settings window.
#pragma once

#include <QWidget>

class TForm6 : public QWidget {
    Q_OBJECT

public:
    explicit TForm6(QWidget* parent = nullptr);

    QString Uninstall; // "Oui" once uninstall has run: settings are not saved at exit
};

// The one instance, created at start-up.
TForm6* Form6();
