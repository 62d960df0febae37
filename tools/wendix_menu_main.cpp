// wendix-menu COMMAND ...: checks, shows and converts menu files (--help).
#include "platform/messages.h"
#include "tools/menu_tool.h"

int main(int argc, char** argv) {
  StartMessages();
  return RunMenuTool(ParseMenuToolArgs(argc, argv));
}
