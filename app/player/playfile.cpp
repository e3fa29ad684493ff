#include "app/frame/TForm1.h"
#include "app/frame/qtstrings.h"
#include "platform/processes.h"

#include <QFileInfo>

bool TForm1::JouerFichier(const QString& fichier, const QStringList& options) {
    if (fichier.isEmpty())
        return false;
    std::vector<std::string> args = ToStdLines(options);
    // Absolute, so that no file name can read as an engine option.
    args.push_back(S(QFileInfo(fichier).absoluteFilePath()));
    return StartDetached(S(TempRep) + "mplayer", args, S(TempRep)) > 0;
}
