// wendix [--talk] [kesto arguments ...]: the Controller.
#include "controller/direct_session.h"
#include "controller/run_controller.h"
#include "controller/wendix_options.h"

int main(int argc, char** argv) {
  WendixOptions options = ParseWendixArgs(argc, argv);
  DirectSession session;
  return RunController(options, session);
}
