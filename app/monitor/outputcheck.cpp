/*
 * Judges whether a job's output file is sound. ExpectOutput turns the task record and the input's
 * identity into an expected audio presence and length. CheckOutput tests the file on disk against
 * that expectation, reading AVI files with its own RIFF parser and other containers through the
 * libraries from LoadMediaLibraries. The input's identity comes from running the workspace's
 * mplayer in identify mode. It is cached per path in a mutex-guarded map and is returned only
 * while StateOf still gives an equal state. JobStatusFault turns the job script's status file into
 * a message.
 */
#include "outputcheck.h"

#include "app/jobs/taskrecord.h"
#include "app/monitor/medialibraries.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/processes.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The identify mode never waits for anything but the file itself.
constexpr int kIdentifyTimeoutMs = 60000;

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

// The whole trimmed text must be a number: " 25.0 " gives 25, while "25fps" or an empty string
// gives nothing.
std::optional<double> Number(const std::string& text) {
    const std::string t = Trim(text);
    if (t.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (*end != '\0')
        return std::nullopt;
    return v;
}

struct Remembered {
    FileState state;
    MediaIdentity identity;
};
// Guards the map, which IdentifyMedia fills from std::async worker threads.
std::mutex rememberedLock;
std::map<std::string, Remembered>& RememberedMap() {
    static std::map<std::string, Remembered> map;
    return map;
}

// ------------------------------------------------------------------ AVI

std::uint32_t Le32(const unsigned char* p) {
    // Reads four bytes as little-endian. The top byte is widened first so that a value of 0x80 or
    // more is not shifted into the sign bit of an int. Bytes 10 00 00 00 give 16.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool Tag(const unsigned char* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

// Reads at absolute offsets with pread, so calls share no file position. The size is taken once by
// fstat at opening. A request reaching past that size, a read error or an early end of file gives
// false, never partial data.
class Reader {
public:
    explicit Reader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0)
            size_ = st.st_size;
    }
    ~Reader() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    bool ok() const { return fd_ >= 0; }
    long long size() const { return size_; }
    bool read(long long at, void* into, std::size_t n) const {
        if (at < 0 || at + static_cast<long long>(n) > size_)
            return false;
        auto* p = static_cast<char*>(into);
        while (n > 0) {
            const ssize_t got = ::pread(fd_, p, n, at);
            if (got <= 0)
                return false;
            p += got, at += got, n -= static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int fd_ = -1;
    long long size_ = 0;
};

// scale, rate, length and sampleSize come from the stream header, and bytesPerSecond from an audio
// stream's format. chunks and bytes are filled only by ReadAvi's pass over idx1.
struct AviStream {
    bool video = false;
    bool audio = false;
    std::uint32_t scale = 0, rate = 0, length = 0, sampleSize = 0;
    std::uint32_t bytesPerSecond = 0;
    long long chunks = 0, bytes = 0; // counted in the index
};

long long Padded(std::uint32_t size) {
    return static_cast<long long>(size) + (size & 1);
}

// The stream headers of LIST hdrl.
void ReadHeaders(const Reader& r, long long at, long long end, std::vector<AviStream>& streams) {
    // Each LIST strl opens a new stream and is walked recursively within its own bounds, clipped
    // to end. The strh and strf chunks inside it fill the stream opened last. A strh or strf that
    // is too short is passed over, and a chunk header that cannot be read ends the walk.
    unsigned char h[12];
    while (at + 8 <= end && r.read(at, h, 8)) {
        const std::uint32_t size = Le32(h + 4);
        if (Tag(h, "LIST") && r.read(at + 8, h + 8, 4) && Tag(h + 8, "strl")) {
            streams.emplace_back();
            ReadHeaders(r, at + 12, std::min(end, at + 8 + Padded(size)), streams);
        } else if (Tag(h, "strh") && !streams.empty() && size >= 48) {
            unsigned char s[48];
            if (r.read(at + 8, s, sizeof s)) {
                AviStream& st = streams.back();
                st.video = Tag(s, "vids");
                st.audio = Tag(s, "auds");
                st.scale = Le32(s + 20);
                st.rate = Le32(s + 24);
                st.length = Le32(s + 32);
                st.sampleSize = Le32(s + 44);
            }
        } else if (Tag(h, "strf") && !streams.empty() && streams.back().audio && size >= 12) {
            unsigned char f[12];
            if (r.read(at + 8, f, sizeof f))
                streams.back().bytesPerSecond = Le32(f + 8);
        }
        at += 8 + Padded(size);
    }
}

// Returns -1 when rate or scale is zero. The units are the header's length, or, from the index,
// the chunk count, or for fixed-size samples the bytes divided by sampleSize. For example, 250
// frames at scale 1 and rate 25 give 10 s, and 1,764,000 bytes with sampleSize 4, scale 1 and rate
// 44100 also give 10 s.
double StreamSeconds(const AviStream& s, bool fromIndex) {
    if (s.rate == 0 || s.scale == 0)
        return -1;
    double units = fromIndex ? static_cast<double>(s.chunks) : static_cast<double>(s.length);
    if (s.sampleSize > 0)
        units = fromIndex ? static_cast<double>(s.bytes) / s.sampleSize : units;
    return units * s.scale / s.rate;
}

} // namespace

// Reads the KEY=value lines of the player's identify output. A key seen again overwrites the
// earlier value, and a value that Number rejects is ignored. lengthExact keeps its default when no
// ID_DEMUXER line appears.
MediaIdentity IdentityFromLines(const std::vector<std::string>& lines) {
    MediaIdentity m;
    for (const std::string& line : lines) {
        if (line.rfind("ID_VIDEO_FORMAT=", 0) == 0) {
            m.video = true;
        } else if (line.rfind("ID_AUDIO_CODEC=", 0) == 0) {
            m.audio = true;
        } else if (line.rfind("ID_LENGTH=", 0) == 0) {
            if (auto v = Number(line.substr(10)))
                m.seconds = *v;
        } else if (line.rfind("ID_VIDEO_FPS=", 0) == 0) {
            if (auto v = Number(line.substr(13)))
                m.fps = *v;
        } else if (line.rfind("ID_DEMUXER=", 0) == 0) {
            // MPEG streams carry no length: the engine guesses it from the
            // bit rate.
            const std::string demuxer = LowerAscii(Trim(line.substr(11)));
            // False for a demuxer name that contains "mpeg" or ends in "es", such as "mpegps" or
            // "h264es".
            m.lengthExact =
                demuxer.find("mpeg") == std::string::npos &&
                !(demuxer.size() > 2 && demuxer.compare(demuxer.size() - 2, 2, "es") == 0);
        }
    }
    return m;
}

FileState StateOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return {static_cast<long long>(st.st_dev), static_cast<long long>(st.st_ino),
            static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec};
}

