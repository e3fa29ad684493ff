#include "app/frame/TForm1.h"

void TForm1::connectAnalysis() {}
