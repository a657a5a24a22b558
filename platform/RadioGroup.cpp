/*
 * Keeps a list of radio buttons whose ids in the button group equal their list positions, so the
 * checked id serves directly as the item index. User clicks and setItemIndex both report through
 * itemIndexChanged, while changes to the items or columns end in a new grid layout.
 */
#include "RadioGroup.h"

#include <QGridLayout>

RadioGroup::RadioGroup(QWidget *parent) : QGroupBox(parent), m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    // Compact: the items sit in one tight row under the caption.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(0);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        Q_EMIT itemIndexChanged(id);
        Q_EMIT clicked(id);
    });
}

QStringList RadioGroup::items() const
{
    QStringList out;
    for (auto *b : m_buttons)
        out << b->text();
    return out;
}

// Replaces every button, so the new items start with none chosen; itemIndexChanged is not raised
// for this.
void RadioGroup::setItems(const QStringList &items)
{
    for (auto *b : m_buttons) {
        m_group->removeButton(b);
        delete b;
    }
    m_buttons.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        // Uses the group's object name as it is now; renaming the group later leaves the item
        // names unchanged.
        b->setObjectName(objectName() + QStringLiteral("_item") + QString::number(i));
        m_group->addButton(b, i);
        m_buttons << b;
    }
    relayout();
}

QString RadioGroup::itemText(int i) const
{
    return i >= 0 && i < m_buttons.size() ? m_buttons[i]->text() : QString();
}

void RadioGroup::setItemText(int i, const QString &text)
{
    if (i >= 0 && i < m_buttons.size())
        m_buttons[i]->setText(text);
}

int RadioGroup::itemIndex() const { return m_group->checkedId(); }

void RadioGroup::setItemIndex(int index)
{
    if (index == itemIndex())
        return;
    if (index < 0 || index >= m_buttons.size()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
        // clearing.
        m_group->setExclusive(false);
        for (auto *b : m_buttons)
            b->setChecked(false);
        m_group->setExclusive(true);
    } else {
        m_buttons[index]->setChecked(true);
    }
    Q_EMIT itemIndexChanged(itemIndex());
}

void RadioGroup::setColumns(int c)
{
    m_columns = qMax(1, c);
    relayout();
}

void RadioGroup::relayout()
{
    auto *grid = static_cast<QGridLayout *>(layout());
    // Rounds up and fills column by column: 5 items in 2 columns give 3 rows, items 0 to 2 in the
    // first column, 3 and 4 in the second.
    const int rows = (int(m_buttons.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_buttons.size(); ++i)
        grid->addWidget(m_buttons[i], rows ? i % rows : 0, rows ? i / rows : 0);
}