void RememberIdentity(const std::string& path, const FileState& taken, const MediaIdentity& m) {
    // The state passed in is the one taken before the identify run. An answer about a file that
    // changed during the run therefore does not match the state RememberedIdentity reads later.
    if (taken.size < 0)
        return;
    const std::lock_guard<std::mutex> hold(rememberedLock);
    RememberedMap()[path] = {taken, m};
}

std::optional<MediaIdentity> RememberedIdentity(const std::string& path) {
    const FileState now = StateOf(path);
    const std::lock_guard<std::mutex> hold(rememberedLock);
    const auto it = RememberedMap().find(path);
    if (it == RememberedMap().end() || now.size < 0 || !(it->second.state == now))
        return std::nullopt;
    return it->second.identity;
}

// Names are appended directly to workspace, so workspace is expected to end in its separator.
// mkstemp creates the temporary file, which is closed at once so the player can write its standard
// output there by name; once created it is unlinked on every path. There is no answer when the
// spawn fails or WaitProcessFor returns a negative value.
std::optional<MediaIdentity> IdentifyMedia(const std::string& workspace, const std::string& path) {
    // The answer goes to a file of our own: the workspace's working files
    // belong to the job scripts.
    std::string file = workspace + ".identify-XXXXXX";
    const int fd = ::mkstemp(file.data());
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    const char* name = file.c_str();
    const FileState before = StateOf(path);
    const std::vector<std::string> args = {"-identify", "-frames", "0",    "-vo",
                                           "null",      "-ao",     "null", "-nolirc",
                                           "-noconfig", "all",     path};
    SpawnOptions options;
    options.workingDirectory = workspace;
    options.stdinFile = "/dev/null";
    options.stdoutFile = name;
    options.stderrFile = "/dev/null";
    // A player that cannot start identifies nothing: the caller says so.
    const Result<pid_t> pid = SpawnProcess(workspace + "mplayer", args, options);
    std::optional<MediaIdentity> result;
    if (pid && WaitProcessFor(*pid, kIdentifyTimeoutMs) >= 0) {
        result = IdentityFromLines(SplitLines(ReadWholeFile(name).value_or("")));
        RememberIdentity(path, before, *result);
    }
    ::unlink(name);
    return result;
}

