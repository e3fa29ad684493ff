/*
 * Turns a device, an applied template, a settings file and a probed input into OptionState slider
 * positions and TaskSwitches, and turns the result back into a SettingsFile or TaskSettings.
 * FreshOptions builds a start state in a fixed order: fresh switches, the device's slider rule,
 * the template's boxes when one is applied, then ApplyOptionRules. ApplySettingsFile rebuilds that
 * state for the file's device, lays the file's values over it and runs the rules again. Audio
 * quality is the one slider with side effects: setAudioQuality rewrites rate, bit rate and
 * channels, so callers compare the clamped value first when those should stay.
 */
#include "optionstate.h"

#include "app/analysis/inputsel.h"
#include "app/frame/qtstrings.h"

#include <algorithm>

namespace {

// Raising high to at least low keeps std::clamp's precondition when a range is inverted; for
// example Clamp(5, 3, 1) clamps to [3, 3] and gives 3.
int Clamp(int value, int low, int high) {
    return std::clamp(value, low, std::max(low, high));
}

// An exact, case-sensitive comparison of the device name.
bool IsIriver(const DeviceState& device) {
    return device.Device == "iRiver H340";
}

} // namespace

// The position is clamped to the audio range, then rate, bit rate and channels are copied from the
// row AudioQualityRow gives for it; with no row those three keep their values while audioQuality
// still changes.
void OptionState::setAudioQuality(int position) {
    audioQuality = Clamp(position, audioMin, audioMax);
    if (const auto row = AudioQualityRow(audioQuality)) {
        ratePosition = row->ratePosition;
        bitratePosition = row->bitratePosition;
        channels = row->channels;
    }
}

// Any change of the clamped position, in either direction and by any amount, advances channels
// once through NextChannels; an equal position leaves it. The clamp runs before the comparison, so
// 20000 counts as 10000.
void OptionState::setChannelsPosition(int position) {
    position = Clamp(position, 0, 10000);
    if (position != channelsPosition)
        channels = NextChannels(channels);
    channelsPosition = position;
}

// normalize is turned on over TaskSwitches' own defaults.
TaskSwitches FreshSwitches() {
    TaskSwitches w;
    w.normalize = true;
    return w;
}

// The defaults are written before the stored choice is read, so a missing key (false) still leaves
// the default device, "Normal" orientation and screen 0. Each field ReadDeviceChoice found then
// overrides its default on its own.
bool RestoreDeviceChoice(DeviceState& device) {
    device.Device = "Archos AV100/AV300 series";
    device.Orientation = "Normal";
    device.ArchosScreen = 0;
    const DeviceChoice stored = ReadDeviceChoice();
    if (!stored.opened)
        return false;
    if (stored.Orientation)
        device.Orientation = *stored.Orientation;
    if (stored.ArchosScreen)
        device.ArchosScreen = *stored.ArchosScreen;
    if (stored.Device)
        device.Device = *stored.Device;
    return true;
}

// A device with an applied template answers from its DevSupBFra flag. Otherwise B-frames are
// refused for the five listed built-in names and the name IsIriver matches, and allowed for any
// other name.
bool DeviceAllowsBFrames(const DeviceState& device) {
    if (device.templateApplied())
        return device.DevSupBFra;
    return !(device.Device == "Archos AV100/AV300 series" ||
             device.Device == "Archos AV100 series" || device.Device == "Archos AV300 series" ||
             device.Device == "Archos AV400 series" ||
             device.Device == "Archos AV400/PMA400 series" || IsIriver(device));
}

// Once a template is applied, the same name no longer forces the switch.
bool DeviceForcesXvid(const DeviceState& device) {
    return !device.templateApplied() && IsIriver(device);
}

// Unlike the two checks above, this ignores templateApplied, so a template under the same name
// still pins quality 7.
std::optional<int> DeviceAudioQuality(const DeviceState& device) {
    if (IsIriver(device))
        return 7;
    return std::nullopt;
}

void ApplyOptionRules(OptionState& o, const DeviceState& device) {
    TaskSwitches& w = o.switches;
    // Device-imposed video switches apply only while video is re-encoded; with videoCopy set they
    // are left as they are.
    if (!w.videoCopy) {
        if (DeviceForcesXvid(device)) {
            w.xvid = true;
            w.fixedFps = true;
            o.fixedFrameRate = "10.000";
        }
        if (!DeviceAllowsBFrames(device))
            w.bFrames = false;
    }
    // The clamped target is compared first, so a quality already in place does not rerun
    // setAudioQuality and overwrite rate, bit rate and channels.
    if (!w.audioCopy && !w.noAudio)
        if (const auto quality = DeviceAudioQuality(device))
            if (Clamp(*quality, o.audioMin, o.audioMax) != o.audioQuality)
                o.setAudioQuality(*quality);
    // noAudio is tested first, so when both are set noAudio wins: audioCopy is cleared and the
    // second test then finds nothing to do.
    if (w.noAudio)
        w.audioCopy = false;
    if (w.audioCopy)
        w.noAudio = false;
}

