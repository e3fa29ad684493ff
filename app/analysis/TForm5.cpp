#include "TForm5.h"

namespace {
TForm5* instance = nullptr;
}

TForm5* Form5() {
    return instance;
}

TForm5::TForm5(QWidget* parent) : QWidget(parent) {
    instance = this;
    setObjectName("Form5");
}
