#include "unitFireBird.h"

void TdtmdFireBird::fbtbProcessCalcFields(FbDataSet &ds)
{
}
