// The pie gauge keeps its progress within 0 and its maximum, as both test clocks expect.
#include "PieGauge.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QImage>
#include <QtTest>

class TstPieGauge : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void progressIsClamped_data();
    void progressIsClamped();
    void loweringMaximumPullsProgressDown();
    void drawsWithoutText();
};

void TstPieGauge::progressIsClamped_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("percent");
    QTest::newRow("inside") << 60 << 15 << 15 << 25;
    QTest::newRow("at maximum") << 60 << 60 << 60 << 100;
    QTest::newRow("past maximum stores maximum") << 60 << 61 << 60 << 100;
    QTest::newRow("negative stores 0") << 60 << -5 << 0 << 0;
    QTest::newRow("maximum 0") << 0 << 3 << 0 << 0;
    QTest::newRow("negative maximum counts as 0") << -10 << 3 << 0 << 0;
    QTest::newRow("ten hours") << 36000 << 35999 << 35999 << 99;
}

void TstPieGauge::progressIsClamped()
{
    QFETCH(int, maximum);
    QFETCH(int, set);
    PieGauge g;
    g.setMaximum(maximum);
    g.setProgress(set);
    QTEST(g.progress(), "progress");
    QTEST(g.percentDone(), "percent");
    QVERIFY(g.maximum() >= 0);
}

void TstPieGauge::loweringMaximumPullsProgressDown()
{
    PieGauge g;
    g.setMaximum(100);
    g.setProgress(80);
    g.setMaximum(50);
    QCOMPARE(g.progress(), 50);
    g.setMaximum(200);
    QCOMPARE(g.progress(), 50);
}

// The figure is shown by a label over the gauge: a full gauge and an empty one differ only
// in the fill colour of the disc.
void TstPieGauge::drawsWithoutText()
{
    PieGauge g;
    g.resize(70, 70);
    g.setMaximum(10);
    const QColor fill = g.foreColor();
    g.setProgress(10);
    const QImage full = g.grab().toImage();
    QCOMPARE(full.pixelColor(35, 35), fill);
    g.setProgress(0);
    const QImage empty = g.grab().toImage();
    QCOMPARE(empty.pixelColor(35, 35), g.backColor());
    // Half: the right half is filled (clockwise from twelve o'clock), the left half is not.
    g.setProgress(5);
    const QImage half = g.grab().toImage();
    QCOMPARE(half.pixelColor(50, 35), fill);
    QCOMPARE(half.pixelColor(20, 35), g.backColor());
}

int main(int argc, char *argv[])
{
    TestEnv env;
    QApplication app(argc, argv);
    TstPieGauge t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_piegauge.moc"
