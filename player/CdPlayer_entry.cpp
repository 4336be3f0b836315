// The player's side of the local database. Until the database is read, no disc is found and
// the numbered default titles are used.

#include "player/CdPlayer.h"

bool TCdPlayer::FindLocalEntry(bool /*show*/) { return false; }

void TCdPlayer::ReadEntry() {}
