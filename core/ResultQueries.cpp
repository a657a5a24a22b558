// Journal, analysis and certificate data: placeholder bodies until the routines are built.
#include "unitConnector.h"

#include <stdexcept>

static void notBuilt(const char *what) { throw std::logic_error(std::string(what) + " is not available yet"); }

void OpenTestResults(const QString &, const QString &, const QString &, const QString &) { notBuilt("OpenTestResults"); }
void OpenProcessData(const QString &) { notBuilt("OpenProcessData"); }
void OpenCertificateData(const QString &) { notBuilt("OpenCertificateData"); }
bool SameAnswerLetter(QChar a, QChar b) { return a == b; }
