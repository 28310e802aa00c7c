// pg_test_cluster start|stop STATEFILE: the CTest fixture that gives a whole test run one
// throwaway PostgreSQL cluster (see postgres_cluster.h).

#include <cstdio>
#include <string>

#include "postgres_cluster.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pg_test_cluster start|stop STATEFILE\n");
        return 2;
    }
    std::string command = argv[1];
    std::string state = argv[2];
    service::testing::PostgresCluster cluster;
    // A cluster left behind by an interrupted run is stopped before a new one starts.
    if (cluster.load(state)) cluster.stop();
    std::remove(state.c_str());
    if (command == "stop") return 0;
    if (command != "start") return 2;
    std::string error;
    if (!cluster.start(error)) {
        std::fprintf(stderr, "pg_test_cluster: %s\n", error.c_str());
        return 1;
    }
    if (!cluster.save(state)) {
        std::fprintf(stderr, "pg_test_cluster: cannot write %s\n", state.c_str());
        cluster.stop();
        return 1;
    }
    std::printf("PostgreSQL test cluster in %s\n", cluster.folder().c_str());
    return 0;
}
