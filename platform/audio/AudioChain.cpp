/*
 * Wires the output to pull from the cache and the cache from the MP3 source; the returned struct
 * only holds pointers and deletes nothing.
 */
#include "AudioChain.h"

AudioChain MakeAudioChain(QObject *owner)
{
    AudioChain c;
    c.MP3In1 = new Mp3In(owner);
    c.MP3In1->setObjectName(QStringLiteral("MP3In1"));
    c.AudioCache1 = new AudioCache(owner);
    c.AudioCache1->setObjectName(QStringLiteral("AudioCache1"));
    c.AudioCache1->setInput(c.MP3In1);
    c.DSAudioOut1 = new AudioOut(owner);
    c.DSAudioOut1->setObjectName(QStringLiteral("DSAudioOut1"));
    c.DSAudioOut1->setInput(c.AudioCache1);
    return c;
}
