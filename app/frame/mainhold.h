// Windows that hold the main window: while one of them is shown the main
// window is disabled, and however it goes away (its own button, the title
// bar, Escape, the program ending) the main window is enabled again once
// none of them is shown any more.
#pragma once

class QWidget;

// Makes window one of them; called once, in its constructor. Escape then
// closes it too.
void HoldsMainWindow(QWidget* window);

// One of them is shown.
bool MainWindowHeld();

// Disables the main window and shows window (made one of them if it was not)
// in front, in the middle of the main window's screen.
void ShowOverMainWindow(QWidget* window);

// Moves window to the middle of the main window's screen, wholly on it
// when it fits.
void PlaceOnScreen(QWidget* window);
