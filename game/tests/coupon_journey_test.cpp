// A coupon typed into the text box and redeemed end to end: brisk-headless plays the real game
// from the title screen to the coupon dialog (map, settings, about) against the real web
// service on a loopback port, which also hands it the online configuration at launch.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "inputs.h"
#include "services_harness.h"

#ifdef BRISK_HEADLESS_EXE

namespace {

using nlohmann::json;

class CouponJourneyTest : public servicetest::ServicesTest {
protected:
    // Runs the script through brisk-headless; its dumps, one per line.
    std::vector<json> play(const std::string& script, int& status) {
        std::filesystem::path dir = dataDir / "journey";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "script.txt") << script;
        std::string cmd = std::string("'") + BRISK_HEADLESS_EXE +
                          "' --size 640x960 --service http://127.0.0.1:" + std::to_string(port) +
                          " --script '" + (dir / "script.txt").string() + "' >'" +
                          (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'";
        int raw = std::system(cmd.c_str());
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::vector<json> dumps;
        std::ifstream out(dir / "out.txt");
        for (std::string line; std::getline(out, line);) dumps.push_back(json::parse(line));
        return dumps;
    }
};

TEST_F(CouponJourneyTest, ACodeTypedInTheTextBoxIsRedeemedForCoins) {
    ASSERT_TRUE(storage->setConfig("showCode", "1"));
    addCode("GIFT2345", 100, 1);
    const std::string toCoupon =
        "net\n"                    // the online configuration from the service
        "press lbStart\n"          // title screen -> level map
        "press nodeBottom 2\n"     // settings
        "press layerButtons 2\n"   // about
        "press layerButtons 3\n";  // coupon code, shown because showCode is "1"
    int status = -1;
    std::vector<json> dumps =
        play(toCoupon + "dump\ntype gift2345\npress rootSprite 1\nnet\ndump\n", status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["dialogs"], json::array({"EditBoxDialog"}));
    EXPECT_EQ(dumps[0]["coins"], 50);
    EXPECT_EQ(dumps[1]["dialogs"], json::array());
    EXPECT_EQ(dumps[1]["coins"], 150);
    // The code's one use is spent at the service.
    EXPECT_EQ(
        storage->redeem(service::kGameApp, "GIFT2345", "another-device-0001", serviceNow).outcome,
        service::Redemption::Outcome::NotValid);
}

}  // namespace

#endif
