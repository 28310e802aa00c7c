/*
 * Gives the fuzz targets a silent log and a headless engine that is built on the first call and
 * then reused.
 */
#include "fuzz_support.h"

#include <memory>

#include "engine/base/log.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"

namespace fuzz {

void silenceLog() {
    engine::setLogSink([](engine::LogPriority, const std::string&, const std::string&) {});
}

void setUpEngineOnce() {
    static std::unique_ptr<engine::HeadlessDriver> driver;
    // The static driver doubles as the "already done" mark and stays alive between inputs.
    if (driver) return;
    silenceLog();
    engine::Director::getInstance().reset();
    driver = std::make_unique<engine::HeadlessDriver>(engine::Size{640, 1136});
    engine::Director::getInstance().runWithScene(engine::Scene::create());
}

}  // namespace fuzz
