/*
 * Finds, reads and applies external device templates. TemplateFolders gives the program's and the
 * user's folders with trailing slashes, and ListTemplateFiles turns them into one path per
 * template name in sorted order. LoadTemplates reads each with ReadTemplate up to kMaxTemplates,
 * hands good ones to a callback and collects a report that TemplatesLeftOutText turns into one
 * status line. ApplyTemplate copies a loaded template's settings into the device fields.
 */
#include "app/devices/templates.h"

#include "app/frame/qtstrings.h"
#include "app/lang/language.h"
#include "common/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <algorithm>

QStringList TemplateFolders(const QString& programFolder) {
    QStringList folders{programFolder, Q(UserTemplatesFolder())};
    // Slashes are added before duplicates are removed, so "dir" and "dir/" count once; an empty
    // user folder stays empty and is skipped when listing.
    for (QString& f : folders)
        if (!f.isEmpty() && !f.endsWith('/'))
            f += '/';
    folders.removeDuplicates();
    return folders;
}

QStringList ListTemplateFiles(const QStringList& folders) {
    QMap<QString, QString> byName;
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        const QFileInfoList files =
            dir.entryInfoList({QString("*") + kTemplateExtension}, QDir::Files | QDir::Readable);
        // The map is keyed by template name, so a file in a later folder replaces an earlier one
        // of the same name.
        for (const QFileInfo& file : files)
            byName[Q(TemplateNameOf(S(file.fileName())))] = file.absoluteFilePath();
    }
    QStringList names = byName.keys();
    // Names that differ only by case keep a fixed order: the case-sensitive comparison breaks the
    // tie, putting "ABC" before "abc".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int blind = QString::compare(a, b, Qt::CaseInsensitive);
        return blind != 0 ? blind < 0 : a < b;
    });
    QStringList paths;
    for (const QString& name : names)
        paths << byName.value(name);
    return paths;
}

Result<LoadedTemplate> ReadTemplate(const QString& path) {
    auto file = ReadTemplateFile(S(path));
    if (!file)
        return Fail(file.error());
    LoadedTemplate t;
    t.name = Q(TemplateNameOf(S(path)));
    t.path = QFileInfo(path).absoluteFilePath();
    t.ini = file->ini;
    t.bitmap = QByteArray::fromStdString(file->picture);
    t.bitmapRefused = Q(file->pictureRefused);
    return t;
}

TemplatesReport LoadTemplates(const QStringList& folders,
                              const std::function<void(const LoadedTemplate&)>& loaded) {
    TemplatesReport report;
    for (const QString& path : ListTemplateFiles(folders)) {
        // Once kMaxTemplates are loaded, each further file is counted as left out without being
        // read; skipped files do not count toward the limit.
        if (report.loaded >= kMaxTemplates) {
            ++report.leftOut;
            continue;
        }
        // The name becomes the device name, stored and listed line by line.
        const QString name = Q(TemplateNameOf(S(path)));
        if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; })) {
            report.skipped << QFileInfo(path).fileName() + ": its name holds a control character";
            continue;
        }
        const Result<LoadedTemplate> t = ReadTemplate(path);
        if (!t) {
            report.skipped << QFileInfo(path).fileName() + ": " + Q(t.error());
            continue;
        }
        ++report.loaded;
        if (loaded)
            loaded(*t);
    }
    return report;
}

QString SkippedTemplateText(const QString& what) {
    return LangText("Lang_TemplateSkipped", "Template skipped: %1").arg(what);
}

QString TemplatesLeftOutText(const TemplatesReport& report) {
    QStringList parts;
    // A single skipped template gets its own line, and several get a count and a list joined by ";
    // ". The parts are joined by ". ", and an empty report gives an empty text.
    if (report.skipped.size() == 1)
        parts << SkippedTemplateText(report.skipped.first());
    else if (!report.skipped.isEmpty())
        parts << LangText("Lang_TemplatesSkipped", "%1 templates skipped: %2")
                     .arg(QString::number(report.skipped.size()), report.skipped.join("; "));
    if (report.leftOut > 0)
        parts << LangText("Lang_TemplatesLeftOut", "%1 more templates not loaded (at most %2)")
                     .arg(QString::number(report.leftOut), QString::number(kMaxTemplates));
    return parts.join(". ");
}

void ApplyTemplate(DeviceState& d, const LoadedTemplate& t) {
    const TemplateIni& i = t.ini;
    // The template's Width and Height are multiplied by 8: a Width of 40 gives 320 pixels.
    d.DevWidth = i.Width * 8;
    d.DevHeight = i.Height * 8;
    d.DevScreen = i.ExternalScreen;
    d.DevVidMin = i.VideoMin;
    d.DevVidMax = i.VideoMax;
    d.DevAudMin = i.AudioMin;
    d.DevAudMax = i.AudioMax;
    d.DevDefVid = i.DefaultVideo;
    d.DevDefAud = i.DefaultAudio;
    d.DevSupDivX = i.SupDivX;
    d.DevSupXviD = i.SupXviD;
    d.DevSupBFra = i.SupBFrames;
    d.DevFps = Q(i.Framerate);
    d.DevDefDivX = i.DefDivX;
    d.DevDefXviD = i.DefXviD;
    d.DevDefBFra = i.DefBFrames;
    d.DevDefVHQ = i.DefVHQ;
    d.DevDef2Pas = i.Def2Pass;
    d.DevDefNorm = i.DefNormalisation;
    d.DevDefNoAu = i.DefNoAudio;
    d.DevFourCC = Q(i.FourCC);
    d.DevPreload = i.AudioPreload;
    d.DevConstru = Q(i.Constructor);
    d.DevModel = Q(i.Model);
    d.DevDesc = Q(i.Description);
    d.DevAuthor = Q(i.Author);
    d.DevEMail = Q(i.Email);
    d.DevFile = t.name;
    d.Device = t.name;
    d.ArchosScreen = 0;
}
