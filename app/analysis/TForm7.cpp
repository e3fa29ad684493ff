/*
 * Creates an otherwise empty window and records it as the instance Form7 returns.
 */
#include "TForm7.h"

namespace {
TForm7* instance = nullptr;
}

TForm7* Form7() {
    return instance;
}

TForm7::TForm7(QWidget* parent) : QWidget(parent) {
    instance = this;
    setObjectName("Form7");
}
