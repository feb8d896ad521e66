// Stands in for a Qt 6 library that is absent at run time: the test module links it, and the
// launcher test never puts it where the loader looks.

/// Anything the test module can refer to.
extern "C" int stylvane_missing_qt6_symbol() {
  return 6;
}
