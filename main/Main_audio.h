#pragma once
// The window's part in digital play: the Options menu's Playback items for the chosen drive,
// and the one-time word to the user when a drive cannot be heard through the sound card.

#include <QChar>

class TMain;

// The letter of the drive the window has chosen; none while it has no drive.
QChar ChosenDrive(const TMain& window);

// Adds the Playback submenu to the Options menu (before its separator) and starts watching the
// chosen drive for a sound notice. Called once, while the menu is built.
void AddPlaybackMenu(TMain& window);
