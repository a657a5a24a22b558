// The shipped templates (statement, certificate, analysis card) over data as long as the
// database lets it be: every text fits its box, the analysis card shows every task, each
// person's pages are numbered by themselves, and the RTF export keeps every object visible.
// With OSTREL_KEEP_ARTIFACTS naming a folder, the PDF, RTF and .xlsx files are kept there to be
// looked at.
#include "MemoryData.h"
#include "RtfShapes.h"
#include "report/ReportEngine.h"
#include "ReportXlsxCheck.h"
#include "report/ReportExport.h"
#include "support/TestEnv.h"
#include "xlsx/XlsxText.h"
#include "xlsx/XlsxXml.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextOption>
#include <QRegularExpression>
#include <QtTest>

using namespace rtfread;

namespace {

QString templateFile(const QString &name)
{
    return TestEnv::buildDir() + QLatin1Char('/') + name;
}

// The engine gets the address of data, so data has to live until PrepareReport returns. A template
// that does not load ends the whole program through qFatal, since QVERIFY cannot be used in a
// function that returns a value.
PreparedReport prepareFile(const QString &name, const ReportData &data)
{
    ReportEngine report;
    if (!report.LoadFromFile(templateFile(name)))
        qFatal("%s", qPrintable(report.lastError()));
    report.setDataSet(&data);
    return report.PrepareReport();
}

// Does nothing unless the variable names a folder. Callers pass a different base per case, because
// it is the file stem and a later case would otherwise write over the files of an earlier one.
void keep(const PreparedReport &r, const QString &base)
{
    const QString folder = qEnvironmentVariable("OSTREL_KEEP_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    ReportExport::Pdf(r, QDir(folder).filePath(base + QStringLiteral(".pdf")), base);
    ReportExport::Rtf(r, QDir(folder).filePath(base + QStringLiteral(".rtf")));
    ReportExport::Xlsx(r, QDir(folder).filePath(base + QStringLiteral(".xlsx")), base);
}

// Words of Kazakh letters joined by blanks, exactly n characters; with spaces false a
// single word (a name without a break in it).
QString longText(int n, bool spaces = true)
{
    // One letter or blank is appended per turn, so i is also the position in the text: a blank
    // falls on 8, 17, 26 and so on, giving words of eight letters. The letters repeat when n
    // exceeds their number.
    const QString letters = QStringLiteral("ӘәҒғҚқҢңӨөҰұҮүҺһІіАаБбВвДдЕеЖжЗзИиКкЛлМмНнОоПпРрСсТтУуФфХхШшЫы");
    QString s;
    for (int i = 0; s.size() < n; ++i)
        s += (spaces && i % 9 == 8) ? QLatin1Char(' ') : letters[i % letters.size()];
    // The closing z replaces whatever stood in the last place, so the text does not end in a blank
    // that trimming would take off; for n = 9 that place held one. n has to be at least 1.
    return s.left(n - 1) + QLatin1Char('z');
}

// How a text object's contents lie in its box at print resolution: the box it needs.
QSizeF neededSize(const PreparedItem &it)
{
    // A single pixel is enough because text is only measured on it, not painted; what counts is
    // the resolution of 600 dots per inch, given in dots per metre. The image is built once and
    // reused.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(int(600 / 0.0254));
        img.setDotsPerMeterY(int(600 / 0.0254));
        return img;
    }();
    const double s = 600 / 25.4;
    QFont font(it.font.family);
    font.setPointSizeF(it.font.size); // the device has 600 dots per inch: points are its own
    font.setBold(it.font.bold);
    font.setItalic(it.font.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    const double inner = (it.rect.width() - 2 * kTextInsetX) * s;
    // Wrapped texts may break inside a word that is wider than the box on its own.
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(it.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    QPainter p(&device);
    p.setFont(font);
    // The height of ten million dots puts no practical limit on the number of lines. Without
    // wrapping the width may exceed inner, which is how an overlong line is noticed.
    const QRectF r = p.boundingRect(QRectF(0, 0, inner, 1e7), it.text, option);
    return QSizeF(r.width() / s + 2 * kTextInsetX, r.height() / s + 2 * kTextInsetY);
}

// The text objects of a report that their boxes cut, described for the failure message.
QStringList clipped(const PreparedReport &r)
{
    QStringList out;
    for (int p = 0; p < r.pages.size(); ++p)
        for (const PreparedItem &it : r.pages[p].items) {
            if (it.kind != ReportObjectKind::Text || it.text.trimmed().isEmpty())
                continue;
            // The need includes the insets on all four sides. The width may exceed the box by the
            // rounding alone, the height by one inset more, so a text may use up one of its two
            // vertical insets but not both.
            const QSizeF need = neededSize(it);
            // A tenth of a millimetre for rounding; lines whose descent reaches the inset are fine.
            if (need.width() > it.rect.width() + 0.1 || need.height() > it.rect.height() + kTextInsetY + 0.1)
                out << QStringLiteral("page %1: \"%2\" needs %3 x %4 mm in %5 x %6 mm at %7 pt")
                           .arg(p + 1)
                           .arg(it.text.left(40))
                           .arg(need.width(), 0, 'f', 1)
                           .arg(need.height(), 0, 'f', 1)
                           .arg(it.rect.width(), 0, 'f', 1)
                           .arg(it.rect.height(), 0, 'f', 1)
                           .arg(it.font.size);
        }
    return out;
}

// Everything drawn lies on its page, inside the margins' outer edge.
QStringList offPage(const PreparedReport &r)
{
    QStringList out;
    for (int p = 0; p < r.pages.size(); ++p)
        for (const PreparedItem &it : r.pages[p].items)
            if (it.rect.left() < 0 || it.rect.top() < 0 || it.rect.right() > r.pageSize.width() + 0.01
                || it.rect.bottom() > r.pageSize.height() + 0.01)
                out << QStringLiteral("page %1: \"%2\" at %3,%4").arg(p + 1).arg(it.text.left(30)).arg(it.rect.x()).arg(it.rect.y());
    return out;
}

QStringList pageTexts(const PreparedPage &page)
{
    QStringList out;
    for (const PreparedItem &it : page.items)
        if (it.kind == ReportObjectKind::Text)
            out << it.text;
    return out;
}

// Names for the values of certificateRow, in the same order. MemoryData pairs the two by position,
// so adding or moving a name needs the same change in the row.
const QStringList kCertificateFields = {
    QStringLiteral("USERNAME"), QStringLiteral("NAME"),   QStringLiteral("CODE"),      QStringLiteral("NAMEKAZ"),
    QStringLiteral("NAMERUS"),  QStringLiteral("MAKETNUM"), QStringLiteral("BALL1"),   QStringLiteral("BALL2"),
    QStringLiteral("BALL3"),    QStringLiteral("SUMBALL"), QStringLiteral("SUMBALLNUM"), QStringLiteral("PROCESSDATE"),
    QStringLiteral("RECOMEND"), QStringLiteral("ASKCNT1"), QStringLiteral("ASKCNT2"),  QStringLiteral("ASKCNT3"),
    QStringLiteral("ASKCNTALL")};

// The arguments are the texts that the cases vary. The fixed scores agree with the task counts at
// the end: 25 of 30 is 83.33%, 60 of 70 is 85.71%, 41 of 50 is 82.00%, and 126 of 150 is 84.000%.
QVariantList certificateRow(const QString &userName, const QString &testName, const QString &levelKaz, const QString &levelRus,
                            const QString &variant)
{
    return {userName, testName, QStringLiteral("A1"), levelKaz, levelRus, variant,
            QStringLiteral("25 балл (83.33%)"), QStringLiteral("60 балл (85.71%)"), QStringLiteral("41 балл (82.00%)"),
            QStringLiteral("126 балл (84.000%)"), 126, QDateTime(QDate(2024, 12, 13), QTime(10, 30)),
            QStringLiteral("Ұсынылған нәтижелерінің талдауы:   120-134 – тіл үйренуші ортадан жоғары (B2) деңгейде меңгерген"),
            30, 70, 50, 150};
}

// Seven fields about the person and the test, then answers, keys, marks, scores and percentages,
// three of a kind for the three sections, and the total last. cardRow has to append its values in
// this order.
const QStringList kCardFields = {
    QStringLiteral("FAM"),     QStringLiteral("NAME"),    QStringLiteral("OTCH"),    QStringLiteral("LEVELNAME"),
    QStringLiteral("CATEGORY"), QStringLiteral("MAKETNUM"), QStringLiteral("PROCESSDATE"), QStringLiteral("ANS1DEC"),
    QStringLiteral("ANS2DEC"), QStringLiteral("ANS3DEC"), QStringLiteral("KEY1DEC"), QStringLiteral("KEY2DEC"),
    QStringLiteral("KEY3DEC"), QStringLiteral("ANALIZ1"), QStringLiteral("ANALIZ2"), QStringLiteral("ANALIZ3"),
    QStringLiteral("BALL1"),   QStringLiteral("BALL2"),   QStringLiteral("BALL3"),   QStringLiteral("BALLPRO1"),
    QStringLiteral("BALLPRO2"), QStringLiteral("BALLPRO3"), QStringLiteral("BALLALL")};

// Answers, keys and marks of one section of n tasks: every seventh task unanswered.
struct Section
{
    QString answers, keys, marks;
};

// Gives the same section on every run for the same arguments. The seed shifts the letters and the
// unanswered places, so sections with seeds such as 0 to 5 can be told apart; n = 0 gives three
// empty strings.
Section section(int n, int seed)
{
    Section s;
    const QString letters = QStringLiteral("ABCD");
    for (int i = 0; i < n; ++i) {
        // With seed 0, task 0 is blank and gets 0, task 1 has key D and answer B and gets 0, task
        // 2 has C for both and gets 1. The term i / 5 shifts the answers against the keys after
        // every fifth task, so right and wrong ones do not simply alternate. A blank equals no
        // key, so an unanswered task is marked 0.
        const QChar key = letters[(i * 3 + seed) % 4];
        const QChar answer = (i + seed) % 7 == 0 ? QLatin1Char(' ') : letters[(i + seed + i / 5) % 4];
        s.answers += answer;
        s.keys += key;
        s.marks += answer == key ? QLatin1Char('1') : QLatin1Char('0');
    }
    return s;
}

// The loops run over the sections once per kind of value, because kCardFields lists the three
// answers together, then the three keys, and so on. A single loop over the sections would put
// values under the wrong names.
QVariantList cardRow(const QString &lastName, const Section (&sections)[3])
{
    QVariantList row = {lastName, QStringLiteral("Алия"), QStringLiteral("Серікқызы"), QStringLiteral("Қарапайым"),
                        QStringLiteral("Студенттер"), QStringLiteral("1"), QDateTime(QDate(2024, 12, 13), QTime(10, 30))};
    for (const Section &s : sections)
        row << s.answers;
    for (const Section &s : sections)
        row << s.keys;
    for (const Section &s : sections)
        row << s.marks;
    // A section's score is the number of its marks that are 1, and the total is the sum of the
    // scores. section(15, 0) has such marks at tasks 2, 4, 11 and 13, counted from 0, so its score
    // is 4.
    int all = 0;
    for (const Section &s : sections) {
        const int ball = int(s.marks.count(QLatin1Char('1')));
        row << ball;
        all += ball;
    }
    // An empty section would divide by zero, so it is given 0.00% instead. The four right answers
    // of section(15, 0) give 26.67%.
    for (const Section &s : sections)
        row << QStringLiteral("%1%").arg(s.marks.isEmpty() ? 0.0 : 100.0 * s.marks.count(QLatin1Char('1')) / s.marks.size(), 0, 'f', 2);
    row << all;
    return row;
}

// The items of a page in reading order: top to bottom, then left to right.
QVector<PreparedItem> readingOrder(const PreparedPage &page)
{
    // Works on a copy, leaving the page in its stored order. Tops up to 0.05 mm apart count as one
    // line, so that a rounding difference does not put a right-hand text before a left-hand one.
    QVector<PreparedItem> items = page.items;
    std::stable_sort(items.begin(), items.end(), [](const PreparedItem &a, const PreparedItem &b) {
        if (qAbs(a.rect.top() - b.rect.top()) > 0.05)
            return a.rect.top() < b.rect.top();
        return a.rect.left() < b.rect.left();
    });
    return items;
}

// The row of the analysis card labelled `label`, read block after block over every page:
// each text right of a label item, on the same line.
QStringList cardRowTexts(const PreparedReport &r, const QString &label, int above = 0)
{
    // One entry is added per label found, whatever lies beside it. Calls with the same label but
    // another value of above therefore return lists of equal length whose entries belong together
    // by index.
    QStringList out;
    for (const PreparedPage &page : r.pages) {
        const QVector<PreparedItem> items = readingOrder(page);
        for (const PreparedItem &l : items) {
            if (l.text != label)
                continue;
            // The text of the row `above` rows higher, in the column right of the label.
            const PreparedItem *best = nullptr;
            // Candidates begin at the label's right edge or beyond it, and the leftmost one on the
            // wanted line wins. The 0.05 mm allow for a column that meets the label edge to edge
            // but differs by a rounding.
            for (const PreparedItem &it : items) {
                if (it.kind != ReportObjectKind::Text || it.rect.left() < l.rect.right() - 0.05)
                    continue;
                // Rows above the label are taken to be as high as the label itself: for a label 5
                // mm high at 100 mm, above = 1 looks for a text at 95 mm.
                const double wanted = l.rect.top() - above * l.rect.height();
                if (qAbs(it.rect.top() - wanted) < 0.05 && (!best || it.rect.left() < best->rect.left()))
                    best = &it;
            }
            // A label with no text beside it leaves a marker, which makes the comparison of the
            // joined rows fail instead of passing over the gap.
            out << (best ? best->text : QStringLiteral("<none>"));
        }
    }
    return out;
}

// Compares two boxes edge by edge within 0.05 mm. RTF holds positions in whole twips, 25.4 / 1440
// or about 0.018 mm, so a box that was written and read back may differ slightly from the prepared
// one.
bool near(const QRectF &a, const QRectF &b)
{
    return qAbs(a.left() - b.left()) < 0.05 && qAbs(a.top() - b.top()) < 0.05 && qAbs(a.right() - b.right()) < 0.05
           && qAbs(a.bottom() - b.bottom()) < 0.05;
}

// The last digit of each task number, counted from 1: for n = 12 it is 123456789012. It has one
// character per task and so matches a section's answers in length.
QString unitsRuler(int n)
{
    QString s;
    for (int i = 1; i <= n; ++i)
        s += QChar(u'0' + i % 10);
    return s;
}

} // namespace

// Qt Test runs the private slots, and a slot whose name ends in _data only supplies rows for the
// one named without the suffix. The tests share no members: each builds its own data, prepares a
// template and checks the result, so one can be run alone.
class TestReportDocuments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void certificateTextsFit_data();
    void certificateTextsFit();
    void certificatesAreNotPagesOfOneDocument();
    void analysisCardShowsEveryTask_data();
    void analysisCardShowsEveryTask();
    void statementTextsFit();
    void rtfDrawsEveryObjectWhereThePdfDoes_data();
    void rtfDrawsEveryObjectWhereThePdfDoes();
    void xlsxKeepsLinesFramesAndPages_data();
    void xlsxKeepsLinesFramesAndPages();
};

void TestReportDocuments::certificateTextsFit_data()
{
    QTest::addColumn<QVariantList>("row");
    QTest::newRow("ordinary") << certificateRow(QStringLiteral("Жумабаева Алия"), QStringLiteral("Қазақ тілін меңгеру деңгейін бағалау"),
                                                QStringLiteral("Қарапайым"), QStringLiteral("Элементарный"), QStringLiteral("1"));
    QTest::newRow("names of 66 characters") << certificateRow(longText(66) + QLatin1Char(' ') + longText(66), longText(100),
                                                              longText(66), longText(66), longText(130));
    QTest::newRow("texts of 130 characters") << certificateRow(longText(130), longText(130), longText(66), longText(66), longText(130));
    QTest::newRow("names without a break") << certificateRow(longText(66, false) + QLatin1Char(' ') + longText(66, false),
                                                             longText(100, false), longText(66, false), longText(66, false),
                                                             longText(130, false));
}

void TestReportDocuments::certificateTextsFit()
{
    QFETCH(QVariantList, row);
    const MemoryData data(kCertificateFields, {row});
    const PreparedReport r = prepareFile(QStringLiteral("DataUser.fr3"), data);
    keep(r, QStringLiteral("certificate-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QCOMPARE(r.pages.size(), 1);
    // Every value is there whole, and no box cuts its text.
    const QStringList texts = pageTexts(r.pages[0]);
    // The positions are those of USERNAME, NAME and MAKETNUM in kCertificateFields. The comparison
    // is with an object's whole text, so the value must stand alone in its object, uncut and with
    // nothing added.
    for (int field : {0, 1, 5})
        QVERIFY2(texts.contains(row[field].toString()), qPrintable(row[field].toString()));
    const QStringList cut = clipped(r);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    QVERIFY2(offPage(r).isEmpty(), qPrintable(offPage(r).join(QLatin1Char('\n'))));
}

void TestReportDocuments::certificatesAreNotPagesOfOneDocument()
{
    const MemoryData data(kCertificateFields,
                          {certificateRow(QStringLiteral("Жумабаева Алия"), QStringLiteral("Тест"), QStringLiteral("Қарапайым"),
                                          QStringLiteral("Элементарный"), QStringLiteral("1")),
                           certificateRow(QStringLiteral("Серікбаев Нұрлан"), QStringLiteral("Тест"), QStringLiteral("Базалық"),
                                          QStringLiteral("Базовый"), QStringLiteral("2"))});
    const PreparedReport r = prepareFile(QStringLiteral("DataUser.fr3"), data);
    keep(r, QStringLiteral("certificate-two-people"));
    QCOMPARE(r.pages.size(), 2);
    // No page of one person's certificate counts itself among the pages of another's.
    const QRegularExpression numbering(QStringLiteral("(\\d+)\\s*/\\s*(\\d+)"));
    for (const PreparedPage &page : r.pages)
        for (const QString &t : pageTexts(page)) {
            const QRegularExpressionMatch m = numbering.match(t);
            if (m.hasMatch() && !t.contains(QStringLiteral("балл")))
                QVERIFY2(m.captured(2) == QLatin1String("1"), qPrintable(t));
        }
}

void TestReportDocuments::analysisCardShowsEveryTask_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("answersLabel");
    QTest::addColumn<QString>("keysLabel");
    QTest::addColumn<QString>("marksLabel");
    QTest::addColumn<int>("tasks");
    // The labels have to equal the template's texts to the letter, because cardRowTexts compares
    // whole texts.
    const QString kaz[] = {QStringLiteral("Жауаптар"), QStringLiteral("Кілттер"), QStringLiteral("Талдау")};
    const QString rus[] = {QStringLiteral("Ответы"), QStringLiteral("Ключи"), QStringLiteral("Анализ")};
    for (int tasks : {15, 70, 100, 150, 250}) {
        QTest::addRow("Kazakh, %d tasks", tasks) << QStringLiteral("Karta_kaz.fr3") << kaz[0] << kaz[1] << kaz[2] << tasks;
        QTest::addRow("Russian, %d tasks", tasks) << QStringLiteral("Karta_rus.fr3") << rus[0] << rus[1] << rus[2] << tasks;
    }
}

// Compares the card with the sections it was made from without knowing how many tasks a block
// holds: the pieces found are joined and must equal the full strings. A lost or repeated block
// changes the joined text.
void TestReportDocuments::analysisCardShowsEveryTask()
{
    QFETCH(QString, file);
    QFETCH(QString, answersLabel);
    QFETCH(QString, keysLabel);
    QFETCH(QString, marksLabel);
    QFETCH(int, tasks);
    // Two people; the second has fewer tasks in the middle section and a long name, whose
    // line grows and pushes the sections down.
    const Section first[3] = {section(tasks, 0), section(tasks, 1), section(tasks, 2)};
    // Seeds 0 to 5 put the first blank at task 0, 6, 5, 4, 3 and 2, counted from 0, so no two
    // sections have the same answers. The middle one is halved with integer division: 15 tasks
    // become 7.
    const Section second[3] = {section(tasks, 3), section(tasks / 2, 4), section(tasks, 5)};
    const MemoryData data(kCardFields, {cardRow(QStringLiteral("Жумабаева"), first), cardRow(longText(66) + QLatin1Char(' ') + longText(66), second)});
    const PreparedReport r = prepareFile(file, data);
    keep(r, QStringLiteral("card-%1-%2").arg(QFileInfo(file).completeBaseName()).arg(tasks));

    // Read block after block, the rows give back every answer, key and mark of each section
    // in order, and over each row its ruler numbers the same tasks.
    QString answers, keys, marks, units, wantedUnits;
    // The arrays turn into pointers in the braced list, so person[i] is section i of that person.
    // The expected strings follow the order of the document, person by person and section by
    // section.
    for (const Section *person : {first, second})
        for (int i = 0; i < 3; ++i) {
            answers += person[i].answers;
            keys += person[i].keys;
            marks += person[i].marks;
            wantedUnits += unitsRuler(int(person[i].answers.size()));
        }
    // Blanks for unanswered tasks count in these comparisons, at the ends of rows too, so the
    // prepared texts must keep them. The rulers sit one row above the answers, hence the argument
    // 1.
    const QStringList answerRows = cardRowTexts(r, answersLabel);
    const QStringList unitRows = cardRowTexts(r, answersLabel, 1);
    QCOMPARE(answerRows.join(QString()), answers);
    QCOMPARE(cardRowTexts(r, keysLabel).join(QString()), keys);
    QCOMPARE(cardRowTexts(r, marksLabel).join(QString()), marks);
    QCOMPARE(unitRows.join(QString()), wantedUnits);
    // The joined strings would still agree if a ruler broke at another task than the answers under
    // it; the lengths row by row rule that out.
    for (int i = 0; i < answerRows.size(); ++i)
        QCOMPARE(unitRows[i].size(), answerRows[i].size());
    // Each person's card starts on a page of its own, and nothing is cut or off the page.
    int cardsStarted = 0;
    for (const PreparedPage &page : r.pages)
        cardsStarted += int(pageTexts(page).filter(QRegularExpression(QStringLiteral("^(ТЕСТ НӘТИЖЕЛЕРІН|КАРТА АНАЛИЗА)"))).size());
    QCOMPARE(cardsStarted, 2);
    // Each card numbers its own pages: "1 / n" .. "n / n", n being its own page count.
    QVector<int> cardPages;
    QStringList numbers;
    const QRegularExpression pageNumber(QStringLiteral("^\\d+ / \\d+$"));
    // A page with a title opens a new count and pages without one add to the latest, so the first
    // page must bear a title, or last() would have no element. A page without a number adds an
    // empty string, which keeps the list in step with the pages and fails the comparison.
    for (const PreparedPage &page : r.pages) {
        const QStringList texts = pageTexts(page);
        if (!texts.filter(QRegularExpression(QStringLiteral("^(ТЕСТ НӘТИЖЕЛЕРІН|КАРТА АНАЛИЗА)"))).isEmpty())
            cardPages << 0;
        ++cardPages.last();
        numbers << texts.filter(pageNumber).value(0);
    }
    // Cards of two pages and of one page, for example, have to give 1 / 2, 2 / 2, 1 / 1.
    QStringList wantedNumbers;
    for (int n : cardPages)
        for (int i = 1; i <= n; ++i)
            wantedNumbers << QStringLiteral("%1 / %2").arg(i).arg(n);
    QCOMPARE(numbers, wantedNumbers);
    const QStringList cut = clipped(r);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    QVERIFY2(offPage(r).isEmpty(), qPrintable(offPage(r).join(QLatin1Char('\n'))));
}

void TestReportDocuments::statementTextsFit()
{
    const QStringList fields = {QStringLiteral("LASTNAME"), QStringLiteral("FIRSTNAME"), QStringLiteral("LEVELCODE"),
                                QStringLiteral("LEVELNAMEKAZ"), QStringLiteral("PROCESSDATE"), QStringLiteral("MAKETNUM"),
                                QStringLiteral("BALL1"), QStringLiteral("BALLPRO1"), QStringLiteral("BALL2"),
                                QStringLiteral("BALLPRO2"), QStringLiteral("BALL3"), QStringLiteral("BALLPRO3"),
                                QStringLiteral("BALLALL"), QStringLiteral("RECOMENDKAZ")};
    QVector<QVariantList> rows;
    // Long last names fall on rows 0, 3, 6 and so on, long first names on rows 0, 4, 8 and so on.
    // That mixes rows with no long cell, with one, and with both, as in rows 0, 12 and 24.
    for (int i = 0; i < 30; ++i)
        rows.push_back({i % 3 ? QStringLiteral("Жумабаева") : longText(66), i % 4 ? QStringLiteral("Алия") : longText(66),
                        QStringLiteral("A1"), QStringLiteral("Қарапайым"), QDateTime(QDate(2024, 12, 13), QTime(10, 30)),
                        QStringLiteral("1"), 25, QStringLiteral("83.33%"), 60, QStringLiteral("85.71%"), 41,
                        QStringLiteral("82.00%"), 126, QStringLiteral("B2 деңгейі")});
    const MemoryData data(fields, rows);
    const PreparedReport r = prepareFile(QStringLiteral("Results.fr3"), data);
    keep(r, QStringLiteral("statement"));
    const QStringList cut = clipped(r);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    QVERIFY2(offPage(r).isEmpty(), qPrintable(offPage(r).join(QLatin1Char('\n'))));
}

void TestReportDocuments::rtfDrawsEveryObjectWhereThePdfDoes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("tasks");
    // Only the analysis card uses the number of tasks; with 0 the other two cases build empty
    // sections for a card that is not printed.
    QTest::newRow("analysis card") << QStringLiteral("Karta_kaz.fr3") << 150;
    QTest::newRow("certificate") << QStringLiteral("DataUser.fr3") << 0;
    QTest::newRow("statement") << QStringLiteral("Results.fr3") << 0;
}

void TestReportDocuments::rtfDrawsEveryObjectWhereThePdfDoes()
{
    QFETCH(QString, file);
    QFETCH(int, tasks);
    const QStringList statementFields = {QStringLiteral("LASTNAME"), QStringLiteral("FIRSTNAME"), QStringLiteral("LEVELCODE"),
                                         QStringLiteral("LEVELNAMEKAZ"), QStringLiteral("PROCESSDATE"), QStringLiteral("MAKETNUM"),
                                         QStringLiteral("BALL1"), QStringLiteral("BALLPRO1"), QStringLiteral("BALL2"),
                                         QStringLiteral("BALLPRO2"), QStringLiteral("BALL3"), QStringLiteral("BALLPRO3"),
                                         QStringLiteral("BALLALL"), QStringLiteral("RECOMENDKAZ")};
    const Section sections[3] = {section(tasks, 0), section(tasks, 1), section(tasks, 2)};
    const MemoryData card(kCardFields, {cardRow(QStringLiteral("Жумабаева"), sections)});
    const MemoryData certificate(kCertificateFields, {certificateRow(QStringLiteral("Жумабаева Алия"), QStringLiteral("Тест"),
                                                                     QStringLiteral("Қарапайым"), QStringLiteral("Элементарный"),
                                                                     QStringLiteral("1"))});
    const MemoryData statement(statementFields, {{QStringLiteral("Жумабаева"), QStringLiteral("Алия"), QStringLiteral("A1"),
                                                  QStringLiteral("Қарапайым"), QDate(2024, 12, 13), QStringLiteral("1"), 25,
                                                  QStringLiteral("83.33%"), 60, QStringLiteral("85.71%"), 41,
                                                  QStringLiteral("82.00%"), 126, QStringLiteral("B2")}});
    const ReportData &data = file.startsWith(QLatin1String("Karta")) ? static_cast<const ReportData &>(card)
                             : file == QLatin1String("DataUser.fr3") ? static_cast<const ReportData &>(certificate)
                                                                     : static_cast<const ReportData &>(statement);
    const PreparedReport r = prepareFile(file, data);
    // Declared before f and so destroyed after it: the file is closed before the folder and its
    // contents are removed.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.rtf"));
    ReportExport::Rtf(r, out);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    int framesOutside = 0;
    const QVector<QVector<RtfShape>> pages = rtfShapes(f.readAll(), framesOutside);
    // Nothing is placed as a frame of its own, which a word processor would move or merge.
    QCOMPARE(framesOutside, 0);
    QCOMPARE(pages.size(), r.pages.size());
    for (int p = 0; p < r.pages.size(); ++p) {
        const QVector<RtfShape> &shapes = pages[p];
        // Every text and filled frame of the page is there, in its place, with its text; a line
        // that is not to wrap cannot break.
        int next = 0;
        // next only moves forward and passes over shapes that do not match, such as lines. An
        // item's shape therefore has to come after that of the item before it, which checks the
        // stacking order along with the place.
        for (const PreparedItem &it : r.pages[p].items) {
            const bool filled = it.fill.isValid();
            // Lines and the outlines of frames are checked further down as stretches; pictures and
            // empty texts without a fill are not looked for.
            if (it.kind == ReportObjectKind::Line || it.kind == ReportObjectKind::Picture
                || (it.kind == ReportObjectKind::Rect && !filled) || (it.kind == ReportObjectKind::Text && it.text.isEmpty() && !filled))
                continue;
            const int type = it.kind == ReportObjectKind::Text && !it.text.isEmpty() ? 202 : 1;
            while (next < shapes.size() && !(shapes[next].type == type && near(shapes[next].box, it.rect)))
                ++next;
            QVERIFY2(next < shapes.size(), qPrintable(QStringLiteral("page %1: \"%2\" at %3,%4 is missing").arg(p + 1).arg(it.text).arg(it.rect.x()).arg(it.rect.y())));
            if (type == 202) {
                // Trimmed because the text read back is trimmed too. In a text that does not wrap,
                // blanks are expected as U+00A0, at which a word processor does not break the
                // line.
                QString wanted = it.text.trimmed();
                if (!it.wrap)
                    wanted.replace(QLatin1Char(' '), QChar(0xa0));
                QCOMPARE(shapes[next].text, wanted);
                // Anchored as the PDF aligns it, and held there by its insets also for a reader
                // that puts every text at the top of its box.
                const RtfShape &s = shapes[next];
                const QString where = QStringLiteral("page %1: \"%2\"").arg(p + 1).arg(it.text.left(30));
                // Top and bottom alignment fix the anchor and the inset on that side. Without
                // either flag the text counts as centred, and equal insets above and below keep it
                // in the middle.
                if (it.align & Qt::AlignTop) {
                    QVERIFY2(s.anchor == 0 && qAbs(s.insetTop - kTextInsetY) < 0.05, qPrintable(where));
                } else if (it.align & Qt::AlignBottom) {
                    QVERIFY2(s.anchor == 2 && qAbs(s.insetBottom - kTextInsetY) < 0.05, qPrintable(where));
                } else {
                    QVERIFY2(s.anchor == 1, qPrintable(where));
                    QVERIFY2(qAbs(s.insetTop - s.insetBottom) < 0.05, qPrintable(where + QStringLiteral(" is not centred: %1 above, %2 below").arg(s.insetTop).arg(s.insetBottom)));
                }
                // A property missing from the shape is read as -1 and divided by 36000, which
                // leaves about -0.00003 mm. The tolerances above could let that through; the
                // comparison with 0 does not.
                QVERIFY2(s.insetTop >= 0 && s.insetBottom >= 0, qPrintable(where));
            }
            ++next;
        }
        // Every border, line and frame outline is drawn, and none twice.
        const QVector<Stretch> lines = stretches(shapes);
        const QStringList twice = drawnTwice(lines);
        QVERIFY2(twice.isEmpty(), qPrintable(QStringLiteral("page %1: ").arg(p + 1) + twice.join(QStringLiteral("; "))));
        QStringList missing;
        for (const PreparedItem &it : r.pages[p].items) {
            const QRectF &b = it.rect;
            // A frame object has all four sides, a text only those whose letters stand in its
            // frame string, and other kinds none.
            const QString sides = it.kind == ReportObjectKind::Rect ? QStringLiteral("ltrb")
                                  : it.kind == ReportObjectKind::Text ? it.frame : QString();
            const auto drawn = [&](bool horizontal, double at, double from, double to) {
                if (!covered(lines, horizontal, at, from, to))
                    missing << QStringLiteral("page %1: the line at %2 from %3 to %4").arg(p + 1).arg(at).arg(from).arg(to);
            };
            // Slanted lines are left out, for a stretch is either horizontal or vertical. A
            // horizontal line lies at its top and runs from left to right; a vertical one lies at
            // its left and runs from top to bottom.
            if (it.kind == ReportObjectKind::Line && (b.width() < 0.01 || b.height() < 0.01))
                drawn(b.height() < 0.01, b.height() < 0.01 ? b.top() : b.left(), b.height() < 0.01 ? b.left() : b.top(),
                      b.height() < 0.01 ? b.right() : b.bottom());
            if (sides.contains(QLatin1Char('l')))
                drawn(false, b.left(), b.top(), b.bottom());
            if (sides.contains(QLatin1Char('r')))
                drawn(false, b.right(), b.top(), b.bottom());
            if (sides.contains(QLatin1Char('t')))
                drawn(true, b.top(), b.left(), b.right());
            if (sides.contains(QLatin1Char('b')))
                drawn(true, b.bottom(), b.left(), b.right());
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
        // No filled shape lies over a text drawn before it.
        for (int i = 0; i < shapes.size(); ++i)
            for (int j = i + 1; j < shapes.size(); ++j) {
                // Later shapes are painted over earlier ones, hence j starts after i. An overlap
                // has to exceed 0.1 mm both ways, so boxes that merely touch pass.
                const QRectF common = shapes[i].box.intersected(shapes[j].box);
                if (shapes[i].type == 202 && shapes[j].filled && common.width() > 0.1 && common.height() > 0.1)
                    QFAIL(qPrintable(QStringLiteral("page %1: \"%2\" is hidden by a filled shape").arg(p + 1).arg(shapes[i].text)));
            }
    }
}

void TestReportDocuments::xlsxKeepsLinesFramesAndPages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("people");
    // A slash is not allowed in a sheet name and an ampersand opens a code in a header, so the
    // first two titles try both conversions. The number of people has to give more than one page,
    // as the test demands.
    QTest::newRow("certificate") << QStringLiteral("DataUser.fr3") << QStringLiteral("Анықтама / Справка") << 2;
    QTest::newRow("statement") << QStringLiteral("Results.fr3") << QStringLiteral("Ведомость & тізімдеме") << 30;
    QTest::newRow("analysis card, Kazakh") << QStringLiteral("Karta_kaz.fr3") << QStringLiteral("Талдау картасы") << 2;
    QTest::newRow("analysis card, Russian") << QStringLiteral("Karta_rus.fr3") << QStringLiteral("Карта анализа") << 2;
}

// The .xlsx export of the shipped documents, read back as a spreadsheet program reads it:
// every line and frame of every page is a cell border (or a shape) where the report draws
// it, each page prints on a page of its own inside the report's margins, the sheet is named
// after the title, which heads the printed pages, and dates stay marked as typed text.
void TestReportDocuments::xlsxKeepsLinesFramesAndPages()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(int, people);
    const QStringList statementFields = {QStringLiteral("LASTNAME"), QStringLiteral("FIRSTNAME"), QStringLiteral("LEVELCODE"),
                                         QStringLiteral("LEVELNAMEKAZ"), QStringLiteral("PROCESSDATE"), QStringLiteral("MAKETNUM"),
                                         QStringLiteral("BALL1"), QStringLiteral("BALLPRO1"), QStringLiteral("BALL2"),
                                         QStringLiteral("BALLPRO2"), QStringLiteral("BALL3"), QStringLiteral("BALLPRO3"),
                                         QStringLiteral("BALLALL"), QStringLiteral("RECOMENDKAZ")};
    QVector<QVariantList> rows;
    for (int i = 0; i < people; ++i) {
        const QString name = i % 3 == 1 ? longText(66) : QStringLiteral("Жумабаева");
        if (file == QLatin1String("DataUser.fr3")) {
            rows.push_back(certificateRow(name + QStringLiteral(" Алия"), QStringLiteral("Тест"), QStringLiteral("Қарапайым"),
                                          QStringLiteral("Элементарный"), QStringLiteral("1")));
        } else if (file == QLatin1String("Results.fr3")) {
            rows.push_back({name, QStringLiteral("Алия"), QStringLiteral("A1"), QStringLiteral("Қарапайым"),
                            QDateTime(QDate(2024, 12, 13), QTime(10, 30)), QStringLiteral("1"), 25, QStringLiteral("83.33%"), 60,
                            QStringLiteral("85.71%"), 41, QStringLiteral("82.00%"), 126, QStringLiteral("B2 деңгейі")});
        } else {
            const Section sections[3] = {section(150, i), section(70, i + 1), section(100, i + 2)};
            rows.push_back(cardRow(name, sections));
        }
    }
    // Has to follow the same choice by file as the rows above, since names and values are paired
    // by position.
    const QStringList fields = file == QLatin1String("DataUser.fr3") ? kCertificateFields
                               : file == QLatin1String("Results.fr3") ? statementFields
                                                                      : kCardFields;
    const MemoryData data(fields, rows);
    const PreparedReport r = prepareFile(file, data);
    QVERIFY(r.pages.size() > 1);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xlsx"));
    ReportExport::Xlsx(r, out, title);
    const QJsonObject back = ReadReportXlsx(out);
    QVERIFY(!back.isEmpty());

