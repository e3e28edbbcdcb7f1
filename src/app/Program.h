#pragma once
// The program entry: the launch decision, the application, the main window
// of the mode, the event loop. Answers the exit status: 0 after a normal end,
// 1 when the saver could not start (unreadable payload, missing host window),
// 2 for an unusable command line. Once the application object exists the
// run never returns: after the session's own end (its files removed) the
// process ends with that status, without the toolkit's teardown.
namespace lantern::app {

int runProgram(int argc, char** argv);

}  // namespace lantern::app
