#pragma once

// Registers the window pictures (":/images/...") compiled into ostrel_resources. The
// windows call it before building their layouts; further calls do nothing.
void InitImageResources();
