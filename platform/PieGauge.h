#pragma once
#include <QColor>
#include <QWidget>

// A round gauge that fills a pie slice, clockwise from twelve o'clock, for progress out of
// maximum. It draws no text of its own (a label placed over it shows the figure).
// progress always stays within 0 and maximum: a larger value stores maximum, a negative
// one 0, and lowering maximum below progress pulls progress down with it.
class PieGauge : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int progress READ progress WRITE setProgress)
    Q_PROPERTY(QColor foreColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor)
public:
    explicit PieGauge(QWidget *parent = nullptr);

    int maximum() const { return m_maximum; }
    void setMaximum(int value);   // negative values count as 0
    int progress() const { return m_progress; }
    void setProgress(int value);
    // Filled share in percent (0 with a maximum of 0).
    int percentDone() const;

    QColor foreColor() const { return m_fore; }
    void setForeColor(const QColor &c);
    QColor backColor() const { return m_back; }
    void setBackColor(const QColor &c);

    QSize sizeHint() const override { return QSize(70, 70); }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    int m_maximum = 100;
    int m_progress = 0;
    QColor m_fore = QColor(0, 128, 0);
    QColor m_back = Qt::white;
};
