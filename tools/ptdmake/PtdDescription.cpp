/*
 * Turns the line-based text description of a test into a VariantSpec. Each line is either
 * "keyword: value" or an indented continuation of a value above it, and the parser keeps a current
 * level, variant, section and material that later lines refer to. A task is gathered piece by
 * piece and converted only when the next structural keyword or the end of the text closes it, so
 * it is stored under the variant it was written in. Problems are thrown as PtdError with a line
 * number, and a test without an id gets one computed from its name.
 */
#include "PtdDescription.h"

#include "PtdError.h"
#include "PtdReference.h"
#include "RtfText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

namespace {

// Namespace of the test id made from the test's name when the description gives none.
const QUuid kTestNamespace(QStringLiteral("{0f5a8e3c-7d21-4b6a-a9c4-51e2d07b8f16}"));

// A value keeps the line it began on because a task's "@file" is read only when the task is
// finished, and a read error must still point at that line.
struct Value
{
    QString text;
    int line = 0;
};

// A task while its lines are read.
struct PendingTask
{
    int line = 0;
    int num = 0;
    // Index into m_spec.materials, or -1 for a task without material.
    int material = -1;
    QString sectionId;
    // Keyed by the lower-case keyword. setId also puts the task's own id here, under "id", since
    // no PtdTask exists yet.
    QMap<QString, Value> fields; // question, a, b, c, d, e, ending, key
};

// Holds the state of one parse; the state is never reset, so each description needs a new Parser.
class Parser
{
public:
    // Relative file names are resolved against the base folder; an empty one means the current
    // directory.
    Parser(const QString &baseDir) : m_baseDir(baseDir.isEmpty() ? QDir::currentPath() : baseDir) {}
    VariantSpec parse(const QString &text);

private:
    // Kinds of object an "id" line can apply to; None means that no object can take one at this
    // point.
    enum class Object { None, Test, Group, Variant, Material, Task };

    // Reports the line being read. Checks that run after their line has passed throw PtdError with
    // a saved line instead.
    [[noreturn]] void fail(const QString &message) const { throw PtdError(m_line, message); }
    void statement(const QString &keyword, const QString &value);
    void continuation(const QString &text);
    void finishTask();
    void setId(const QString &value);
    void checkVariantHasTasks();
    QString sectionFrom(const QString &value) const;
    QString levelFrom(const QString &value) const;
    QByteArray fragment(const Value &value) const;
    QByteArray readFile(const QString &name, int line) const;

    QString m_baseDir;
    int m_line = 0;
    bool m_haveTest = false;
    int m_testLine = 0;
    bool m_haveCreated = false, m_haveOpened = false;
    VariantSpec m_spec;
    Object m_last = Object::None;
    QSet<Object> m_idGiven;           // of the objects opened last, per kind
    // Where the latest variant and level began. That one is empty is noticed only at the next one
    // or at the end, when m_line has moved on.
    int m_variantLine = 0, m_groupLine = 0;
    QString m_section;
    int m_material = -1;
    // Set from a "task" line until finishTask stores the task.
    std::optional<PendingTask> m_task;
    // Points into m_task->fields, so it must be cleared before the task is reset. Null means an
    // indented line is an error.
    Value *m_continued = nullptr;      // the value an indented line continues
    QHash<QString, int> m_nextNum;     // "group/variant/section" -> last number given
    QHash<Object, QSet<QString>> m_ids;
    // Holds only materials that were given an id, in guidText form; "material: =ID" finds them
    // here.
    QHash<QString, int> m_materialById;
};

bool isGuid(const QString &s)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\{?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}?$"));
    return re.match(s).hasMatch();
}

// Brings an id to one form, upper case without braces, so that two spellings of the same id
// compare equal.
QString guidText(const QString &s)
{
    QString t = s.trimmed().toUpper();
    t.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    return t;
}