    // Name, header, footer and margins.
    QCOMPARE(back.value(QStringLiteral("sheets")).toArray().at(0).toString(), xlsx::sheetNameFrom(title, QString()));
    // In a header or footer an ampersand opens a code, so a literal one is written twice:
    // Ведомость & тізімдеме becomes Ведомость && тізімдеме. In the footer &P is the page number
    // and &N the number of pages.
    QCOMPARE(back.value(QStringLiteral("oddHeader")).toArray().at(1).toString(), QString(title).replace(QStringLiteral("&"), QStringLiteral("&&")));
    QCOMPARE(back.value(QStringLiteral("oddFooter")).toArray().at(1).toString(), QStringLiteral("&P / &N"));
    const QJsonObject margins = back.value(QStringLiteral("margins")).toObject();
    // The workbook has its margins in inches and the report in millimetres; both are turned into
    // whole tenths of a millimetre. A margin of 10 mm is about 0.3937 inches and gives 100 on both
    // sides.
    QCOMPARE(qRound(margins.value(QStringLiteral("left")).toDouble() * 254), qRound(r.margins.left() * 10));
    QCOMPARE(qRound(margins.value(QStringLiteral("right")).toDouble() * 254), qRound(r.margins.right() * 10));
    QCOMPARE(qRound(margins.value(QStringLiteral("top")).toDouble() * 254), qRound(r.margins.top() * 10));
    // The bottom one gives 2 mm to the page's last line.
    QCOMPARE(qRound(margins.value(QStringLiteral("bottom")).toDouble() * 254), qRound(r.margins.bottom() * 10) - 20);

