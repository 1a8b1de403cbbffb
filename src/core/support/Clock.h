#pragma once

#include <functional>

// Times are seconds since 1970-01-01 UTC as floating-point numbers throughout the library.
using Clock = std::function<double()>;

// The system clock with sub-millisecond precision.
double systemNow();
Clock systemClock();
