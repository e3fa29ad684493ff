#include "TForm11.h"

namespace {
TForm11* instance = nullptr;
}

TForm11* Form11() { return instance; }

TForm11::TForm11(QWidget* parent) : QWidget(parent) {
    instance = this;
    setObjectName("Form11");
}
