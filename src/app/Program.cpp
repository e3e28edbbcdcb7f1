#include "app/Program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>

#include "app/ApplicationTitle.h"
#include "app/CommandLine.h"
#include "app/SaverSession.h"
#include "app/panel/ProgramIcon.h"
#include "payload/TempDir.h"
#include "platform/CursorCounter.h"
#include "platform/DisplayConnection.h"
#include "platform/SessionBus.h"
#include "platform/TerminationSignals.h"
#include "Version.h"

namespace lantern::app {

int runProgram(int argc, char** argv) {
  platform::TerminationSignals::catchEarly();  // main() has done it already; tests call in here
  const payload::TempDirLifetime tempDir;  // this run's temporary folder goes with it
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Messages carry the name the program was run by: a saver is a copy of the engine.
  const std::string program = program_invocation_short_name;
  LaunchEnvironment env;
  if (const char* v = std::getenv("XSCREENSAVER_WINDOW")) env.xscreensaverWindow = v;
  const LaunchDecision launch = decideLaunch(args, env);
  if (!launch.error.empty()) {
    std::fprintf(stderr, "%s: %s\n%s", program.c_str(), launch.error.c_str(), usageText(argv[0]).c_str());
    return 2;
  }
  if (launch.action == LaunchAction::Help) {
    std::fputs(helpText("lanternslide").c_str(), stdout);
    return 0;
  }
  if (launch.action == LaunchAction::Version) {
    std::printf("lanternslide (Lanternslide) %s\n", kVersion);
    return 0;
  }
  if (const std::string warning = unknownOptionWarning(args, launch); !warning.empty())
    std::fprintf(stderr, "%s: %s\n", program.c_str(), warning.c_str());
  // The password change of other systems: nothing to do here.
  if (launch.action == LaunchAction::PasswordChange) return 0;
  if (const auto problem = platform::displayProblem()) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), problem->c_str());
    return 1;
  }

  if (platform::TerminationSignals::caught()) return 0;
  platform::avoidSessionBusLaunch();

  QApplication app(argc, argv);
  app.setWindowIcon(programIcon());
  setApplicationTitle(QString::fromLatin1(kDefaultTitle));
  platform::QtCursorCounter cursor;
  int status = 0;
  {
    SaverSession session(launch, {cursor, QCoreApplication::applicationFilePath().toStdString(), nullptr});
    platform::TerminationSignals stopSignals([&session](int) { session.requestEnd(EndReason::Signal, 0); });
    // The display went away: this run's temporary folder goes, status 1.
    const platform::DisplayLossGuard displayLoss([program] {
      std::fprintf(stderr, "%s: the connection to the display broke\n", program.c_str());
      payload::removeTempDir();
    });
    session.start();
    if (!session.endRequested()) app.exec();
    status = session.exitCode();
  }
  // The session is gone, and with it the workers, the players, the helper
  // processes and the windows. What is left is the toolkit's own teardown,
  // which nobody sees and which costs tens of milliseconds (it sets up the
  // font configuration only to free it): the run's folder goes and the
  // process ends here.
  payload::removeTempDir();
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace lantern::app