// Two percent of the length, but never under one second: 30 s gives 1 s, and 600 s gives 12 s.
double LengthTolerance(double seconds) {
    return std::max(1.0, 0.02 * seconds);
}

// A cached answer comes back in a ready future. Otherwise, as with any std::async future, one made
// with the async policy blocks in its destructor until IdentifyMedia returns. A deferred one runs
// IdentifyMedia in the thread that calls get or wait.
std::future<std::optional<MediaIdentity>> IdentifyMediaLater(const std::string& workspace,
                                                             const std::string& path) {
    if (std::optional<MediaIdentity> known = RememberedIdentity(path)) {
        std::promise<std::optional<MediaIdentity>> ready;
        ready.set_value(known);
        return ready.get_future();
    }
    // Only a plain file is read alongside the job: from a pipe or a device
    // the identify run would take data from the engine. Those wait until
    // the answer is asked for.
    struct stat st {};
    const bool plain = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    return std::async(plain ? std::launch::async : std::launch::deferred, IdentifyMedia, workspace,
                      path);
}

// For a DVD, the stem's "_comma_" and "_ptvirg_" become "," and ";" and "_1.vob" is appended, so
// "A_comma_B" gives "A,B_1.vob" before ResolveCase. Otherwise the source is the job's input file.
std::string ExpectationSource(const EngineJob& job) {
    return job.dvd
               ? ResolveCase(ReplaceAll(ReplaceAll(job.dvdStem, "_comma_", ","), "_ptvirg_", ";") +
                             "_1.vob")
               : job.inputFile;
}

// A length of -1 means CheckOutput does not check the length. Audio is expected only when the job
// keeps audio and the input's identity reports some.
OutputExpectation ExpectOutput(const std::string& record, const EngineJob& job,
                               const std::string& output, std::time_t jobStart,
                               const std::optional<MediaIdentity>& in) {
    OutputExpectation e;
    e.output = output;
    e.jobStart = jobStart;
    const std::string f3 = RecordField(record, 3);
    e.audio = !job.switches.noAudio && in && in->audio;
    // A DVD title's length is the listing's, kept as the size weight (1000
    // stands for "unknown").
    double length = in && !job.dvd && in->lengthExact ? in->seconds : -1;
    if (job.dvd) {
        // Word 6 of field 3 holds the weight. Zero, a negative value or 1000 keeps the length at
        // -1.
        const auto weight = ParseIntField(ExtractWord(f3, 6, '-'));
        if (weight && *weight > 0 && *weight != 1000)
            length = static_cast<double>(*weight);
    } else if (in && in->lengthExact) {
        // With a cut, the length is the cut, shortened to what follows the start. A 600 s input
        // with start 590 and cut 30 gives 10 s. With no start, or with a start at or past the end,
        // the cut of 30 s stands.
        const auto start = ParseIntField(ExtractWord(f3, 13, '-'));
        const auto cut = ParseIntField(ExtractWord(f3, 14, '-'));
        if (cut && *cut > 0) {
            // A cut running past the end gets what remains.
            const double rest = length > 0 && start ? length - static_cast<double>(*start) : -1;
            length =
                rest > 0 ? std::min(rest, static_cast<double>(*cut)) : static_cast<double>(*cut);
        }
    }
    e.seconds = length;
    return e;
}

