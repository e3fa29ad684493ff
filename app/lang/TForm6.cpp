#include "TForm6.h"

#include "app/frame/mainhold.h"

namespace {
TForm6* instance = nullptr;
}

TForm6* Form6() { return instance; }

TForm6::TForm6(QWidget* parent) : QWidget(parent) {
    instance = this;
    setObjectName("Form6");
    HoldsMainWindow(this);
}
