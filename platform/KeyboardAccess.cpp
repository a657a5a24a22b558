#include "KeyboardAccess.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDate>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QMouseEvent>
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

const char *const kEditOfPopup = "ostrelDateEdit";
const char *const kDateBefore = "ostrelDateBefore";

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

// The focus frame of one control: a child lying over the whole control, shown while the
// control has the focus, painting only a ring inside its edge and passing the mouse through.
class FocusFrameOverlay : public QWidget
{
public:
    explicit FocusFrameOverlay(QWidget *control) : QWidget(control), m_control(control)
    {
        if (!control->objectName().isEmpty())
            setObjectName(control->objectName() + QStringLiteral("FocusFrame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(control->rect());
        setVisible(control->hasFocus());
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched != m_control)
            return false;
        switch (e->type()) {
        case QEvent::Resize:
            setGeometry(m_control->rect());
            break;
        case QEvent::FocusIn:
            // Above whatever the control has laid over itself since (its scroll bars).
            raise();
            show();
            break;
        case QEvent::FocusOut:
            hide();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QWidget *m_control;
};

// Opens the calendar of the date edit it watches on F4, Alt+Down and Alt+Up. On the calendar
// pop-up it watches, Esc puts back the date the edit held when the calendar opened (the
// arrows change the edit's date as they go).
class CalendarKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (auto *edit = qobject_cast<QDateTimeEdit *>(watched->property(kEditOfPopup).value<QObject *>())) {
            if (e->type() == QEvent::Show)
                watched->setProperty(kDateBefore, edit->date());
            else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->matches(QKeySequence::Cancel)
                     && watched->property(kDateBefore).toDate().isValid())
                edit->setDate(watched->property(kDateBefore).toDate());
            return false;
        }
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *ke = static_cast<QKeyEvent *>(e);
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        const bool opens = (ke->key() == Qt::Key_F4 && mods == Qt::NoModifier)
            || ((ke->key() == Qt::Key_Down || ke->key() == Qt::Key_Up) && mods == Qt::AltModifier);
        auto *edit = qobject_cast<QDateTimeEdit *>(watched);
        if (!opens || !edit)
            return false;
        KeyboardAccess::OpenCalendar(edit);
        // Taken also when there is no calendar: Alt+arrow must not change the date.
        return true;
    }
};

EnterPresses *enterPresses()
{
    static EnterPresses *filter = new EnterPresses(QCoreApplication::instance());
    return filter;
}

CalendarKeys *calendarKeys()
{
    static CalendarKeys *filter = new CalendarKeys(QCoreApplication::instance());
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

void FrameFocus(QWidget *control)
{
    new FocusFrameOverlay(control);
}

void OpenCalendarByKeys(QDateTimeEdit *edit)
{
    edit->installEventFilter(calendarKeys());
    // The pop-up is made with the calendar and kept for the edit's life.
    if (QCalendarWidget *calendar = edit->calendarPopup() ? edit->calendarWidget() : nullptr) {
        QWidget *popup = calendar->window();
        popup->setProperty(kEditOfPopup, QVariant::fromValue<QObject *>(edit));
        popup->installEventFilter(calendarKeys());
    }
}

bool OpenCalendar(QDateTimeEdit *edit)
{
    if (!edit->calendarPopup() || !edit->isEnabled() || edit->isReadOnly() || !edit->calendarWidget())
        return false;
    if (edit->calendarWidget()->isVisible())
        return true;
    // The date edit opens its calendar only from a press on its arrow; the press is made
    // where its style puts the arrow, as the date edit itself finds it.
    QStyleOptionComboBox opt;
    opt.initFrom(edit);
    opt.editable = true;
    opt.subControls = QStyle::SC_All;
    const QRect arrow = edit->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, edit);
    if (arrow.isEmpty())
        return false;
    const QPointF at = arrow.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, edit->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &press);
    return edit->calendarWidget()->isVisible();
}

void SetTabOrder(const QList<QWidget *> &controls)
{
    for (int i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

} // namespace KeyboardAccess
