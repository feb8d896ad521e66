// A window module that needs a Qt 6 library which is missing at run time.

extern "C" int stylvane_missing_qt6_symbol();

/// The entry point the launcher would call, were the module loadable.
extern "C" int stylvane_qt_gui_main(int, char**) {
  return stylvane_missing_qt6_symbol();
}
