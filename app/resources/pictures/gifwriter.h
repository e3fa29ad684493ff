// Encodes a picture as a GIF89a file through giflib. GIF knows no partial
// transparency: partly covered pixels are blended onto the matte (the colour
// the picture will mostly be shown on), fully transparent ones get a palette
// entry of their own marked transparent, and the rest is reduced to at most
// 255 colours.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

// Encodes the picture into `gif`; returns an empty string on success, else
// what went wrong.
QString EncodeGif(const QImage& picture, QColor matte, QByteArray* gif);
