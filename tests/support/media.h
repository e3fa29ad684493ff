// Test media made with ffmpeg, and what a device would get out of a file,
// read with ffprobe and a full decode.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

struct ClipSpec {
    int width = 320;
    int height = 240;
    double seconds = 2.0;
    int fps = 25;
    bool audio = true;
    int sampleRate = 44100;
    int channels = 2;
    std::string videoCodec = "mpeg4"; // ffmpeg encoder name
    std::string audioCodec = "libmp3lame";
    std::string extraArgs; // appended before the output (split on blanks)
};

// Makes a clip from ffmpeg's test sources; false when ffmpeg fails.
bool MakeClip(const std::string& path, const ClipSpec& params = {});

struct MediaFacts {
    bool decodes = false; // a full decode ended without error
    int width = 0;
    int height = 0;
    std::string videoCodec; // ffprobe codec_name
    std::string fourcc;     // ffprobe codec_tag_string
    std::string audioCodec;
    double videoSeconds = 0; // end of the last video packet
    double audioSeconds = 0; // end of the last audio packet
    int audioStreams = 0;
};

MediaFacts ProbeMedia(const std::string& path);

// The number of video frames (packets) of a file, as a player reads them.
int VideoFrames(const std::string& path);

// The mean colour saturation of a file's frames (0 for a grey picture),
// measured by ffmpeg's signalstats.
double MeanSaturation(const std::string& path);

struct DvdAudio {
    std::string codec;    // ffmpeg encoder: "ac3", "mp2"
    std::string language; // dvdauthor language code, or "" for none
};

// A 16:9 PAL title of 3 seconds with the given audio streams (and subtitle
// streams declared in these languages), authored with dvdauthor into
// <folder>/VIDEO_TS; work holds the intermediate MPEG file. False when
// ffmpeg or dvdauthor fails.
bool MakeDvdFolder(const std::string& folder, const std::string& work,
                   const std::vector<DvdAudio>& audio,
                   const std::vector<std::string>& subtitleLanguages = {});

// An input that never ends: a FIFO at path, fed with the given bytes (a
// clip in a stream format such as MPEG-PS) and held open until the object
// goes, so that a job reading it keeps running until it is stopped.
class HeldOpenInput {
public:
    HeldOpenInput(const std::string& path, std::string bytes);
    ~HeldOpenInput();
    HeldOpenInput(const HeldOpenInput&) = delete;
    HeldOpenInput& operator=(const HeldOpenInput&) = delete;

    bool made() const { return made_; }

private:
    std::string path_;
    bool made_ = false;
    std::atomic<bool> done_{false};
    std::thread writer_;
};