    // The sheet's cell edges in report millimetres. Rows are as high as the report's: each
    // page's rows run down from its first line. Columns are as the grid's own unit makes
    // them: their widths are scaled to the span of the report's texts, lines and frames.
    double left = 1e9, right = -1e9;
    QVector<double> pageTop(r.pages.size(), 1e9);
    for (int p = 0; p < r.pages.size(); ++p)
        for (const PreparedItem &it : r.pages[p].items) {
            // Pictures and texts with nothing to show do not count towards the span. The cell
            // edges below are worked out from left, right and the page tops, so an item too many
            // here would shift them.
            if (it.kind == ReportObjectKind::Picture || (it.kind == ReportObjectKind::Text && it.text.isEmpty() && it.frame.isEmpty() && !it.fill.isValid()))
                continue;
            left = std::min(left, it.rect.left());
            right = std::max(right, it.rect.right());
            pageTop[p] = std::min(pageTop[p], it.rect.top());
        }
    const QJsonArray widths = back.value(QStringLiteral("widths")).toArray();
    const QJsonArray heights = back.value(QStringLiteral("heights")).toArray();
    double units = 0;
    for (const QJsonValue &w : widths)
        units += w.toDouble();
    // Running sums of the scaled widths, one edge more than there are columns. Widths of 10 and 30
    // over a span from 20 to 220 mm give the edges 20, 70 and 220.
    QVector<double> colEdge{left};
    for (const QJsonValue &w : widths)
        colEdge << colEdge.last() + w.toDouble() * (right - left) / units;
    // Break numbers count rows from 1, so the last row above a break is also the index, from 0, of
    // the first row below it: a break at 40 starts the next page at index 40. The 0 in front
    // stands for the first page.
    QList<int> breaks{0};
    for (const QJsonValue &b : back.value(QStringLiteral("rowBreaks")).toArray())
        breaks << b.toInt(); // the last row above the break
    QCOMPARE(breaks.size(), int(r.pages.size()));
    // Per page, the top of each of its rows (0-based rows) on that page.
    QHash<int, double> rowTop;
    QHash<int, int> pageOfRow;
    const double printable = r.pageSize.height() - r.margins.top() - r.margins.bottom();
    for (int p = 0; p < r.pages.size(); ++p) {
        const int first = breaks[p], last = p + 1 < breaks.size() ? breaks[p + 1] : int(heights.size());
        double y = pageTop[p];
        for (int row = first; row < last; ++row) {
            rowTop[row] = y;
            pageOfRow[row] = p;
            // Heights are in points, 72 to the inch: 15 points are about 5.29 mm.
            y += heights[row].toDouble() * 25.4 / 72;
        }
        // The page's rows fit the paper inside the margins: it prints on one page.
        QVERIFY2(y - pageTop[p] <= printable + 0.5, qPrintable(QStringLiteral("page %1: %2 mm of rows in %3 mm").arg(p + 1).arg(y - pageTop[p]).arg(printable)));
    }
    rowTop[int(heights.size())] = 1e9;

