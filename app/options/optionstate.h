// The option controls of the main window as plain values: the slider
// positions and option boxes a fresh start shows for a device, a settings
// file applied over them, and the task settings "Add" freezes from them.
// For callers without the window (the console converter).
#pragma once

#include "app/devices/catalogue.h"
#include "app/jobs/taskrecord.h"
#include "app/options/optionrules.h"

#include <QString>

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
    QString fixedFrameRate; // Edit3 while the fixed frame rate is chosen

    // A slider moved: the audio quality row follows its position.
    void setAudioQuality(int position);
    // The channel spinner moved: the channel text flips once per move.
    void setChannelsPosition(int position);
};

// The options a fresh start shows for the device (after the device's
// slider rule and the option boxes' rules).
OptionState FreshOptions(DeviceState& device);

// Loads a settings file over the options as the load button does; the
// device, orientation and screen of the file go into device.
void ApplySettingsFile(OptionState& options, DeviceState& device, const SettingsFile& file);

// The option boxes' rules for the device (bit-rate frames, fixed frame rate,
// audio copy and no-audio excluding each other).
void ApplyOptionRules(OptionState& options, const DeviceState& device);

// What "Add" freezes from the options, the device and the analysed input.
struct AnalysedInput {
    QString input, output;
    long long vidsize = 1; // milliseconds
    QString fourCC = "none";
    QString framerate = "25.000";
    QString audioId = "0";
    int vidL = 320, vidH = 240; // fitted output size
};
TaskSettings TaskFromOptions(const OptionState& options, const DeviceState& device,
                             const AnalysedInput& input);
