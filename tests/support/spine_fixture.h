#pragma once
// A fresh headless backend and cleared program-wide input for each test.
#include <gtest/gtest.h>

#include "engine/input.h"
#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_keyboard.h"
#include "platform/headless/headless_services.h"
#include "platform/headless/headless_window.h"

namespace zorvik {

class SpineTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &platform::headless::installServices();
        clock = backend->clock;
        keys = backend->keyboard;
        window = backend->window;
        inputState.reset();
        appState.foreground = true;
    }

    platform::headless::Backend* backend = nullptr;
    platform::headless::HeadlessClock* clock = nullptr;
    platform::headless::HeadlessKeyboard* keys = nullptr;
    platform::headless::HeadlessWindow* window = nullptr;
};

}  // namespace zorvik
