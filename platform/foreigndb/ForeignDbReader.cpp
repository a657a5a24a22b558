#include "ForeignDbReader.h"

#include "DatabaseFileCheck.h"
#include "ForeignDbError.h"
#include "MonotonicClock.h"
#include "PrivateCopy.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QtEndian>
#include <stdexcept>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

using RowStream::FrameView;
using RowStream::Kind;
using K = ForeignDbError::Kind;

namespace {

QString g_helperPath;

// Rows asked for at a time; more are asked for when half of them have arrived, so the reader
// reads ahead while the caller works on the rows it has.
constexpr qint64 RowBatch = 32;

} // namespace

ForeignDbReader::ForeignDbReader() = default;

ForeignDbReader::~ForeignDbReader()
{
    close();
}

void ForeignDbReader::setHelperPath(const QString &path)
{
    g_helperPath = path;
}

QString ForeignDbReader::helperPath()
{
    if (!g_helperPath.isEmpty())
        return g_helperPath;
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QDir::currentPath();
    return dir + QStringLiteral("/ostrel-dbread");
}

bool ForeignDbReader::isOpen() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

void ForeignDbReader::open(const QString &fileName, const QString &password)
{
    open(fileName, password, {});
}

void ForeignDbReader::open(const QString &fileName, const QString &password, const std::function<void()> &whileAttaching)
{
    close();
    m_fileName = fileName;
    m_copy = std::make_unique<PrivateCopy>(fileName);

    // The reader's engine keeps its lock files in the private folder: a reader that has to be
    // killed leaves nothing behind that another attachment (ours included) could trip over.
    const QString lockDir = m_copy->folder() + QStringLiteral("/lock");
    QDir().mkdir(lockDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD_LOCK"), lockDir);
    env.insert(QStringLiteral("FIREBIRD_TMP"), m_copy->folder());

    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(env);
    // The reader goes with the program: killed with it, it would otherwise go on using the copy
    // in a folder that the next start takes for a leftover (or hang there in a damaged file for
    // ever). The signal follows the thread that starts the reader, here the GUI thread.
    const pid_t parent = ::getpid();
    m_process->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(0);
    });
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_buffer.clear();
    m_startedMs = MonotonicMs();
    m_answeredMs = 0;
    // The reader starts (and loads its libraries) while the file is copied.
    m_process->start(helperPath(), QStringList());
    try {
        m_copy->copy();
        // Refused when it names other files; marked read-only before the engine sees it.
        DatabaseFileCheck::checkAndSeal(m_copy->path(), fileName);
    } catch (...) {
        close();
        throw;
    }
    if (!m_process->waitForStarted(answerLimitMs))
        fail(int(K::ReaderFailed), QStringLiteral("The database reader %1 could not be started: %2")
                                       .arg(helperPath(), m_process->errorString()));
    send(Kind::Attach, RowStream::encodeAttach(m_copy->path(), QStringLiteral("SYSDBA"), password));
    if (whileAttaching) {
        try {
            whileAttaching();
        } catch (...) {
            close();
            throw;
        }
    }
    Kind answer;
    try {
        answer = receive().kind;
    } catch (const ForeignDbError &e) {
        if (e.kind() == K::Engine && e.codes().contains(RowStream::NoWriteFence))
            throw ForeignDbError(K::NoFence, e.fileName(), e.text());
        if (e.kind() != K::Engine || !e.codes().contains(RowStream::NamesOtherFiles))
            throw;
        throw ForeignDbError(K::OtherFiles, e.fileName(),
                             QStringLiteral("\"%1\" refers to other files: %2.").arg(QDir::toNativeSeparators(e.fileName()), e.text()));
    }
    if (answer != Kind::Ready)
        fail(int(K::ReaderFailed), QStringLiteral("Unexpected answer from the database reader"));
}

