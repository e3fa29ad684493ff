#include "app/frame/TForm1.h"

void TForm1::MAJDevice() {}

void TForm1::MAJTaille() {}