// Checks an AVI file in order: the RIFF header and sizes, any AVIX lists, the top-level chunks of
// the first RIFF, the idx1 entries against the movie data, and then each stream's counts. The
// first problem found goes into fault and ends the check.
ContainerFacts ReadAvi(const std::string& path) {
    ContainerFacts facts;
    const Reader r(path);
    if (!r.ok()) {
        facts.fault = "the output cannot be read";
        return facts;
    }
    unsigned char h[12];
    if (!r.read(0, h, 12) || !Tag(h, "RIFF") || !Tag(h + 8, "AVI ")) {
        facts.fault = "the output is not an AVI file";
        return facts;
    }
    // The engine fills the sizes in when it closes the file.
    const std::uint32_t riffSize = Le32(h + 4);
    // A header size of 0 gives "the AVI header was never finished". A size of 1,000,000 in a
    // 500,000-byte file gives "the file is shorter than its header says".
    if (riffSize < 4 || 8 + Padded(riffSize) > r.size()) {
        facts.fault = riffSize < 4 + 12 ? "the AVI header was never finished"
                                        : "the file is shorter than its header says";
        return facts;
    }
    // Further RIFF lists (files past 1 GiB) must fill the file exactly.
    for (long long at = 8 + Padded(riffSize); at < r.size();) {
        if (!r.read(at, h, 12) || !Tag(h, "RIFF") || !Tag(h + 8, "AVIX") ||
            at + 8 + Padded(Le32(h + 4)) > r.size()) {
            facts.fault = "the file's sizes do not agree with its length";
            return facts;
        }
        at += 8 + Padded(Le32(h + 4));
    }
    std::vector<AviStream> streams;
    long long moviAt = -1, moviEnd = -1, idxAt = -1;
    std::uint32_t idxSize = 0;
    const long long riffEnd = 8 + static_cast<long long>(riffSize);
    // Walks only the top-level chunks of the first RIFF. moviAt is the offset of the "movi" type
    // tag, so the first data chunk of that list starts at moviAt + 4.
    for (long long at = 12; at + 8 <= riffEnd;) {
        if (!r.read(at, h, 8))
            break;
        const std::uint32_t size = Le32(h + 4);
        if (at + 8 + static_cast<long long>(size) > riffEnd) {
            facts.fault = "the file is shorter than its header says";
            return facts;
        }
        if (Tag(h, "LIST") && r.read(at + 8, h + 8, 4)) {
            if (Tag(h + 8, "hdrl"))
                ReadHeaders(r, at + 12, at + 8 + size, streams);
            else if (Tag(h + 8, "movi"))
                moviAt = at + 8, moviEnd = at + 8 + size;
        } else if (Tag(h, "idx1")) {
            idxAt = at + 8, idxSize = size;
        }
        at += 8 + Padded(size);
    }
    if (moviAt < 0) {
        facts.fault = "the file holds no movie data";
        return facts;
    }
    if (idxAt < 0) {
        facts.fault = "the index is missing";
        return facts;
    }
    // Each idx1 entry is 16 bytes: chunk id, flags, offset and size. Bytes left over after the
    // last full entry are ignored.
    const std::size_t entries = idxSize / 16;
    std::vector<unsigned char> index(entries * 16);
    if (entries == 0 || !r.read(idxAt, index.data(), index.size())) {
        facts.fault = "the index is empty";
        return facts;
    }
    // Offsets count from the "movi" tag, or from the file's start.
    const std::uint32_t first = Le32(index.data() + 8);
    // With moviAt 2048, a first offset of 2052 is taken as absolute and gives base 0. A first
    // offset of 4 gives base 2048. Both point at 2052.
    const long long base = first == static_cast<std::uint32_t>(moviAt + 4) ? 0 : moviAt;
    long long expected = moviAt + 4;
    bool contiguous = true;
    for (std::size_t i = 0; i < entries; ++i) {
        const unsigned char* e = index.data() + i * 16;
        const long long at = base + Le32(e + 8);
        const std::uint32_t size = Le32(e + 12);
        if (at < moviAt + 4 || at + 8 + static_cast<long long>(size) > moviEnd) {
            facts.fault = "the index points past the movie data";
            return facts;
        }
        contiguous = contiguous && at == expected;
        expected = at + 8 + Padded(size);
        // The stream number is the id's first two digits, so "01wb" counts toward stream 1.
        // Entries without two leading digits are still checked for bounds but count toward no
        // stream.
        if (e[0] >= '0' && e[0] <= '9' && e[1] >= '0' && e[1] <= '9') {
            const std::size_t n = static_cast<std::size_t>((e[0] - '0') * 10 + (e[1] - '0'));
            if (n < streams.size())
                ++streams[n].chunks, streams[n].bytes += size;
        }
    }
    if (!contiguous || expected < moviEnd) {
        // Chunks the index skips (or padding between them): count the data's
        // own chunks, which is slower but rare.
        std::size_t chunks = 0;
        // A LIST header is stepped into by 12 bytes so that the chunks inside it are counted, and
        // JUNK chunks are not counted. For example, 1,250 chunks against 1,200 entries give "the
        // index covers 1200 of 1250 chunks".
        for (long long at = moviAt + 4; at + 8 <= moviEnd;) {
            if (!r.read(at, h, 8))
                break;
            if (Tag(h, "LIST")) {
                at += 12;
                continue;
            }
            if (!Tag(h, "JUNK"))
                ++chunks;
            at += 8 + Padded(Le32(h + 4));
        }
        if (chunks > entries) {
            facts.fault = "the index covers " + std::to_string(entries) + " of " +
                          std::to_string(chunks) + " chunks";
            return facts;
        }
    }
    for (const AviStream& s : streams) {
        if (s.video) {
            facts.video = true;
            // A single RIFF: the header's frame count is the index's.
            if (r.size() == riffEnd + (riffSize & 1) &&
                static_cast<long long>(s.length) != s.chunks) {
                facts.fault = "the header counts " + std::to_string(s.length) +
                              " frames, the index " + std::to_string(s.chunks);
                return facts;
            }
            // Counts come from the index only when the first RIFF reaches the end of the file,
            // since idx1 is found only inside that RIFF. A file with AVIX lists takes the header's
            // length instead.
            facts.videoSeconds =
                std::max(facts.videoSeconds, StreamSeconds(s, riffEnd >= r.size()));
        } else if (s.audio) {
            facts.audio = facts.audio || s.chunks > 0 || s.length > 0;
            facts.audioSeconds =
                std::max(facts.audioSeconds, StreamSeconds(s, riffEnd >= r.size()));
        }
    }
    return facts;
}

