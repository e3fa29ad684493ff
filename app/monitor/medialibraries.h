// libavformat and the libraries under it, loaded the first time an output
// that is not an AVI is checked. Linking them would cost every program on
// the core the loading of their ~130 libraries at each start, though most
// tasks write AVI files and never need them.
#pragma once

#include "common/result.h"

#include <string>

struct AVFormatContext;
struct AVInputFormat;
struct AVDictionary;
struct AVPacket;

// The few functions the output check calls.
struct MediaLibraries {
    int (*openInput)(AVFormatContext**, const char*, const AVInputFormat*, AVDictionary**);
    int (*findStreamInfo)(AVFormatContext*, AVDictionary**);
    int (*readFrame)(AVFormatContext*, AVPacket*);
    void (*closeInput)(AVFormatContext**);
    AVPacket* (*packetAlloc)();
    void (*packetUnref)(AVPacket*);
    void (*packetFree)(AVPacket**);
    void (*logSetLevel)(int);
};

// The libraries of the versions this program was built against, loaded
// once; else which one is missing.
const Result<MediaLibraries>& LoadMediaLibraries();

// The same from the given file names (the format, codec and utility
// libraries), loaded afresh.
Result<MediaLibraries> LoadMediaLibrariesFrom(const std::string& format, const std::string& codec,
                                              const std::string& util);
