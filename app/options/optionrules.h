// The rules behind the option controls of the main window: audio quality
// positions, spinner texts, the status bar and the settings store (the
// settings key and .mvrx files). No widgets here.
#pragma once

#include "platform/devicetemplate.h"

#include <QString>
#include <optional>

// One audio quality position of the audio slider.
struct AudioQuality {
    QString hint;
    int ratePosition;    // ScrollBar9
    int bitratePosition; // ScrollBar8
    QString channels;    // "Mono" or "Stereo"
};
// The row of positions 1 to 10; other positions give nothing.
std::optional<AudioQuality> AudioQualityRow(int position);

// The sample-rate text of a spinner position; position 0 is "Original".
QString SampleRateText(int position);
// The unit shown after the sample rate: empty for "Original".
QString SampleRateUnit(int position);
// 256 - 4 x position.
int AudioKbps(int position);
// The other channel text ("Stereo" unless it already reads "Stereo").
QString NextChannels(const QString& channels);
// VideoKbps, the video bit rate of a quality position, is shared with the
// template format (platform/devicetemplate.h).

// The frames a second of a fixed output frame rate the engine can use.
inline constexpr double kMinFrameRate = 1;
inline constexpr double kMaxFrameRate = 120;
// The rate a frame-rate text stands for, a comma read as the decimal point
// ("23,976" is 23.976); nothing when it is no rate the engine can use.
std::optional<double> UsableFrameRate(const QString& text);

// The saturation sign and distance from the neutral 36.
struct Saturation {
    QString sign;
    int distance;
};
Saturation SaturationText(int position);

// The ten panels of the main window's status bar.
struct BarInputs {
    QString dimensionsCaption; // Lang_Dimensions
    QString vidL, vidH;
    int videoPosition = 12;
    bool fixedFramerate = false;
    QString framerate;
    QString frequencyCaption;     // the information window's frequency caption
    QString rate, rateUnit;       // StaticText1, Label32
    QString channels;             // StaticText3
    QString bitrate, bitrateUnit; // StaticText2, Label33
    QString compressorCaption;    // the information window's compressor caption
    bool videoCopy = false;
    QString videoCopyCaption;
    bool audioCopy = false;
    QString audioCopyCaption;
    bool noAudio = false;
    QString noAudioCaption;
};
struct BarPanel {
    int width;
    QString text;
};
struct BarPanels {
    BarPanel panel[10];
};
BarPanels StatusBarPanels(const BarInputs& in);

// Everything a settings file (.mvrx) holds, with the reader's defaults.
struct SettingsFile {
    // [Options]
    int VideoQuality = 12;
    int AudioQuality = 1;
    int AudioFrequency = 5;
    int AudioBitrate = 58;
    int AudioChannels = 100;
    int Brightness = 16;
    int Saturation = 42;
    int Contrast = 0;
    int Sound = 0;
    // [AdvancedOptions]
    QString Device = "PDA";
    QString Orientation = "Normal";
    int ArchosScreen = 0;
    bool TwoPass = false;
    bool Deinterlace = false;
    bool VHQ = true;
    bool DirectAudioStreamCopy = false;
    bool DirectVideoStreamCopy = false;
    bool NoAudio = false;
    bool Framerate = false;
    QString FPS = "25.000";
    bool IVTC = false;
    bool BFrames = false;
    bool XviD = false;
    bool volnorm = false;
    bool live = false;
};
// Reads a settings file; a missing file, section or key gives the defaults.
SettingsFile ReadSettingsFile(const QString& fileName);
// The longest line a settings file may hold.
constexpr std::size_t kMaxSettingsLine = 4096;
// Empty when the file's numbers are within bounds; else the message that
// refuses the file (a line longer than kMaxSettingsLine, a slider number no
// slider could show, a screen choice other than 0 to 2, a frame rate the
// engine cannot use). Bad values are quoted to about 80 characters.
QString CheckSettingsFile(const QString& fileName);
// Writes the nine Options keys, then the sixteen AdvancedOptions keys, into
// the file; other keys of an existing file stay, present keys are replaced
// in place. False with a message when the file cannot be written.
[[nodiscard]] bool WriteSettingsFile(const QString& fileName, const SettingsFile& settings,
                                     QString* error = nullptr);
// The chosen file name with ".mvrx" appended when it has no extension.
QString SettingsFileName(const QString& chosen);

// What saveSettings writes into the settings key.
struct ConfigValues {
    QString Device, Orientation;
    int ArchosScreen = 0, Brightness = 0, Volume = 0, Colors = 0, videoQuality = 0,
        audioQuality = 0;
    bool twoPass = false, noaudio = false, audiodirectstreamcopy = false, ivtc = false,
         deinterlace = false, vhq = false, xvid = false;
};
void WriteConfig(const ConfigValues& values);

// The device choice read back from the settings key; absent values stay
// unset. opened is false when the key does not exist.
struct DeviceChoice {
    bool opened = false;
    std::optional<QString> Device, Orientation;
    std::optional<int> ArchosScreen;
};
DeviceChoice ReadDeviceChoice();

// Single settings values used by the device choice and the chooser.
void WriteDevice(const QString& device);
bool SeenDeviceWarningExists();
// True only when the value exists and equals 1.
bool SeenDeviceWarningSet();
void WriteSeenDeviceWarning(bool seen);

// The donation page: French for the French interface, English otherwise.
QString DonationAddress(const QString& langue);
