#pragma once
#include <QString>
#include <QTemporaryDir>

// Gives a test process its own temporary XDG folders (data, config, runtime), so that
// nothing a test does touches the user's own data. Create one before QApplication.
class TestEnv
{
public:
    TestEnv();
    QString root() const { return m_dir.path(); }
    QString dataHome() const;      // XDG_DATA_HOME
    QString runtimeDir() const;    // XDG_RUNTIME_DIR
    static QString buildDir();     // folder of the built program and its shipped files

private:
    QTemporaryDir m_dir;
};
