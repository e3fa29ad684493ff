#include "app/frame/TForm1.h"

void TForm1::connectJobs() {}

void TForm1::ChangerListBox4() {}
