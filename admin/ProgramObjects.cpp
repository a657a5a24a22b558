#include "ProgramObjects.h"

#include "unitConnector.h"
#include "unitFireBird.h"
#include "unitLang.h"
#include "unitMain.h"
#include "unitSplashMain.h"
#include "unitUserData.h"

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
