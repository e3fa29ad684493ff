#include "TForm12.h"

namespace {
TForm12* instance = nullptr;
}

TForm12* Form12() { return instance; }

TForm12::TForm12(QWidget* parent) : QWidget(parent) {
    instance = this;
    setObjectName("Form12");
}
