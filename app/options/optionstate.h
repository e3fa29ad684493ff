// The option controls of the main window as plain values, and every rule
// that moves them: the positions and boxes a fresh start shows for a device,
// a device applied, a settings file loaded over them, an analysed input, and
// the task settings "Add" freezes from them. The main window shows these
// values; the console converter uses them without a window.
#pragma once

#include "app/analysis/probe.h"
#include "app/devices/catalogue.h"
#include "app/jobs/taskrecord.h"
#include "app/options/optionrules.h"

#include <QString>
#include <optional>

struct OptionState {
    // Sliders and spinners with their ranges.
    int videoQuality = 12, videoMin = 0, videoMax = 20; // ScrollBar1
    int audioQuality = 1, audioMin = 1, audioMax = 6;   // ScrollBar4
    int ratePosition = 5;                               // ScrollBar9, 0..7
    int bitratePosition = 58;                           // ScrollBar8, 0..60
    int channelsPosition = 100;                         // ScrollBar3, 0..10000
    QString channels = "Mono";                          // StaticText3
    int brightness = 6;                                 // ScrollBar2, 0..80
    int saturation = 36;                                // ScrollBar6, 0..72
    int contrast = 0;                                   // ScrollBar7, 0..60
    int volume = 0;                                     // ScrollBar5, 0..360
    TaskSwitches switches;
    QString fixedFrameRate; // Edit3: the frame rate used while it is fixed

    // The audio slider moved: the sample rate, bit rate and channels follow
    // its position.
    void setAudioQuality(int position);
    // The channel spinner moved: the channel text flips once per move.
    void setChannelsPosition(int position);
};

// The option boxes every restore returns to: all clear but normalisation.
TaskSwitches FreshSwitches();

// The device choice a restore reads back from the settings key: the
// defaults, then each stored value present. False when the key is missing.
bool RestoreDeviceChoice(DeviceState& device);

// The options a fresh start shows for the device (after the device's
// slider rule, an applied template's boxes and the option boxes' rules).
OptionState FreshOptions(DeviceState& device);

// Applies the device: normalises its name, sets its largest output
// (LMax, HMax) and its slider ranges and default positions.
void ApplyDeviceToOptions(OptionState& options, DeviceState& device);

// Loads a settings file as the load button does: the file's device applied
// afresh, then its values. The device, orientation and screen of the file
// go into device.
void ApplySettingsFile(OptionState& options, DeviceState& device, const SettingsFile& file);
// The file's values over options already set for the file's device: the
// boxes, the frame rate and the sliders, each slider kept to its range; the
// orientation and screen go into device.
void ApplySettingsValues(OptionState& options, DeviceState& device, const SettingsFile& file);
// What the save button writes.
SettingsFile SettingsFromOptions(const OptionState& options, const DeviceState& device);

// What the device imposes on the option boxes.
bool DeviceAllowsBFrames(const DeviceState& device);
// A built-in iRiver H340 encodes with XviD at a fixed 10 fps.
bool DeviceForcesXvid(const DeviceState& device);
// The audio quality a device keeps while audio is encoded, if any.
std::optional<int> DeviceAudioQuality(const DeviceState& device);

// What an applied template does to the option boxes (applyTemplateBoxes): a
// fixed frame rate ticks the frame-rate box and shows the rate; the XviD box
// follows the supported codecs, then the template's default; B-frames,
// 2-pass, normalisation and no-audio take the template's defaults. Returns
// which of the frame-rate and XviD boxes the user may still change.
struct TemplateBoxes {
    bool frameRateFree = true;
    bool xvidFree = true;
};
TemplateBoxes ApplyTemplateToOptions(OptionState& options, const DeviceState& device);

// The option boxes' rules for the device (forced boxes, bit-rate frames,
// audio copy and no-audio excluding each other).
void ApplyOptionRules(OptionState& options, const DeviceState& device);

// The analysis of an input moves the options: the audio quality and sample
// rate follow the input's audio, the volume returns to 0.
void AdaptOptionsToInput(OptionState& options, const ProbeRecord& info, const QString& device);

// What "Add" freezes from the options, the device and the analysed input.
struct AnalysedInput {
    QString input, output;
    long long vidsize = 1; // milliseconds
    QString fourCC = "none";
    QString framerate = "25.000";
    QString audioId = "0";
    int vidL = 320, vidH = 240;   // output size, after any crop
    int scaledL = 0, scaledH = 0; // size before the crop; 0: no crop
    QString cutStart = " ", cutLength = " ";
    QString subOptions = " "; // escaped for the engine
};

// The probed input as a task sees it: duration (at least 1 ms), FourCC
// ("none" when the probe found none), frame rate and the size fitted to
// the device's largest output.
AnalysedInput InputFromProbe(const ProbeRecord& info, const DeviceState& device);

// The picture size aligned to the device's block size.
void AlignToDevice(const DeviceState& device, int& width, int& height);

TaskSettings TaskFromOptions(const OptionState& options, const DeviceState& device,
                             const AnalysedInput& input);
