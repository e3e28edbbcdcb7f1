#include <gtest/gtest.h>

#include <signal.h>

#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/CursorCounter.h"
#include "platform/TerminationSignals.h"

namespace lantern::platform {
namespace {

class RecordingCounter final : public CursorCounter {
 public:
  std::vector<bool> changes;

 protected:
  void visibilityChanged(bool visible) override { changes.push_back(visible); }
};

TEST(CursorCounter, HiddenOnlyWhileBelowZero) {
  // Saver start hides, a failed read shows (visible for the message box),
  // closing shows twice more: the cursor stays visible above zero.
  RecordingCounter c;
  struct Step { int delta; int count; bool visible; };
  const Step steps[] = {{-1, -1, false}, {-1, -2, false}, {+1, -1, false},
                        {+1, 0, true},   {+1, 1, true},   {-1, 0, true}, {-1, -1, false}};
  for (const Step& s : steps) {
    EXPECT_EQ(s.delta > 0 ? c.show() : c.hide(), s.count);
    EXPECT_EQ(c.visible(), s.visible) << c.count();
  }
  EXPECT_EQ(c.changes, (std::vector<bool>{false, true, false}));
}

int argc = 1;
char arg0[] = "platform_tests";
char* argv[] = {arg0, nullptr};

TEST(TerminationSignals, SignalsArriveInTheEventLoopOnce) {
  QCoreApplication app(argc, argv);
  for (int sig : {SIGTERM, SIGINT}) {
    std::vector<int> seen;
    TerminationSignals watcher([&](int s) { seen.push_back(s); });
    ASSERT_EQ(::raise(sig), 0);
    EXPECT_TRUE(seen.empty());  // nothing runs inside the handler
    QElapsedTimer t;
    t.start();
    while (seen.empty() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(seen, std::vector<int>{sig});
  }
  // Handlers are back to the default once the watcher is gone.
  struct sigaction sa = {};
  ::sigaction(SIGTERM, nullptr, &sa);
  EXPECT_EQ(sa.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace lantern::platform
