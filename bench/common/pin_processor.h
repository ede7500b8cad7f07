// Keeps a benchmark and the programs it starts on one processor.
#pragma once

#include <sched.h>

// The processors of a shared virtual machine run at different speeds (measured here: the same
// program took 0.09 s on one and 0.16 s on another), so two programs compared in turn are only
// comparable when they run on the same one. Children inherit the affinity.
inline void PinToOneProcessor()
{
    const int cpu = sched_getcpu();
    if (cpu < 0) {
        return;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}
