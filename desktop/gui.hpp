#pragma once

// The desktop program's launcher: it loads the window module at run time, so that a
// machine without the Qt 6 libraries gets a clear message instead of a loader error.

namespace stylvane::gui {

/// The window module's file name. It lies in STYLVANE_MODULE_FOLDER relative to the
/// program's own folder: lib/stylvane/ for the program in the build folder, ../lib/stylvane/
/// (or the library folder of the installation) for the installed program.
inline constexpr const char* MODULE_NAME = "libstylvane_qt_gui.so";

/// Loads the window module and returns what its entry point returns for the process's
/// arguments. When a Qt 6 library the module needs is missing, writes one line on standard
/// error and returns 2; any other loading failure writes the loader's own text and returns 1.
int main(int argc, char** argv);

}  // namespace stylvane::gui
