#include "DatabaseFileCheck.h"

#include "ForeignDbError.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DatabaseFileCheck {

namespace {

// The engine's on-disk structure 12.0 (Firebird 3): the header page and the page kinds read here.
constexpr quint8 PageHeader = 1;
constexpr quint8 PagePointer = 4;
constexpr quint8 PageData = 5;
constexpr quint16 OdsFirebird = 0x8000; // the Firebird flag on the major version
constexpr quint16 OdsMajor = 12;
constexpr quint16 OdsMinor = 0;

constexpr int HdrPageSize = 16;
constexpr int HdrOdsVersion = 18;
constexpr int HdrPages = 20; // first pointer page of RDB$PAGES
constexpr int HdrNextPage = 24;
constexpr int HdrFlags = 42;
constexpr int HdrOdsMinor = 64;
constexpr int HdrCryptPage = 80;
constexpr int HdrCryptPlugin = 88;
constexpr int HdrCryptPluginSize = 32;
constexpr int HdrData = 132;

constexpr quint16 FlagActiveShadow = 0x1;
constexpr quint16 FlagCryptProcess = 0x4;
constexpr quint16 FlagReadOnly = 0x20;
constexpr quint16 FlagEncrypted = 0x40;
constexpr quint16 FlagBackupMask = 0xC00;
// Every flag the engine sets: the above, forced writes (0x2), no reserve (0x8), dialect 3
// (0x10) and the shutdown modes (0x1080).
constexpr quint16 FlagsKnown = 0x1CFF;

// Entries of the header page's list ("clumplets"): kind, length, bytes; kind 0 ends the list.
constexpr quint8 HdrEnd = 0;
constexpr quint8 HdrRootFileName = 1;
constexpr quint8 HdrFile = 2;
constexpr quint8 HdrLastPage = 3;
constexpr quint8 HdrSweepInterval = 4;
constexpr quint8 HdrCryptChecksum = 5;
constexpr quint8 HdrDifferenceFile = 6;
constexpr quint8 HdrBackupGuid = 7;
constexpr quint8 HdrCryptKey = 8;
constexpr quint8 HdrCryptHash = 9;

// Pointer page: next pointer page of the relation at 20, number of slots at 24, relation at 26,
// data page numbers from 32 (0 for a free slot).
// Data page: relation at 20, number of record slots at 22, slots (offset, length) from 24.
constexpr int PpgNext = 20;
constexpr int PpgCount = 24;
constexpr int PpgRelation = 26;
constexpr int PpgPages = 32;
constexpr int DpgRelation = 20;
constexpr int DpgCount = 22;
constexpr int DpgSlots = 24;

// A record: its flags at 10, its compressed data from 13.
constexpr int RhdFlags = 10;
constexpr int RhdSize = 13;
constexpr quint16 RhdDeleted = 1;
constexpr quint16 RhdChain = 2; // an older version of a record

// A row of RDB$PAGES, uncompressed: null flags (4 bytes), RDB$PAGE_NUMBER at 4,
// RDB$RELATION_ID at 8, RDB$PAGE_SEQUENCE at 12, RDB$PAGE_TYPE at 16.
constexpr int PagesRowNumber = 4;
constexpr int PagesRowRelation = 8;
constexpr int PagesRowType = 16;
constexpr int PagesRowSize = 18;

constexpr quint16 RelationPages = 0; // RDB$PAGES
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

// Why the file is refused, thrown by the steps of the check and caught by `inspect`.
struct Refusal
{
    Finding finding;
};

[[noreturn]] void damaged(const QString &detail) { throw Refusal{{Verdict::Damaged, detail}}; }
[[noreturn]] void otherFiles(const QString &detail) { throw Refusal{{Verdict::OtherFiles, detail}}; }

const QString NotADatabase = QStringLiteral("it is not a Firebird database");

// The pages of the file, read whole.
struct PageFile
{
    int fd;
    int pageSize;
    qint64 pageCount;

