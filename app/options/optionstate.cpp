#include "optionstate.h"

#include "app/frame/qtstrings.h"

#include <algorithm>

namespace {

int Clamp(int value, int low, int high) {
    return std::clamp(value, low, std::max(low, high));
}

bool IsIriver(const DeviceState& device) {
    return device.Device == "iRiver H340";
}

} // namespace

void OptionState::setAudioQuality(int position) {
    audioQuality = Clamp(position, audioMin, audioMax);
    if (const auto row = QualiteAudio(audioQuality)) {
        ratePosition = row->ratePosition;
        bitratePosition = row->bitratePosition;
        channels = row->channels;
    }
}

void OptionState::setChannelsPosition(int position) {
    position = Clamp(position, 0, 10000);
    if (position != channelsPosition)
        channels = CanalSuivant(channels);
    channelsPosition = position;
}

void ApplyOptionRules(OptionState& o, const DeviceState& device) {
    TaskSwitches& w = o.switches;
    if (!w.videoCopy) {
        if (!device.templateApplied() && IsIriver(device)) {
            w.xvid = true;
            w.fixedFps = true;
            o.fixedFrameRate = "10.000";
        }
        bool bFrames;
        if (device.templateApplied())
            bFrames = device.DevSupBFra;
        else
            bFrames = !(device.Device == "Archos AV100/AV300 series" ||
                        device.Device == "Archos AV100 series" ||
                        device.Device == "Archos AV300 series" ||
                        device.Device == "Archos AV400 series" ||
                        device.Device == "Archos AV400/PMA400 series" || IsIriver(device));
        if (!bFrames)
            w.bFrames = false;
    }
    if (!w.audioCopy && !w.noAudio && IsIriver(device) && o.audioQuality != 7)
        o.setAudioQuality(7);
    if (w.noAudio)
        w.audioCopy = false;
    if (w.audioCopy)
        w.noAudio = false;
}

namespace {

// What the device choice does to the sliders.
void ApplyDevice(OptionState& o, DeviceState& device) {
    device.normaliserDevice();
    const QStringList size = device.getResolution().split('x');
    device.LMax = size.value(0).toInt();
    device.HMax = size.value(1).toInt();
    const SliderRule rule = RegleCurseurs(device);
    if (rule.useMinimums) {
        o.videoMin = rule.videoMin;
        o.audioMin = rule.audioMin;
    }
    o.videoMax = rule.videoMax;
    o.videoQuality = Clamp(rule.videoPos, o.videoMin, o.videoMax);
    o.audioMax = rule.audioMax;
    o.setAudioQuality(rule.audioPos >= 0 ? rule.audioPos : o.audioQuality);
    if (rule.neutralPicture) {
        o.brightness = 0;
        o.saturation = 36;
    }
    ApplyOptionRules(o, device);
}

} // namespace

OptionState FreshOptions(DeviceState& device) {
    OptionState o;
    o.switches = TaskSwitches{};
    o.switches.normalize = true;
    ApplyDevice(o, device);
    return o;
}

void ApplySettingsFile(OptionState& o, DeviceState& device, const SettingsFile& s) {
    device.Device = s.Device;
    o = FreshOptions(device);
    device.Orientation = s.Orientation;
    device.ArchosScreen = s.ArchosScreen;
    if (device.ArchosScreen >= 0 && device.ArchosScreen <= 2) {
        const QStringList size = device.getResolution().split('x');
        device.LMax = size.value(0).toInt();
        device.HMax = size.value(1).toInt();
    }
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
    o.videoQuality = Clamp(s.VideoQuality, o.videoMin, o.videoMax);
    const int audio = Clamp(s.AudioQuality, o.audioMin, o.audioMax);
    if (audio != o.audioQuality)
        o.setAudioQuality(audio);
    o.ratePosition = Clamp(s.AudioFrequency, 0, 7);
    o.bitratePosition = Clamp(s.AudioBitrate, 0, 60);
    o.setChannelsPosition(s.AudioChannels);
    o.brightness = Clamp(s.Brightness, 0, 80);
    o.saturation = Clamp(s.Saturation, 0, 72);
    o.contrast = Clamp(s.Contrast, 0, 60);
    o.volume = Clamp(s.Sound, 0, 360);
    ApplyOptionRules(o, device);
}

TaskSettings TaskFromOptions(const OptionState& o, const DeviceState& device,
                             const AnalysedInput& in) {
    TaskSettings t;
    const int m = BlockSizeFor(S(device.Device), device.templateApplied());
    const int width = AlignToBlock(in.vidL, m);
    const int height = AlignToBlock(in.vidH, m);
    // The scaled size is the fitted one; a picture no larger than it needs
    // no crop.
    t.crop = " ";
    t.scaledWidth = width;
    t.scaledHeight = height;
    t.quality = std::to_string(o.videoQuality);
    t.sampleRate = S(TexteFrequence(o.ratePosition));
    t.audioBitrate = std::to_string(DebitAudio(o.bitratePosition));
    t.subOptions = " ";
    t.channels = S(o.channels);
    t.sizeWeight = in.vidsize / 1000 == 0 ? 1000 : in.vidsize / 1000;
    t.inputFrameRate = S(in.framerate);
    t.inputFourCC = S(in.fourCC);
    t.audioId = S(in.audioId);
    t.volume = std::to_string(o.volume);
    t.saturation = std::to_string(o.saturation);
    t.cutStart = " ";
    t.cutLength = " ";
    t.contrast = std::to_string(o.contrast);
    t.brightness = std::to_string(o.brightness);
    t.switches = o.switches;
    QString rate =
        o.switches.fixedFps && !o.fixedFrameRate.isEmpty() ? o.fixedFrameRate : in.framerate;
    t.frameRateText = S(rate.replace(',', '.'));
    t.input = S(in.input);
    t.output = S(in.output);
    return t;
}
