#include "controller/menu_environment.h"

#include "controller/environment_list.h"
#include "controller/example_menu_dir.h"
#include "controller/user_config_dir.h"

bool BuildMenuEnvironment(const std::vector<std::string>& host, const std::string& selfDir,
                          std::vector<std::string>& env, std::string& problem) {
  env = host;
  if (!EnvIsSet(host, "GRALLO") && !EnvIsSet(host, "WENDIXDIR")) {
    // GRALLO names the menu directory itself ("\menu" is not appended).
    std::string examples = FindExampleMenuDir(selfDir);
    if (!examples.empty()) SetEnvEntry(env, "GRALLO", examples);
  }
  if (!EnvIsSet(host, "MENUCFG") && !EnvIsSet(host, "TMP")) {
    std::string dir;
    if (!PrepareUserConfigDir(host, dir, problem)) return false;
    SetEnvEntry(env, "MENUCFG", dir + "/menu.cfg");
  }
  return true;
}
