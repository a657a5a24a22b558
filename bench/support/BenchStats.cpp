/*
 * Turns lists of timings into printed figures, takes options off the command line and asks glibc
 * and /proc for memory use. Empty lists and unreadable /proc files give 0 instead of an error.
 * TakeOption edits argc and argv in place, so options have to be taken before a program reads its
 * positional arguments.
 */
#include "BenchStats.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <unistd.h>

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count averages the two middle values: 1, 2, 4, 9 gives 3.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Minimum(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

void PrintRatioLine(const char *bench, const std::vector<double> &ratios, double goal)
{
    std::printf("ratio %s: %.2f (min %.2f, goal <= %.2f)\n", bench, Median(ratios), Minimum(ratios), goal);
    std::fflush(stdout);
}

const char *TakeOption(int &argc, char **argv, const char *name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) != 0)
            continue;
        const char *value = argv[i + 1];
        // Moves the rest down two places, with the null after the last argument: at argc 4, "p
        // --runs 9 x" becomes "p x" and argc 2.
        for (int k = i; k + 2 <= argc; ++k)
            argv[k] = argv[k + 2];
        argc -= 2;
        return value;
    }
    return nullptr;
}

int TakeRunsOption(int &argc, char **argv, int fallback)
{
    const char *value = TakeOption(argc, argv, "--runs");
    // atoi gives 0 for text that is no number, which the floor raises to 5.
    return std::max(value ? std::atoi(value) : fallback, 5);
}

long long HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    // Large blocks that malloc maps separately are not part of uordblks, so hblkhd is added.
    return (long long)(m.uordblks + m.hblkhd);
}

long long ResidentBytes()
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long long pages = 0, resident = 0;
    if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return resident * sysconf(_SC_PAGESIZE);
}

long long PeakResidentBytes()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    long long kb = 0;
    char line[256];
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %lld", &kb) == 1)
            break;
    std::fclose(f);
    return kb * 1024;
}

QByteArray Pattern(int size, int seed)
{
    QByteArray b(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        b[i] = char(x >> 24);
    }
    return b;
}
