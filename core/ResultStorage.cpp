// Result storage: placeholder bodies until the routines are built.
#include "unitConnector.h"

#include <stdexcept>

static void notBuilt(const char *what) { throw std::logic_error(std::string(what) + " is not available yet"); }

void SaveResult(const QString &, const QString &, const QString &, const QString &, const QString &, const QString &,
                int, int, int, QString &) { notBuilt("SaveResult"); }
void SaveAnswers(const QString &, const QString &, const QString &, const QString &, const QString &, const QString &,
                 const QString &, const QString &) { notBuilt("SaveAnswers"); }
void StoreReceivedResult(const QString &, const QString &, const QString &, const QString &, const QString &,
                         const QString &, const QString &, const QString &, const QString &, const QString &,
                         const QString &, const QString &, const QString &, const QString &, const QString &,
                         const QString &, const QString &, const QString &, const QString &, const QString &,
                         const QString &, const QString &, const QString &) { notBuilt("StoreReceivedResult"); }
