#include "workspace.h"

#include "app/frame/qtstrings.h"
#include "app/jobs/jobscript.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/desktop.h"
#include "platform/privatefolder.h"
#include "platform/registry.h"
#include "platform/system.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QResource>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kResourceFolder = ":/EXEFILE";

// Resource names in lower case → the names they are registered under.
const QHash<QString, QString>& ResourceIndex() {
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> map;
        const QDir dir(kResourceFolder);
        for (const QString& name : dir.entryList(QDir::Files))
            map.insert(name.toLower(), name);
        return map;
    }();
    return index;
}

QString ResourcePath(const QString& resource) {
    // The name as written is found without listing the folder.
    const QString exact = QString(kResourceFolder) + "/" + resource;
    if (QResource(exact).isValid())
        return exact;
    const auto found = ResourceIndex().constFind(resource.toLower());
    if (found == ResourceIndex().constEnd())
        return {};
    return QString(kResourceFolder) + "/" + found.value();
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Deletes a workspace file named by the program; the name matches the
// existing entry without regard to case ("temp.txt" removes "Temp.txt").
void DeleteNamed(const std::string& workspace, const char* name) {
    const std::string path = ResolveCase(workspace + name);
    if (!IsDirectory(path))
        ::unlink(path.c_str());
}

void DeleteNamed(const std::string& workspace, std::initializer_list<const char*> names) {
    for (const char* name : names)
        DeleteNamed(workspace, name);
}

const char* const kLanguages[] = {"cz", "ja", "he", "de", "en",    "es", "fr", "hu", "ko",
                                  "du", "it", "sr", "pt", "pt_br", "ru", "th", "tr"};

const char* const kBackgrounds[] = {
    "Fond_AV300.jpg",      "Fond_AV400.jpg",   "Fond_AV500.jpg",    "Fond_AV700.jpg",
    "Fond_404.jpg",        "Fond_504_604.jpg", "Fond_Gmini400.jpg", "Fond_PC.jpg",
    "Fond_HomeCinema.jpg", "Fond_iRiver.jpg",  "Fond_PDA_VGA.jpg",  "Fond_PocketPC.jpg",
    "Fond_Smartphone.jpg", "Fond_Tungsten.jpg"};

} // namespace

const std::vector<CarriedFile>& CarriedFiles() {
    static const std::vector<CarriedFile> files = [] {
        std::vector<CarriedFile> list;
        auto add = [&](const std::string& resource, const std::string& file, bool program = false) {
            list.push_back({resource, file, program});
        };
        for (const char* code : kLanguages)
            add(code, std::string(code) + ".ini");
        add("changelog", "Changelog.txt");
        add("vstrip", "vstrip", true);
        add("Stagor_exe", "Stagor", true);
        add("mplayenc", "mencoder", true);
        add("cat_exe", "cat", true);
        add("Form1_glassy", "Form1_glassy.jpg");
        for (const std::string background : kBackgrounds)
            add(background.substr(0, background.size() - 4), background);
        add("mencodersh_exe", "mencodersh", true);
        add("mplayenc", "mplayer", true);
        for (const char* picture : {"PDA_normal", "VGA", "Smartphone", "Archos", "Palm", "Screen",
                                    "HomeCinema", "PDA_gauche", "PDA_droite"})
            add(picture, std::string(picture) + ".bmp");
        add("EcranPDA", "EcranPDA.jpg");
        for (const char* picture : {"AV300", "AV400", "AV500", "AV700", "A404", "A504", "A604",
                                    "Gmini400", "HighDefinitionTV", "PMP", "ArchosTV", "Projo"})
            add(picture, std::string(picture) + ".bmp");
        add("Vera_ttf", "Vera.ttf");
        add("MVR_txt", "MVR.txt");
        add("MVRen_txt", "MVRen.txt");
        for (const std::string gif :
             {"gohome_gif", "mvr_gif", "puce1_gif", "puce2_gif", "puce3_gif", "puce4_gif",
              "puce5_gif", "smiley_gif", "astuce_gif", "attention_gif", "deinterlace_gif"})
            add(gif, gif.substr(0, gif.size() - 4) + ".gif");
        return list;
    }();
    return files;
}

QString WorkspaceFolder(Registry& registry) {
    std::string value = registry.getString(RegRoot::HKCU, kSettingsKey, "TempRep").value_or("");
    // The shared /tmp is never a workspace: the carried programs run from it.
    if (value.empty() || value == "/tmp" || value == "/tmp/") {
        value = PrivateTempDir();
        // Not kept, the same folder is chosen again at the next start.
        static_cast<void>(registry.setString(RegRoot::HKCU, kSettingsKey, "TempRep", value));
    }
    if (value.back() != '/')
        value += '/';
    return Q(value);
}

