#include "FileDialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QQueue>

namespace {

QQueue<QString> g_next;
QString g_suggested;

// The dates of the dialog's file list in the program's locale (the interface language);
// the file system model itself writes them in the system's locale.
class LocalDates : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        constexpr int kModifiedColumn = 3;
        if (role == Qt::DisplayRole && index.column() == kModifiedColumn)
            if (auto *files = qobject_cast<QFileSystemModel *>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

QString run(QWidget *parent, const QString &caption, const QString &dir, const QString &filter, bool save)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setProxyModel(new LocalDates(&dialog));
    const int answer = dialog.exec();
    // The keys go back to the window that opened the dialog, also where no window manager
    // hands them back.
    if (parent)
        parent->window()->activateWindow();
    if (answer != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace

namespace FileDialog {

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (!g_next.isEmpty())
        return g_next.dequeue();
    return run(parent, caption, dir, filter, false);
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    g_suggested = dir;
    if (!g_next.isEmpty())
        return g_next.dequeue();
    return run(parent, caption, dir, filter, true);
}

void setNextFileName(const QString &fileName) { g_next.enqueue(fileName); }

QString lastSuggestedName() { return g_suggested; }

} // namespace FileDialog
