#pragma once
#include <QtGlobal>

// The shape of decoded PCM sound. All zero while no format is known.
struct AudioFormat
{
    int sampleRate = 0;      // frames per second
    int channels = 0;        // 1 (mono) or 2 (stereo)
    int bitsPerSample = 0;   // 16: signed little-endian samples

    bool isKnown() const { return sampleRate > 0 && channels > 0 && bitsPerSample > 0; }
    int bytesPerFrame() const { return channels * (bitsPerSample / 8); }
    qint64 bytesPerSecond() const { return qint64(sampleRate) * bytesPerFrame(); }
    bool operator==(const AudioFormat &) const = default;
};
