#include "unitSplashMain.h"

#include "ui_formSplashMain.h"
#include "resources/ImageResources.h"
#include "unitLang.h"

TformSplashMain *formSplashMain = nullptr;

TformSplashMain::TformSplashMain(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::formSplashMain>())
{
    InitImageResources();
    m_ui->setupUi(this);
    RegisterLanguageWindow(this);
}

TformSplashMain::~TformSplashMain() = default;

void TformSplashMain::WMLangChange()
{
    TranslateForm(this);
}

void TformSplashMain::customEvent(QEvent *e)
{
    if (e->type() == WM_LANGCHANGE)
        WMLangChange();
    else
        QDialog::customEvent(e);
}
