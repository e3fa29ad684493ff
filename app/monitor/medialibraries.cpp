/*
 * Loads libavutil, libavcodec and libavformat at run time with dlopen and fills MediaLibraries
 * with the eight functions the output check calls. LoadMediaLibraries builds the file names from
 * the major versions in the headers. It keeps the first outcome, success or error, in a
 * function-local static, so every later call returns that same object and a failed load is not
 * tried again.
 */
#include "medialibraries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/log.h>
}

#include <dlfcn.h>

namespace {

// The major version is the ABI: the headers' structures hold for these.
std::string Soname(const char* name, int major) {
    // With a major of 60, "avformat" gives "libavformat.so.60".
    return std::string("lib") + name + ".so." + std::to_string(major);
}

Result<void*> Open(const std::string& soname) {
    // Kept loaded for the life of the process: the functions stay in use.
    void* handle = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        return Fail(soname + " cannot be loaded" + (why ? std::string(": ") + why : std::string()));
    }
    return handle;
}

// F is deduced from the member passed in, so each dlsym result is cast to that member's own
// pointer type. A missing symbol leaves the member null and returns the error naming it.
template <typename F>
Status Resolve(void* handle, const std::string& soname, const char* name, F& into) {
    into = reinterpret_cast<F>(::dlsym(handle, name));
    if (!into)
        return Fail(soname + " has no " + name);
    return {};
}

} // namespace

Result<MediaLibraries> LoadMediaLibrariesFrom(const std::string& format, const std::string& codec,
                                              const std::string& util) {
    const Result<void*> u = Open(util);
    if (!u)
        return Fail(u.error());
    const Result<void*> c = Open(codec);
    if (!c)
        return Fail(c.error());
    const Result<void*> f = Open(format);
    if (!f)
        return Fail(f.error());
    MediaLibraries m{};
    // All eight lookups run while the list is being built, before the loop starts. The loop then
    // returns the first failure in list order.
    for (const Status& s : {Resolve(*f, format, "avformat_open_input", m.openInput),
                            Resolve(*f, format, "avformat_find_stream_info", m.findStreamInfo),
                            Resolve(*f, format, "av_read_frame", m.readFrame),
                            Resolve(*f, format, "avformat_close_input", m.closeInput),
                            Resolve(*c, codec, "av_packet_alloc", m.packetAlloc),
                            Resolve(*c, codec, "av_packet_unref", m.packetUnref),
                            Resolve(*c, codec, "av_packet_free", m.packetFree),
                            Resolve(*u, util, "av_log_set_level", m.logSetLevel)})
        if (!s)
            return Fail(s.error());
    m.logSetLevel(AV_LOG_QUIET);
    return m;
}

const Result<MediaLibraries>& LoadMediaLibraries() {
    static const Result<MediaLibraries> loaded = LoadMediaLibrariesFrom(
        Soname("avformat", LIBAVFORMAT_VERSION_MAJOR), Soname("avcodec", LIBAVCODEC_VERSION_MAJOR),
        Soname("avutil", LIBAVUTIL_VERSION_MAJOR));
    return loaded;
}