QString FntFile(Registry& registry, const QString& workspace, QString* subSize) {
    std::string font = registry.getString(RegRoot::HKCU, kSettingsKey, "FontFile2").value_or("");
    if (font.empty()) {
        const std::string candidates[] = {
            S(workspace) + "Vera.ttf", SystemShareFolder() + "fonts/truetype/dejavu/DejaVuSans.ttf",
            SystemShareFolder() + "fonts/truetype/liberation/LiberationSans-Regular.ttf",
            SystemShareFolder() + "fonts/truetype/liberation2/LiberationSans-Regular.ttf"};
        for (const std::string& candidate : candidates) {
            if (FileExists(candidate)) {
                font = candidate;
                break;
            }
        }
        // Not kept, the same font is found again next time.
        static_cast<void>(registry.setString(RegRoot::HKCU, kSettingsKey, "FontFile2", font));
    }
    if (subSize) {
        *subSize = "auto";
        if (auto stored = registry.getString(RegRoot::HKCU, kSettingsKey, "SubSize"))
            *subSize = Q(*stored);
    }
    return Q(font);
}

std::vector<IconPicture> CarriedIcons() {
    std::vector<IconPicture> icons;
    for (const auto& [resource, side] : {std::pair{"movarin_48", 48}, std::pair{"movarin", 256}}) {
        QFile file(ResourcePath(resource));
        if (file.open(QIODevice::ReadOnly))
            icons.push_back({side, file.readAll().toStdString()});
    }
    return icons;
}

bool HasCarriedResource(const QString& resource) {
    return !ResourcePath(resource).isEmpty();
}

namespace {

// True when target already is the carried file: the user's own regular file
// (not a link) with the given mode and the same bytes. Such a file is left
// alone, so unpacking costs next to nothing when nothing changed; a damaged
// or altered one is replaced.
bool AlreadyUnpacked(const std::string& target, const QByteArray& bytes, mode_t mode) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 07777) != mode || st.st_size != bytes.size())
        return false;
    const std::optional<std::string> current = ReadWholeFile(target);
    return current && current->size() == static_cast<std::size_t>(bytes.size()) &&
           std::equal(current->begin(), current->end(), bytes.constData());
}

} // namespace

bool UnpackResource(const QString& resource, const QString& fileName, bool program) {
    const std::string target = S(fileName);
    const QString source = ResourcePath(resource);
    QFile in(source);
    if (source.isEmpty() || !in.open(QIODevice::ReadOnly)) {
        errno = 0; // nothing of the disk's doing
        return false;
    }
    const QByteArray bytes = in.readAll();
    const mode_t mode = program ? 0755 : 0644;
    if (AlreadyUnpacked(target, bytes, mode))
        return true;
    // Unlinked rather than overwritten: a program of the workspace may still
    // be running from the old file.
    if (!IsDirectory(target))
        ::unlink(target.c_str());
    // A fresh file, never one that appeared meanwhile or a link to elsewhere.
    const int fd =
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    bool ok = WriteFully(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    int failure = ok ? 0 : errno;
    ok = ::fchmod(fd, mode) == 0 && ok;
    if (!ok && !failure)
        failure = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok && !failure)
        failure = errno;
    // A half-written program or picture is worse than none: start-up checks
    // for the files it needs.
    if (!ok) {
        ::unlink(target.c_str());
        errno = failure; // the caller tells a full disk from other failures
    }
    return ok;
}

namespace {

// Where unpacking notes which carried files it found right, so that a later
// unpack need not read them again: one line per file, its name, what it was
// unpacked from and what the file looked like then.
const char* const kStampFile = ".carried-stamps";

// A file seen within this many seconds of its last change is not noted: a
// change made in the same clock tick would leave its times as they were.
constexpr std::time_t kSettleSeconds = 2;

// The linker's build ID of this program: a hash of its whole content, so of
// every resource it carries. Empty when the program has none.
std::string ProgramBuildId() {
    static const std::string id = [] {
        std::string found;
        ::dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* out) {
                // The first object listed is the program itself.
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                    if (ph.p_type != PT_NOTE)
                        continue;
                    const char* at = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
                    const char* end = at + ph.p_memsz;
                    while (at + sizeof(ElfW(Nhdr)) <= end) {
                        const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
                        const char* name = at + sizeof(ElfW(Nhdr));
                        const char* desc = name + ((note->n_namesz + 3) & ~3u);
                        if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 &&
                            std::memcmp(name, "GNU", 4) == 0 && desc + note->n_descsz <= end) {
                            static const char hex[] = "0123456789abcdef";
                            auto* text = static_cast<std::string*>(out);
                            for (std::size_t k = 0; k < note->n_descsz; ++k) {
                                const auto byte = static_cast<unsigned char>(desc[k]);
                                *text += hex[byte >> 4];
                                *text += hex[byte & 15];
                            }
                            return 1;
                        }
                        at = desc + ((note->n_descsz + 3) & ~3u);
                    }
                }
                return 1;
            },
            &found);
        return found;
    }();
    return id;
}