void ApplyDeviceToOptions(OptionState& o, DeviceState& device) {
    device.normaliseDevice();
    // A missing or non-numeric part gives 0 through QStringList::value and QString::toInt;
    // "320x240" gives LMax 320 and HMax 240.
    const QStringList size = device.getResolution().split('x');
    device.LMax = size.value(0).toInt();
    device.HMax = size.value(1).toInt();
    const SliderRule rule = SliderRuleFor(device);
    // A built-in device does not keep the minimums a template raised.
    o.videoMin = rule.useMinimums ? rule.videoMin : 0;
    o.audioMin = rule.useMinimums ? rule.audioMin : 1;
    // Each maximum is raised to at least its minimum, so the clamps that follow never see an
    // inverted range.
    o.videoMax = std::max(o.videoMin, rule.videoMax);
    o.videoQuality = Clamp(rule.videoPos, o.videoMin, o.videoMax);
    o.audioMax = std::max(o.audioMin, rule.audioMax);
    // The audio row applies even when the position stays.
    o.setAudioQuality(rule.audioPos >= 0 ? rule.audioPos : o.audioQuality);
    if (rule.neutralPicture) {
        o.brightness = 0;
        o.saturation = 36;
    }
}

TemplateBoxes ApplyTemplateToOptions(OptionState& o, const DeviceState& d) {
    TemplateBoxes free;
    TaskSwitches& w = o.switches;
    // Any value other than "any framerate" fixes the rate to the text before " fps": "25 fps"
    // gives "25", and a value without " fps" is kept whole.
    if (d.DevFps != "any framerate") {
        w.fixedFps = true;
        o.fixedFrameRate = d.DevFps.section(" fps", 0, 0);
        free.frameRateFree = false;
    }
    // A single supported codec locks the box; the template's default decides
    // the tick either way.
    free.xvidFree = d.DevSupDivX && d.DevSupXviD;
    w.xvid = d.DevDefXviD;
    w.bFrames = d.DevDefBFra;
    w.twoPass = d.DevDef2Pas;
    w.normalize = d.DevDefNorm;
    w.noAudio = d.DevDefNoAu;
    return free;
}

// The template's defaults overwrite the fresh switches. ApplyOptionRules runs last, so forced
// switches and the copy and no-audio exclusion hold over the template too. The returned
// TemplateBoxes is not kept here.
OptionState FreshOptions(DeviceState& device) {
    OptionState o;
    o.switches = FreshSwitches();
    ApplyDeviceToOptions(o, device);
    if (device.templateApplied())
        ApplyTemplateToOptions(o, device);
    ApplyOptionRules(o, device);
    return o;
}

void ApplySettingsValues(OptionState& o, DeviceState& device, const SettingsFile& s) {
    device.Orientation = s.Orientation;
    device.ArchosScreen = s.ArchosScreen;
    TaskSwitches& w = o.switches;
    w.twoPass = s.TwoPass;
    w.deinterlace = s.Deinterlace;
    w.vhq = s.VHQ;
    w.audioCopy = s.DirectAudioStreamCopy;
    w.videoCopy = s.DirectVideoStreamCopy;
    w.noAudio = s.NoAudio;
    w.fixedFps = s.Framerate;
    o.fixedFrameRate = s.FPS;
    w.ivtc = s.IVTC;
    w.bFrames = s.BFrames;
    w.xvid = s.XviD;
    w.normalize = s.volnorm;
    w.liveEffect = s.live;
    // In the order of the file's Options section: the audio quality moves
    // the spinners first, the file's own spinner positions then win.
    o.videoQuality = Clamp(s.VideoQuality, o.videoMin, o.videoMax);
    const int audio = Clamp(s.AudioQuality, o.audioMin, o.audioMax);
    if (audio != o.audioQuality)
        o.setAudioQuality(audio);
    // These positions are clamped to fixed slider bounds rather than the device's; a stored bit
    // rate of 75 becomes 60.
    o.ratePosition = Clamp(s.AudioFrequency, 0, 7);
    o.bitratePosition = Clamp(s.AudioBitrate, 0, 60);
    // A stored position that differs from the current one flips the channel text once.
    o.setChannelsPosition(s.AudioChannels);
    o.brightness = Clamp(s.Brightness, 0, 80);
    o.saturation = Clamp(s.Saturation, 0, 72);
    o.contrast = Clamp(s.Contrast, 0, 60);
    o.volume = Clamp(s.Sound, 0, 360);
}

// FreshOptions runs for the file's device before the values land, so the ranges and template boxes
// are that device's. The rules run again because the file may hold switches the device forbids,
// such as bFrames.
void ApplySettingsFile(OptionState& o, DeviceState& device, const SettingsFile& s) {
    device.Device = s.Device;
    o = FreshOptions(device);
    ApplySettingsValues(o, device, s);
    ApplyOptionRules(o, device);
}

