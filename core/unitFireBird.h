#pragma once
#include <QObject>

// The data module: the database connection, its transactions and the shared datasets.
class TdtmdFireBird : public QObject
{
    Q_OBJECT
public:
    explicit TdtmdFireBird(QObject *parent = nullptr);
    ~TdtmdFireBird() override;
};

extern TdtmdFireBird *dtmdFireBird;
