// The cluster a test process uses: the run's, or one of its own (see postgres_cluster.h).

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "postgres_cluster.h"

namespace service::testing {

namespace {

// Stops a cluster this process started for itself once all tests have run.
class OwnClusterEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        std::lock_guard lock(mutex);
        if (own) own->stop();
    }
    std::mutex mutex;
    std::unique_ptr<PostgresCluster> own;
};

OwnClusterEnvironment* environment() {
    static OwnClusterEnvironment* env = [] {
        auto* e = new OwnClusterEnvironment;
        ::testing::AddGlobalTestEnvironment(e);  // gtest owns it from here
        return e;
    }();
    return env;
}

// Registered before main runs, so TearDown is called at the end of the run.
[[maybe_unused]] const bool kRegistered = (environment(), true);

}  // namespace

PostgresCluster* sharedCluster(std::string& error) {
    static PostgresCluster fromRun;
    static bool loaded = false;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (const char* state = std::getenv("BRISK_PG_TEST_STATE"); state && *state) {
        if (!loaded && !fromRun.load(state)) {
            error = std::string("no PostgreSQL test cluster recorded in ") + state;
            return nullptr;
        }
        loaded = true;
        return &fromRun;
    }
    OwnClusterEnvironment* env = environment();
    std::lock_guard envLock(env->mutex);
    if (!env->own) {
        auto cluster = std::make_unique<PostgresCluster>();
        if (!cluster->start(error)) return nullptr;
        env->own = std::move(cluster);
    }
    return env->own.get();
}

}  // namespace service::testing
