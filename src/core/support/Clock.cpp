/*
 * Reads wall-clock time as fractional seconds since the Unix epoch.
 */
#include "core/support/Clock.h"

#include <chrono>

double systemNow()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

Clock systemClock()
{
    return &systemNow;
}
