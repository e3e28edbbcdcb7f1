#pragma once
// One QApplication for a whole widget test program. It is never destroyed:
// at exit Qt's own globals go first, and tearing the application down after
// them crashes.
#include <QApplication>

namespace lantern::testing {

inline void ensureWidgetApp() {
  static int argc = 1;
  static char name[] = "widget_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

}  // namespace lantern::testing
