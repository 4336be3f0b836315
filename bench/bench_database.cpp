// The local database at the size of a full public dump: the index lookup on a Where.txt of a
// million lines, beside a plain sequential read of the same file that only finds its line ends,
// and the reading of a long entry. Every file lives in a temporary folder of its own.
//
//   bench_database                               the figures
//   bench_database --benchmark_min_time=0.01     a quick smoke run (exit 1 when a run failed)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/EntryFormat.h"
#include "player/CdPlayer.h"

namespace {

constexpr int IndexLines = 1'000'000;
constexpr int EntryTracks = 99;
const char* const LastId = "fedcba98";
const char* const UnlistedId = "0badf00d";

const char* const Categories[] = {"blues", "classical", "country", "data", "folk",      "jazz",
                                  "misc",  "newage",    "reggae",  "rock", "soundtrack"};

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The folder with the index and the long entry, made once for the whole run.
class Database {
public:
    static Database& Get() {
        static Database database;
        return database;
    }

    QString Folder() const { return dir.path() + QLatin1Char('/'); }
    QString IndexPath() const { return Folder() + QStringLiteral("Where.txt"); }
    qint64 IndexBytes() const { return indexBytes; }
    qint64 EntryBytes() const { return entryBytes; }
    bool Ready() const { return ready; }

private:
    Database() {
        if (!dir.isValid()) {
            return;
        }
        // Lines as a dump gives them, in no order; the looked-for disc comes last.
        QByteArray index;
        index.reserve(IndexLines * 20);
        uint32_t id = 0x12345678;
        char line[64];
        for (int i = 0; i < IndexLines - 1; ++i) {
            id = id * 1664525u + 1013904223u;
            const int n = std::snprintf(line, sizeof line, "%08x=%s\r\n", id,
                                        Categories[i % std::size(Categories)]);
            index.append(line, n);
        }
        index.append(LastId).append("=rock\r\n");
        indexBytes = index.size();

        const QByteArray entry = LongEntry(LastId);
        entryBytes = entry.size();
        ready = WriteFile(IndexPath(), index) && QDir(dir.path()).mkdir(QStringLiteral("rock")) &&
                WriteFile(Folder() + QStringLiteral("rock/") + QLatin1String(LastId), entry);
    }

    // 99 tracks, a disc note of about 2,000 characters and a track note of about 300 for
    // every track, with line feeds: a file of some 40 kB.
    static QByteArray LongEntry(const char* discId) {
        EntryDraft draft;
        draft.DiscId = QLatin1String(discId);
        for (int t = 0; t < EntryTracks; ++t) {
            draft.Offsets.append(150 + t * 3000);
        }
        draft.DiscLength = 150 + EntryTracks * 40;
        draft.Revision = 5;
        draft.Artist = QStringLiteral("The Long Names Orchestra and Choir of the Benchmark");
        draft.Title = QStringLiteral("Ninety-Nine Pieces for a Very Large Local Database");
        const QString sentence =
            QStringLiteral("Recorded live at the hall, with the full orchestra and choir.\n");
        QString discNote;
        while (discNote.size() < 2000) {
            discNote += sentence;
        }
        draft.Extras.append(discNote);
        for (int t = 0; t < EntryTracks; ++t) {
            draft.Titles.append(
                QStringLiteral("Piece number %1, in a movement with a long name").arg(t + 1));
            QString note;
            while (note.size() < 300) {
                note += sentence;
            }
            draft.Extras.append(note);
        }
        return ComposeEntry(draft);
    }

    QTemporaryDir dir;
    qint64 indexBytes = 0;
    qint64 entryBytes = 0;
    bool ready = false;
};

// The database, or null with the run marked failed when its files could not be written.
Database* ReadyDatabase(benchmark::State& state) {
    Database& database = Database::Get();
    if (!database.Ready()) {
        state.SkipWithError("cannot write the database files");
        return nullptr;
    }
    return &database;
}

void FindLocalEntry(benchmark::State& state, const char* discId, bool listed) {
    Database* const database = ReadyDatabase(state);
    if (database == nullptr) {
        return;
    }
    TCdPlayer player;
    player.DatabaseFolder = database->Folder();
    player.DiscId = QLatin1String(discId);
    for (auto _ : state) {
        const bool found = player.FindLocalEntry(false);
        benchmark::DoNotOptimize(found);
        if (found != listed) {
            state.SkipWithError("wrong lookup result");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * database->IndexBytes());
}

void BM_FindLocalEntry_LastLine(benchmark::State& state) {
    FindLocalEntry(state, LastId, true);
}
void BM_FindLocalEntry_NotListed(benchmark::State& state) {
    FindLocalEntry(state, UnlistedId, false);
}

// The floor for any lookup: read the file front to back and find every line end.
void BM_Baseline_ReadAndFindLineEnds(benchmark::State& state) {
    Database* const database = ReadyDatabase(state);
    if (database == nullptr) {
        return;
    }
    const std::string path = database->IndexPath().toStdString();
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            state.SkipWithError("cannot open the index");
            return;
        }
        int64_t lines = 0;
        ssize_t got = 0;
        while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
            const char* p = buffer.data();
            const char* const end = p + got;
            while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr) {
                ++lines;
                ++p;
            }
        }
        ::close(fd);
        benchmark::DoNotOptimize(lines);
        if (lines != IndexLines) {
            state.SkipWithError("wrong line count");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * database->IndexBytes());
}

void BM_ReadEntry_99Tracks(benchmark::State& state) {
    Database* const database = ReadyDatabase(state);
    if (database == nullptr) {
        return;
    }
    TCdPlayer player;
    player.DatabaseFolder = database->Folder();
    player.DiscId = QLatin1String(LastId);
    player.Category = QStringLiteral("rock");
    player.TrackCount = EntryTracks;
    for (auto _ : state) {
        player.ReadEntry();
        benchmark::DoNotOptimize(player.TrackTitles.size());
    }
    if (player.TrackTitles.size() != EntryTracks || player.Extras.size() != EntryTracks + 2) {
        state.SkipWithError("the entry did not read");
    }
    state.counters["entry_bytes"] = static_cast<double>(database->EntryBytes());
}

BENCHMARK(BM_Baseline_ReadAndFindLineEnds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindLocalEntry_LastLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindLocalEntry_NotListed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEntry_99Tracks)->Unit(benchmark::kMicrosecond);

// Prints the runs as usual and keeps their times for the comparison at the end.
class ComparingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            failed = failed || run.error_occurred;
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                seconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
    bool failed = false;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto time = [&](const char* name) {
        const auto it = reporter.seconds.find(name);
        return it == reporter.seconds.end() ? 0.0 : it->second;
    };
    const double baseline = time("BM_Baseline_ReadAndFindLineEnds");
    if (baseline > 0) {
        for (const char* name : {"BM_FindLocalEntry_LastLine", "BM_FindLocalEntry_NotListed"}) {
            if (time(name) > 0) {
                std::printf("%s / baseline: %.2f (goal: at most 2)\n", name, time(name) / baseline);
            }
        }
    }
    if (time("BM_ReadEntry_99Tracks") > 0) {
        std::printf("BM_ReadEntry_99Tracks: %.1f us (goal: under 100 us)\n",
                    time("BM_ReadEntry_99Tracks") * 1e6);
    }
    // A run that went wrong (a file not written, a wrong result) fails the smoke run.
    return reporter.failed ? 1 : 0;
}
