// A player that plays and goes: opens the device on a drive, plays a range the way the
// player does (PlayRange, which closes and re-opens the device), closes the device and ends.
//   audio_player_helper E: FROM-TMSF TO-TMSF

#include <QCoreApplication>

#include "player/CdPlayer.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3) {
        return 2;
    }
    TCdPlayer player;
    uint32_t error = 0;
    player.OnError = [&](QObject*, uint32_t code, const QString&) { error = code; };
    player.Drive = args[0] + QStringLiteral("\\");
    player.OpenDevice();
    player.PlayRange(args[1].toUInt(nullptr, 0), args[2].toUInt(nullptr, 0));
    player.CloseDevice();
    return error == 0 ? 0 : 1;
}
