// The Controller's signals, turned into bytes on a pipe (the self-pipe) so
// that the relay's poll() sees them among its descriptors: SIGCHLD,
// SIGWINCH, and SIGTERM, SIGHUP, SIGINT, SIGQUIT (asked to end). SIGPIPE is
// ignored; children get the default actions back (SpawnChild).
#pragma once

bool InstallControllerSignals();
int SignalPipeFd();
// The next signal that arrived, or 0 when none is waiting.
int TakeSignal();
