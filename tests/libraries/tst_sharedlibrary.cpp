// A library loaded on first use gives all its calls or says why it cannot: the library is not
// there, or it lacks one of the calls asked for.

#include <QtTest>
#include <cstring>

#include "platform/libraries/SharedLibrary.h"

namespace {

struct StringCalls {
    decltype(&std::strlen) length;
    decltype(&std::strcmp) compare;
};

}  // namespace

class TestSharedLibrary : public QObject {
    Q_OBJECT

private slots:
    void loadsWhatIsThereOrSaysWhy_data() {
        QTest::addColumn<QByteArray>("library");
        QTest::addColumn<QByteArray>("second");  // the second call asked for
        QTest::addColumn<QString>("problem");    // empty when every call is there
        QTest::addColumn<QString>("names");      // what the problem must also name
        QTest::newRow("every call") << QByteArray("libc.so.6") << QByteArray("strcmp") << ""
                                    << "";
        QTest::newRow("no such library")
            << QByteArray("libondrix-none.so.9") << QByteArray("strcmp")
            << "the string library: libondrix-none.so.9 cannot be loaded ("
            << "";
        QTest::newRow("a call missing")
            << QByteArray("libc.so.6") << QByteArray("ondrix_no_such_call")
            << "the string library libc.so.6 lacks a call ("
            << "ondrix_no_such_call";
    }

    void loadsWhatIsThereOrSaysWhy() {
        QFETCH(QByteArray, library);
        QFETCH(QByteArray, second);
        QFETCH(QString, problem);
        QFETCH(QString, names);
        const auto loaded = libraries::LoadCalls<StringCalls>(
            library.constData(), "the string library", [&](void* opened, StringCalls& calls) {
                return libraries::Resolve(opened, "strlen", calls.length) &&
                       libraries::Resolve(opened, second.constData(), calls.compare);
            });
        QString error = QStringLiteral("untouched");
        const StringCalls* calls = loaded.get(&error);
        if (problem.isEmpty()) {
            QVERIFY(calls);
            QCOMPARE(calls->length("disc"), size_t(4));
            QCOMPARE(error, QStringLiteral("untouched"));
        } else {
            QVERIFY(!calls);
            QVERIFY2(error.startsWith(problem) && error.contains(names), qPrintable(error));
        }
    }
};

QTEST_GUILESS_MAIN(TestSharedLibrary)
#include "tst_sharedlibrary.moc"
