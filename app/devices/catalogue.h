// The built-in device catalogue.
#pragma once

#include <QString>

// The short name of a device, used in proposed output names.
QString getShortDevice(const QString& device);
