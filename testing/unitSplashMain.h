#pragma once
#include <QDialog>
#include <QPointer>
#include <QUrl>
#include <memory>

namespace Ui { class formSplashMain; }

// The login and registration window, shown modally by the main window at its first
// activation. An examinee is found again by name or registered; the administrator gives the
// password. On success the window sets CurrentMemberId, shows the role's pages and buttons on
// the main window (its owner) and closes with Accepted; every other way out gives Rejected.
class TformSplashMain : public QDialog
{
    Q_OBJECT
public:
    explicit TformSplashMain(QWidget *parent = nullptr);
    ~TformSplashMain() override;

    Ui::formSplashMain *ui() const { return m_ui.get(); }

    // The administrator's password, compared exactly as typed.
    static const QString AdminPassword;
    // The maker's web page, opened by a click on the picture.
    static const QUrl MakerWebPage;

    // Event handlers.
    void FormShow();
    void FormResize();
    void ComboBox5Change();
    void Edit1KeyUp(int key);
    void Button3Click();
    void SpeedButton18Click();
    void btbtLangKzClick();
    void btbtLangRuClick();
    void Image1Click();
    void WMLangChange();

protected:
    void customEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void FillRegionAndCategory();
    // Shows the examinee's or the administrator's pages and buttons on the main window.
    void ShowRoleControls(bool examinee);

    std::unique_ptr<Ui::formSplashMain> m_ui;
    // The control that received the press of Enter; only its release runs the log-in, so
    // the Enter that closes a message box does not log in again.
    QPointer<QObject> m_enterPressedOn;
    bool m_imagePressed = false;
};

// Whether a text can be stored as it is: no half of a surrogate pair without its other half.
bool IsStorableText(const QString &text);

extern TformSplashMain *formSplashMain;
