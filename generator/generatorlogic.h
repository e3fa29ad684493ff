// What the template generator computes without its window: the picture
// fitted to 100 x 100 and its glow, the proposed file name, the folder to
// save into, the mail texts and the French captions.
#pragma once

#include <QImage>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// Where made templates are offered.
inline constexpr const char* kTemplateAuthorAddress = "movarin-templates@zazadodi.invalid";

// The picture resampled (Hermite filter) to fit 100 x 100 keeping its
// shape, drawn centred on a white 100 x 100 bitmap. A null image for a
// null or empty picture.
QImage FitPicture(const QImage& picture);
// The size FitPicture draws a w x h picture at.
QSize FittedPictureSize(int w, int h);
// The glow version: each channel c becomes max(c, c + 255 x r / 50) with
// r = max(0, 50 - distance from (50, 50)), clamped to 0..255.
QImage GlowPicture(const QImage& picture);

// The screen-size slider position (units of 8 pixels) for a typed size
// such as "320" or "320 pixels": the nearest position, held within
// min..max. Nothing for a text without a number.
std::optional<int> PositionPourPixels(const QString& text, int min, int max);

// Whether a template can be named: a maker or a model is given.
bool TemplateNameGiven(const QString& constructor, const QString& model);

// constructor + " " + model + ".mvrt".
QString ProposedName(const QString& constructor, const QString& model);

// The folder the save dialog opens in: Movarin's program folder (the
// settings value Path) when it is a writable folder, else the user's
// templates folder (created). userFolder tells which.
QString SaveFolder(const QString& pathValue, bool* userFolder = nullptr);
// Movarin's settings value Path, or an empty text; never creates the store.
QString PathValue();

// The body of the mail that offers a template, lines ended by "\n".
QString MailBody(const QString& constructor, const QString& model, const QString& author,
                 const QString& email);

// Whether the user's locale asks for the French captions.
bool FrenchLocale(const std::string& posixLocale);
// The French caption of each control that has one, by object name.
const std::vector<std::pair<const char*, const char*>>& FrenchCaptions();
