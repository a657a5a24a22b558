#include "unitFireBird.h"

TdtmdFireBird *dtmdFireBird = nullptr;

TdtmdFireBird::TdtmdFireBird(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dtmdFireBird"));
}

TdtmdFireBird::~TdtmdFireBird() = default;
