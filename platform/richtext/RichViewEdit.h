#pragma once
#include "richtext/RichView.h"

// The editor flavour of RichView: the program may delete the selection while it is not
// read-only. The user never types into it.
class RichViewEdit : public RichView
{
    Q_OBJECT
public:
    explicit RichViewEdit(QWidget *parent = nullptr);

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }

    // Deletes the selection (see RichView::deleteSelected). Does nothing and returns false
    // while read-only or when nothing is selected.
    bool DeleteSelection();

protected:
    // Like the editor it stands for, the view takes Tab and Shift+Tab as its own keys: they
    // never move the focus on by themselves (the window decides where the focus goes).
    bool event(QEvent *e) override;

private:
    bool m_readOnly = false;
};
