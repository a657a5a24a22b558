#include "unitMain.h"

#include "ui_formMain.h"
#include "resources/ImageResources.h"
#include "unitLang.h"

TformMain *formMain = nullptr;

TformMain::TformMain(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::formMain>())
{
    InitImageResources();
    m_ui->setupUi(this);
    RegisterLanguageWindow(this);
}

TformMain::~TformMain() = default;

void TformMain::WMLangChange()
{
    TranslateForm(this);
}

void TformMain::customEvent(QEvent *e)
{
    if (e->type() == WM_LANGCHANGE)
        WMLangChange();
    else
        QDialog::customEvent(e);
}
