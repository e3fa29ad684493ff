#include "options.h"

#include "common/words.h"

namespace {

// "-vo directx[:noaccel]": DirectX does not exist here. Xv with a fallback
// to plain X11; the engine tries the list in order. Plain X11 scales only
// with "-zoom", to the size of the window it draws in: without it a display
// without Xv shows the middle of a large frame, unscaled.
// "-ao dsound": DirectSound likewise; PulseAudio, then ALSA.
void RenderOutputDrivers(std::vector<std::string>& out, const std::vector<std::string>& args,
                         std::size_t& i) {
    const std::string& option = args[i];
    if (i + 1 < args.size()) {
        const std::string value = LowerAscii(args[i + 1]);
        if (option == "-vo" && (value == "directx" || value.rfind("directx:", 0) == 0)) {
            out.insert(out.end(), {"-vo", "xv,x11", "-zoom"});
            ++i;
            return;
        }
        if (option == "-ao" && value == "dsound") {
            out.insert(out.end(), {"-ao", "pulse,alsa"});
            ++i;
            return;
        }
    }
    out.push_back(option);
}

// "-divx4opts q=5:br=B[:pass=N]" of the DivX 4 codec (not in this build)
// becomes libavcodec MPEG-4 with the same bit rate and pass.
std::string DivX4ToLavc(const std::string& divx4opts) {
    std::string lavc = "vcodec=mpeg4";
    std::size_t start = 0;
    while (start <= divx4opts.size()) {
        std::size_t end = divx4opts.find(':', start);
        if (end == std::string::npos)
            end = divx4opts.size();
        const std::string item = divx4opts.substr(start, end - start);
        if (item.rfind("br=", 0) == 0)
            lavc += ":vbitrate=" + item.substr(3);
        else if (item.rfind("pass=", 0) == 0)
            lavc += ":vpass=" + item.substr(5);
        start = end + 1;
    }
    return lavc;
}

std::string Negated(const std::string& number) {
    if (!number.empty() && number[0] == '-')
        return number.substr(1);
    if (!number.empty() && number[0] == '+')
        return "-" + number.substr(1);
    return "-" + number;
}

bool HasOption(const std::vector<std::string>& args, const std::string& option,
               const std::string& value = "") {
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] == option && (value.empty() || (i + 1 < args.size() && args[i + 1] == value)))
            return true;
    return false;
}

} // namespace

std::vector<std::string> RenderEncoderOptions(const std::vector<std::string>& args,
                                              bool inputIsAvi) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "-delay" && hasValue) {
            // This build mishandles "-delay d" when it writes a file: with
            // encoded audio it ends the audio track after its first frames
            // (0.05 s of sound for a whole film); with copied audio it cuts
            // the first MP3 frame in two, so the stream no longer decodes
            // cleanly. "-audio-delay -d" gives the same offset (its sign is
            // the opposite by definition) through the AVI header, without
            // touching the audio data.
            out.insert(out.end(), {"-audio-delay", Negated(args[i + 1])});
            ++i;
        } else if (a == "-ovc" && hasValue && args[i + 1] == "divx4") {
            out.insert(out.end(), {"-ovc", "lavc"});
            ++i;
        } else if (a == "-divx4opts" && hasValue) {
            out.insert(out.end(), {"-lavcopts", DivX4ToLavc(args[i + 1])});
            ++i;
        } else if (a == "-vo" || a == "-ao") {
            RenderOutputDrivers(out, args, i);
        } else {
            out.push_back(a);
        }
    }
    // This build's own AVI reader hands MPEG-4 video written by libavcodec
    // (FMP4, and its own DX50 output) to the decoder so that nearly every
    // frame comes out as a copy of the first: the encode is a still
    // picture. libavformat's reader decodes it correctly. Stream copies
    // keep the own reader, which libavformat's would shorten.
    if (inputIsAvi && !HasOption(args, "-ovc", "copy") && !HasOption(args, "-demuxer"))
        out.insert(out.end(), {"-demuxer", "lavf"});
    return out;
}

std::vector<std::string> RenderPlayerOptions(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-vo" || args[i] == "-ao")
            RenderOutputDrivers(out, args, i);
        else
            out.push_back(args[i]);
    }
    return out;
}
