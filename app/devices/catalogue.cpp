#include "catalogue.h"

QString getShortDevice(const QString& device) { return device; }
