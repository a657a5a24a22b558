#pragma once
#include <QFrame>
#include <QString>

// A panel with an optional caption drawn in its middle. Translation changes its caption
// and then visits the controls it holds; plain QFrame/QWidget containers are never changed.
class Panel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    explicit Panel(QWidget *parent = nullptr);
    QString caption() const { return m_caption; }
    void setCaption(const QString &c);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QString m_caption;
};
