#pragma once

// How the program's heap behaves under the result server's bursts of connections. Each
// connection thread would otherwise get an allocator arena of its own (up to eight per CPU),
// and what a burst leaves in them stays with the process.
namespace ServerMemory {

// Arenas the allocator may keep. Set at program start, before any thread is made.
inline constexpr int MaxArenas = 2;
void LimitArenas();

// Gives the memory that has been freed back to the system. Called once a burst is over.
void GiveBack();

} // namespace ServerMemory
