/*
 * Opens, creates and ends one attachment to a database file. attach and create build a parameter
 * block and hand it to the provider inside FbEngine::call; path and charset are recorded once the
 * engine has accepted it. detach first tells the registered clients to give up their handles, then
 * ends the attachment. Engine errors are rethrown with the file name added and their codes kept.
 * Each object also enters itself in a process-wide list under a mutex, from which connectedPaths
 * tells the files in use.
 */
#include "FbDatabase.h"

#include "FbEngine.h"

#include <QFile>
#include <QMutex>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtDebug>

using namespace Firebird;

namespace {

// Holds the parameter block builder for one scope, so that it is disposed also when an insert or
// the attach call throws. The buffer given to the provider belongs to the builder, so this object
// has to live until that call returns.
struct Dpb
{
    IXpbBuilder *b;
    explicit Dpb(ThrowStatusWrapper *st) : b(FbEngine::util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0)) {}
    ~Dpb() { b->dispose(); }
};

// Adds the entries that attach and create share. An empty user, password or charset is left out of
// the block instead of being sent as an empty string.
void fillCommon(ThrowStatusWrapper *st, IXpbBuilder *dpb, const QString &user, const QString &password,
                const QString &charset)
{
    // Only the embedded engine: a plain file path never goes to a server.
    dpb->insertString(st, isc_dpb_config, "Providers=Engine12");
    if (!user.isEmpty())
        dpb->insertString(st, isc_dpb_user_name, user.toUtf8().constData());
    if (!password.isEmpty())
        dpb->insertString(st, isc_dpb_password, password.toUtf8().constData());
    if (!charset.isEmpty())
        dpb->insertString(st, isc_dpb_lc_ctype, charset.toUtf8().constData());
}

// Whether a readable file starts like a database: a header page (page type 1) of at least the
// smallest page size. Files that cannot be read are left to the engine's own message.
bool looksLikeDatabase(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    const QByteArray head = f.read(1);
    // A failed read gives an empty head, so its size is tested before head[0] is touched.
    return f.size() >= 1024 && head.size() == 1 && head[0] == 1;
}

// Engine errors of opening a file, told in words that name the file and what is wrong with it.
FbError openError(const FbError &e, const QString &path)
{
    // Tested first, because such a file is a real database and must not be reported as damaged.
    if (e.hasCode(isc_wrong_ods)) {
        // The versions are cut out of the engine's text: "found 11.2, support 13.0" gives " (ODS
        // 11.2)" and " (ODS 13.0)". With any other wording both stay empty and the sentence still
        // reads well without them.
        static const QRegularExpression re(QStringLiteral("found (\\d+\\.\\d+), support (\\d+\\.\\d+)"));
        const auto m = re.match(e.text());
        const QString found = m.hasMatch() ? QStringLiteral(" (ODS %1)").arg(m.captured(1)) : QString();
        const QString supported = m.hasMatch() ? QStringLiteral(" (ODS %1)").arg(m.captured(2)) : QString();
        // One arg call with all four texts replaces the markers in a single pass, so a "%1" inside
        // the path or the engine's text is left as it is.
        return FbError(QStringLiteral("The database file \"%1\" has an on-disk structure%2 that is not supported "
                                      "by this engine%3. It was made by another Firebird version; convert it "
                                      "with a backup and restore to this version.\n\n%4")
                           .arg(QDir::toNativeSeparators(path), found, supported, e.text()),
                       e.codes());
    }
    // An I/O error is also what a missing or locked file gives, so it counts as "not a database"
    // only when the first byte or the size speaks against the file. An unreadable file falls
    // through to the general message.
    if (e.hasCode(isc_bad_db_format) || (e.hasCode(isc_io_error) && !looksLikeDatabase(path)))
        return FbError(QStringLiteral("The file \"%1\" is not a Firebird database, or it is damaged.\n\n%2")
                           .arg(QDir::toNativeSeparators(path), e.text()),
                       e.codes());
    return FbError(QStringLiteral("Cannot open the database \"%1\".\n\n%2").arg(QDir::toNativeSeparators(path), e.text()),
                   e.codes());
}

// Every database object alive, so that a file in use can be recognised (a file the program
// works in must never be replaced by one it writes).
QMutex g_allMutex;
// Holds plain pointers without owning them; read or change it only with g_allMutex held.
QList<const FbDatabase *> g_all;

} // namespace

FbDatabase::FbDatabase()
{
    QMutexLocker lock(&g_allMutex);
    g_all.append(this);
}

