#include "DatabaseFileCheck.h"

#include "ForeignDbError.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DatabaseFileCheck {

namespace {

// The engine's on-disk structure 12 (Firebird 3): the header page and the page kinds read here.
constexpr quint8 PageHeader = 1;
constexpr quint8 PagePointer = 4;
constexpr quint8 PageData = 5;
constexpr quint16 OdsVersion = 0x800C; // major version 12 with the Firebird flag

constexpr int HdrPageSize = 16;
constexpr int HdrOdsVersion = 18;
constexpr int HdrNextPage = 24;
constexpr int HdrFlags = 42;
constexpr int HdrCryptPlugin = 88;
constexpr int HdrCryptPluginSize = 32;
constexpr int HdrData = 132;

constexpr quint16 FlagCryptProcess = 0x4;
constexpr quint16 FlagReadOnly = 0x20;
constexpr quint16 FlagEncrypted = 0x40;
constexpr quint16 FlagBackupMask = 0xC00;

// Entries of the header page's list ("clumplets"): kind, length, bytes; kind 0 ends the list.
constexpr quint8 HdrEnd = 0;
constexpr quint8 HdrRootFileName = 1;
constexpr quint8 HdrFile = 2;
constexpr quint8 HdrDifferenceFile = 6;

// Pointer page: relation at 26, number of slots at 24, data page numbers from 32.
// Data page: relation at 20, number of record slots at 22, slots (offset, length) from 24.
constexpr int PpgCount = 24;
constexpr int PpgRelation = 26;
constexpr int PpgPages = 32;
constexpr int DpgRelation = 20;
constexpr int DpgCount = 22;
constexpr int DpgSlots = 24;
constexpr quint16 RelationFiles = 10; // RDB$FILES

bool readAt(int fd, char *to, qint64 size, qint64 at)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t n = pread(fd, to + done, size_t(size - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }

// A name from the file, fit to be shown: bytes that are no printable text become "?".
QString shownName(const char *p, int size)
{
    QString name = QString::fromUtf8(p, size);
    for (QChar &c : name)
        if (!c.isPrint())
            c = QLatin1Char('?');
    return QLatin1Char('"') + name + QLatin1Char('"');
}

Finding otherFiles(const QString &detail) { return {Verdict::OtherFiles, detail}; }

// True when a data page holds a record (or a piece or an old version of one).
bool holdsRecords(const QByteArray &page)
{
    const int slotCount = qMin<int>(u16(page.constData() + DpgCount), (page.size() - DpgSlots) / 4);
    for (int i = 0; i < slotCount; ++i)
        if (u16(page.constData() + DpgSlots + 4 * i + 2) != 0)
            return true;
    return false;
}

// Whether RDB$FILES holds a row: its data pages are found both by their own relation number
// and through the pointer pages of the relation (which the engine checks; a data page it
// reaches through them it takes as it is).
bool filesTableHoldsRows(int fd, int pageSize, qint64 pageCount)
{
    QByteArray page(pageSize, Qt::Uninitialized);
    auto dataPageHoldsRecords = [&](qint64 number) {
        if (number <= 0 || number >= pageCount || !readAt(fd, page.data(), pageSize, number * pageSize))
            return false; // beyond the file: the engine cannot read it either
        return page.at(0) == char(PageData) && holdsRecords(page);
    };
    char head[PpgPages];
    for (qint64 p = 1; p < pageCount; ++p) {
        if (!readAt(fd, head, sizeof head, p * pageSize))
            return false;
        if (head[0] == char(PageData) && u16(head + DpgRelation) == RelationFiles && dataPageHoldsRecords(p))
            return true;
        if (head[0] == char(PagePointer) && u16(head + PpgRelation) == RelationFiles) {
            if (!readAt(fd, page.data(), pageSize, p * pageSize))
                return false;
            const QByteArray pointers = page;
            const int slotCount = qMin<int>(u16(pointers.constData() + PpgCount), (pageSize - PpgPages) / 4);
            for (int i = 0; i < slotCount; ++i)
                if (dataPageHoldsRecords(u32(pointers.constData() + PpgPages + 4 * i)))
                    return true;
        }
    }
    return false;
}

} // namespace

Finding inspect(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return {Verdict::NotRecognised, QString()};
    char first[HdrData];
    if (st.st_size < qint64(sizeof first) || !readAt(fd, first, sizeof first, 0))
        return {Verdict::NotRecognised, QString()};
    const int pageSize = u16(first + HdrPageSize);
    const bool sizeValid = pageSize >= 1024 && pageSize <= 32768 && (pageSize & (pageSize - 1)) == 0;
    if (first[0] != char(PageHeader) || u16(first + HdrOdsVersion) != OdsVersion || !sizeValid
        || st.st_size < pageSize)
        return {Verdict::NotRecognised, QString()};

    QByteArray header(pageSize, Qt::Uninitialized);
    if (!readAt(fd, header.data(), pageSize, 0))
        return {Verdict::NotRecognised, QString()};
    const char *h = header.constData();
    const quint16 flags = u16(h + HdrFlags);

    // The list of the header page, walked as the engine walks it; a list that runs off the
    // page would have the engine read beyond it.
    int at = HdrData;
    for (;;) {
        if (at >= pageSize)
            return {Verdict::Damaged, QStringLiteral("the list of its header page has no end")};
        const quint8 kind = quint8(h[at]);
        if (kind == HdrEnd)
            break;
        if (at + 2 > pageSize || at + 2 + quint8(h[at + 1]) > pageSize)
            return {Verdict::Damaged, QStringLiteral("the list of its header page runs off the page")};
        const int length = quint8(h[at + 1]);
        const char *value = h + at + 2;
        if (kind == HdrFile)
            return otherFiles(QStringLiteral("it continues in the file %1 (a database of several files)")
                                  .arg(shownName(value, length)));
        if (kind == HdrRootFileName)
            return otherFiles(QStringLiteral("it is a part or a shadow of the database %1").arg(shownName(value, length)));
        if (kind == HdrDifferenceFile)
            return otherFiles(QStringLiteral("it keeps changes in the delta file %1").arg(shownName(value, length)));
        at += 2 + length;
    }
    if (u32(h + HdrNextPage) != 0)
        return otherFiles(QStringLiteral("its header goes on in page %1").arg(u32(h + HdrNextPage)));
    if (flags & FlagBackupMask)
        return otherFiles(QStringLiteral("it is locked for a backup and keeps its changes in a delta file"));
    bool pluginNamed = false;
    for (int i = 0; i < HdrCryptPluginSize; ++i)
        pluginNamed = pluginNamed || h[HdrCryptPlugin + i] != 0;
    if ((flags & (FlagEncrypted | FlagCryptProcess)) || pluginNamed)
        return otherFiles(QStringLiteral("it is encrypted and needs a key plug-in"));

    if (filesTableHoldsRows(fd, pageSize, st.st_size / pageSize))
        return otherFiles(QStringLiteral("its table RDB$FILES defines shadows or files of the database"));
    return {};
}

bool markReadOnly(int fd)
{
    char flags[2];
    if (!readAt(fd, flags, sizeof flags, HdrFlags))
        return false;
    qToLittleEndian<quint16>(u16(flags) | FlagReadOnly, flags);
    return pwrite(fd, flags, sizeof flags, HdrFlags) == ssize_t(sizeof flags);
}

void checkAndSeal(const QString &copyPath, const QString &fileName)
{
    using K = ForeignDbError::Kind;
    const QString shown = QDir::toNativeSeparators(fileName);
    const int fd = ::open(QFile::encodeName(copyPath).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        throw ForeignDbError(K::CannotRead, fileName,
                             QStringLiteral("Cannot check the copy of \"%1\": %2").arg(shown, QString::fromLocal8Bit(strerror(errno))));
    const Finding f = inspect(fd);
    const bool sealed = f.verdict != Verdict::Plain || markReadOnly(fd);
    const int err = errno;
    ::close(fd);
    switch (f.verdict) {
    case Verdict::OtherFiles:
        throw ForeignDbError(K::OtherFiles, fileName, QStringLiteral("\"%1\" refers to other files: %2.").arg(shown, f.detail));
    case Verdict::Damaged:
        throw ForeignDbError(K::Engine, fileName, QStringLiteral("\"%1\" is damaged: %2.").arg(shown, f.detail));
    case Verdict::Plain:
    case Verdict::NotRecognised:
        break;
    }
    if (!sealed)
        throw ForeignDbError(K::CannotRead, fileName,
                             QStringLiteral("Cannot prepare the copy of \"%1\": %2").arg(shown, QString::fromLocal8Bit(strerror(err))));
}

} // namespace DatabaseFileCheck
