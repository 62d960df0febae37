// The window tests' helpers, built into this test program too.
#include "tests/window/window_test_util.cpp"  // NOLINT(bugprone-suspicious-include)
