// A device template's picture for the chooser: decoded from the bytes the
// reading layer checked, and scaled to a button.
#pragma once

#include <QByteArray>
#include <QImage>

// The Windows bitmap in data, at most kTemplateButtonSide a side (a larger
// one is decoded scaled down, keeping its shape); a null image when it is
// no bitmap or its header declares more than kMaxTemplatePictureSide a side,
// which is refused before anything is decoded.
QImage DecodeTemplatePicture(const QByteArray& data);
