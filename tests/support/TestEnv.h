#pragma once
#include <QString>
#include <QStringList>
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
    // Gives the offscreen platform screens of these sizes ("1024x768"), named so, side by
    // side and without window frames, so that a window given the whole screen has exactly
    // its size; the first is the primary screen. Call before QApplication; does nothing on
    // another platform.
    void useScreens(const QStringList &sizes) const;

private:
    QTemporaryDir m_dir;
};
