#include "app/analysis/TForm5.h"
#include "app/analysis/TForm7.h"
#include "app/devices/TForm11.h"
#include "app/frame/TForm1.h"
#include "app/lang/TForm6.h"
#include "app/monitor/TForm2.h"
#include "app/monitor/TForm8.h"
#include "app/player/TForm12.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName("Movarin");
    QStringList arguments = app.arguments();
    arguments.removeFirst();

    TForm1 form1(arguments);
    TForm2 form2;
    TForm6 form6;
    TForm7 form7;
    TForm5 form5;
    TForm8 form8;
    TForm11 form11;
    TForm12 form12;
    form1.show();
    return app.exec();
}