// What a carried resource is: the program that carries it and its size.
// Empty when the program cannot name its build: nothing is noted then.
std::string ResourceStamp(const QString& resource) {
    if (ProgramBuildId().empty())
        return {};
    return ProgramBuildId() + ":" +
           std::to_string(QResource(ResourcePath(resource)).uncompressedSize());
}

// What a file is on disk; any write, rename over it, mode or owner change
// gives a different text. Empty when it is no settled regular file.
std::string FileStamp(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        std::time(nullptr) - st.st_ctim.tv_sec < kSettleSeconds)
        return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(st.st_size) + ":" + std::to_string(st.st_mode) + ":" +
           std::to_string(st.st_uid) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ctim.tv_sec) + "." +
           std::to_string(st.st_ctim.tv_nsec);
}

std::map<std::string, std::string> ReadStamps(const std::string& file) {
    std::map<std::string, std::string> stamps;
    for (const std::string& line : SplitLines(ReadWholeFile(file).value_or(""))) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos)
            stamps[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return stamps;
}

// Why the tools cannot be written into folder; error is the errno of the
// first file that failed, 0 when none is known.
std::string ToolsRefusal(const QString& folder, int error) {
    std::string refusal = "Movarin cannot write its tools into the workspace " + S(folder) + ": " +
                          (error ? std::strerror(error) : "unknown error");
    if (error == ENOSPC || error == EDQUOT)
        refusal += ". The disk holding it is full (" + std::to_string(FreeSpaceMiB(S(folder))) +
                   " MB free); make room or choose another folder.";
    else
        refusal += ".";
    return refusal;
}

} // namespace

Status UnpackTools(const QString& directory, const QString& workspace) {
    if (!QDir::setCurrent(directory))
        return Fail(ToolsRefusal(directory, 0));
    int firstError = 0; // of the first file the disk refused
    QString folder = directory;
    if (!folder.endsWith('/'))
        folder += '/';
    const std::string stampFile = S(folder) + kStampFile;
    const std::map<std::string, std::string> noted = ReadStamps(stampFile);

    std::map<std::string, std::string> stamps;
    for (const CarriedFile& carried : CarriedFiles()) {
        const std::string target = S(folder) + carried.file;
        const QString resource = Q(carried.resource);
        const std::string resourceStamp = ResourceStamp(resource);
        std::string fileStamp = FileStamp(target);
        const auto seen = noted.find(carried.file);
        if (resourceStamp.empty() || fileStamp.empty() || seen == noted.end() ||
            seen->second != resourceStamp + "\t" + fileStamp) {
            if (!UnpackResource(resource, Q(target), carried.program)) {
                if (!firstError)
                    firstError = errno;
                continue;
            }
            fileStamp = FileStamp(target);
        }
        if (!resourceStamp.empty() && !fileStamp.empty())
            stamps[carried.file] = resourceStamp + "\t" + fileStamp;
    }
    if (stamps != noted) {
        std::string text;
        for (const auto& [file, stamp] : stamps)
            text += file + "\t" + stamp + "\n";
        // Without the notes the next unpack only reads more.
        if (!WriteWholeFile(stampFile, text, Durability::Scratch))
            ::unlink(stampFile.c_str());
    }
    QDir::setCurrent(workspace);
    if (firstError)
        return Fail(ToolsRefusal(directory, firstError));
    return {};
}

Status PrepareWorkspace(const QString& workspace) {
    const FolderCheck folder = MakePrivateFolder(S(workspace), "workspace");
    if (!folder)
        return Fail(folder.error().message);
    const Status unpacked = UnpackTools(workspace, workspace);
    // The files start-up needs first: a picture of the window and the
    // launcher. Without another file only what needs it fails, later.
    if (FileExists(ResolveCase(S(workspace) + "PDA_gauche.bmp")) &&
        FileExists(ResolveCase(S(workspace) + "Stagor")))
        return {};
    return unpacked ? Fail(ToolsRefusal(workspace, 0)) : unpacked;
}

