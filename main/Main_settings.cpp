// The settings store of the main window. Until the store exists, start-up selects the first
// drive and nothing is kept between runs.

#include <QComboBox>

#include "main/Main_u.h"

bool TMain::LoadSettings() {
    DriveLetters->setCurrentIndex(0);
    return false;
}

void TMain::FirstRunSetup() {}

void TMain::SaveSettings() {}
