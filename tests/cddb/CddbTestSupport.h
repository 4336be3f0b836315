#pragma once
// What the CDDB tests share: a private network namespace (the client always connects to
// port 80, which only a namespace of its own frees for a test), and the fake CDDB server, an
// independent program started for each case.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// Re-executes the program under "unshare -n" (as root) or "unshare -rn", brings the loopback
// interface up and runs body there. When no namespace can be made it says why and fails;
// it never runs the tests outside one.
int RunInNetworkNamespace(int argc, char** argv, const std::function<int(int, char**)>& body);

// The fake CDDB server on 127.0.0.1:80, serving the fixture database.
class FakeServer {
public:
    // Starts the server with these switches and waits until it listens.
    explicit FakeServer(const QStringList& switches = {});
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    bool isReady() const { return ready; }
    // The bytes of the n-th connection's request (from 1); empty when there was none.
    QByteArray request(int n) const;
    int requestCount() const;

    static QString fixtureDatabase();

private:
    QProcess process;
    QTemporaryDir record;
    bool ready = false;
};

// The bytes of a fixture file of the database.
QByteArray FixtureFile(const QString& relativePath);
