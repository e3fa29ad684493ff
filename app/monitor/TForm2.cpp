#include "TForm2.h"

namespace {
TForm2* instance = nullptr;
}

TForm2* Form2() {
    return instance;
}

TForm2::TForm2(QWidget* parent) : QWidget(parent) {
    instance = this;
    setObjectName("Form2");
}
