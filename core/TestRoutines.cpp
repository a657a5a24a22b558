// Test variants and examinees: placeholder bodies until the routines are built.
#include "unitConnector.h"

#include <stdexcept>

static void notBuilt(const char *what) { throw std::logic_error(std::string(what) + " is not available yet"); }

QString UuidSqlExpr(const QString &) { notBuilt("UuidSqlExpr"); return {}; }
void ReopenTestList() { notBuilt("ReopenTestList"); }
void LoadTestLevels(const QString &) { notBuilt("LoadTestLevels"); }
void LoadTestMakets(const QString &) { notBuilt("LoadTestMakets"); }
void LoadMaketTasks() { notBuilt("LoadMaketTasks"); }
void OpenMemberLists() { notBuilt("OpenMemberLists"); }
void FindMember(const QString &, const QString &, const QString &, bool, QString &) { notBuilt("FindMember"); }
void RegisterMember(const QString &, const QString &, const QString &, const QString &, const QString &, const QString &) { notBuilt("RegisterMember"); }
