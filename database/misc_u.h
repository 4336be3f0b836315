#pragma once
// Shared routines and process-wide state: the settings variables, the CDDB job flags, the
// index and list files of the database folder, and small text helpers.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

class TCdPlayer;

// Settings variables (stored by the settings store; edited by the preferences).
extern bool PlayOnInsert;
extern bool StopOnExit;
extern bool SaveOnExit;
extern uint8_t IntroTime;
extern uint8_t SiteIndex;
extern QString SiteName;
extern QString EMail;

// Jobs of the CDDB dialog.
extern bool RefreshRequested;
extern bool SubmitRequested;

// True while the main window's track list holds a play list of the play list editor.
extern bool PlayListActive;

// "07", "12", "123".
QString TwoDigits(int n);

bool IsValidEMail(const QString& address);

void SplitEMail(const QString& address, QString& user, QString& host);
QString FirstWord(const QString& line);

// Stores a received entry; looks the player's disc up in the index first.
void StoreEntry(TCdPlayer& player, const QString& folder, const QString& category, const QString& discId,
                const QStringList& lines);
void WriteSites(const QString& folder, const QStringList& lines);
void WriteCategories(const QString& folder, const QStringList& lines);

// The database folder: $ONDRIX_HOME, else $XDG_DATA_HOME/ondrix/ (~/.local/share/ondrix/),
// created on first use, always ending in "/".
QString DefaultDatabaseFolder();

// Bytes of the database files as text: UTF-8 where they are valid UTF-8, Latin-1 otherwise.
QString DecodeText(const QByteArray& bytes);
// Text to bytes: UTF-8, or Latin-1 when latin1 is set and every character fits.
QByteArray EncodeText(const QString& text, bool latin1 = false);
