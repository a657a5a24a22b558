#pragma once
#include <QString>
#include <memory>

class IniFile;

// The program and data folders and the five persistent settings, read once at start and
// written once at exit. AppDir and DataDir end with a path separator.
extern QString AppDir;
extern QString DataDir;
extern QString SettingsFileName;
extern std::unique_ptr<IniFile> SettingsIni;

extern QString CurrentLanguage;
extern bool SendResults;
extern QString ServerIP;
extern quint16 ServerPort;
extern quint16 ListenPort;

// The name the program goes by: its settings file and its databases are named after it. The
// executable's name without extension, unless set before SettingsInitialization (a harness
// that runs the program's objects under another executable name).
extern QString ProgramName;
QString ProgramBaseName();

// Folder of an XDG location with a trailing separator, or AppDir when there is none.
QString GetSpecialFolderPath(int folder);
void LoadSettings();
void SaveSettings();

// Module start and stop; only the start and stop sequences call these.
void SettingsInitialization();
void SettingsFinalization();
