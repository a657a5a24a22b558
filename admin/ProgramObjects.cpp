#include "ProgramObjects.h"

#include "unitConnector.h"
#include "unitFireBird.h"
#include "unitLang.h"
#include "unitMain.h"
#include "unitSplashMain.h"
#include "unitUserData.h"

#include <QCoreApplication>

namespace {

template <class T> void destroy(T *&object)
{
    delete object;
    object = nullptr;
}

} // namespace

void CreateProgramObjects()
{
    formUserData = new TformUserData;
    formSplashMain = new TformSplashMain(formUserData);
    formSplashMain->setObjectName(QStringLiteral("formSplashMain"));
    formMain = new TformMain(formUserData);
    formConnector = new TformConnector;
    dtmdFireBird = new TdtmdFireBird;
    formConnector->BindDataSources();
    formLang = new TformLang;
}

void DestroyProgramObjects()
{
    destroy(formLang);
    destroy(formMain);
    destroy(dtmdFireBird);
    destroy(formConnector);
    destroy(formSplashMain);
    destroy(formUserData);
}

void StopOnTerminationSignal(int signal)
{
    Q_UNUSED(signal);
    // The window holds the settings from its first activation on; before it, its controls
    // still show their design values, which must not replace the settings read.
    if (formUserData && !FirstActivation)
        formUserData->FormClose();
    QCoreApplication::exit(0);
}