FbDatabase::~FbDatabase()
{
    {
        // The inner block frees the mutex before detach runs client code. QMutex is not recursive,
        // so a client calling connectedPaths would otherwise block forever.
        QMutexLocker lock(&g_allMutex);
        g_all.removeAll(this);
    }
    try {
        detach();
    } catch (const FbError &e) {
        // An exception leaving a destructor would end the program, so the error is only logged.
        // detach clears m_att after success alone, so the interface is still held here and has to
        // be released.
        qWarning("Closing the database failed: %s", e.what());
        m_att->release();
        m_att = nullptr;
    }
}

void FbDatabase::attach(const QString &path, const QString &user, const QString &password, const QString &charset,
                        Options options)
{
    // Overwriting m_att would lose the handle of the attachment that is still open.
    if (m_att)
        throw FbError(QStringLiteral("The database is already connected to \"%1\"").arg(m_path));
    IProvider *prov = FbEngine::provider();
    const QByteArray file = QFile::encodeName(path);
    try {
        // m_att is assigned only when the call returns, so after a failure the object is still
        // unconnected and attach can be tried again.
        m_att = FbEngine::call([&](ThrowStatusWrapper *st) {
            Dpb dpb(st);
            fillCommon(st, dpb.b, user, password, charset);
            if (options.noDbTriggers)
                dpb.b->insertInt(st, isc_dpb_no_db_triggers, 1);
            if (options.noGarbageCollect)
                dpb.b->insertTag(st, isc_dpb_no_garbage_collect);
            // Length and buffer are asked for after the last insert, as they describe the block as
            // it stands at that moment.
            return prov->attachDatabase(st, file.constData(), dpb.b->getBufferLength(st), dpb.b->getBuffer(st));
        });
    } catch (const FbError &e) {
        throw openError(e, path);
    }
    m_path = path;
    m_charset = charset;
}

void FbDatabase::create(const QString &path, int pageSize, const QString &charset, const QString &user,
                        const QString &password)
{
    if (m_att)
        throw FbError(QStringLiteral("The database is already connected to \"%1\"").arg(m_path));
    IProvider *prov = FbEngine::provider();
    const QByteArray file = QFile::encodeName(path);
    try {
        m_att = FbEngine::call([&](ThrowStatusWrapper *st) {
            Dpb dpb(st);
            fillCommon(st, dpb.b, user, password, charset);
            dpb.b->insertInt(st, isc_dpb_sql_dialect, Dialect);
            // With 0 or a negative size the entry is left out and the engine picks its default.
            if (pageSize > 0)
                dpb.b->insertInt(st, isc_dpb_page_size, pageSize);
            // fillCommon has set the character set of the connection; this entry makes the same
            // one the default of the new database.
            if (!charset.isEmpty())
                dpb.b->insertString(st, isc_dpb_set_db_charset, charset.toUtf8().constData());
            return prov->createDatabase(st, file.constData(), dpb.b->getBufferLength(st), dpb.b->getBuffer(st));
        });
    } catch (const FbError &e) {
        throw FbError(QStringLiteral("Cannot create the database \"%1\".\n\n%2").arg(QDir::toNativeSeparators(path), e.text()),
                      e.codes());
    }
    m_path = path;
    m_charset = charset;
}

void FbDatabase::detach()
{
    if (!m_att)
        return;
    // A client may remove itself while being told; walk a copy.
    const QList<Client *> clients = m_clients;
    // The clients are told while m_att is still set, because ending transactions and freeing
    // statements needs a live attachment.
    for (Client *c : clients)
        c->databaseDetaching();
    // When this throws, m_att stays set, which the destructor relies on to release it.
    FbEngine::call([&](ThrowStatusWrapper *st) { m_att->detach(st); });
    m_att = nullptr; // detach releases the interface on success
    m_path.clear();
}

QStringList FbDatabase::connectedPaths()
{
    QMutexLocker lock(&g_allMutex);
    QStringList paths;
    // Paths come back as they were given to attach or create, so one file can appear in two
    // spellings.
    for (const FbDatabase *db : g_all)
        if (db->isConnected())
            paths << db->path();
    return paths;
}

IAttachment *FbDatabase::handle() const
{
    if (!m_att)
        throw FbError(QStringLiteral("The database is not connected"));
    return m_att;
}

void FbDatabase::addClient(Client *c)
{
    // A client is listed once however often it registers, so it is told of a detach once.
    if (!m_clients.contains(c))
        m_clients.append(c);
}

void FbDatabase::removeClient(Client *c)
{
    m_clients.removeAll(c);
}