    const QJsonObject cells = back.value(QStringLiteral("cells")).toObject();
    // Index of the nearest edge less than 1.1 mm away, or -1 if there is none. With edges at 20,
    // 70 and 70.8, a line at 70.5 gets index 2, the last edge being the nearer one.
    auto edgeAt = [](const QVector<double> &e, double v) {
        int best = -1;
        for (int i = 0; i < e.size(); ++i)
            if (std::abs(e[i] - v) < 1.1 && (best < 0 || std::abs(e[i] - v) < std::abs(e[best] - v)))
                best = i;
        return best;
    };
    // Takes indices from 0, while cellName is given numbers from 1. A cell that was not read back
    // gives an empty object and so counts as having no border.
    auto border = [&](int row, int col, const char *side) {
        return !cells.value(xlsx::cellName(row + 1, col + 1)).toObject().value(QLatin1String(side)).toString().isEmpty();
    };
    const QJsonArray shapes = back.value(QStringLiteral("shapes")).toArray();
    int lines = 0;
    for (int p = 0; p < r.pages.size(); ++p) {
        QVector<double> rowEdge; // the page's row edges
        QVector<int> rowIndex;
        // The hash gives its rows in no particular order, so those of this page are gathered and
        // then sorted.
        for (auto it = rowTop.begin(); it != rowTop.end(); ++it)
            if (pageOfRow.value(it.key(), -1) == p)
                rowIndex << it.key();
        std::sort(rowIndex.begin(), rowIndex.end());
        for (int row : rowIndex)
            rowEdge << rowTop[row];
        // The bottom of the last row closes the list: n rows have n + 1 edges. The page needs at
        // least one row for last() to be valid.
        rowEdge << rowTop[rowIndex.last()] + heights[rowIndex.last()].toDouble() * 25.4 / 72;
        for (const PreparedItem &it : r.pages[p].items) {
            if (it.kind != ReportObjectKind::Line && it.kind != ReportObjectKind::Rect)
                continue;
            struct Side { bool horizontal; double at, from, to; };
            QVector<Side> sides;
            if (it.kind == ReportObjectKind::Line)
                sides << Side{it.rect.height() < 0.01, it.rect.height() < 0.01 ? it.rect.top() : it.rect.left(),
                              it.rect.height() < 0.01 ? it.rect.left() : it.rect.top(), it.rect.height() < 0.01 ? it.rect.right() : it.rect.bottom()};
            else
                sides << Side{true, it.rect.top(), it.rect.left(), it.rect.right()} << Side{true, it.rect.bottom(), it.rect.left(), it.rect.right()}
                      << Side{false, it.rect.left(), it.rect.top(), it.rect.bottom()} << Side{false, it.rect.right(), it.rect.top(), it.rect.bottom()};
            for (const Side &s : sides) {
                ++lines;
                const QString where = QStringLiteral("page %1: %2 line at %3 from %4 to %5").arg(p + 1).arg(s.horizontal ? "a level" : "an upright").arg(s.at).arg(s.from).arg(s.to);
                // Edge e is the top or left of cell e and the bottom or right of cell e - 1.
                const int e = edgeAt(s.horizontal ? rowEdge : colEdge, s.at);
                QVERIFY2(e >= 0, qPrintable(where + QStringLiteral(": no cell edge there")));
                // Every cell along it has the border on that edge, on one side or the other.
                const QVector<double> &along = s.horizontal ? colEdge : rowEdge;
                bool drawn = true;
                for (int i = 0; i + 1 < along.size(); ++i) {
                    // A cell belongs to the side if its middle lies within it, so a small shift at
                    // the ends does not add or lose a cell. With edges 20, 70 and 220, a side from
                    // 70 to 220 skips the cell with its middle at 45 and takes the one at 145.
                    const double mid = (along[i] + along[i + 1]) / 2;
                    if (mid < s.from || mid > s.to)
                        continue;
                    // The rows of a page follow one another without a gap, so adding to the first
                    // row's index gives the row in the sheet: edge 3 on a page starting at 40 lies
                    // between rows 42 and 43.
                    const int row = s.horizontal ? rowIndex.value(0) + e : rowIndex.value(0) + i;
                    const int col = s.horizontal ? i : e;
                    // The conditions on e keep to cells of this page: its first edge has no cell
                    // before it and its last none after it.
                    const bool here = s.horizontal ? ((e < rowIndex.size() && border(row, col, "top")) || (e > 0 && border(row - 1, col, "bottom")))
                                                   : ((e + 1 < colEdge.size() && border(row, col, "left")) || (e > 0 && border(row, col - 1, "right")));
                    drawn = drawn && here;
                }
                bool shaped = false;
                for (const QJsonValue &v : shapes) {
                    // A side counts as shaped if one shape begins and ends on its edge; entry 0 of
                    // from and to is compared as a column, entry 2 as a row.
                    const QJsonArray f = v.toObject().value(QStringLiteral("from")).toArray(), t = v.toObject().value(QStringLiteral("to")).toArray();
                    shaped = shaped || (s.horizontal ? f[2].toInt() == rowIndex.value(0) + e && t[2].toInt() == f[2].toInt()
                                                     : f[0].toInt() == e && t[0].toInt() == e);
                }
                QVERIFY2(drawn || shaped, qPrintable(where + QStringLiteral(": not drawn")));
            }
        }
    }
    // Without this, a report whose items held no line or frame would pass the loop with nothing
    // checked.
    QVERIFY(lines > 0);

    // Dates are texts the program would read as dates: they keep the typed-text mark.
    int dates = 0;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QJsonObject c = it.value().toObject();
        // Matches 13.12.2024 and 13.12.2024 10:30, but not a longer text that merely contains a
        // date, because the pattern is anchored at both ends.
        if (c.value(QStringLiteral("value")).toString().contains(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}( \\d\\d:\\d\\d)?$")))) {
            QVERIFY2(c.value(QStringLiteral("quotePrefix")).toBool(), qPrintable(it.key()));
            ++dates;
        }
    }
    QVERIFY(dates > 0);
}

int main(int argc, char **argv)
{
    // Set up before the application object and taken down after it, as locals are destroyed in
    // reverse order. The application has to exist before neededSize uses fonts and a painter. The
    // result of qExec, 0 when no test failed, becomes the exit code.
    TestEnv env;
    QApplication app(argc, argv);
    TestReportDocuments t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_reportdocuments.moc"
