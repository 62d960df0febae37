/*
 * Joins seconds and nanoseconds into whole milliseconds, dropping the fraction.
 */
#include "platform/clock.h"

#include <time.h>

long long MonotonicMs() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
