#include "TForm1.h"

#include <QCloseEvent>
#include <QEvent>

namespace {
TForm1* instance = nullptr;
}

TForm1* Form1() { return instance; }

TForm1::TForm1(const QStringList& arguments, QWidget* parent)
    : QWidget(parent), Arguments(arguments) {
    instance = this;
    setObjectName("Form1");
    createControls();
    connectOptions();
    connectJobs();
    connectAnalysis();
    FormCreate();
}

TForm1::~TForm1() {
    if (instance == this)
        instance = nullptr;
}

void TForm1::FormCreate() {}

void TForm1::FormActivate() {}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Tag = 0;
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TForm1::closeEvent(QCloseEvent* event) { QWidget::closeEvent(event); }

void TForm1::paintEvent(QPaintEvent* event) { QWidget::paintEvent(event); }
