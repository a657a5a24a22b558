#pragma once
#include "TextList.h"

#include <QEvent>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class IniFile;

// The language message: tells a window to translate itself from the current language file.
inline constexpr QEvent::Type WM_LANGCHANGE = QEvent::Type(1024 + 111);

// Message texts of the current language (65 entries, never added to or removed after the
// language window has filled them) and the key=text lines of the window being translated.
extern TextList GlobalTexts;
extern TextList FormTexts;
extern std::unique_ptr<IniFile> LangFile;

// Makes Lang the current language: the message texts are new when this returns, the
// windows translate themselves when the event loop delivers their language message.
void SetLanguage(const QString &Lang);
void TranslateForm(QWidget *AForm);
void TranslateComponent(QObject *C);
QString StripInstanceSuffix(const QString &Name);

// The windows that receive the language message, in creation order. A window registers
// itself when it is created and is dropped automatically when it is destroyed.
void RegisterLanguageWindow(QWidget *w);

// Marks a control of a kind that translation never changes (a plain label, check box,
// group box or tab page); set as the dynamic property "plain" in a .ui file.
inline constexpr const char *kPlainControlProperty = "plain";

// The invisible language window: its creation fills the built-in message texts, and its
// handler of the language message reloads them from the language file.
class TformLang : public QWidget
{
    Q_OBJECT
public:
    explicit TformLang(QWidget *parent = nullptr);
    void FormCreate();
    void WMLangChange();

protected:
    void customEvent(QEvent *e) override;
};

extern TformLang *formLang;

void LangInitialization();
void LangFinalization();
