// vstrip: lists a DVD title set from its IFO file, for the input analysis.
//   vstrip -l -i <folder>/VTS_NN_0.IFO
// One line per fact, in the forms the analysis reads (words separated by
// "," without blanks, so that each is taken as it stands):
//   Audio: <format>,<language>,<channels>ch <rate>Hz,<stream id>
//   Duration: PGC <n>:<hh>:<mm>:<ss>
//   Video: <codec>,<width>x<height>,<norm>,<aspect>
//   Subtitle: <number> <language>
// The stream id of an audio line is the one the engine reports for the
// title's parts (ID_AUDIO_ID), so the analysis can match its audio items.

#include "common/fileio.h"
#include "common/words.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "vstrip: %s\n", message.c_str());
    return 1;
}

// libdvdread's own chatter stays out of the listing and the logs.
void QuietLog(void*, dvd_logger_level_t, const char*, va_list) {}

int FromBcd(uint8_t v) {
    return (v >> 4) * 10 + (v & 0x0f);
}

std::string Language(uint16_t code) {
    const char a = static_cast<char>(code >> 8);
    const char b = static_cast<char>(code & 0xff);
    if (a >= 'a' && a <= 'z' && b >= 'a' && b <= 'z')
        return std::string{a, b};
    return "unknown";
}

// Title set number from "VTS_NN_0.IFO" (any case); -1 when the name has
// another form.
int TitleSetOf(const std::string& name) {
    const std::string lower = LowerAscii(name);
    int number = 0;
    char tail[8] = {};
    if (std::sscanf(lower.c_str(), "vts_%2d_0.%4s", &number, tail) == 2 &&
        std::string(tail) == "ifo" && number >= 1 && number <= 99)
        return number;
    return -1;
}

void ListAudio(const ifo_handle_t* ifo) {
    const vtsi_mat_t* mat = ifo->vtsi_mat;
    const pgc_t* pgc = ifo->vts_pgcit && ifo->vts_pgcit->nr_of_pgci_srp > 0
                           ? ifo->vts_pgcit->pgci_srp[0].pgc
                           : nullptr;
    for (int i = 0; i < mat->nr_of_vts_audio_streams && i < 8; ++i) {
        const audio_attr_t& a = mat->vts_audio_attr[i];
        // The substream that carries logical stream i, from the program
        // chain; the usual numbering when the chain says nothing.
        int substream = i;
        if (pgc && (pgc->audio_control[i] & 0x8000))
            substream = (pgc->audio_control[i] >> 8) & 0x07;
        std::string format;
        int id = substream;
        switch (a.audio_format) {
        case 0:
            format = "AC3";
            id = 128 + substream;
            break;
        case 2:
        case 3:
            format = "MPEG";
            id = substream;
            break;
        case 4:
            format = "LPCM";
            id = 160 + substream;
            break;
        case 6:
            format = "DTS";
            id = 136 + substream;
            break;
        default:
            format = "unknown";
            break;
        }
        const int rate = a.sample_frequency == 1 ? 96000 : 48000;
        std::printf("Audio: %s,%s,%dch %dHz,%d\n", format.c_str(), Language(a.lang_code).c_str(),
                    a.channels + 1, rate, id);
    }
}

void ListDuration(const ifo_handle_t* ifo) {
    if (!ifo->vts_pgcit)
        return;
    for (int i = 0; i < ifo->vts_pgcit->nr_of_pgci_srp; ++i) {
        const pgc_t* pgc = ifo->vts_pgcit->pgci_srp[i].pgc;
        if (!pgc)
            continue;
        const dvd_time_t& t = pgc->playback_time;
        std::printf("Duration: PGC %d:%02d:%02d:%02d\n", i + 1, FromBcd(t.hour), FromBcd(t.minute),
                    FromBcd(t.second));
    }
}

void ListVideo(const ifo_handle_t* ifo) {
    const video_attr_t& v = ifo->vtsi_mat->vts_video_attr;
    const bool pal = v.video_format == 1;
    const int height = pal ? 576 : 480;
    int width = 720;
    int lines = height;
    switch (v.picture_size) {
    case 1:
        width = 704;
        break;
    case 2:
        width = 352;
        break;
    case 3:
        width = 352;
        lines = height / 2;
        break;
    default:
        break;
    }
    std::printf("Video: %s,%dx%d,%s,%s\n", v.mpeg_version == 0 ? "MPEG-1" : "MPEG-2", width, lines,
                pal ? "PAL" : "NTSC", v.display_aspect_ratio == 3 ? "16:9" : "4:3");
}

void ListSubtitles(const ifo_handle_t* ifo) {
    const vtsi_mat_t* mat = ifo->vtsi_mat;
    for (int i = 0; i < mat->nr_of_vts_subp_streams && i < 32; ++i)
        std::printf("Subtitle: %d %s\n", i + 1, Language(mat->vts_subp_attr[i].lang_code).c_str());
}

} // namespace

int main(int argc, char** argv) {
    std::string ifoPath;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-l")
            list = true;
        else if (a == "-i" && i + 1 < argc)
            ifoPath = argv[++i];
        else
            return Fail("unknown argument " + a + "\nUsage: vstrip -l -i VTS_NN_0.IFO");
    }
    if (!list || ifoPath.empty())
        return Fail("usage: vstrip -l -i VTS_NN_0.IFO");

    // The name is derived from a part's name: match it without regard to case.
    ifoPath = ResolveCase(ifoPath);
    if (!FileExists(ifoPath))
        return Fail(ifoPath + ": " + std::strerror(ENOENT));
    const int titleSet = TitleSetOf(LastComponent(ifoPath));
    if (titleSet < 0)
        return Fail(ifoPath + ": not the IFO file of a title set (VTS_NN_0.IFO)");
    std::string folder = ".";
    if (ifoPath.find('/') != std::string::npos) {
        folder = ParentFolder(ifoPath);
        if (folder.empty())
            folder = "/";
    }

    const dvd_logger_cb logger = {QuietLog};
    dvd_reader_t* dvd = DVDOpen2(nullptr, &logger, folder.c_str());
    if (!dvd)
        return Fail(folder + ": cannot be read as a DVD folder");
    ifo_handle_t* ifo = ifoOpen(dvd, titleSet);
    if (!ifo || !ifo->vtsi_mat) {
        if (ifo)
            ifoClose(ifo);
        DVDClose(dvd);
        return Fail(ifoPath + ": unreadable IFO file");
    }
    ListAudio(ifo);
    ListDuration(ifo);
    ListVideo(ifo);
    ListSubtitles(ifo);
    ifoClose(ifo);
    DVDClose(dvd);
    if (std::fflush(stdout) != 0)
        return Fail(std::string("standard output: ") + std::strerror(errno));
    return 0;
}
