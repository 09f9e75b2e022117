#pragma once
// A test fixture with the program's objects of TProgramHarness: the test's SetUp starts them,
// TearDown stops them; Head, WV and Main name them in the test.

#include <gtest/gtest.h>

#include "ProgramHarness.h"

class ProgramTest : public ::testing::Test, public TProgramHarness {
 protected:
  void TearDown() override { Stop(); }
};
