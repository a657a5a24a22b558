/*
 * Each public method takes the lock for itself, shared for reading and exclusive for changing, and
 * holds it until it returns. The key search behind them takes no lock and relies on its caller's.
 * Results leave as copies, so they stay valid after later changes.
 */
#include "TextList.h"

// Call with the lock held: the lock is not recursive, so locking again under a writer would
// deadlock. With duplicate keys the first entry wins.
int TextList::indexOf(const QString &key) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TextList::value(const QString &key) const
{
    QReadLocker l(&m_lock);
    const int i = indexOf(key);
    return i < 0 ? QString() : m_entries[i].second;
}

bool TextList::contains(const QString &key) const
{
    QReadLocker l(&m_lock);
    return indexOf(key) >= 0;
}

void TextList::setValue(const QString &key, const QString &text)
{
    QWriteLocker l(&m_lock);
    const int i = indexOf(key);
    if (i >= 0)
        m_entries[i].second = text;
}

void TextList::add(const QString &key, const QString &text)
{
    QWriteLocker l(&m_lock);
    m_entries.append({key, text});
}

void TextList::clear()
{
    QWriteLocker l(&m_lock);
    m_entries.clear();
}

int TextList::count() const
{
    QReadLocker l(&m_lock);
    return int(m_entries.size());
}

QStringList TextList::keys() const
{
    QReadLocker l(&m_lock);
    QStringList out;
    for (const auto &e : m_entries)
        out << e.first;
    return out;
}

QPair<QString, QString> TextList::at(int i) const
{
    QReadLocker l(&m_lock);
    // A position outside the list gives a pair of empty texts.
    return m_entries.value(i);
}

void TextList::setAt(int i, const QString &text)
{
    QWriteLocker l(&m_lock);
    if (i >= 0 && i < m_entries.size())
        m_entries[i].second = text;
}
