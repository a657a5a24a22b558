#pragma once
#include <QWidget>
#include <memory>

namespace Ui { class formConnector; }

// The holder of the shared data sources; never shown.
class TformConnector : public QWidget
{
    Q_OBJECT
public:
    explicit TformConnector(QWidget *parent = nullptr);
    ~TformConnector() override;
    void WMLangChange();

protected:
    void customEvent(QEvent *e) override;

private:
    std::unique_ptr<Ui::formConnector> m_ui;
};

extern TformConnector *formConnector;
