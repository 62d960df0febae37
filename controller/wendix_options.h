// The Controller's command line: wendix [--talk] [kesto arguments ...].
#pragma once
#include <string>
#include <vector>

struct WendixOptions {
  bool Talk = false;                    // --talk: Talk set before kesto starts
  std::vector<std::string> KestoArgs;   // everything after it, as given
};

// Reads argv. Only the first word may be --talk; every other word goes to
// kesto unchanged (so a kesto argument "--talk" can follow a first one).
WendixOptions ParseWendixArgs(int argc, char** argv);
