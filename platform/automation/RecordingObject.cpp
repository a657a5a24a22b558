/*
 * Provides a fake automation object that writes each call as a line of text into a shared log and
 * then answers it. An answer is a prepared value if the log has one, otherwise a new recording
 * object whose label tells how it was reached. installRecording() registers such an object under a
 * program identifier, so code using createObject() runs against it unchanged, and the returned log
 * is used to prepare answers or failures and to read the lines.
 */
#include "RecordingObject.h"

namespace automation {

QString formatValue(const QVariant &v)
{
    const QString type = typeName(v);
    if (!v.isValid())
        return type;
    if (v.metaType() == QMetaType::fromType<Object>()) {
        // An empty handle or an object of another class has no label and is written as "?".
        auto *r = dynamic_cast<RecordingObject *>(v.value<Object>().dispatch());
        return type + QLatin1Char(' ') + (r ? r->label() : QStringLiteral("?"));
    }
    QString text;
    switch (v.metaType().id()) {
    case QMetaType::QString: text = QLatin1Char('"') + v.toString() + QLatin1Char('"'); break;
    case QMetaType::Bool: text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false"); break;
    // Eight digits keep float noise out of the log: 0.1f is written as 0.1.
    case QMetaType::Float: text = QString::number(v.toFloat(), 'g', 8); break;
    case QMetaType::SChar:
    case QMetaType::UChar: text = QString::number(v.toInt()); break;
    default: text = v.toString(); break;
    }
    return type + QLatin1Char(' ') + text;
}

QString formatArgs(const Args &args)
{
    QStringList parts;
    // An integer 1 followed by a true value named ReadOnly gives: Integer 1, ReadOnly: Boolean
    // true.
    for (const Arg &a : args)
        parts << (a.name.isEmpty() ? formatValue(a.value) : a.name + QStringLiteral(": ") + formatValue(a.value));
    return parts.join(QStringLiteral(", "));
}

RecordingObject::RecordingObject(std::shared_ptr<RecordingLog> log, QString label)
    : m_log(std::move(log)), m_label(std::move(label))
{
}

QVariant RecordingObject::invoke(CallKind kind, const QString &member, const Args &args)
{
    Args index = args;
    QVariant value;
    // For a put the last argument is the new value; it is taken off so that only real index
    // arguments appear in the parentheses.
    if (kind == CallKind::Put && !index.isEmpty())
        value = index.takeLast().value;
    QString line = m_label + QLatin1Char('.') + member;
    // Methods show parentheses even without arguments, which tells "call app.Quit()" from "get
    // app.Name".
    if (!index.isEmpty() || kind == CallKind::Method)
        line += QLatin1Char('(') + formatArgs(index) + QLatin1Char(')');
    switch (kind) {
    case CallKind::Get: line.prepend(QStringLiteral("get ")); break;
    case CallKind::Put: line = QStringLiteral("put ") + line + QStringLiteral(" = ") + formatValue(value); break;
    case CallKind::Method: line.prepend(QStringLiteral("call ")); break;
    }
    // Logged before the failure test, so the failing call is in the log too.
    m_log->lines << line;
    // The count runs over all objects sharing this log. The test is for equality, so only the call
    // that reaches failAt throws and later ones go through.
    if (++m_log->calls == m_log->failAt) {
        if (m_log->failAsAutomation)
            throw Error(m_log->failHresult, m_log->failMessage);
        throw std::runtime_error(m_log->failMessage.toStdString());
    }
    if (kind == CallKind::Put)
        return {};

    // The key leaves out the arguments, so one prepared answer serves every index of a member.
    const QString key = m_label + QLatin1Char('.') + member;
    const auto answer = m_log->answers.constFind(key);
    if (answer != m_log->answers.constEnd())
        return *answer;
    QString childLabel;
    if (kind == CallKind::Method) {
        // A prepared label is used as it stands, unless it contains "#", which is replaced by the
        // next result number: "book#" becomes "book3" when the counter was 2. Without a label the
        // key gets "#" and that number, so repeated calls stay distinct.
        childLabel = m_log->resultLabels.value(key);
        if (childLabel.isEmpty())
            childLabel = key + QLatin1Char('#') + QString::number(++m_log->resultCounter);
        else if (childLabel.contains(QLatin1Char('#')))
            childLabel.replace(QLatin1Char('#'), QString::number(++m_log->resultCounter));
    } else {
        // A property gets the same label each time it is read, with its index values but without
        // their type names: cell 1, 2 of a sheet becomes "sheet.Cells(1,2)".
        childLabel = key;
        if (!index.isEmpty()) {
            QStringList values;
            for (const Arg &a : index)
                values << (a.value.metaType().id() == QMetaType::QString ? a.value.toString()
                                                                          : formatValue(a.value).section(QLatin1Char(' '), 1));
            childLabel += QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
        }
    }
    // The child shares the log, so calls along a whole chain appear in one sequence and one count.
    return QVariant::fromValue(Object(std::make_shared<RecordingObject>(m_log, childLabel)));
}

std::shared_ptr<RecordingLog> installRecording(const QString &progId, const QString &label, bool refuseStart,
                                               qint32 startHresult)
{
    auto log = std::make_shared<RecordingLog>();
    // The factory holds the log by shared pointer, so each application object created later writes
    // to the log returned here. With refuseStart the error comes out of createObject() and no line
    // is logged.
    registerClass(progId, [log, label, refuseStart, startHresult]() {
        if (refuseStart)
            throw Error(startHresult, QStringLiteral("The application could not be started"));
        return Object(std::make_shared<RecordingObject>(log, label));
    });
    return log;
}

} // namespace automation
