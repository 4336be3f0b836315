#pragma once
// The program's style: the desktop's own, except for the menu bar's "more menus" mark, which is
// drawn rather than read from picture files (reading them makes Qt load every picture format
// it has, a cost at each start).

namespace windowstyle {

// Makes the application's style the program's; once, before the first menu bar is made.
void Install();

}  // namespace windowstyle
