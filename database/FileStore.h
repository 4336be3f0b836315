#pragma once
// Writing the files of the database folder. A file that is replaced whole goes to a temporary
// file beside it that is renamed over it only once every byte is on the disk, so a failed write
// leaves the old file as it was (files::ReplaceFile, which also clears away what killed writers
// left). The index is only ever appended to; a failed append takes back
// what it wrote.

#include <QByteArray>
#include <QString>
#include <functional>

class QFileDevice;

namespace filestore {

// Replaces the file at path with bytes. False, with the reason in error, when any step fails;
// the old file is then untouched.
bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Appends one line (bytes without its line end) and a CR LF to the file at path, creating the
// file when there is none. When the file does not end with a line end (a hand-edited index),
// one is written first, so the new line stands on its own. A failure takes back what was
// written.
bool AppendLine(const QString& path, const QByteArray& line, QString* error = nullptr);

// Creates one folder level; true when the folder exists afterwards.
bool MakeFolder(const QString& path);

// The step that puts bytes into an open file. Tests put in one that fails as a full disk does;
// an empty function restores the real one.
using Writer = std::function<bool(QFileDevice& file, const QByteArray& bytes, QString& error)>;
void SetWriter(Writer writer);

}  // namespace filestore