bool ClearWorkspace(const QString& workspace) {
    const std::string ws = S(workspace);
    // A refused workspace (a link, another user's folder) was never filled
    // by us: what is there is not ours to delete.
    if (!MakePrivateFolder(ws, "workspace").ok())
        return true;
    DeleteNamed(ws, {kStampFile, "Template.ini", "Template.bmp", "Template_over.bmp", "Log.txt",
                     "input.ini", "mplayer", "mplayer.ini", "changelog.txt"});
    DeleteNamed(ws, {"PDA_droite.bmp",
                     "PDA_droite_over.bmp",
                     "PDA_gauche.bmp",
                     "PDA_gauche_over.bmp",
                     "PDA_normal.bmp",
                     "PDA_normal_over.bmp",
                     "Smartphone.bmp",
                     "Smartphone_over.bmp",
                     "PMP.bmp",
                     "PMP_over.bmp",
                     "Archos.bmp",
                     "Archos_over.bmp",
                     "Palm.bmp",
                     "Palm_over.bmp",
                     "Screen.bmp",
                     "Screen_over.bmp",
                     "HomeCinema.bmp",
                     "HomeCinema_over.bmp",
                     "HighDefinitionTV.bmp",
                     "HighDefinitionTV_over.bmp",
                     "VGA.bmp",
                     "VGA_over.bmp",
                     "EcranPDA.jpg",
                     "AV300.bmp",
                     "AV300_over.bmp",
                     "AV400.bmp",
                     "AV400_over.bmp",
                     "ArchosTV.bmp",
                     "ArchosTV_over.bmp",
                     "Projo.bmp",
                     "Projo_over.bmp",
                     "AV500.bmp",
                     "AV500_over.bmp",
                     "AV700.bmp",
                     "AV700_over.bmp",
                     "A404.bmp",
                     "A404_over.bmp",
                     "A504.bmp",
                     "A504_over.bmp",
                     "A604.bmp",
                     "A604_over.bmp",
                     "Gmini400.bmp",
                     "Gmini400_over.bmp"});
    DeleteNamed(ws, {"test.avi", "xvid-twopass.stats", "mplayer/config"});
    // The player program was deleted above under the same name, so a folder
    // "mplayer" here is a leftover that must be empty to go.
    const std::string playerFolder = ResolveCase(ws + "mplayer");
    if (IsDirectory(playerFolder) && ::rmdir(playerFolder.c_str()) != 0)
        return false;
    DeleteNamed(ws, {"vstrip", "Stagor", "mencoder", "mencodersh", "cat"});
    DeleteNamed(ws, {"Fond.jpg", "Form1_glassy.jpg", "Form6_glassy.jpg", "Form7_glassy1.jpg",
                     "Form7_glassy2.jpg", "Form7_glassy3.jpg"});
    for (const char* background : kBackgrounds)
        DeleteNamed(ws, background);
    // No job runs any more: the folders of jobs a crash left go too.
    RemoveJobFolders(ws);
    DeleteNamed(ws, {"divx2pass.log", "1.txt", "2.txt", "temp.bat", "EncodePPC.bat", "temp.txt",
                     "temp.sh", "preview.avi", "avifix", "Script.vcf"});
    for (const char* code : kLanguages)
        DeleteNamed(ws, (std::string(code) + ".ini").c_str());
    DeleteNamed(ws, {"0.bmp",          "1.bmp",          "10.bmp",         "2.bmp",
                     "3.bmp",          "3_1.bmp",        "4.bmp",          "4_1.bmp",
                     "4_2.bmp",        "4_3.bmp",        "4_4.bmp",        "4_5.bmp",
                     "5.bmp",          "5_1.bmp",        "5_2.bmp",        "6.bmp",
                     "6_1.bmp",        "7.bmp",          "8.bmp",          "8_2.bmp",
                     "8_3.bmp",        "8_6.bmp",        "9.bmp",          "Button1.bmp",
                     "Form12.bmp",     "Help.htm",       "MVR.txt",        "MVRen.txt",
                     "Vera.ttf",       "astuce.gif",     "attention.gif",  "deinterlace.gif",
                     "dxButton1.bmp",  "dxButton11.bmp", "dxButton16.bmp", "dxButton17.bmp",
                     "dxButton21.bmp", "dxButton3.bmp",  "dxButton6.bmp",  "gohome.gif",
                     "mvr.gif",        "puce1.gif",      "puce2.gif",      "puce3.gif",
                     "puce4.gif",      "puce5.gif",      "smiley.gif"});
    return true;
}

void RemoveWorkspacePictures(const QString& workspace) {
    const QDir dir(workspace);
    for (const QString& name : dir.entryList({"00000*.jpg"}, QDir::Files | QDir::Hidden))
        ::unlink(S(workspace + name).c_str());
}
