#pragma once

// Module stop of the result server: tells a running listener thread to terminate.
void HttpFinalization();
