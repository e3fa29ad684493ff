/*
 * Decodes a template's bitmap bytes, refusing oversized headers before any decoding and shrinking
 * large pictures to the button side.
 */
#include "app/devices/templatepicture.h"

#include "platform/devicetemplate.h"

#include <QBuffer>
#include <QImageReader>

QImage DecodeTemplatePicture(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxTemplatePictureSide ||
        size.height() > kMaxTemplatePictureSide)
        return QImage();
    const QSize button(kTemplateButtonSide, kTemplateButtonSide);
    // Only pictures larger than the button are scaled, down and with their shape kept; smaller
    // ones keep their size.
    if (size.width() > button.width() || size.height() > button.height())
        reader.setScaledSize(size.scaled(button, Qt::KeepAspectRatio));
    return reader.read();
}