    // False when the page lies beyond the file (or is the header page) or cannot be read.
    bool read(qint64 number, QByteArray &page) const
    {
        page.resize(pageSize);
        return number > 0 && number < pageCount && readAt(fd, page.data(), pageSize, number * pageSize);
    }
};

// The number of slots a page says it has, no more than fit in it.
int pointerSlots(const QByteArray &page) { return qMin<int>(u16(page.constData() + PpgCount), (page.size() - PpgPages) / 4); }
int recordSlots(const QByteArray &page) { return qMin<int>(u16(page.constData() + DpgCount), (page.size() - DpgSlots) / 4); }

// The first `size` bytes of a record's data as the engine compresses it: a control byte n above
// zero is followed by n bytes as they are, one below zero by a byte that stands -n times.
QByteArray unpacked(const char *p, int length, int size)
{
    QByteArray out;
    for (int i = 0; out.size() < size && i < length;) {
        const int n = qint8(p[i++]);
        if (n > 0 && i + n <= length) {
            out.append(p + i, n);
            i += n;
        } else if (n < 0 && i < length) {
            out.append(-n, p[i++]);
        } else {
            break;
        }
    }
    return out;
}

// The table of pages (RDB$PAGES), followed from the header as the engine follows it: its first
// pointer page, the pointer pages chained to that one, and those that its own rows name. Gives
// the pointer pages that its rows name for RDB$FILES. A page or row on that way that is not
// what the engine expects there makes the file damaged.
QSet<quint32> filesPointerPagesInTableOfPages(const PageFile &file, quint32 first)
{
    const QString broken = QStringLiteral("its table of pages (RDB$PAGES) is damaged (page %1)");
    // Every page is read once at most, whatever the rows say.
    QList<quint32> queue{first};
    QSet<quint32> queued{first}, dataSeen, files;
    QByteArray pointer, data;
    auto follow = [&](quint32 p) {
        if (!queued.contains(p)) {
            queued.insert(p);
            queue << p;
        }
    };
    while (!queue.isEmpty()) {
        const quint32 p = queue.takeFirst();
        if (!file.read(p, pointer) || pointer.at(0) != char(PagePointer)
            || u16(pointer.constData() + PpgRelation) != RelationPages)
            damaged(broken.arg(p));
        if (const quint32 next = u32(pointer.constData() + PpgNext))
            follow(next);
        for (int i = 0, n = pointerSlots(pointer); i < n; ++i) {
            const quint32 d = u32(pointer.constData() + PpgPages + 4 * i);
            if (d == 0 || dataSeen.contains(d))
                continue;
            dataSeen.insert(d);
            if (!file.read(d, data) || data.at(0) != char(PageData) || u16(data.constData() + DpgRelation) != RelationPages)
                damaged(broken.arg(d));
            const int slotCount = recordSlots(data);
            for (int s = 0; s < slotCount; ++s) {
                const int offset = u16(data.constData() + DpgSlots + 4 * s);
                const int length = u16(data.constData() + DpgSlots + 4 * s + 2);
                if (offset == 0)
                    continue;
                // Rows of this table are short and whole: a piece, a blob or a difference
                // record is no row the engine writes here.
                if (offset < DpgSlots + 4 * slotCount || length < RhdSize || offset + length > file.pageSize
                    || (u16(data.constData() + offset + RhdFlags) & ~(RhdDeleted | RhdChain)) != 0)
                    damaged(broken.arg(d));
                const QByteArray row = unpacked(data.constData() + offset + RhdSize, length - RhdSize, PagesRowSize);
                if (row.size() < PagesRowSize)
                    damaged(broken.arg(d));
                if (u16(row.constData() + PagesRowType) != PagePointer)
                    continue;
                const quint16 relation = u16(row.constData() + PagesRowRelation);
                const quint32 number = u32(row.constData() + PagesRowNumber);
                if (relation == RelationPages)
                    follow(number);
                else if (relation == RelationFiles)
                    files.insert(number);
            }
        }
    }
    return files;
}

// True when a data page holds a record (or a piece or an old version of one): a slot with an
// offset or a length counts, whatever the other says.
bool holdsRecords(const QByteArray &page)
{
    for (int i = 0, n = recordSlots(page); i < n; ++i)
        if (u32(page.constData() + DpgSlots + 4 * i) != 0)
            return true;
    return false;
}

// Whether RDB$FILES holds a row. Its pointer pages are those that the table of pages names
// (`named`, as the engine finds them: each of these and of the pointer pages chained to them
// must be a pointer page, and every page they list a data page) and those that carry its table
// number; its data pages are those that these list and those that carry its table number.
// Pages found by their number alone may be left over from earlier use of the file: what they
// list is looked at where it is a data page.
bool tableOfFilesHoldsRows(const PageFile &file, const QSet<quint32> &named)
{
    // Pages named in the table of pages come first, so that each page is read once, and
    // strictly where it was named.
    QList<quint32> pointers(named.cbegin(), named.cend());
    QSet<quint32> pointersSeen = named, strictPointers = named, strictData, looseData;
    char head[PpgPages];
    for (qint64 p = 1; p < file.pageCount; ++p) {
        if (!readAt(file.fd, head, sizeof head, p * file.pageSize))
            damaged(QStringLiteral("page %1 cannot be read").arg(p));
        if (head[0] == char(PageData) && u16(head + DpgRelation) == RelationFiles)
            looseData.insert(quint32(p));
        if (head[0] == char(PagePointer) && u16(head + PpgRelation) == RelationFiles && !pointersSeen.contains(quint32(p))) {
            pointersSeen.insert(quint32(p));
            pointers << quint32(p);
        }
    }
    const QString broken = QStringLiteral("its table RDB$FILES is damaged (page %1)");
    QByteArray page;
    for (qsizetype i = 0; i < pointers.size(); ++i) {
        const quint32 p = pointers.at(i);
        const bool strict = strictPointers.contains(p);
        if (!file.read(p, page) || page.at(0) != char(PagePointer)) {
            if (strict)
                damaged(broken.arg(p));
            continue;
        }
        const quint32 next = u32(page.constData() + PpgNext);
        if (next != 0 && strict)
            strictPointers.insert(next);
        if (next != 0 && !pointersSeen.contains(next)) {
            pointersSeen.insert(next);
            pointers << next;
        }
        for (int s = 0, n = pointerSlots(page); s < n; ++s)
            if (const quint32 d = u32(page.constData() + PpgPages + 4 * s))
                (strict ? strictData : looseData).insert(d);
    }
    for (quint32 d : std::as_const(strictData)) {
        if (!file.read(d, page) || page.at(0) != char(PageData))
            damaged(broken.arg(d));
        if (holdsRecords(page))
            return true;
    }
    for (quint32 d : std::as_const(looseData))
        if (!strictData.contains(d) && file.read(d, page) && page.at(0) == char(PageData) && holdsRecords(page))
            return true;
    return false;
}

void check(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        damaged(QStringLiteral("it cannot be examined: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    char first[HdrData];
    if (st.st_size < qint64(sizeof first) || !readAt(fd, first, sizeof first, 0) || first[0] != char(PageHeader))
        damaged(NotADatabase);
    const quint16 ods = u16(first + HdrOdsVersion);
    if (!(ods & OdsFirebird))
        damaged(NotADatabase);
    if ((ods & ~OdsFirebird) != OdsMajor || u16(first + HdrOdsMinor) != OdsMinor)
        damaged(QStringLiteral("its on-disk structure (ODS %1.%2) is not the one this program reads (ODS %3.%4)")
                    .arg(ods & ~OdsFirebird)
                    .arg(u16(first + HdrOdsMinor))
                    .arg(OdsMajor)
                    .arg(OdsMinor));
    const int pageSize = u16(first + HdrPageSize);
    if (pageSize != 4096 && pageSize != 8192 && pageSize != 16384 && pageSize != 32768)
        damaged(QStringLiteral("its page size of %1 bytes is none that the engine writes").arg(pageSize));
    if (st.st_size % pageSize != 0)
        damaged(QStringLiteral("its length of %1 bytes is no whole number of its pages").arg(st.st_size));

    QByteArray header(pageSize, Qt::Uninitialized);
    if (!readAt(fd, header.data(), pageSize, 0))
        damaged(NotADatabase);
    const char *h = header.constData();
    const quint16 flags = u16(h + HdrFlags);

    // The list of the header page, walked as the engine walks it; a list that runs off the
    // page would have the engine read beyond it. Its entries are judged once its end is found.
    QList<int> entries;
    for (int at = HdrData;;) {
        if (at >= pageSize)
            damaged(QStringLiteral("the list of its header page has no end"));
        if (quint8(h[at]) == HdrEnd)
            break;
        if (at + 2 > pageSize || at + 2 + quint8(h[at + 1]) > pageSize)
            damaged(QStringLiteral("the list of its header page runs off the page"));
        entries << at;
        at += 2 + quint8(h[at + 1]);
    }
    for (int at : entries) {
        const quint8 kind = quint8(h[at]);
        const int length = quint8(h[at + 1]);
        const char *value = h + at + 2;
        switch (kind) {
        case HdrFile:
            otherFiles(QStringLiteral("it continues in the file %1 (a database of several files)").arg(shownName(value, length)));
        case HdrRootFileName:
            otherFiles(QStringLiteral("it is a part or a shadow of the database %1").arg(shownName(value, length)));
        case HdrDifferenceFile:
            otherFiles(QStringLiteral("it keeps changes in the delta file %1").arg(shownName(value, length)));
        case HdrLastPage:
            otherFiles(QStringLiteral("it is one of several files of a database"));
        case HdrCryptChecksum:
        case HdrCryptKey:
        case HdrCryptHash:
            otherFiles(QStringLiteral("it is encrypted and needs a key plug-in"));
        case HdrSweepInterval:
        case HdrBackupGuid:
            break;
        default:
            damaged(QStringLiteral("its header page holds an entry of kind %1, which the engine does not write").arg(kind));
        }
    }
    if (u32(h + HdrNextPage) != 0)
        otherFiles(QStringLiteral("its header goes on in page %1").arg(u32(h + HdrNextPage)));
    if (flags & FlagBackupMask)
        otherFiles(QStringLiteral("it is locked for a backup and keeps its changes in a delta file"));
    bool pluginNamed = false;
    for (int i = 0; i < HdrCryptPluginSize; ++i)
        pluginNamed = pluginNamed || h[HdrCryptPlugin + i] != 0;
    if ((flags & (FlagEncrypted | FlagCryptProcess)) || pluginNamed || u32(h + HdrCryptPage) != 0)
        otherFiles(QStringLiteral("it is encrypted and needs a key plug-in"));
    if (flags & FlagActiveShadow)
        otherFiles(QStringLiteral("it is the shadow of another database"));
    if (flags & ~FlagsKnown)
        damaged(QStringLiteral("its header page has flags (%1) that the engine does not set")
                    .arg(QStringLiteral("0x%1").arg(flags & ~FlagsKnown, 4, 16, QLatin1Char('0'))));

    const PageFile file{fd, pageSize, st.st_size / pageSize};
    const QSet<quint32> named = filesPointerPagesInTableOfPages(file, u32(h + HdrPages));
    if (tableOfFilesHoldsRows(file, named))
        otherFiles(QStringLiteral("its table RDB$FILES defines shadows or files of the database"));
}

} // namespace

Finding inspect(int fd)
{
    try {
        check(fd);
    } catch (const Refusal &r) {
        return r.finding;
    }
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
        break;
    }
    if (!sealed)
        throw ForeignDbError(K::CannotRead, fileName,
                             QStringLiteral("Cannot prepare the copy of \"%1\": %2").arg(shown, QString::fromLocal8Bit(strerror(err))));
}

} // namespace DatabaseFileCheck
