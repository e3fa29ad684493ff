// The drawers of every carried picture. Each returns the finished picture;
// the program in drawpictures.cpp writes them under their carried names.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

namespace pic {

// A device button picture on a white background (the rollover effect keeps
// white pixels white). `side` is the square size in pixels.
QImage DeviceButton(const QString& device, int side);

// A handheld button turned as the picture will be: 0, -90 (left) or 90 (right).
QImage HandheldOrientation(int degrees, int side);

// A player background: the device with its dark screen exactly at `screen`
// (picture coordinates); the window shows the picture at `pictureLeft`.
// Empty when the device does not fit in what the player shows; `why` then
// says so.
QImage PlayerBackground(const QString& device, const QRect& screen, int pictureLeft, QString* why);

// The background of the visible task list.
QImage TaskListGlass(int width, int height);

// Help page pictures: drawn with transparency; the matte is the colour they
// sit on in the help page.
QImage HelpPicture(const QString& name, QColor* matte);

// The program icon.
QImage ProgramIcon(int side);

} // namespace pic
