#pragma once
#include <QByteArray>
#include <vector>

// The statistics every benchmark prints: the median and the minimum of its runs, and its last
// line, "ratio <bench>: <median> (min <min>, goal <= <goal>)", which bench/run collects.
double Median(std::vector<double> values);
double Minimum(const std::vector<double> &values);
void PrintRatioLine(const char *bench, const std::vector<double> &ratios, double goal);
// The number of runs a benchmark makes: the value of the option "--runs N" in argv (removed
// from it), at least 5; `fallback` without the option.
int TakeRunsOption(int &argc, char **argv, int fallback = 5);
// Removes "name VALUE" from the arguments and returns VALUE; nullptr when the option is not there.
const char *TakeOption(int &argc, char **argv, const char *name);
// Heap bytes in use (glibc's allocator) and the resident set size of the process.
long long HeapInUse();
long long ResidentBytes();
// The peak resident set size of the process so far (VmHWM), 0 when it cannot be read.
long long PeakResidentBytes();
// `size` bytes that look like compressed data (a linear congruential sequence), the same for
// the same seed, for blobs the copy benchmarks move.
QByteArray Pattern(int size, int seed);
