#pragma once
// One QGuiApplication for the tests that need fonts or image plugins.
#include <QGuiApplication>

namespace lantern::testing {

inline void ensureGuiApp() {
  static int argc = 1;
  static char name[] = "show_tests";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) static QGuiApplication app(argc, argv);
}

}  // namespace lantern::testing
