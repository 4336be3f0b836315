/*
 * Turns the words after a drive letter into a disc and a delay. One pass collects the options into
 * locals, so their order is free; the combinations are checked next, and only then is the disc
 * built or read. Complaints are handed back, not printed, and the kind of failure lets the caller
 * choose the exit status.
 */
#include "DiscArguments.h"

#include <set>

#include "platform/audio/DemoAudio.h"
#include "platform/cdrom/CueSheet.h"
#include "platform/cdrom/VirtualDrive.h"

namespace tool {
namespace {

// Whole numbers separated by commas.
bool ParseNumbers(const QString& text, std::vector<int>& out) {
    out.clear();
    // Empty parts are kept by split and fail toInt, so "150,,300" and an empty text are refused,
    // while "150, 300" passes through trimmed(). Success therefore means at least one number.
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        if (!ok) {
            return false;
        }
        out.push_back(v);
    }
    return true;
}

bool ParseNumber(const QString& text, int& out) {
    bool ok = false;
    out = text.toInt(&ok);
    return ok;
}

}  // namespace

DiscParse ParseDiscArguments(const QStringList& args, DiscArguments& out, QString* error) {
    auto badUsage = [&](const QString& why) {
        *error = why;
        return DiscParse::BadUsage;
    };
    auto badDisc = [&](const QString& why) {
        *error = why;
        return DiscParse::BadDisc;
    };
    std::optional<std::vector<int>> starts;
    std::optional<int> leadout;
    std::vector<int> data;
    std::optional<QString> cue;
    bool demo = false;
    // A count rather than a flag, so the same option given twice is refused like two different
    // ones.
    int discs = 0;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& word = args[i];
        // These words must match the branches below: the last else takes whatever is left for
        // --toc-delay-ms, so a new option with a value needs an entry here and a branch of its
        // own.
        const bool takesValue = word == QLatin1String("--toc") ||
                                word == QLatin1String("--leadout") ||
                                word == QLatin1String("--data") || word == QLatin1String("--cue") ||
                                word == QLatin1String("--toc-delay-ms");
        if (word == QLatin1String("--demo")) {
            demo = true;
            ++discs;
            continue;
        }
        if (!takesValue) {
            return badUsage(QStringLiteral("unknown argument \"%1\"").arg(word));
        }
        if (i + 1 >= args.size()) {
            return badUsage(QStringLiteral("%1 needs a value").arg(word));
        }
        // The next word is taken whatever it looks like: "--cue --demo" names a file called
        // --demo.
        const QString& value = args[++i];
        if (word == QLatin1String("--toc")) {
            std::vector<int> v;
            if (!ParseNumbers(value, v)) {
                return badUsage(QStringLiteral("--toc wants frame numbers separated by commas, not "
                                               "\"%1\"")
                                    .arg(value));
            }
            starts = v;
            ++discs;
        } else if (word == QLatin1String("--leadout")) {
            int v = 0;
            if (!ParseNumber(value, v)) {
                return badUsage(
                    QStringLiteral("--leadout wants a frame number, not \"%1\"").arg(value));
            }
            leadout = v;
        } else if (word == QLatin1String("--data")) {
            // ParseNumbers clears its output first, so a second --data replaces the first.
            if (!ParseNumbers(value, data)) {
                return badUsage(
                    QStringLiteral("--data wants track numbers separated by commas, not "
                                   "\"%1\"")
                        .arg(value));
            }
        } else if (word == QLatin1String("--cue")) {
            cue = value;
            ++discs;
        } else {
            int v = 0;
            if (!ParseNumber(value, v)) {
                return badUsage(
                    QStringLiteral("--toc-delay-ms wants milliseconds, not \"%1\"").arg(value));
            }
            // Written during the pass, so it may be set even when a later word makes the call
            // fail.
            out.tocDelayMs = v;
        }
    }
    if (discs > 1) {
        return badUsage(QStringLiteral("give one disc: --toc, --cue or --demo"));
    }
    // An empty data list means that --data was not given, as a parsed one holds at least one
    // number.
    if ((leadout || !data.empty()) && !starts) {
        return badUsage(QStringLiteral("--leadout and --data belong to a --toc"));
    }
    if (demo) {
        // With sound: an image of chords, made once beside the drives' state files.
        QString why;
        out.disc =
            audio::DemoDiscWithAudio(cdrom::VirtualDrive::folder() + QStringLiteral("/demo"), &why);
        if (!out.disc) {
            return badDisc(why);
        }
    } else if (cue) {
        QString why;
        out.disc = cdrom::ReadCueSheet(*cue, &why);
        if (!out.disc) {
            return badDisc(why);
        }
    } else if (starts) {
        if (!leadout) {
            return badUsage(QStringLiteral("--toc needs a --leadout"));
        }
        cdrom::Disc disc;
        for (int start : *starts) {
            disc.toc.tracks.push_back({start, true});
        }
        disc.toc.leadout = *leadout;
        // Track numbers count from 1, so the range is checked before t - 1 is used as an index.
        // With --toc 150,1000 --data 2, tracks[1] becomes a data track and --data 3 is refused.
        for (int t : data) {
            if (t < 1 || t > disc.toc.trackCount()) {
                return badDisc(QStringLiteral("--data names track %1 of a disc of %2 tracks")
                                   .arg(t)
                                   .arg(disc.toc.trackCount()));
            }
            disc.toc.tracks[t - 1].audio = false;
        }
        // An empty text from CheckToc means the table is accepted.
        if (const QString why = cdrom::CheckToc(disc.toc); !why.isEmpty()) {
            return badDisc(QStringLiteral("bad table of contents: %1").arg(why));
        }
        out.disc = disc;
    }
    // Reached without a disc too: out.disc is then left as it came, which create takes as an empty
    // drive and insert refuses.
    return DiscParse::Ok;
}

}  // namespace tool
