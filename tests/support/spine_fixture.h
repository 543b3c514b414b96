#pragma once
// A fresh headless backend and the program-wide objects as at start-up, for each test.
#include <gtest/gtest.h>

#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_keyboard.h"
#include "platform/headless/headless_services.h"
#include "platform/headless/headless_window.h"
#include "shell/program_objects.h"

namespace zorvik {

class SpineTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &platform::headless::installServices();
        clock = backend->clock;
        keys = backend->keyboard;
        window = backend->window;
        resetProgramObjects();
    }

    platform::headless::Backend* backend = nullptr;
    platform::headless::HeadlessClock* clock = nullptr;
    platform::headless::HeadlessKeyboard* keys = nullptr;
    platform::headless::HeadlessWindow* window = nullptr;
};

}  // namespace zorvik
