// The one clock the programs time their waits by: monotonic, in
// milliseconds, unmoved by changes to the wall clock.
#pragma once

long long MonotonicMs();
