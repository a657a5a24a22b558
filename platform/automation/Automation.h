#pragma once
// A small late-bound automation layer: objects reached by member name, with property get,
// property put and method calls, positional and named arguments, and errors that carry an
// HRESULT. Application objects are created by their programmatic identifier
// (createObject("Excel.Application")); the classes behind the identifiers are registered
// by whoever provides them, and tests may put a fake in place of any of them.
#include <QString>
#include <QVariant>
#include <QList>
#include <functional>
#include <memory>
#include <stdexcept>

namespace automation {

// HRESULTs the layer itself reports.
constexpr qint32 kUnknownName = qint32(0x80020006);   // DISP_E_UNKNOWNNAME
constexpr qint32 kTypeMismatch = qint32(0x80020005);  // DISP_E_TYPEMISMATCH
constexpr qint32 kBadParamCount = qint32(0x8002000E); // DISP_E_BADPARAMCOUNT
constexpr qint32 kBadIndex = qint32(0x8002000B);      // DISP_E_BADINDEX
constexpr qint32 kException = qint32(0x80020009);     // DISP_E_EXCEPTION: the server's own error
constexpr qint32 kClassString = qint32(0x800401F3);   // CO_E_CLASSSTRING: no such class
constexpr qint32 kNoAssociation = qint32(0x80070483); // no program opens the file

// An automation error: the failing call's message and HRESULT.
class Error : public std::runtime_error
{
public:
    Error(qint32 hresult, const QString &message);
    qint32 hresult() const { return m_hresult; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    qint32 m_hresult;
};

enum class CallKind { Get, Put, Method };

class Object;

// One argument: positional when name is empty. Values are QVariants of the automation
// types: int (Integer), bool (Boolean), QString (text), float (Single), double (Double),
// qint8 (signed 8-bit), quint8 (unsigned 8-bit), quint32 (unsigned 32-bit), Object.
struct Arg
{
    QString name;
    QVariant value;
};
using Args = QList<Arg>;

inline Arg named(const QString &name, const QVariant &value) { return Arg{name, value}; }

// What implements an automation object.
class Dispatch
{
public:
    virtual ~Dispatch() = default;
    // Gets a property (with its index arguments), puts one (the value is the last argument)
    // or calls a method. Returns the result (an invalid QVariant for none); throws Error.
    virtual QVariant invoke(CallKind kind, const QString &member, const Args &args) = 0;
};

// A handle to an automation object; "none" when empty. Copies share the object.
class Object
{
public:
    Object() = default;
    explicit Object(std::shared_ptr<Dispatch> d) : m_d(std::move(d)) {}

    bool isNone() const { return !m_d; }
    void clear() { m_d.reset(); }
    Dispatch *dispatch() const { return m_d.get(); }

    QVariant get(const QString &member, const Args &args = {}) const;
    Object getObject(const QString &member, const Args &args = {}) const;
    void put(const QString &member, const QVariant &value, const Args &index = {}) const;
    QVariant call(const QString &member, const Args &args = {}) const;
    Object callObject(const QString &member, const Args &args = {}) const;

    bool operator==(const Object &o) const { return m_d == o.m_d; }

private:
    std::shared_ptr<Dispatch> m_d;
};

// Conversions of returned values; a value of another kind throws std::runtime_error (not an
// automation error: the call itself succeeded).
Object toObject(const QVariant &v);
int toInt(const QVariant &v);
QString toText(const QVariant &v);

// The automation type name of a value ("Integer", "Boolean", "String", "Single", "Double",
// "ShortInt", "Byte", "LongWord", "Object", "Empty").
QString typeName(const QVariant &v);

// Creates the application object of a programmatic identifier. Throws Error (kClassString)
// when no class is registered under it, or whatever the class's factory throws.
Object createObject(const QString &progId);
using Factory = std::function<Object()>;
// Registers (or with an empty factory removes) the class of an identifier.
void registerClass(const QString &progId, Factory factory);

} // namespace automation

Q_DECLARE_METATYPE(automation::Object)
