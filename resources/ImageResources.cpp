#include "ImageResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static bool registerImages()
{
    Q_INIT_RESOURCE(images);
    return true;
}

void InitImageResources()
{
    static const bool registered = registerImages();
    (void)registered;
}
