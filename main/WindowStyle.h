#pragma once
// The program's style: the desktop's own, except for the menu bar's "more menus" mark, which is
// drawn rather than read from picture files (reading them makes Qt load every picture format
// it has, a cost at each start), and drop-down lists that ask for a narrow arrow.

class QComboBox;

namespace windowstyle {

// Makes the application's style the program's; once, before the first menu bar is made.
void Install();

// A drop-down list whose arrow takes less of its width, for a list as narrow as a drive letter.
void UseNarrowArrow(QComboBox* box);

}  // namespace windowstyle
