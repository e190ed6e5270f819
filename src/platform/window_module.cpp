#include "platform/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace {

constexpr const char* moduleName = "letterhutsels-window.so";

// The folder of the running program, with its slash; empty when it cannot be told.
std::string programFolder() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string program(path, static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

}  // namespace

std::unique_ptr<PlatformBackend> openWindowModule(ToneSink& speaker, std::string& why) {
  std::string folder = programFolder();
  if (folder.empty()) {
    why = "het venster is niet te vinden: /proc/self/exe is niet te lezen";
    return nullptr;
  }
  // Installed: the private library folder, as seen from the program's; built: beside it.
  void* module = nullptr;
  for (const std::string& path :
       {folder + LH_MODULE_FOLDER + "/" + moduleName, folder + moduleName}) {
    if (access(path.c_str(), F_OK) != 0) continue;
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      why = std::string("het venster kan niet worden geladen: ") + dlerror();
      return nullptr;
    }
    break;
  }
  if (module == nullptr) {
    why = std::string("het venster ontbreekt: geen ") + moduleName + " bij " + folder;
    return nullptr;
  }
  auto entry = reinterpret_cast<WindowModuleEntry>(dlsym(module, windowModuleEntry));
  if (entry == nullptr) {
    why = std::string("het venster kan niet worden geladen: ") + dlerror();
    return nullptr;
  }
  return std::unique_ptr<PlatformBackend>(entry(speaker));
}
