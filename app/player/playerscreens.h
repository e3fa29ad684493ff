// Where the player window shows each device picture and the device's
// screen on it, in window pixels. The window lays itself out by this table
// and the build-time program that draws the pictures puts each screen
// exactly there, so the two always agree. Plain data: no library needed.
#pragma once

struct PlayerScreen {
    const char* picture; // file name in the workspace
    int imageLeft, imageTop;
    int left, top, width, height;
};

inline constexpr PlayerScreen kPlayerScreens[] = {
    {"Fond_PC.jpg", 8, -24, 94, 36, 512, 384},
    {"Fond_HomeCinema.jpg", 51, 1, 89, 44, 512, 320},
    {"Fond_AV500.jpg", 0, 0, 54, 106, 480, 272},
    {"Fond_AV700.jpg", 0, 24, 117, 78, 480, 272},
    {"Fond_404.jpg", 132, 32, 162, 65, 320, 240},
    {"Fond_504_604.jpg", 20, 16, 66, 54, 480, 272},
    {"Fond_AV300.jpg", 99, 49, 164, 102, 320, 240},
    {"Fond_AV400.jpg", 72, 48, 139, 102, 320, 240},
    {"Fond_Gmini400.jpg", 56, 32, 242, 108, 220, 176},
    {"Fond_PocketPC.jpg", 59, 65, 186, 103, 320, 240},
    {"Fond_Smartphone.jpg", 59, 65, 283, 113, 220, 176},
    {"Fond_iRiver.jpg", 48, 38, 210, 111, 320, 240},
    {"Fond_Tungsten.jpg", 75, 49, 204, 120, 320, 213},
    {"Fond_PDA_VGA.jpg", 59, 57, 215, 108, 320, 240},
    {"EcranPDA.jpg", 96, 56, 210, 111, 320, 240},
};
