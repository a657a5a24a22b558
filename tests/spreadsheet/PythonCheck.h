#pragma once
// Runs the Python scripts beside the tests (with Debian's python3 and its openpyxl).
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QtTest>

namespace pycheck {

// Output of a script of this folder; fails the test when it does not run cleanly.
inline QByteArray run(const QString &script, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(OSTREL_PYTHON3), QStringList{QStringLiteral(OSTREL_SPREADSHEET_TESTS "/") + script} + args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning().noquote() << p.readAllStandardError();
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

inline QJsonObject readBack(const QString &path)
{
    return QJsonDocument::fromJson(run(QStringLiteral("read_back.py"), {path})).object();
}

} // namespace pycheck