// Reads every packet and takes each stream's length as its latest pts + duration minus its start
// time, both in its time base. With a time base of 1/90000, a last pts of 900000 and a duration of
// 3000 from a start of 0 give about 10.03 s. A stream with no timed packet keeps -1.
ContainerFacts ReadOtherContainer(const std::string& path) {
    ContainerFacts facts;
    const Result<MediaLibraries>& av = LoadMediaLibraries();
    if (!av) {
        facts.fault = "the output cannot be checked (" + av.error() + ")";
        return facts;
    }
    AVFormatContext* context = nullptr;
    if (av->openInput(&context, path.c_str(), nullptr, nullptr) < 0) {
        facts.fault = "the output holds no video the engine recognises";
        return facts;
    }
    if (context->nb_streams == 0)
        av->findStreamInfo(context, nullptr);
    std::vector<double> ends(context->nb_streams, -1);
    AVPacket* packet = av->packetAlloc();
    if (!packet) {
        av->closeInput(&context);
        facts.fault = "the output cannot be checked (out of memory)";
        return facts;
    }
    int result = 0;
    while ((result = av->readFrame(context, packet)) >= 0) {
        const AVStream* s = context->streams[packet->stream_index];
        if (packet->pts != AV_NOPTS_VALUE) {
            const double end =
                static_cast<double>(packet->pts + packet->duration) * av_q2d(s->time_base);
            ends[packet->stream_index] = std::max(ends[packet->stream_index], end);
        }
        av->packetUnref(packet);
    }
    av->packetFree(&packet);
    // Any stop other than the end of the file, or an I/O error recorded on the context, sets the
    // fault, but the streams found are still filled in.
    if (result != AVERROR_EOF || (context->pb && context->pb->error < 0))
        facts.fault = "the file cannot be read to its end";
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* s = context->streams[i];
        const double start = s->start_time != AV_NOPTS_VALUE
                                 ? static_cast<double>(s->start_time) * av_q2d(s->time_base)
                                 : 0;
        const double seconds = ends[i] >= 0 ? ends[i] - start : -1;
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            facts.video = true;
            facts.videoSeconds = std::max(facts.videoSeconds, seconds);
        } else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            facts.audio = true;
            facts.audioSeconds = std::max(facts.audioSeconds, seconds);
        }
    }
    av->closeInput(&context);
    return facts;
}

