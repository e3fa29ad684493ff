/*
 * Builds test media by running ffmpeg and dvdauthor as child programs, and reads facts back by
 * running ffprobe and a full ffmpeg decode, parsing their text output line by line. HeldOpenInput
 * gives a job an input that never ends: a thread feeds bytes into a FIFO and keeps it open until
 * the object is destroyed, which must happen after the reader is done with it.
 */
#include "media.h"

#include "common/words.h"
#include "testenv.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Splits on any run of whitespace and honours no quotes, so a single extra argument cannot contain
// a blank.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// The end time of the last packet of the first stream of a kind.
double StreamEnd(const std::string& path, const char* selector) {
    std::string out;
    RunCapture("ffprobe",
               {"-v", "error", "-select_streams", selector, "-show_entries",
                "packet=pts_time,duration_time", "-of", "csv=p=0", path},
               &out);
    double end = 0;
    for (const std::string& line : SplitLines(out)) {
        const std::string pts = ExtractWord(line, 1, ',');
        const std::string dur = ExtractWord(line, 2, ',');
        if (pts.empty() || pts == "N/A")
            continue;
        const double e = std::atof(pts.c_str()) + (dur == "N/A" ? 0 : std::atof(dur.c_str()));
        end = std::max(end, e);
    }
    return end;
}

} // namespace

// The picture comes from testsrc, and when audio is on a 440 Hz sine is a second input. -t and the
// codec options come after the inputs, so they apply to the output file.
bool MakeClip(const std::string& path, const ClipSpec& params) {
    std::vector<std::string> args = {"-y",
                                     "-v",
                                     "error",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "testsrc=size=" + std::to_string(params.width) + "x" +
                                         std::to_string(params.height) +
                                         ":rate=" + std::to_string(params.fps)};
    if (params.audio) {
        args.insert(args.end(),
                    {"-f", "lavfi", "-i",
                     "sine=frequency=440:sample_rate=" + std::to_string(params.sampleRate)});
    }
    args.insert(args.end(), {"-t", std::to_string(params.seconds), "-c:v", params.videoCodec});
    if (params.audio) {
        args.insert(args.end(), {"-c:a", params.audioCodec, "-ac", std::to_string(params.channels),
                                 "-ar", std::to_string(params.sampleRate)});
    }
    // The extra words follow the codec options, so they can override them.
    for (const std::string& w : Words(params.extraArgs))
        args.push_back(w);
    args.push_back(path);
    return RunCapture("ffmpeg", args) == 0;
}

MediaFacts ProbeMedia(const std::string& path) {
    MediaFacts facts;
    std::string out;
    RunCapture("ffprobe",
               {"-v", "error", "-show_entries",
                "stream=codec_type,codec_name,codec_tag_string,width,height", "-of", "csv=p=0",
                path},
               &out);
    // One line per stream: codec_name,codec_type,codec_tag_string[,width,height]
    for (const std::string& line : SplitLines(out)) {
        const std::string name = ExtractWord(line, 1, ',');
        const std::string type = ExtractWord(line, 2, ',');
        // Only the first video stream sets codec, fourcc and size; every audio stream is counted,
        // but only the first names audioCodec.
        if (type == "video" && facts.videoCodec.empty()) {
            facts.videoCodec = name;
            facts.fourcc = ExtractWord(line, 3, ',');
            facts.width = std::atoi(ExtractWord(line, 4, ',').c_str());
            facts.height = std::atoi(ExtractWord(line, 5, ',').c_str());
        } else if (type == "audio") {
            ++facts.audioStreams;
            if (facts.audioCodec.empty())
                facts.audioCodec = name;
        }
    }
    // Durations come from packet times, not from a declared duration; a file without audio gets 0
    // audioSeconds.
    facts.videoSeconds = StreamEnd(path, "v:0");
    facts.audioSeconds = StreamEnd(path, "a:0");
    // -xerror makes ffmpeg fail at the first decode error, so one damaged frame is enough to make
    // decodes false.
    facts.decodes =
        RunCapture("ffmpeg", {"-v", "error", "-xerror", "-i", path, "-f", "null", "-"}) == 0;
    return facts;
}

