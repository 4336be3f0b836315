#pragma once
// A disc image the desktop opens (a CUE sheet double-clicked in the file manager) goes into a
// virtual drive of its own, made when first needed, so the user's own drives keep their discs.

#include <QChar>
#include <QString>

namespace drives {

// Puts the image of the CUE sheet into a drive and gives the drive's letter: a drive that
// already holds this very image (left as it is, a play and all), else the drive made for
// opened images (its disc replaced), else a new one of those at the first letter from D that
// no drive holds. A null QChar, with the reason in *error, when the sheet cannot be read or no
// letter is free; nothing is changed then. *putIn tells whether the disc was put in (false:
// the drive held it already).
QChar PutImageInDrive(const QString& cuePath, QString* error = nullptr, bool* putIn = nullptr);

}  // namespace drives
