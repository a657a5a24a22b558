#pragma once
#include <QDialog>
#include <memory>

namespace Ui { class formSplashMain; }

// The login and registration window, shown modally by the main window.
class TformSplashMain : public QDialog
{
    Q_OBJECT
public:
    explicit TformSplashMain(QWidget *parent = nullptr);
    ~TformSplashMain() override;

    Ui::formSplashMain *ui() const { return m_ui.get(); }
    void WMLangChange();

protected:
    void customEvent(QEvent *e) override;

private:
    std::unique_ptr<Ui::formSplashMain> m_ui;
};

extern TformSplashMain *formSplashMain;
