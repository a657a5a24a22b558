#pragma once
#include <QElapsedTimer>
#include <QString>

class QWidget;

// The progress of a copy between databases, shown in a window's caption: the texts of the
// variant import and of the results file, and the drawing of the caption while the copy holds
// the GUI thread (handed to the window system at most every 100 ms, user input held back).
namespace CopyCaption {

QString Import(int table, int tableCount, int row);
QString Export(int table, int tableCount, int row);

class Shower
{
public:
    void show(QWidget &window, const QString &caption);

private:
    QElapsedTimer m_shown; // when the caption was last drawn
};

} // namespace CopyCaption
