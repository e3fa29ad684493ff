#include "app/frame/TForm1.h"

void TForm1::connectJobs() {}

void TForm1::ChangerListBox4() {}

void TForm1::RemplacerListeTaches(const QStringList& lines) {
    Q_UNUSED(lines);
}
