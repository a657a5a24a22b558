#include "FileConnection.h"

#include <QtDebug>
#include <exception>

const QString FileConnection::Password = QStringLiteral("plovunder");

namespace {
// The layer decodes every text as UTF-8, so the files are read through a UTF8 connection:
// the engine then hands over the texts of any column character set correctly converted.
const QString kConnectionCharset = QStringLiteral("UTF8");
} // namespace

FileConnection::FileConnection() = default;

FileConnection::~FileConnection()
{
    close();
}

void FileConnection::open(const QString &fileName)
{
    close();
    FbAttachOptions options;
    options.noDbTriggers = true;
    pFIBDatabase1.attach(fileName, QStringLiteral("SYSDBA"), Password, kConnectionCharset, options);
}

void FileConnection::create(const QString &fileName)
{
    close();
    pFIBDatabase1.create(fileName, CreatePageSize, QStringLiteral("UTF8"), QStringLiteral("SYSDBA"), Password);
}

void FileConnection::close() noexcept
{
    try {
        pFIBDataSet1.close();
    } catch (const std::exception &e) {
        qWarning("Closing the file's query failed: %s", e.what());
    }
    for (FbTransaction *tr : {&pFIBTransaction1, &pFIBTransaction2}) {
        try {
            if (tr->isActive())
                tr->rollback();
        } catch (const std::exception &e) {
            qWarning("Ending a transaction of the file failed: %s", e.what());
        }
    }
    try {
        pFIBDatabase1.detach();
    } catch (const std::exception &e) {
        qWarning("Detaching the file failed: %s", e.what());
    }
}
