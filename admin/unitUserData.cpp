#include "unitUserData.h"

#include "ui_formUserData.h"
#include "resources/ImageResources.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

TformUserData *formUserData = nullptr;

TformUserData::TformUserData(QWidget *parent) : QMainWindow(parent), m_ui(std::make_unique<Ui::formUserData>())
{
    InitImageResources();
    m_ui->setupUi(this);
    RegisterLanguageWindow(this);
    InitVariantImport();
}

TformUserData::~TformUserData() = default;

void TformUserData::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!m_activated) {
        m_activated = true;
        // The first activation runs once the window is on screen.
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
}

void TformUserData::FormActivate()
{
    SetLanguage(CurrentLanguage);
}

void TformUserData::FormClose()
{
}

void TformUserData::closeEvent(QCloseEvent *e)
{
    FormClose();
    e->accept();
    // Closing the main window ends the message loop.
    QCoreApplication::quit();
}

void TformUserData::WMLangChange()
{
    TranslateForm(this);
}

void TformUserData::customEvent(QEvent *e)
{
    if (e->type() == WM_LANGCHANGE)
        WMLangChange();
    else
        QMainWindow::customEvent(e);
}
