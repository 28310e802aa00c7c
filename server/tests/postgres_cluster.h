#pragma once
// A throwaway PostgreSQL cluster for the tests: initdb in a fresh temporary folder, a server
// listening only on a Unix socket in that folder, trust authentication, no fsync. Run as an
// unprivileged user ("nobody") when the tests run as root, since PostgreSQL refuses root.
//
// One cluster serves a whole test run: `pg_test_cluster start FILE` (a CTest fixture) writes
// its folder to FILE and the test processes find it through BRISK_PG_TEST_STATE; a test binary
// run by hand starts its own on first use and stops it when it exits. Each test gets its own
// database.

#include <string>
#include <vector>

namespace service::testing {

class PostgresCluster {
public:
    // Starts a new cluster; false with `error` set (and the folder removed) when it fails.
    bool start(std::string& error);
    // Stops the server and removes the folder.
    void stop();

    // Remembers / finds the cluster's folder in a state file.
    bool save(const std::string& stateFile) const;
    bool load(const std::string& stateFile);

    // A libpq connection string for a database of this cluster.
    std::string conninfo(const std::string& database) const;
    // Creates a new, empty database with a name unique to this process; "" with `error` set.
    std::string createDatabase(std::string& error);
    void dropDatabase(const std::string& name);

    const std::string& folder() const { return folder_; }

private:
    bool runTool(const std::string& tool, const std::vector<std::string>& args,
                 std::string& error) const;

    std::string folder_;
};

// The cluster of this test run (see above); null with `error` set when none can be had.
PostgresCluster* sharedCluster(std::string& error);

}  // namespace service::testing
