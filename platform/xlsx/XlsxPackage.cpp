/*
 * Keeps an archive in memory in two forms: the bytes as first read, and a table of unpacked parts.
 * Edits touch the table alone. To build the output, the first bytes are opened again with libzip,
 * the original names gone from the table are deleted and the parts marked as changed are put in.
 * Failures come out as Error. Code that opens a buffer must close or discard the archive and then
 * free the source too.
 */
#include "XlsxPackage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <zip.h>

namespace xlsx {

namespace {

QString zipMessage(zip_error_t *err)
{
    // The text may belong to the error object, so it is copied into a QString before the caller
    // runs zip_error_fini.
    return QString::fromUtf8(zip_error_strerror(err));
}

// Opens an archive over a copy of `bytes` kept in `source` (which outlives the archive).
zip_t *openBuffer(const QByteArray &bytes, zip_source_t *&source, int flags)
{
    zip_error_t err;
    zip_error_init(&err);
    void *copy = nullptr;
    if (!bytes.isEmpty()) {
        copy = malloc(size_t(bytes.size()));
        memcpy(copy, bytes.constData(), size_t(bytes.size()));
    }
    // With the free flag at 1, libzip owns the copy and frees it with the source. Empty input
    // passes a null buffer of length 0 and nothing to free.
    source = zip_source_buffer_create(copy, zip_uint64_t(bytes.size()), copy ? 1 : 0, &err);
    if (!source) {
        free(copy);
        const QString m = zipMessage(&err);
        zip_error_fini(&err);
        throw Error(m);
    }
    // Opening hands one reference to the archive, which drops it on close or discard. This second
    // one keeps the source alive so that toBytes can read the result after zip_close.
    zip_source_keep(source);
    zip_t *za = zip_open_from_source(source, flags, &err);
    if (!za) {
        const QString m = zipMessage(&err);
        zip_error_fini(&err);
        zip_source_free(source);
        throw Error(m);
    }
    zip_error_fini(&err);
    return za;
}

QByteArray readSource(zip_source_t *source)
{
    QByteArray out;
    if (zip_source_open(source) < 0)
        throw Error(QStringLiteral("Could not read the written archive"));
    char buf[65536];
    zip_int64_t n;
    while ((n = zip_source_read(source, buf, sizeof buf)) > 0)
        out.append(buf, qsizetype(n));
    // Closed before the error test, so a failed read (n below 0) leaves the source closed as well.
    zip_source_close(source);
    if (n < 0)
        throw Error(QStringLiteral("Could not read the written archive"));
    return out;
}

} // namespace

Package Package::open(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open the file %1: %2").arg(path, f.errorString()));
    Package p;
    p.m_original = f.readAll();
    zip_source_t *source = nullptr;
    zip_t *za = nullptr;
    try {
        za = openBuffer(p.m_original, source, ZIP_RDONLY | ZIP_CHECKCONS);
    } catch (const Error &e) {
        throw Error(QStringLiteral("The file %1 is not a workbook: %2").arg(path, e.message()));
    }
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
        zip_stat_t st;
        zip_file_t *zf = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!zf || zip_stat_index(za, zip_uint64_t(i), 0, &st) < 0) {
            if (zf)
                zip_fclose(zf);
            zip_discard(za);
            zip_source_free(source);
            throw Error(QStringLiteral("The file %1 is damaged (part %2)").arg(path, name));
        }
        QByteArray data;
        data.resize(qsizetype(st.size));
        // st.size is the unpacked size. An empty part skips the read and gives 0, which passes the
        // check below; a short read or -1 does not match and counts as damage.
        const zip_int64_t got = st.size ? zip_fread(zf, data.data(), st.size) : 0;
        zip_fclose(zf);
        if (got != zip_int64_t(st.size)) {
            zip_discard(za);
            zip_source_free(source);
            throw Error(QStringLiteral("The file %1 is damaged (part %2)").arg(path, name));
        }
        p.m_originalNames << name;
        p.m_order << name;
        p.m_parts.insert(name, data);
    }
    zip_discard(za);
    zip_source_free(source);
    return p;
}

bool Package::contains(const QString &name) const { return m_parts.contains(name); }

// An absent part and an empty one both give an empty array; contains() tells them apart.
QByteArray Package::read(const QString &name) const { return m_parts.value(name); }

void Package::write(const QString &name, const QByteArray &data)
{
    if (!m_parts.contains(name))
        m_order << name;
    // Marked as changed even when the data equals the old content, so the part is compressed anew
    // on saving.
    m_parts.insert(name, data);
    m_changed.insert(name);
}

void Package::remove(const QString &name)
{
    m_parts.remove(name);
    // The mark must go too, since toBytes looks up the content of the names it finds marked.
    m_changed.remove(name);
    m_order.removeAll(name);
}

QStringList Package::names() const { return m_order; }

// Starts from m_original each time and leaves the object as it was, so a second call applies the
// same set of changes again.
QByteArray Package::toBytes() const
{
    zip_source_t *source = nullptr;
    zip_t *za = openBuffer(m_original, source, m_original.isEmpty() ? ZIP_CREATE | ZIP_TRUNCATE : 0);
    auto fail = [&](const QString &what) {
        // The message belongs to the archive and has to be copied before zip_discard frees it.
        const QString m = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        zip_source_free(source);
        throw Error(what + QStringLiteral(": ") + m);
    };
    for (const QString &name : m_originalNames) {
        if (!m_parts.contains(name)) {
            const zip_int64_t i = zip_name_locate(za, name.toUtf8().constData(), 0);
            if (i >= 0 && zip_delete(za, zip_uint64_t(i)) < 0)
                fail(QStringLiteral("Could not remove ") + name);
        }
    }
    for (const QString &name : m_order) {
        if (!m_changed.contains(name))
            continue;
        const QByteArray &data = m_parts[name];
        // malloc(0) may return null, so an empty part still gets one byte, while the length passed
        // on stays 0.
        void *copy = malloc(size_t(qMax<qsizetype>(data.size(), 1)));
        memcpy(copy, data.constData(), size_t(data.size()));
        zip_source_t *s = zip_source_buffer(za, copy, zip_uint64_t(data.size()), 1);
        if (!s) {
            free(copy);
            fail(QStringLiteral("Could not write ") + name);
        }
        // On success the archive takes over the source and its buffer; on failure both are still
        // ours to free.
        if (zip_file_add(za, name.toUtf8().constData(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(s);
            fail(QStringLiteral("Could not write ") + name);
        }
    }
    // The deletions and additions above are only noted until this call writes them into the
    // source. When it fails the archive stays open, so fail() can still read its message and
    // discard it.
    if (zip_close(za) < 0)
        fail(QStringLiteral("Could not write the archive"));
    QByteArray out;
    try {
        out = readSource(source);
    } catch (...) {
        zip_source_free(source);
        throw;
    }
    zip_source_free(source);
    return out;
}

void Package::save(const QString &path) const
{
    const QByteArray bytes = toBytes();
    QSaveFile f(path);
    // Without a successful commit() QSaveFile drops its temporary file, and an existing file at
    // the path stays as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Error(QStringLiteral("Cannot write the file %1: %2").arg(path, f.errorString()));
}

} // namespace xlsx
