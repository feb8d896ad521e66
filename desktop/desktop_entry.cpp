#include "gui.hpp"

int main(int argc, char** argv) {
  return stylvane::gui::main(argc, argv);
}
