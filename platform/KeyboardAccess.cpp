#include "KeyboardAccess.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

namespace {

// Presses the button that has the focus when Enter is pressed on it.
class EnterPresses : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *ke = static_cast<QKeyEvent *>(e);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (!enter || (ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    }
};

// Draws a frame in the highlight colour inside a focused push button.
class FocusFrameStyle : public QProxyStyle
{
public:
    FocusFrameStyle() : QProxyStyle(nullptr) {}
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_PushButton || !(option->state & State_HasFocus))
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(option->palette.color(QPalette::Active, QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(4, 4, -4, -4));
        painter->restore();
    }
};

EnterPresses *enterPresses()
{
    static EnterPresses *filter = new EnterPresses(QCoreApplication::instance());
    return filter;
}

} // namespace

namespace KeyboardAccess {

void MakePressable(QAbstractButton *button)
{
    if (!(button->focusPolicy() & Qt::TabFocus))
        button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(enterPresses());
}

void MarkFocus(QAbstractButton *button)
{
    auto *style = new FocusFrameStyle;
    style->setParent(button);
    button->setStyle(style);
}

void SetTabOrder(const QList<QWidget *> &controls)
{
    for (int i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

} // namespace KeyboardAccess
