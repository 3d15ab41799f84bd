// The layer tests' fixture: a fresh simulated world for every test, on a
// clock twenty times as fast as real time.
#ifndef TESTS_LAYER_FRESH_WORLD_H
#define TESTS_LAYER_FRESH_WORLD_H

#include <gtest/gtest.h>

#include "host/testctl.h"

class FreshWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostctl::Reset();
        hostctl::SetClockSpeed(20);
    }
    void TearDown() override { hostctl::Reset(); }
};

#endif
