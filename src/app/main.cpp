#include "app/Program.h"

int main(int argc, char** argv) { return lantern::app::runProgram(argc, argv); }
