// The Controller's job: own the MenuBlock, run kesto once, then grallo again
// and again, and between two grallo runs the command the user chose.
#pragma once
#include "controller/child_session.h"
#include "controller/wendix_options.h"

// Runs the whole session and returns wendix's exit code: 0 after the user
// chose Quit; the exit code of kesto or grallo when one of them failed (128
// + the signal number when one was killed), with a message on standard
// error; 127 when kesto or grallo is missing beside wendix; 1 when the
// block or the per-user configuration place cannot be had, when standard
// input ended (the children were hung up) and when the session broke (the
// child was ended), with a message.
int RunController(const WendixOptions& options, ChildSession& session);
