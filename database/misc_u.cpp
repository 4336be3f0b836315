#include "database/misc_u.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringDecoder>

bool PlayOnInsert = false;
bool StopOnExit = false;
bool SaveOnExit = false;
uint8_t IntroTime = 0;
uint8_t SiteIndex = 0;
QString SiteName;
QString EMail;

bool RefreshRequested = false;
bool SubmitRequested = false;

bool PlayListActive = false;

QString TwoDigits(int n) {
    const QString digits = QString::number(n);
    return n < 10 ? QStringLiteral("0") + digits : digits;
}

bool IsValidEMail(const QString& address) {
    if (address.isEmpty()) {
        return false;
    }
    bool valid = false;
    qsizetype lastAt = -1;
    for (qsizetype i = 0; i < address.size(); ++i) {
        const QChar c = address.at(i);
        if (c == QLatin1Char('@')) {
            valid = !valid;
            lastAt = i;
        } else if (c == QLatin1Char(' ')) {
            valid = false;
            break;
        }
        if (lastAt == address.size() - 1) {
            valid = false;
        }
    }
    return valid;
}

QString DefaultDatabaseFolder() {
    QString folder = qEnvironmentVariable("ONDRIX_HOME");
    if (folder.isEmpty()) {
        QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        if (dataHome.isEmpty()) {
            dataHome = QDir::homePath() + QStringLiteral("/.local/share");
        }
        folder = dataHome + QStringLiteral("/ondrix");
    }
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    QDir().mkpath(folder);
    return folder;
}

QString DecodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    return QString::fromLatin1(bytes);
}

QByteArray EncodeText(const QString& text, bool latin1) {
    if (latin1) {
        bool fits = true;
        for (const QChar c : text) {
            if (c.unicode() > 0xFF) {
                fits = false;
                break;
            }
        }
        if (fits) {
            return text.toLatin1();
        }
    }
    return text.toUtf8();
}