// Sniffs the first 12 bytes. A RIFF AVI goes to ReadAvi; anything else, including a file that
// cannot be opened or read, goes to the libraries.
ContainerFacts ReadContainer(const std::string& path) {
    const Reader r(path);
    unsigned char h[12];
    if (r.ok() && r.read(0, h, 12) && Tag(h, "RIFF") && Tag(h + 8, "AVI "))
        return ReadAvi(path);
    return ReadOtherContainer(path);
}

// Returns the first problem as a message, or an empty string when the output passes. Existence,
// size and age are checked by stat before the container is read.
std::string CheckOutput(const OutputExpectation& e) {
    struct stat st {};
    if (::stat(e.output.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return "no output was written";
    if (st.st_size == 0)
        return "the output is empty";
    // Whole seconds are compared, so a file modified in the same second as jobStart counts as new,
    // even if it was modified just before.
    if (st.st_mtime < e.jobStart)
        return "no output was written (the file there is older than the task)";
    const ContainerFacts facts = ReadContainer(e.output);
    if (!facts.fault.empty())
        return facts.fault;
    if (!facts.video)
        return "the output holds no video the engine recognises";
    if (e.audio && !facts.audio)
        return "the output has no audio";
    // Expecting 600 s, an output of 611 s passes, while 613 s gives "the output lasts 613.0 s
    // instead of 600.0 s". The sound is checked the same way, but only when audio is expected and
    // its length could be read.
    if (e.seconds > 0) {
        if (facts.videoSeconds < 0)
            return "the output's length cannot be read";
        if (std::fabs(facts.videoSeconds - e.seconds) > LengthTolerance(e.seconds))
            return "the output lasts " + Seconds(facts.videoSeconds) + " instead of " +
                   Seconds(e.seconds);
        if (e.audio && facts.audioSeconds >= 0 &&
            std::fabs(facts.audioSeconds - e.seconds) > LengthTolerance(e.seconds))
            return "the output's sound lasts " + Seconds(facts.audioSeconds) + " instead of " +
                   Seconds(e.seconds);
    }
    return {};
}

// Returns an empty string when the final status is 0. The last "status N" line counts; with none,
// the job is taken to have stopped early.
std::string JobStatusFault(const std::string& statusFile) {
    const std::optional<std::string> text = ReadWholeFile(statusFile);
    const std::vector<std::string> lines = SplitLines(text.value_or(""));
    std::optional<int> status;
    for (const std::string& line : lines)
        if (line.rfind("status ", 0) == 0)
            status = std::atoi(line.c_str() + 7);
    if (!status)
        return "the job ended before its last step (see the report)";
    if (*status == 0)
        return {};
    // The interpreter's first "mencodersh: line N: PROGRAM how" line.
    for (const std::string& line : lines) {
        const std::size_t at = line.find(": line ");
        const std::size_t program = at == std::string::npos ? at : line.find(": ", at + 7);
        if (line.rfind("mencodersh: ", 0) != 0 || program == std::string::npos)
            continue;
        const std::string rest = line.substr(program + 2);
        const std::size_t blank = rest.find(' ');
        const std::string name = rest.substr(0, blank);
        const std::string how = blank == std::string::npos ? "failed" : rest.substr(blank + 1);
        const std::string who = name.find("mencoder") != std::string::npos ? "the engine"
                                : name == "cat"                            ? "the joiner"
                                : name == "Stagor"                         ? "the launcher"
                                                                           : name;
        return who + " " + how;
    }
    return "the job script ended with status " + std::to_string(*status);
}
