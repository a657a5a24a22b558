#pragma once
#include <QList>
#include <QPair>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>

// An ordered list of key=text entries whose look-ups ignore the case of the key and give
// the empty text for an absent key. Reads are safe from any thread while the GUI thread
// replaces values.
class TextList
{
public:
    QString value(const QString &key) const;
    bool contains(const QString &key) const;
    // Replaces the text of an existing key; an absent key is not added.
    void setValue(const QString &key, const QString &text);
    void add(const QString &key, const QString &text);
    void clear();
    int count() const;
    QStringList keys() const;
    QPair<QString, QString> at(int i) const;
    void setAt(int i, const QString &text);

private:
    int indexOf(const QString &key) const;

    mutable QReadWriteLock m_lock;
    QList<QPair<QString, QString>> m_entries;
};
