// External device templates on Movarin's side: where they are, loading
// them, and applying one to the device fields. The file format itself is
// platform/devicetemplate.h, shared with the template generator. No
// widgets: the chooser and movarin-cli both call these.
#pragma once

#include "app/devices/catalogue.h"
#include "platform/devicetemplate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct LoadedTemplate {
    QString name; // file name without folder and extension
    QString path; // full path of the .mvrt file
    TemplateIni ini;
    QByteArray bitmap;     // Template.bmp's bytes (size checked), empty when none
    QString bitmapRefused; // why a Template.bmp present was left out
};

// The folders searched, in order: the program's own folder, then the
// user's templates folder.
QStringList TemplateFolders(const QString& programFolder);

// The .mvrt files of the folders (not recursive, extension without case),
// one file per name (a name in a later folder replaces the earlier one),
// sorted by name without regard to case.
QStringList ListTemplateFiles(const QStringList& folders);

// Reads the template file in memory; fails with the reason when it is not
// a usable template.
[[nodiscard]] Result<LoadedTemplate> ReadTemplate(const QString& path);

struct TemplatesReport {
    int loaded = 0;
    QStringList skipped; // "file: reason", one per broken template
    int leftOut = 0;     // good or not, files past the first kMaxTemplates loaded
};

// Loads the templates of the folders in name order, at most kMaxTemplates;
// calls loaded for each good one.
TemplatesReport LoadTemplates(const QStringList& folders,
                              const std::function<void(const LoadedTemplate&)>& loaded);

// The status line for one template that was not loaded.
QString SkippedTemplateText(const QString& what);

// One line saying what was not loaded, or an empty text.
QString TemplatesLeftOutText(const TemplatesReport& report);

// The template becomes the device: its fields, Device and DevFile := its
// name, ArchosScreen := 0.
void ApplyTemplate(DeviceState& device, const LoadedTemplate& t);
