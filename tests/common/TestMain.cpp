// The main of every test program: an application object of the program's own class, so that
// the standard exception handler is the same as in the program.

#include <gtest/gtest.h>

#include <cstdlib>

#include "uApplication.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  TSkaloApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
