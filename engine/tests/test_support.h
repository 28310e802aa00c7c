#pragma once
// Shared set-up for engine tests: a clean Director with a running scene and a headless clock.

#include <gtest/gtest.h>

#include "engine/platform/headless/headless_driver.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"

namespace engine::testing {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance().reset();
        driver = std::make_unique<HeadlessDriver>(Size{640, 960});
        scene = Scene::create();
        Director::getInstance().runWithScene(scene);
    }
    void TearDown() override {
        scene.reset();
        Director::getInstance().reset();
    }
    std::unique_ptr<HeadlessDriver> driver;
    RefPtr<Scene> scene;
};

}  // namespace engine::testing
