// The layer tests' fixture: a fresh simulated world for every test, on the
// exact clock.
#ifndef TESTS_LAYER_FRESH_WORLD_H
#define TESTS_LAYER_FRESH_WORLD_H

#include <gtest/gtest.h>

#include "host/testctl.h"

class FreshWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostctl::Reset();
    }
    void TearDown() override { hostctl::Reset(); }
};

#endif