// Positions are written as they stand in options, without clamping.
SettingsFile SettingsFromOptions(const OptionState& o, const DeviceState& device) {
    SettingsFile s;
    s.VideoQuality = o.videoQuality;
    s.AudioQuality = o.audioQuality;
    s.AudioFrequency = o.ratePosition;
    s.AudioBitrate = o.bitratePosition;
    s.AudioChannels = o.channelsPosition;
    s.Brightness = o.brightness;
    s.Saturation = o.saturation;
    s.Contrast = o.contrast;
    s.Sound = o.volume;
    s.Device = device.Device;
    s.Orientation = device.Orientation;
    s.ArchosScreen = device.ArchosScreen;
    const TaskSwitches& w = o.switches;
    s.TwoPass = w.twoPass;
    s.Deinterlace = w.deinterlace;
    s.VHQ = w.vhq;
    s.DirectAudioStreamCopy = w.audioCopy;
    s.DirectVideoStreamCopy = w.videoCopy;
    s.NoAudio = w.noAudio;
    s.Framerate = w.fixedFps;
    s.FPS = o.fixedFrameRate;
    s.IVTC = w.ivtc;
    s.BFrames = w.bFrames;
    s.XviD = w.xvid;
    s.volnorm = w.normalize;
    s.live = w.liveEffect;
    return s;
}

void AdaptOptionsToInput(OptionState& o, const ProbeRecord& info, const QString& device) {
    const AudioAdaptation audio = AdaptAudioToInput(info, device);
    if (audio.audioQuality) {
        // A slider that does not move runs no change handling.
        const int quality = Clamp(*audio.audioQuality, o.audioMin, o.audioMax);
        if (quality != o.audioQuality)
            o.setAudioQuality(quality);
    }
    if (audio.sampleRate)
        o.ratePosition = Clamp(*audio.sampleRate, 0, 7);
    // The volume is reset on every analysis, whether or not the input's audio gave a quality or
    // rate.
    o.volume = 0;
}

AnalysedInput InputFromProbe(const ProbeRecord& info, const DeviceState& device) {
    AnalysedInput in;
    // The duration times 1000, floored at 1, so a zero or negative duration still gives 1; 90
    // gives 90000.
    in.vidsize = std::max<long long>(1, info.dsMediaDuration * 1000LL);
    // A FourCC shorter than two characters, the empty one included, becomes "none".
    in.fourCC = info.dsMediaVideoFourCC.size() < 2 ? "none" : info.dsMediaVideoFourCC;
    in.framerate = FormatFramerate(info.FPS);
    const FittedSize size = FitInputSize(info.dsMediaVideoWidth, info.dsMediaVideoHeight,
                                         device.LMax, device.HMax, device.Device);
    in.vidL = size.width;
    in.vidH = size.height;
    return in;
}

void AlignToDevice(const DeviceState& device, int& width, int& height) {
    // Both sides use one block size, chosen from the device name and whether a template is
    // applied.
    const int m = BlockSizeFor(S(device.Device), device.templateApplied());
    width = AlignToBlock(width, m);
    height = AlignToBlock(height, m);
}

TaskSettings TaskFromOptions(const OptionState& o, const DeviceState& device,
                             const AnalysedInput& in) {
    TaskSettings t;
    int width = in.vidL, height = in.vidH;
    AlignToDevice(device, width, height);
    // A picture scaled larger than the output is cropped to it.
    const int scaledL = std::max(in.scaledL, width);
    const int scaledH = std::max(in.scaledH, height);
    // A scaled size of 0 is raised to the output size, so no crop is made. With output 320x240 and
    // scaled 400x300, crop is "320:240" and the scaled size stays 400x300; with scaled 320x240,
    // crop is a single space.
    t.crop = scaledL == width && scaledH == height
                 ? " "
                 : std::to_string(width) + ":" + std::to_string(height);
    t.scaledWidth = scaledL;
    t.scaledHeight = scaledH;
    t.quality = std::to_string(o.videoQuality);
    t.sampleRate = S(SampleRateText(o.ratePosition));
    t.audioBitrate = std::to_string(AudioKbps(o.bitratePosition));
    t.subOptions = S(in.subOptions);
    t.channels = S(o.channels);
    // vidsize below 1000 gives 0 after integer division, so the weight falls back to 1000; 90000
    // gives 90.
    t.sizeWeight = in.vidsize / 1000 == 0 ? 1000 : in.vidsize / 1000;
    t.inputFrameRate = S(in.framerate);
    t.inputFourCC = S(in.fourCC);
    t.audioId = S(in.audioId);
    t.volume = std::to_string(o.volume);
    t.saturation = std::to_string(o.saturation);
    t.cutStart = S(in.cutStart);
    t.cutLength = S(in.cutLength);
    t.contrast = std::to_string(o.contrast);
    t.brightness = std::to_string(o.brightness);
    t.switches = o.switches;
    // The fixed rate is used only while fixedFps is on and its text is not empty; commas become
    // dots, so "23,976" gives "23.976".
    QString rate =
        o.switches.fixedFps && !o.fixedFrameRate.isEmpty() ? o.fixedFrameRate : in.framerate;
    t.frameRateText = S(rate.replace(',', '.'));
    t.input = S(in.input);
    t.output = S(in.output);
    return t;
}
