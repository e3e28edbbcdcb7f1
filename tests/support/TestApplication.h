#pragma once
// One Qt application object for a whole test program: a QGuiApplication for
// tests that need fonts or image plugins, a QApplication for widget tests.
// It is never destroyed: at exit Qt's own globals go first, and tearing the
// application down after them crashes.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <thread>

namespace lantern::testing {

template <class Application>
inline void ensureApplication() {
  static int argc = 1;
  static char name[] = "lanternslide_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new Application(argc, argv);
}

// Runs the event loop until done() holds and answers whether it did; a hang
// fails after a generous limit instead of blocking the run. Between rounds
// the main thread yields a little, so workers it waits for get the cores.
template <class Done>
bool spinUntil(Done done, int limitMs = 30000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace lantern::testing
