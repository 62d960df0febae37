/*
 * Splits argv into wendix's own switch and kesto's words.
 */
#include "controller/wendix_options.h"

#include <cstring>

WendixOptions ParseWendixArgs(int argc, char** argv) {
  WendixOptions o;
  int i = 1;
  if (i < argc && std::strcmp(argv[i], "--talk") == 0) {
    o.Talk = true;
    ++i;
  }
  // After "--talk --talk", i is 2 here, so kesto gets the second.
  for (; i < argc; ++i) o.KestoArgs.emplace_back(argv[i]);
  return o;
}
