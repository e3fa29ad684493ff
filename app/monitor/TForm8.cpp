#include "TForm8.h"

namespace {
TForm8* instance = nullptr;
}

TForm8* Form8() {
    return instance;
}

TForm8::TForm8(QWidget* parent) : QWidget(parent) {
    instance = this;
    setObjectName("Form8");
}
