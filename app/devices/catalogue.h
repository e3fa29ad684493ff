// The built-in device catalogue: names, short names, largest outputs per
// resolution choice, pictures, player backgrounds, slider rules, legacy
// names, and the output size estimate. No widgets here: the main window
// holds a DeviceState and calls these functions.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct QSize;

// The device fields of the main window, including the applied template.
// The defaults of the template fields are those of clearTemplate.
struct DeviceState {
    QString Device;                 // catalogue name or applied template name
    QString Orientation = "Normal"; // "Normal", "Gauche" or "Droite"
    int ArchosScreen = 0;           // 0 own screen, 1 external screen, 2 large screen
    int LMax = 320;
    int HMax = 240;

    // Template fields; DevFile empty means that no template is applied.
    int DevWidth = 320;
    int DevHeight = 240;
    bool DevScreen = false;
    int DevVidMin = 0;
    int DevVidMax = 80;
    int DevAudMin = 1;
    int DevAudMax = 7;
    int DevDefVid = 20;
    int DevDefAud = 7;
    bool DevSupDivX = true;
    bool DevSupXviD = true;
    bool DevSupBFra = true;
    QString DevFps = "any framerate";
    bool DevDefDivX = true;
    bool DevDefXviD = false;
    bool DevDefBFra = false;
    bool DevDefVHQ = true;
    bool DevDef2Pas = false;
    bool DevDefNorm = true;
    bool DevDefNoAu = false;
    QString DevFourCC = "DX50";
    bool DevPreload = false;
    QString DevConstru;
    QString DevModel;
    QString DevDesc;
    QString DevAuthor;
    QString DevEMail;
    QString DevFile;

    // Resets the template fields to "no template applied".
    void clearTemplate();
    bool templateApplied() const { return !DevFile.isEmpty(); }

    // Replaces a legacy name, or a name outside the catalogue, in Device
    // (by "PDA", or the applied template's name). Called by every catalogue
    // operation before it reads Device.
    void normaliseDevice();
    // The short name of Device, after normaliseDevice.
    QString getShortDevice();
    // The largest output, "WxH", for Device and ArchosScreen.
    QString getResolution();
};

// One row of the device table.
struct DeviceEntry {
    const char* name;
    const char* shortName;
    int width[3]; // largest output for ArchosScreen 0 / 1 / 2
    int height[3];
    const char* picture;                        // "" keeps the previous picture
    bool orientation;                           // offers the orientation choice
    bool resolution;                            // offers the resolution choice
    int videoMax, videoPos, audioMax, audioPos; // audioPos -1: unchanged
    const char* background;                     // player background, choice 0
    bool largeScreenBackground;                 // "Fond_PC.jpg" with choice 2
};

const std::vector<DeviceEntry>& DeviceTable();
// The table row of an exact name, or nullptr.
const DeviceEntry* FindDevice(const QString& name);
// The current name of a legacy name, or an empty text.
QString LegacyDeviceName(const QString& name);
// A name of the catalogue, current or legacy (never a template's).
bool IsCatalogueName(const QString& name);

// The short name of a device name, as the catalogue knows it; a name outside
// it counts as "PDA" unless devFile names an applied template ("Encoded").
QString getShortDevice(const QString& device, const QString& devFile = QString());

// The picture of the device picture on the main window for this (possibly
// legacy) name; empty when the previous picture stays.
QString DevicePicture(const QString& device);

// The player window's background for the current device.
QString PlayerBackground(const DeviceState& state);

// Slider maxima and positions that applyDevice sets.
struct SliderRule {
    bool useMinimums = false; // a template: its minimums are set too
    int videoMin = 0, videoMax = 20, videoPos = 12;
    int audioMin = 1, audioMax = 6, audioPos = 1; // audioPos -1: unchanged
    bool neutralPicture = false;                  // brightness 0 and colour 36
};
SliderRule SliderRuleFor(DeviceState& state);

// Fits an output size into a new maximum: the width becomes lMax, the height
// follows the ratio and is capped at hMax, both rounded down to even.
void FitSize(int& vidL, int& vidH, int lMax, int hMax);

// Whether the device offers the orientation and the resolution choices.
bool OffersOrientation(DeviceState& state);
bool OffersResolution(DeviceState& state);
// "Normal" → "Droite" → "Gauche" → "Normal"; any other → "Droite".
QString NextOrientation(const QString& orientation);

// The caption of the help window's link for a device and language code.
QString DeviceLink(const QString& device, const QString& langue);

// The resolution texts: label Label15 and the hint shown in Label36.
struct ResolutionTexts {
    QString label;
    QString hint;
};
ResolutionTexts ResolutionTextsFor(int archosScreen, const QString& shortName);
// The hint with the device words replaced so that templates read naturally.
QString AdaptHint(QString hint, const QString& shortName);

// Container overhead in percent for an output width.
int ContainerOverhead(int vidL);
// The estimated output size in megabytes.
double EstimateSize(int vidsize, const QString& coup2, int vidL, int videoPos, int audioKbps);
// ">" + Lang_Finalsize + " : " + amount + unit ("Mo" in French, else "MB").
QString SizeText(const QString& amount, const QString& langue);
