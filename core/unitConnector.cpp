#include "unitConnector.h"

#include "ui_formConnector.h"
#include "unitLang.h"

TformConnector *formConnector = nullptr;

TformConnector::TformConnector(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::formConnector>())
{
    m_ui->setupUi(this);
    RegisterLanguageWindow(this);
}

TformConnector::~TformConnector() = default;

void TformConnector::WMLangChange()
{
    TranslateForm(this);
}

void TformConnector::customEvent(QEvent *e)
{
    if (e->type() == WM_LANGCHANGE)
        WMLangChange();
    else
        QWidget::customEvent(e);
}
