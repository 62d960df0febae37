// wendix-menu COMMAND ...: checks, shows and converts menu files (--help).
#include "tools/menu_tool.h"

int main(int argc, char** argv) { return RunMenuTool(ParseMenuToolArgs(argc, argv)); }
