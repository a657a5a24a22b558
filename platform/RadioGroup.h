#pragma once
#include <QButtonGroup>
#include <QGroupBox>
#include <QList>
#include <QRadioButton>
#include <QStringList>

// A group box holding a list of radio items, one of which may be chosen (itemIndex, -1 for
// none). Translation changes its caption and its item texts, never the number of items.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex NOTIFY itemIndexChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns)
public:
    explicit RadioGroup(QWidget *parent = nullptr);

    QStringList items() const;
    void setItems(const QStringList &items);
    int count() const { return int(m_buttons.size()); }
    QString itemText(int i) const;
    void setItemText(int i, const QString &text);

    int itemIndex() const;
    void setItemIndex(int index);   // -1 clears the choice

    int columns() const { return m_columns; }
    void setColumns(int c);

    QRadioButton *button(int i) const { return m_buttons.value(i); }

Q_SIGNALS:
    void itemIndexChanged(int index);
    // A click by the user on an item (not raised by setItemIndex).
    void clicked(int index);

private:
    void relayout();

    QList<QRadioButton *> m_buttons;
    QButtonGroup *m_group;
    int m_columns = 1;
};
