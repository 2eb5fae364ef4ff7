/*
 * Starts the embedded R before the registered tests run.
 */
#include <gtest/gtest.h>

#include "embedded_r.h"

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  brelmora_test::start_embedded_r();
  return RUN_ALL_TESTS();
}
