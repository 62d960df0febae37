// kesto WnDx FD OFFSET [&file] [/switch] [parameter ...]
// Loads a menu configuration file into the MenuBlock at OFFSET of FD.
#include "platform/start_up.h"
#include "loader/loader.h"

int main(int argc, char** argv) {
  BindMenuBlock(argc, argv);
  static KestoArgs args;
  CollectArguments(argc, argv, args);
  return RunLoader(Block(), args);
}
