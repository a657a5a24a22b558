/*
 * Lets the program delete the selection while the view is not read-only, and hands Tab presses
 * without Ctrl or Alt straight to keyPressEvent(), before the base class's event() could use them
 * to move the focus.
 */
#include "richtext/RichViewEdit.h"

#include <QKeyEvent>

RichViewEdit::RichViewEdit(QWidget *parent) : RichView(parent) {}

bool RichViewEdit::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        const bool tab = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;
        if (tab && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(ke);   // read-only: it inserts nothing
            ke->accept();
            return true;
        }
    }
    return RichView::event(e);
}

bool RichViewEdit::DeleteSelection()
{
    if (m_readOnly)
        return false;
    return deleteSelected();
}
