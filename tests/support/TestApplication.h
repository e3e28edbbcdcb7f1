#pragma once
// One Qt application object for a whole test program: a QGuiApplication for
// tests that need fonts or image plugins, a QApplication for widget tests.
// It is never destroyed: at exit Qt's own globals go first, and tearing the
// application down after them crashes.
#include <QCoreApplication>

namespace lantern::testing {

template <class Application>
inline void ensureApplication() {
  static int argc = 1;
  static char name[] = "lanternslide_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new Application(argc, argv);
}

}  // namespace lantern::testing
