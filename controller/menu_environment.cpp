#include "controller/menu_environment.h"

#include "controller/environment_list.h"
#include "controller/example_menu_dir.h"
#include "controller/user_config_dir.h"

bool BuildMenuEnvironment(const std::vector<std::string>& host, const std::string& selfDir,
                          std::vector<std::string>& env, std::string& problem) {
  env = host;
  const bool menuDirWanted = !EnvIsSet(host, "GRALLO") && !EnvIsSet(host, "WENDIXDIR");
  const bool configWanted = !EnvIsSet(host, "MENUCFG") && !EnvIsSet(host, "TMP");
  if (!menuDirWanted && !configWanted) return true;
  std::string dir;
  if (!PrepareUserConfigDir(host, dir, problem)) {
    problem += configWanted ? "; set MenuCfg to name the menu file"
                            : "; set Grallo to name the menu directory";
    return false;
  }
  if (menuDirWanted) {
    // GRALLO names the menu directory itself ("\menu" is not appended).
    std::string menuDir;
    if (!PrepareUserMenuDir(dir, FindExampleMenuDir(selfDir), {"standard.cfg", "menu.hlp"}, menuDir,
                            problem)) {
      problem += "; set Grallo to name the menu directory";
      return false;
    }
    SetEnvEntry(env, "GRALLO", menuDir);
  }
  if (configWanted) SetEnvEntry(env, "MENUCFG", dir + "/menu.cfg");
  return true;
}
