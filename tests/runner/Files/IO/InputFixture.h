#pragma once
// A fresh input state for every test: both copies reset, no hooks, no
// virtual-button table, and the first step already taken so that queued
// input is seen (input before the first step is dropped).

#include <gtest/gtest.h>

#include "Files/Code/Code_Services.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_VirtualButtons.h"
#include "Files/Variable/Variable_Services.h"
#include "Platform/MemoryManager.h"

// Two keys' virtual key codes.
constexpr int32_t kA = 'A';
constexpr int32_t kB = 'B';

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        blocksAtStart = MemoryManager_BlocksInUse();
        IOServices_Reset();
        VirtualButtonServices_Reset();
        IO_FreeVirtualButtons();
        IO_ResetState();
        Step();
    }
    void TearDown() override {
        IO_FreeVirtualButtons();
        IOServices_Reset();
        VirtualButtonServices_Reset();
        VariableServices_Reset();
        Code_Services_Reset();
        IO_ResetState();
        EXPECT_EQ(MemoryManager_BlocksInUse(), blocksAtStart) << "the input layer left blocks behind";
    }

    // One frame: the main loop copies the pointer list, then the step folds the input in.
    static void Step() {
        IO_CopyPendingPointers();
        IO_Update();
    }

    int32_t blocksAtStart = 0;
};