VariantSpec Parser::parse(const QString &text)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = normalised.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        m_line = i + 1;
        QString line = lines[i];
        // A byte order mark would otherwise become part of the first keyword, and "test" would not
        // be recognised.
        if (m_line == 1 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        // Blank lines and # lines are skipped before the indent test, so they neither end a
        // continued value nor add to it, even when a # line is indented.
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (line.at(0).isSpace()) {
            continuation(trimmed);
            continue;
        }
        // Only the first colon separates, so "question: Meet at 10:30" keeps "Meet at 10:30" as
        // its value. A colon in the first column leaves no keyword and is refused.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            fail(QStringLiteral("expected \"keyword: value\""));
        statement(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    m_line = lines.size();
    if (!m_haveTest)
        throw PtdError(1, QStringLiteral("the description is empty: it must start with \"test: NAME\""));
    // The last task has no keyword after it to close it. This has to come before the check below,
    // which would otherwise miss that task and call its variant empty.
    finishTask();
    checkVariantHasTasks();
    if (m_spec.groups.isEmpty())
        throw PtdError(m_testLine, QStringLiteral("the test has no level"));
    // Only the last level is left to check; each earlier one was checked when the next "level"
    // line came.
    if (m_spec.groups.last().variants.isEmpty())
        throw PtdError(m_groupLine, QStringLiteral("the level has no variant"));
    return m_spec;
}

// Handles one keyword line. Keywords that change the place (level, variant, section, material,
// task) call finishTask first, because it stores the task through groups.last() and
// variants.last(), which must still be the ones the task belongs to.
void Parser::statement(const QString &keyword, const QString &value)
{
    m_continued = nullptr;
    if (!m_haveTest && keyword != QLatin1String("test"))
        fail(QStringLiteral("the description must start with \"test: NAME\""));

    if (keyword == QLatin1String("test")) {
        if (m_haveTest)
            fail(QStringLiteral("only one test per description"));
        if (value.isEmpty())
            fail(QStringLiteral("the test needs a name"));
        m_haveTest = true;
        m_testLine = m_line;
        m_spec.testName = value;
        m_last = Object::Test;
    } else if (keyword == QLatin1String("id")) {
        setId(value);
    } else if (keyword == QLatin1String("created")) {
        if (m_haveCreated)
            fail(QStringLiteral("\"created\" is given twice"));
        const QStringList formats = {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
                                     QStringLiteral("yyyy-MM-dd")};
        // Tried from the most to the least detailed, since each format has to match the whole
        // value. A value with only a day fails the first two and gets midnight from the third.
        for (const QString &f : formats) {
            m_spec.created = QDateTime::fromString(value, f);
            if (m_spec.created.isValid())
                break;
        }
        if (!m_spec.created.isValid())
            fail(QStringLiteral("\"%1\" is no date (yyyy-mm-dd hh:mm:ss)").arg(value));
        m_haveCreated = true;
    } else if (keyword == QLatin1String("opened")) {
        if (m_haveOpened)
            fail(QStringLiteral("\"opened\" is given twice"));
        const QString v = value.toUpper();
        if (v != QLatin1String("T") && v != QLatin1String("F"))
            fail(QStringLiteral("\"opened\" is T or F, not \"%1\"").arg(value));
        m_spec.opened = v;
        m_haveOpened = true;
    } else if (keyword == QLatin1String("level")) {
        finishTask();
        checkVariantHasTasks();
        if (!m_spec.groups.isEmpty() && m_spec.groups.last().variants.isEmpty())
            throw PtdError(m_groupLine, QStringLiteral("the level has no variant"));
        PtdVariantGroup group;
        group.levelId = levelFrom(value);
        m_spec.groups.append(group);
        m_groupLine = m_line;
        m_last = Object::Group;
        // A new level may take an id of its own; m_ids still remembers the earlier ones, so a
        // repeated id is refused.
        m_idGiven.remove(Object::Group);
    } else if (keyword == QLatin1String("variant")) {
        finishTask();
        checkVariantHasTasks();
        if (m_spec.groups.isEmpty())
            fail(QStringLiteral("a variant needs a level first (\"level: CODE\")"));
        if (value.isEmpty())
            fail(QStringLiteral("the variant needs a code"));
        PtdVariant variant;
        variant.code = value;
        m_spec.groups.last().variants.append(variant);
        m_variantLine = m_line;
        // Section and material do not carry over to the next variant. The materials stay in m_spec
        // and can be taken up again by their id.
        m_section.clear();
        m_material = -1;
        m_last = Object::Variant;
        m_idGiven.remove(Object::Variant);
    } else if (keyword == QLatin1String("section")) {
        finishTask();
        m_section = sectionFrom(value);
        m_material = -1;
        m_last = Object::None; // an "id" line here would otherwise land on the variant
    } else if (keyword == QLatin1String("material")) {
        finishTask();
        if (value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
            m_material = -1;
            // With no object current, an "id" line after "none" is refused instead of changing the
            // id of an earlier object.
            m_last = Object::None;
            return;
        }
        // "=ID" reuses a material already in the list, so tasks of several sections or variants
        // can share one entry. m_last becomes None because that material already has its id.
        if (value.startsWith(QLatin1Char('='))) {
            const QString id = value.mid(1).trimmed();
            if (!isGuid(id) || !m_materialById.contains(guidText(id)))
                fail(QStringLiteral("no earlier material has the id \"%1\"").arg(id));
            m_material = m_materialById.value(guidText(id));
            m_last = Object::None;
            return;
        }
        // The first white space parts the kind from the content: "sound @talk.mp3" gives "sound"
        // and "@talk.mp3".
        const int space = value.indexOf(QRegularExpression(QStringLiteral("\\s")));
        const QString kind = (space < 0 ? value : value.left(space)).toLower();
        const QString source = space < 0 ? QString() : value.mid(space + 1).trimmed();
        if (kind != QLatin1String("text") && kind != QLatin1String("sound"))
            fail(QStringLiteral("a material is \"text\" or \"sound\", not \"%1\"").arg(kind));
        if (source.isEmpty())
            fail(QStringLiteral("the material needs its content"));
        PtdMaterial material;
        material.contentType = kind;
        if (kind == QLatin1String("sound")) {
            if (!source.startsWith(QLatin1Char('@')))
                fail(QStringLiteral("a sound material needs a file (\"@name.mp3\")"));
            material.content = readFile(source.mid(1).trimmed(), m_line);
        } else {
            // A text material may be plain text, RTF or "@file", and is converted at once, unlike
            // the fields of a task.
            material.content = fragment({source, m_line});
        }
        m_spec.materials.append(material);
        m_material = int(m_spec.materials.size()) - 1;
        m_last = Object::Material;
        m_idGiven.remove(Object::Material);
    } else if (keyword == QLatin1String("task")) {
        finishTask();
        if (m_spec.groups.isEmpty() || m_spec.groups.last().variants.isEmpty())
            fail(QStringLiteral("a task needs a variant first (\"variant: CODE\")"));
        if (m_section.isEmpty())
            fail(QStringLiteral("a task needs a section first (\"section: listening\")"));
        // Numbering runs separately for each section of each variant. The key uses the section's
        // id, so "1" and "listening" count together.
        const QString counter = QStringLiteral("%1/%2/%3")
                                    .arg(m_spec.groups.size())
                                    .arg(m_spec.groups.last().variants.size())
                                    .arg(m_section);
        PendingTask task;
        task.line = m_line;
        if (value.isEmpty()) {
            // The number after the last one given here, with 0 as the start. Lines "task:", "task:
            // 5", "task:" give 1, 5 and 6.
            task.num = m_nextNum.value(counter) + 1;
        } else {
            bool ok = false;
            task.num = value.toInt(&ok);
            if (!ok)
                fail(QStringLiteral("a task number is a whole number, not \"%1\"").arg(value));
        }
        m_nextNum[counter] = task.num;
        // Section and material are copied now, as the task must keep those in force at its own
        // line.
        task.sectionId = m_section;
        task.material = m_material;
        m_task = task;
        m_last = Object::Task;
        m_idGiven.remove(Object::Task);
    } else if (keyword == QLatin1String("question") || keyword == QLatin1String("a") ||
               keyword == QLatin1String("b") || keyword == QLatin1String("c") ||
               keyword == QLatin1String("d") || keyword == QLatin1String("e") ||
               keyword == QLatin1String("ending") || keyword == QLatin1String("key")) {
        if (!m_task)
            fail(QStringLiteral("\"%1\" belongs to a task (\"task:\" first)").arg(keyword));
        if (m_task->fields.contains(keyword))
            fail(QStringLiteral("the task has \"%1\" twice").arg(keyword));
        if (keyword == QLatin1String("key") && value.isEmpty())
            fail(QStringLiteral("the key answer is empty"));
        // Only the key must not be empty; an empty question or option is kept as given. The key is
        // also the one field that cannot be continued on an indented line.
        m_task->fields.insert(keyword, {value, m_line});
        if (keyword != QLatin1String("key"))
            m_continued = &m_task->fields[keyword];
    } else {
        fail(QStringLiteral("unknown keyword \"%1\"").arg(keyword));
    }
}

// Adds the line after a line break, without its indent: "question: One" followed by an indented
// "two" becomes "One\ntwo".
void Parser::continuation(const QString &text)
{
    if (!m_continued)
        fail(QStringLiteral("an indented line continues a question or option, and there is none above"));
    // fragment() judges a value by its first characters, so an added line would become part of the
    // file name or of the RTF source.
    if (m_continued->text.startsWith(QLatin1Char('@')) || m_continued->text.startsWith(QLatin1String("{\\rtf")))
        fail(QStringLiteral("only a plain text can be continued on the next line"));
    m_continued->text += QLatin1Char('\n') + text;
}

// Gives the id to the object opened last, which need not be on the line directly above: after
// "question" it still goes to the task.
void Parser::setId(const QString &value)
{
    if (m_last == Object::None)
        fail(QStringLiteral("\"id\" needs an object above it"));
    if (!isGuid(value))
        fail(QStringLiteral("\"%1\" is no id (a GUID text)").arg(value));
    if (m_idGiven.contains(m_last))
        fail(QStringLiteral("the id is given twice"));
    const QString id = guidText(value);
    // Ids must be unique within a kind only; a level and a task may have the same one.
    if (m_ids[m_last].contains(id))
        fail(QStringLiteral("the id %1 is used twice").arg(id));
    m_ids[m_last].insert(id);
    m_idGiven.insert(m_last);
    switch (m_last) {
    case Object::Test: m_spec.testId = id; break;
    case Object::Group: m_spec.groups.last().id = id; break;
    case Object::Variant: m_spec.groups.last().variants.last().id = id; break;
    case Object::Material:
        m_spec.materials.last().id = id;
        m_materialById.insert(id, int(m_spec.materials.size()) - 1);
        break;
    // m_task is set here, since each keyword that finishes a task also moves m_last on.
    case Object::Task: m_task->fields.insert(QStringLiteral("id"), {id, m_line}); break;
    case Object::None: break;
    }
}

// Checks the gathered task, converts its fields and appends it to the spec. Does nothing when no
// task is open, so callers need not ask first.
void Parser::finishTask()
{
    m_continued = nullptr;
    if (!m_task)
        return;
    const PendingTask pending = *m_task;
    m_task.reset();
    // Reported at the "task" line, as m_line is already at the keyword that closed the task.
    if (!pending.fields.contains(QStringLiteral("question")))
        throw PtdError(pending.line, QStringLiteral("the task has no question"));
    if (!pending.fields.contains(QStringLiteral("key")))
        throw PtdError(pending.line, QStringLiteral("the task has no key answer"));
    PtdTask task;
    task.id = pending.fields.value(QStringLiteral("id")).text;
    task.num = pending.num;
    task.sectionId = pending.sectionId;
    task.material = pending.material;
    task.keyAnswer = pending.fields.value(QStringLiteral("key")).text;
    // An option that was not given yields a null array, while one given without text yields an
    // empty array that is not null, so the two can be told apart.
    auto field = [&](const char *name) {
        const auto it = pending.fields.constFind(QLatin1String(name));
        return it == pending.fields.constEnd() ? QByteArray() : fragment(*it);
    };
    task.question = field("question");
    task.answerA = field("a");
    task.answerB = field("b");
    task.answerC = field("c");
    task.answerD = field("d");
    task.answerE = field("e");
    task.questionEnding = field("ending");
    m_spec.tasks.append(task);
    // The variant refers to its tasks by index into m_spec.tasks: the third task of the
    // description is entered as 2.
    m_spec.groups.last().variants.last().tasks.append(int(m_spec.tasks.size()) - 1);
}

// Call only after finishTask, since an open task is not yet in the variant's list. A level without
// variants passes here and is caught by its own check.
void Parser::checkVariantHasTasks()
{
    if (m_spec.groups.isEmpty() || m_spec.groups.last().variants.isEmpty())
        return;
    if (m_spec.groups.last().variants.last().tasks.isEmpty())
        throw PtdError(m_variantLine, QStringLiteral("the variant has no task"));
}

// Takes a number or a name in any case: "Reading" becomes 3, whose id PtdReference supplies. A
// GUID is taken as written, without looking it up.
QString Parser::sectionFrom(const QString &value) const
{
    static const QHash<QString, int> names = {
        {QStringLiteral("1"), 1}, {QStringLiteral("listening"), 1},
        {QStringLiteral("2"), 2}, {QStringLiteral("grammar"), 2},
        {QStringLiteral("3"), 3}, {QStringLiteral("reading"), 3}};
    const auto it = names.constFind(value.toLower());
    if (it != names.constEnd()) {
        const QString id = PtdReference::sectionId(*it);
        if (id.isEmpty())
            fail(QStringLiteral("the program database has no section %1").arg(*it));
        return id;
    }
    if (isGuid(value))
        return guidText(value);
    fail(QStringLiteral("unknown section \"%1\" (1, 2, 3, listening, grammar, reading or an id)").arg(value));
}

// A GUID is accepted without looking it up; anything else must be a level code known to
// PtdReference.
QString Parser::levelFrom(const QString &value) const
{
    if (isGuid(value))
        return guidText(value);
    const QString id = PtdReference::levelId(value);
    if (id.isEmpty())
        fail(QStringLiteral("unknown level \"%1\" (%2 or an id)")
                 .arg(value, PtdReference::levelCodes().join(QStringLiteral(", "))));
    return id;
}

// Yields the RTF for a value in one of three forms: RTF source is passed through, "@name" is
// replaced by the file's content, and other text is converted.
QByteArray Parser::fragment(const Value &value) const
{
    if (value.text.isEmpty())
        return QByteArray("");
    if (value.text.startsWith(QLatin1String("{\\rtf")))
        return value.text.toUtf8();
    if (value.text.startsWith(QLatin1Char('@'))) {
        const QString name = value.text.mid(1).trimmed();
        const QByteArray bytes = readFile(name, value.line);
        if (name.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive))
            return bytes;
        // A file not named .rtf is read as UTF-8 text. Its byte order mark and closing line breaks
        // are dropped, so that they do not show up in the converted text.
        QString plain = QString::fromUtf8(bytes);
        if (plain.startsWith(QChar(0xFEFF)))
            plain.remove(0, 1);
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        while (plain.endsWith(QLatin1Char('\n')))
            plain.chop(1);
        return plainTextToRtf(plain);
    }
    return plainTextToRtf(value.text);
}

// Returns the raw bytes of the file. The line is passed in because fields of a task are read later
// than the line that names the file.
QByteArray Parser::readFile(const QString &name, int line) const
{
    if (name.isEmpty())
        throw PtdError(line, QStringLiteral("\"@\" needs a file name"));
    const QString path = QFileInfo(name).isAbsolute() ? name : QDir(m_baseDir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw PtdError(line, QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return f.readAll();
}

} // namespace

VariantSpec parseDescription(const QString &text, const QString &baseDir)
{
    Parser parser(baseDir);
    VariantSpec spec = parser.parse(text);
    // The id is computed from the name, so the same name gives the same id on every run, and
    // renaming the test changes it. The text has the same form as guidText: upper case, no braces.
    if (spec.testId.isEmpty())
        spec.testId = QUuid::createUuidV5(kTestNamespace, spec.testName).toString(QUuid::WithoutBraces).toUpper();
    return spec;
}
