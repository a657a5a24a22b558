#include "MsgBox.h"

#include <QApplication>
#include <QPointer>
#include <QQueue>

namespace {
QQueue<QMessageBox::StandardButton> g_next;
QList<MsgBox::Record> g_shown;
bool g_auto = false;
}

namespace MsgBox {

QMessageBox::StandardButton show(const QString &text, const QString &caption, Icon icon,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton)
{
    g_shown.append({text, caption, icon});
    if (!g_next.isEmpty())
        return g_next.dequeue();
    if (g_auto)
        return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;

    const QPointer<QWidget> owner = QApplication::activeWindow();
    QMessageBox box(owner);
    switch (icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    }
    box.setWindowTitle(caption);
    // Texts hold names people typed; a tag in one must show as typed, not as formatting.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(buttons);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    box.raise();
    box.activateWindow();
    const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
    // The keys go back to the window the box stood over, also where no window manager hands
    // them back.
    if (owner)
        owner->activateWindow();
    return answer;
}

void setNextAnswer(QMessageBox::StandardButton answer) { g_next.enqueue(answer); }
void setAutoAnswer(bool on) { g_auto = on; }
const QList<Record> &shown() { return g_shown; }
void clearShown() { g_shown.clear(); }

} // namespace MsgBox
