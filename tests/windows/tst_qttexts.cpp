// Qt's own texts in the interface language: the buttons of a message box and the labels of
// the file dialog, as they show on screen, follow every language switch of the language
// routine, in both directions within one run.
#include "FileDialog.h"
#include "MsgBox.h"
#include "tests/support/TestEnv.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TstQtTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void dialogsSpeakTheLanguage_data();
    void dialogsSpeakTheLanguage();
};

void TstQtTexts::initTestCase()
{
    LangInitialization();
    AppDir = TestEnv::buildDir() + QLatin1Char('/');
    formLang = new TformLang;
}

void TstQtTexts::cleanupTestCase()
{
    delete formLang;
    formLang = nullptr;
    LangFinalization();
}

void TstQtTexts::dialogsSpeakTheLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("buttons");   // OK, Cancel, Yes, No
    QTest::addColumn<QStringList>("labels");    // look in, file name, file type, accept button
    const QStringList kkButtons{"ОК", "Бас тарту", "&Иә", "&Жоқ"};
    const QStringList kkLabels{"Қарау орны:", "Файл &аты:", "Файл түрі:", "&Ашу"};
    // Rows run in order: the language switches back and forth within the run.
    QTest::newRow("Kazakh") << "Kazakh" << kkButtons << kkLabels;
    QTest::newRow("Russian") << "Russian" << QStringList{"OK", "Отмена", "&Да", "&Нет"}
                             << QStringList{"Перейти к:", "&Имя файла:", "Типы файлов:", "&Открыть"};
    QTest::newRow("Kazakh again") << "Kazakh" << kkButtons << kkLabels;
}

void TstQtTexts::dialogsSpeakTheLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, labels);
    SetLanguage(lang);

    QStringList shownButtons;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No})
            shownButtons << box->button(b)->text();
        box->button(QMessageBox::Ok)->click();
    });
    MsgBox::show(QStringLiteral("text"), QStringLiteral("caption"), MsgBox::Icon::Question,
                 QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(shownButtons, buttons);

    QStringList shownLabels;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            auto *label = dialog->findChild<QLabel *>(QString::fromLatin1(name));
            QVERIFY(label);
            shownLabels << label->text();
        }
        auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(box);
        shownLabels << box->button(QDialogButtonBox::Open)->text();
        dialog->reject();
    });
    FileDialog::getOpenFileName(nullptr, QStringLiteral("caption"), TestEnv::buildDir(), QStringLiteral("*.ptd"));
    QCOMPARE(shownLabels, labels);
}

int main(int argc, char *argv[])
{
    TestEnv env;
    QApplication app(argc, argv);
    TstQtTexts t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_qttexts.moc"
