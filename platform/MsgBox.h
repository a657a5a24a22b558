#pragma once
#include <QMessageBox>
#include <QString>
#include <QList>

// The one way the program shows a modal message box: on top, brought to the front.
// Tests decide in advance what the next box answers (setNextAnswer) and read back
// what was shown (shown()); with an answer queued no window is opened at all.
namespace MsgBox {

enum class Icon { Information, Warning, Question, Error };

struct Record
{
    QString text;
    QString caption;
    Icon icon;
};

QMessageBox::StandardButton show(const QString &text, const QString &caption, Icon icon,
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Test hooks.
void setNextAnswer(QMessageBox::StandardButton answer);
// While on, every box answers its default (or Ok) without being shown.
void setAutoAnswer(bool on);
const QList<Record> &shown();
void clearShown();

} // namespace MsgBox
