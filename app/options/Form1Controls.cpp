#include "app/frame/TForm1.h"

void TForm1::createControls() {
    setWindowTitle("Movarin");
    setFixedSize(816, 560);
}
