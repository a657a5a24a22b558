#pragma once
#include "AudioCache.h"
#include "AudioOut.h"
#include "Mp3In.h"

// The source → buffer → output chain a window plays its recordings through, created as the
// window's children under the names the windows give them.
struct AudioChain
{
    Mp3In *MP3In1;
    AudioCache *AudioCache1;
    AudioOut *DSAudioOut1;
};

AudioChain MakeAudioChain(QObject *owner);
