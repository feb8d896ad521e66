#include "gui.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace stylvane::gui {

namespace {

// The loader reports a missing library as "{file}: cannot open shared object file: ...".
// Only a missing Qt 6 library itself means the toolkit is absent; a missing library that Qt
// needs, or a damaged one, is a different fault and keeps the loader's text.
bool is_missing_toolkit(std::string_view error) {
  std::size_t end = error.find(": cannot open shared object file");
  if (end == std::string_view::npos) return false;
  std::string_view file = error.substr(0, end);
  file = file.substr(file.rfind('/') + 1);
  return file.starts_with("libQt6");
}

// The module's path, from the program's own location with symbolic links resolved. Without
// /proc the loader's own search for the bare name is the last resort.
std::string module_path() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return MODULE_NAME;
  return (program.parent_path() / STYLVANE_MODULE_FOLDER / MODULE_NAME).lexically_normal();
}

}  // namespace

int main(int argc, char** argv) {
  void* module = ::dlopen(module_path().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::string_view error = ::dlerror();
    if (is_missing_toolkit(error)) {
      std::string_view library = error.substr(0, error.find(": "));
      std::fprintf(stderr,
                   "stylvane-desktop: the Qt 6 toolkit is required for the desktop GUI (%.*s is "
                   "missing); install the GUI component with: sudo apt-get install "
                   "libqt6widgets6\n",
                   static_cast<int>(library.size()), library.data());
      return 2;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(error.size()), error.data());
    return 1;
  }
  // The module stays loaded until the process ends: Qt does not support being unloaded.
  auto* entry = reinterpret_cast<int (*)(int, char**)>(::dlsym(module, "stylvane_qt_gui_main"));
  if (entry == nullptr) {
    std::fprintf(stderr, "%s\n", ::dlerror());
    return 1;
  }
  return entry(argc, argv);
}

}  // namespace stylvane::gui
