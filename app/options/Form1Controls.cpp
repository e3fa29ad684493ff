#include "app/frame/TForm1.h"

void TForm1::createControls() {
    setWindowTitle("Movarin");
    setFixedSize(816, 560);
}

void TForm1::connectOptions() {}

void TForm1::MAJCheckboxes() {}

void TForm1::MAJBar() {}

void TForm1::SaveConfig() {}

void TForm1::RestoreConfig() {}

void TForm1::ReadConfig(const QString& fileName) { Q_UNUSED(fileName); }
