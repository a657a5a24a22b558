#include "http.h"

void HttpFinalization()
{
}
