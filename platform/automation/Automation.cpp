/*
 * Routes calls by member name to whatever Dispatch stands behind an Object handle, converts the
 * returned QVariants, and keeps the table of application classes. Callers start with
 * createObject(), then use the handle's get, put and call methods, which all end in
 * Dispatch::invoke(). The object variants pass the result through toObject(), so chained calls
 * stop at the first value that is not an object.
 */
#include "Automation.h"
#include "SpreadsheetApp.h"

#include <QHash>

namespace automation {

Error::Error(qint32 hresult, const QString &message)
    : std::runtime_error(message.toStdString()), m_hresult(hresult)
{
}

namespace {

QHash<QString, Factory> &classes()
{
    // Built on first use, so registering is possible even during static initialisation.
    static QHash<QString, Factory> c;
    return c;
}

// An empty handle raises a plain runtime_error and not Error, because no automation call took
// place.
Dispatch *target(const std::shared_ptr<Dispatch> &d)
{
    if (!d)
        throw std::runtime_error("The automation object is not assigned");
    return d.get();
}

} // namespace

QVariant Object::get(const QString &member, const Args &args) const
{
    return target(m_d)->invoke(CallKind::Get, member, args);
}

Object Object::getObject(const QString &member, const Args &args) const
{
    return toObject(get(member, args));
}

void Object::put(const QString &member, const QVariant &value, const Args &index) const
{
    // Works on a copy of the index arguments and adds the value last and unnamed, as
    // Dispatch::invoke() expects. Putting 5 with index 1, 2 passes 1, 2, 5.
    Args args = index;
    args.append(Arg{QString(), value});
    target(m_d)->invoke(CallKind::Put, member, args);
}

QVariant Object::call(const QString &member, const Args &args) const
{
    return target(m_d)->invoke(CallKind::Method, member, args);
}

Object Object::callObject(const QString &member, const Args &args) const
{
    return toObject(call(member, args));
}

Object toObject(const QVariant &v)
{
    // The exact type is checked because value() would quietly return an empty handle for other
    // kinds. An empty Object inside the variant passes here and fails at its first call.
    if (v.metaType() != QMetaType::fromType<Object>())
        throw std::runtime_error("The value is not an automation object");
    return v.value<Object>();
}

int toInt(const QVariant &v)
{
    bool ok = false;
    int n = 0;
    switch (v.metaType().id()) {
    // These types always fit into an int, so they need no range check.
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toInt();
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // Compared in 64 bits before the result is used: an unsigned 3000000000 is above INT_MAX
        // and throws instead of turning negative.
        const qint64 x = v.toLongLong();
        ok = x >= INT_MIN && x <= INT_MAX;
        n = int(x);
        break;
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = v.toDouble();
        // The range is tested on the unrounded value; within it, 2.6 becomes 3.
        ok = d >= INT_MIN && d <= INT_MAX;
        n = int(qRound64(d));
        break;
    }
    case QMetaType::QString:
        // Surrounding spaces are accepted, but the rest must be a whole decimal number: " 42 "
        // gives 42, while "4.5" throws.
        n = v.toString().trimmed().toInt(&ok);
        break;
    default:
        break;
    }
    if (!ok)
        throw std::runtime_error("Could not convert the value to an integer");
    return n;
}

QString toText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 reads 0.3.
        return QString::number(v.toDouble(), 'g', 15);
    default:
        break;
    }
    if (v.metaType() == QMetaType::fromType<Object>() || !v.canConvert<QString>())
        throw std::runtime_error("Could not convert the value to text");
    return v.toString();
}

QString typeName(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("Empty");
    if (v.metaType() == QMetaType::fromType<Object>())
        return QStringLiteral("Object");
    switch (v.metaType().id()) {
    case QMetaType::Int: return QStringLiteral("Integer");
    case QMetaType::Bool: return QStringLiteral("Boolean");
    case QMetaType::QString: return QStringLiteral("String");
    case QMetaType::Float: return QStringLiteral("Single");
    case QMetaType::Double: return QStringLiteral("Double");
    case QMetaType::SChar: return QStringLiteral("ShortInt");
    case QMetaType::UChar: return QStringLiteral("Byte");
    case QMetaType::UInt: return QStringLiteral("LongWord");
    default: return QString::fromLatin1(v.typeName());
    }
}

Object createObject(const QString &progId)
{
    // Identifiers are stored and looked up in lower case, so their case does not matter.
    const auto it = classes().constFind(progId.toLower());
    // The spreadsheet application is built in, unless something else is registered for it.
    if (it == classes().constEnd() && progId.compare(QLatin1String("Excel.Application"), Qt::CaseInsensitive) == 0)
        return spreadsheet::createApplication();
    if (it == classes().constEnd() || !*it)
        throw Error(kClassString, QStringLiteral("Invalid class string: ") + progId);
    return (*it)();
}

// A second registration replaces the first. Removing the one for Excel.Application brings the
// built-in spreadsheet back.
void registerClass(const QString &progId, Factory factory)
{
    if (factory)
        classes().insert(progId.toLower(), std::move(factory));
    else
        classes().remove(progId.toLower());
}

} // namespace automation
