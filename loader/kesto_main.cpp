// kesto WnDx FD OFFSET [&file] [/switch] [parameter ...]
// Loads a menu configuration file into the MenuBlock at OFFSET of FD.
#include "loader/loader.h"
#include "platform/messages.h"
#include "platform/start_up.h"

namespace {
const char* const kByHand = TrId("kesto loads the menu for wendix, which starts it: run wendix (see man kesto).");
}  // namespace

int main(int argc, char** argv) {
  StartMessages();
  BindMenuBlock(argc, argv, kByHand);
  static KestoArgs args;
  CollectArguments(argc, argv, args);
  return RunLoader(Block(), args);
}