int VideoFrames(const std::string& path) {
    std::string out;
    RunCapture("ffprobe",
               {"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                "stream=nb_read_packets", "-of", "csv=p=0", path},
               &out);
    // -count_packets makes ffprobe read the whole stream; atoi of its single line gives the count,
    // or 0 when it prints nothing.
    return std::atoi(out.c_str());
}

double MeanSaturation(const std::string& path) {
    std::string out;
    RunCapture("ffmpeg",
               {"-v", "error", "-i", path, "-vf",
                "signalstats,metadata=print:key=lavfi.signalstats.SATAVG:file=-", "-f", "null",
                "-"},
               &out);
    // file=- sends one key=value line per frame to standard output. Lines starting with the key
    // are averaged: frames at 10 and 20 give 15, and a file with no frames gives 0.
    const std::string key = "lavfi.signalstats.SATAVG=";
    double sum = 0;
    int frames = 0;
    for (const std::string& line : SplitLines(out)) {
        if (line.rfind(key, 0) == 0) {
            sum += std::atof(line.c_str() + key.size());
            ++frames;
        }
    }
    return frames ? sum / frames : 0;
}

bool MakeDvdFolder(const std::string& folder, const std::string& work,
                   const std::vector<DvdAudio>& audio,
                   const std::vector<std::string>& subtitleLanguages) {
    // Joins work and the file name with exactly one slash; an empty work leaves a relative
    // title.mpg in the current folder.
    const std::string mpg = work + (work.empty() || work.back() == '/' ? "" : "/") + "title.mpg";
    std::vector<std::string> args = {
        "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25"};
    // Audio input i gets a sine at 440·(i+1) Hz, so two streams carry 440 and 880 Hz and can be
    // told apart.
    for (std::size_t i = 0; i < audio.size(); ++i)
        args.insert(args.end(),
                    {"-f", "lavfi", "-i",
                     "sine=frequency=" + std::to_string(440 * (i + 1)) + ":sample_rate=48000"});
    // -map 0 and then -map 1..n keep the video and every sine in input order, so output audio
    // stream i comes from input i+1 and matches the -c:a:i options below.
    args.insert(args.end(), {"-t", "3", "-map", "0"});
    for (std::size_t i = 0; i < audio.size(); ++i)
        args.insert(args.end(), {"-map", std::to_string(i + 1)});
    args.insert(args.end(), {"-target", "pal-dvd", "-b:v", "1500k", "-aspect", "16:9", "-ac", "2"});
    std::string languages;
    bool anyLanguage = false;
    for (std::size_t i = 0; i < audio.size(); ++i) {
        const std::string n = std::to_string(i);
        args.insert(args.end(), {"-c:a:" + n, audio[i].codec, "-b:a:" + n,
                                 audio[i].codec == "mp2" ? "192k" : "64k"});
        // Two streams, ac3 with language en and mp2 with none, give "ac3+en,mp2". The list reaches
        // dvdauthor only when at least one stream has a language.
        languages += (i ? "," : "") + audio[i].codec +
                     (audio[i].language.empty() ? "" : "+" + audio[i].language);
        anyLanguage = anyLanguage || !audio[i].language.empty();
    }
    args.push_back(mpg);
    if (RunCapture("ffmpeg", args) != 0)
        return false;
    // -t adds a title with these video settings to folder; the second run with -T then writes the
    // table of contents.
    std::vector<std::string> author = {"-o", folder, "-t", "-v", "pal+16:9"};
    if (anyLanguage)
        author.insert(author.end(), {"-a", languages});
    if (!subtitleLanguages.empty()) {
        std::string list;
        for (const std::string& language : subtitleLanguages)
            list += (list.empty() ? "" : ",") + language;
        author.insert(author.end(), {"-s", list});
    }
    author.push_back(mpg);
    // dvdauthor's table of contents needs the TV standard from the environment.
    ::setenv("VIDEO_FORMAT", "PAL", 1);
    // && skips the table-of-contents run when authoring the title fails.
    const bool ok =
        RunCapture("dvdauthor", author) == 0 && RunCapture("dvdauthor", {"-o", folder, "-T"}) == 0;
    ::unsetenv("VIDEO_FORMAT");
    return ok;
}

// mkfifo fails when path already exists; then made_ stays false, no thread starts, and the
// destructor leaves the path alone.
HeldOpenInput::HeldOpenInput(const std::string& path, std::string bytes) : path_(path) {
    made_ = ::mkfifo(path.c_str(), 0600) == 0;
    if (!made_)
        return;
    // The reader may go at any time: a write to it then fails, no signal.
    ::signal(SIGPIPE, SIG_IGN);
    // The lambda owns the bytes. Every loop comes back to done_ within about 50 ms, so the
    // destructor's join does not hang.
    writer_ = std::thread([this, bytes = std::move(bytes)] {
        int fd = -1;
        while (!done_ && fd < 0) {
            // With O_NONBLOCK, opening a FIFO for writing fails while no reader has it open, so
            // this retries every 20 ms until a reader appears or done_ is set.
            fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::size_t written = 0;
        while (!done_ && fd >= 0) {
            if (written < bytes.size()) {
                // poll waits up to 50 ms for room in the pipe; a partial write advances written,
                // and the rest goes in a later round.
                pollfd p{fd, POLLOUT, 0};
                if (::poll(&p, 1, 50) > 0) {
                    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
                    if (n > 0)
                        written += static_cast<std::size_t>(n);
                    else if (n < 0 && errno != EAGAIN && errno != EINTR)
                        break; // the reader went
                }
            } else {
                // Once every byte is written, the descriptor stays open, so the reader sees no end
                // of file.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        // Held until the test is done with it.
        while (!done_)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (fd >= 0)
            ::close(fd);
    });
}

HeldOpenInput::~HeldOpenInput() {
    // done_ is set before joining; otherwise the writer's loops would never end and join would
    // block.
    done_ = true;
    if (writer_.joinable())
        writer_.join();
    // The FIFO is removed only when this object made it.
    if (made_)
        ::unlink(path_.c_str());
}