void ForeignDbReader::close() noexcept
{
    m_columns.clear();
    m_fields.clear();
    m_row.clear();
    m_eof = true;
    m_selectOpen = false;
    m_credit = 0;
    if (m_process) {
        // The reader ends at once on Quit, without detaching (which a damaged file can make
        // hang); a reader that does not, is killed.
        if (m_process->state() == QProcess::Running) {
            m_process->write(RowStream::pack(Kind::Quit));
            m_process->waitForBytesWritten(200);
            m_process->closeWriteChannel();
            if (!m_process->waitForFinished(1000)) {
                m_process->kill();
                m_process->waitForFinished(5000);
            }
        } else if (m_process->state() == QProcess::Starting) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        m_process.reset();
    }
    m_copy.reset();
    m_buffer.clear();
}

void ForeignDbReader::fail(int kind, const QString &text, const QVector<long> &codes)
{
    const QString file = m_fileName;
    const QString message = ownName(text);
    // A reader that hangs or broke the stream is not asked to quit: it is ended at once.
    if (K(kind) != K::Engine && m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    close();
    throw ForeignDbError(K(kind), file, message, codes);
}

// The engine names the file it was given, which is our private copy: users know their own.
QString ForeignDbReader::ownName(QString text) const
{
    if (m_copy)
        text.replace(m_copy->path(), QDir::toNativeSeparators(m_fileName));
    return text;
}

void ForeignDbReader::send(Kind kind, const QByteArray &payload)
{
    if (!isOpen())
        throw ForeignDbError(K::ReaderFailed, m_fileName, QStringLiteral("The database file is not open"));
    m_process->write(RowStream::pack(kind, payload));
}

FrameView ForeignDbReader::receive(bool failures)
{
    // The frame handed out last is done with; the buffer keeps its memory for the next ones.
    m_buffer.resize(0);
    // The time the caller spent on its own work since the last answer (storing the rows, say)
    // is not the reader's: only the waiting counts against the total limit.
    if (m_answeredMs > 0)
        m_startedMs += MonotonicMs() - m_answeredMs;
    QDeadlineTimer silence(answerLimitMs);
    for (;;) {
        // What the frame still lacks of what arrived meanwhile (also what the event loop took in
        // while `waiting` ran): the header, then the rest of the frame, no more, so that the
        // buffer holds one frame at a time.
        if (const qint64 available = m_process->bytesAvailable(); available > 0) {
            qint64 wanted = 4 - m_buffer.size();
            if (wanted <= 0) {
                const qint64 length = qFromBigEndian<quint32>(m_buffer.constData());
                wanted = qMax<qint64>(qint64(4) + qMin<qint64>(length, RowStream::MaxFrame) - m_buffer.size(), 0);
            }
            const qsizetype at = m_buffer.size();
            const qint64 take = qMin(available, wanted);
            m_buffer.resize(at + qsizetype(take));
            const qint64 n = m_process->read(m_buffer.data() + at, take);
            m_buffer.resize(at + qsizetype(qMax<qint64>(n, 0)));
            if (at < 4 && m_buffer.size() == 4 && take < available)
                continue; // the header has just come in: the rest of the frame at once
        }
        FrameView f;
        bool complete = false;
        QString text;
        QVector<long> codes;
        try {
            complete = RowStream::peek(m_buffer.constData(), m_buffer.size(), f);
            if (complete && f.kind == Kind::Failure && failures)
                RowStream::decodeFailure(QByteArray::fromRawData(f.payload, f.payloadSize), text, codes);
        } catch (const std::runtime_error &e) {
            fail(int(K::ReaderFailed), QString::fromUtf8(e.what()));
        }
        if (complete && f.kind == Kind::Failure && failures)
            fail(int(K::Engine), text, codes);
        if (complete) {
            m_answeredMs = MonotonicMs();
            return f;
        }
        const qint64 total = totalLimitMs - (MonotonicMs() - m_startedMs);
        if (silence.hasExpired() || total <= 0)
            fail(int(K::TimedOut), QStringLiteral("The database reader gave no answer in time for \"%1\" and was ended")
                                       .arg(QDir::toNativeSeparators(m_fileName)));
        if (m_process->state() == QProcess::NotRunning && m_process->bytesAvailable() == 0) {
            const QString how = m_process->exitStatus() == QProcess::CrashExit
                ? QStringLiteral("crashed")
                : QStringLiteral("ended with code %1").arg(m_process->exitCode());
            fail(int(K::ReaderFailed), QStringLiteral("The database reader %1 while reading \"%2\"")
                                           .arg(how, QDir::toNativeSeparators(m_fileName)));
        }
        if (waiting)
            waiting();
        if (m_process->bytesAvailable() == 0)
            m_process->waitForReadyRead(int(qBound<qint64>(qint64(1), qMin<qint64>(silence.remainingTime(), total), qint64(50))));
    }
}

void ForeignDbReader::askForRows()
{
    send(Kind::Next, RowStream::encodeNext(quint32(RowBatch)));
    m_credit += RowBatch;
}

// The rest of the select before (the rows asked for that are still coming) is read and let go.
void ForeignDbReader::finishSelect()
{
    while (m_selectOpen && m_credit > 0) {
        const FrameView f = receive(false);
        if (f.kind == Kind::Row)
            --m_credit;
        else if (f.kind == Kind::End || f.kind == Kind::Failure)
            m_selectOpen = false;
        else
            fail(int(K::ReaderFailed), QStringLiteral("Unexpected answer from the database reader"));
    }
    m_selectOpen = false;
    m_credit = 0;
}

void ForeignDbReader::execute(const QString &sql, const RowStream::Params &params)
{
    m_columns.clear();
    m_fields.clear();
    m_row.clear();
    m_eof = true;
    finishSelect();
    // The first rows are asked for with the select, without waiting for its columns.
    send(Kind::Query, RowStream::encodeQuery(sql, params));
    askForRows();
    m_selectOpen = true;
    const FrameView f = receive();
    if (f.kind != Kind::Columns)
        fail(int(K::ReaderFailed), QStringLiteral("Unexpected answer from the database reader"));
    try {
        m_columns = RowStream::decodeColumns(QByteArray::fromRawData(f.payload, f.payloadSize));
    } catch (const std::runtime_error &e) {
        fail(int(K::ReaderFailed), QString::fromUtf8(e.what()));
    }
    for (int i = 0; i < m_columns.size(); ++i)
        m_fields.push_back(std::make_unique<FbField>(this, i, m_columns[i]));
    m_eof = false;
    next();
}

bool ForeignDbReader::next()
{
    if (m_eof)
        return false;
    if (m_credit <= RowBatch / 2)
        askForRows();
    const FrameView f = receive();
    if (f.kind == Kind::End) {
        m_selectOpen = false;
        m_credit = 0;
        m_eof = true;
        m_row.clear();
        return false;
    }
    if (f.kind != Kind::Row || m_credit <= 0)
        fail(int(K::ReaderFailed), QStringLiteral("Unexpected answer from the database reader"));
    --m_credit;
    try {
        m_row = RowStream::decodeRow(f.payload, f.payloadSize);
    } catch (const std::runtime_error &e) {
        fail(int(K::ReaderFailed), QString::fromUtf8(e.what()));
    }
    if (m_row.size() != m_columns.size())
        fail(int(K::ReaderFailed), QStringLiteral("The database reader sent a row of the wrong size"));
    return true;
}

FbField &ForeignDbReader::field(int index)
{
    if (index < 0 || index >= int(m_fields.size()))
        throw FbError(QStringLiteral("No field %1 in the file's select").arg(index));
    return *m_fields[size_t(index)];
}

FbField &ForeignDbReader::fieldByName(const QString &name)
{
    for (auto &f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return *f;
    throw FbError(QStringLiteral("No field %1 in the file's select").arg(name));
}

QVariant ForeignDbReader::fieldValue(int index) const
{
    return index >= 0 && index < m_row.size() ? m_row[index] : QVariant();
}

void ForeignDbReader::setFieldValue(int, const QVariant &)
{
    throw FbError(QStringLiteral("The rows of a file from elsewhere are read-only"));
}
