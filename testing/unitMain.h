#pragma once
#include <QDialog>
#include <memory>

namespace Ui { class formMain; }

// The test window, shown modally by the tests page.
class TformMain : public QDialog
{
    Q_OBJECT
public:
    explicit TformMain(QWidget *parent = nullptr);
    ~TformMain() override;

    Ui::formMain *ui() const { return m_ui.get(); }
    void WMLangChange();

protected:
    void customEvent(QEvent *e) override;

private:
    std::unique_ptr<Ui::formMain> m_ui;
};

extern TformMain *formMain;
