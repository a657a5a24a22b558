#include "richtext/RichViewEdit.h"

RichViewEdit::RichViewEdit(QWidget *parent) : RichView(parent) {}

bool RichViewEdit::DeleteSelection()
{
    if (m_readOnly)
        return false;
    return deleteSelected();
}
