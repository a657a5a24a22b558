#pragma once
#include <QMainWindow>
#include <memory>

namespace Ui { class formUserData; }

// The main window: header, left menu, the four pages (tests, journal, connection, server)
// and the footer. The first window created, so closing it ends the program.
class TformUserData : public QMainWindow
{
    Q_OBJECT
public:
    explicit TformUserData(QWidget *parent = nullptr);
    ~TformUserData() override;

    Ui::formUserData *ui() const { return m_ui.get(); }

    void FormActivate();
    void FormClose();
    void WMLangChange();

protected:
    void customEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    std::unique_ptr<Ui::formUserData> m_ui;
    bool m_activated = false;
};

extern TformUserData *formUserData;
