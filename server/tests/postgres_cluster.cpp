/*
 * Runs a private PostgreSQL server by calling initdb and pg_ctl as child processes, then creates
 * and drops databases in it through libpq. All state is one folder path: data, socket and logs
 * live under it, and an empty path means there is no cluster. Nothing stops the server when the
 * object goes away, so one process can start it and save the path, and another can load the path
 * and use or stop it.
 */
#include "postgres_cluster.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "child_process.h"

namespace service::testing {
using brisk::testing::ChildProcess;
using brisk::testing::readFile;
using brisk::testing::runProgram;
namespace fs = std::filesystem;

namespace {

constexpr const char* kBinDir = "/usr/lib/postgresql/15/bin/";
constexpr const char* kSuperuser = "brisk";
constexpr const char* kUnprivilegedUser = "nobody";

// Tries the usual places in turn; an empty result makes runTool give up with an error.
std::string runuserPath() {
    for (const char* p : {"/usr/sbin/runuser", "/sbin/runuser", "/usr/bin/runuser"}) {
        if (::access(p, X_OK) == 0) return p;
    }
    return "";
}

// For statements that return no rows: a SELECT would count as a failure here.
bool adminCommand(const std::string& conninfo, const std::string& sql, std::string& error) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(conn, sql.c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    // The message belongs to the connection, so it is copied before PQfinish frees it. PQfinish is
    // also due after a failed connect.
    if (!ok) error = PQerrorMessage(conn);
    PQfinish(conn);
    return ok;
}

}  // namespace

// Needs folder_ to exist already, as the tool's output file and its working directory are there.
bool PostgresCluster::runTool(const std::string& tool, const std::vector<std::string>& args,
                              std::string& error) const {
    std::vector<std::string> argv;
    if (::geteuid() == 0) {
        std::string runuser = runuserPath();
        if (runuser.empty()) {
            error = "running as root and runuser is missing";
            return false;
        }
        // As root, the command becomes runuser -u nobody -- followed by the tool; the -- keeps the
        // tool's own options from being read by runuser.
        argv = {runuser, "-u", kUnprivilegedUser, "--"};
    }
    argv.push_back(kBinDir + tool);
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output = folder_ + "/" + tool + ".out";
    int status = runProgram(argv, output, folder_);
    if (status == 0) return true;
    error = tool + " failed (" + std::to_string(status) + "): " + readFile(output);
    return false;
}

bool PostgresCluster::start(std::string& error) {
    std::string pattern = (fs::temp_directory_path() / "brisk-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a temporary folder";
        return false;
    }
    // Set only once the folder exists; from here on stop() can clean up after any failure.
    folder_ = pattern;
    if (::geteuid() == 0) {
        passwd* user = ::getpwnam(kUnprivilegedUser);
        // mkdtemp makes the folder accessible to its owner alone, so without the change of owner
        // the tools run as nobody couldn't enter it.
        if (!user || ::chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
            error = std::string("cannot hand the folder to ") + kUnprivilegedUser;
            stop();
            return false;
        }
    }
    std::string data = folder_ + "/data";
    // Durability is worthless for a cluster that lives for one test run; speed is not.
    std::string serverOptions = "-k " + folder_ +
                                " -c listen_addresses='' -c fsync=off -c synchronous_commit=off"
                                " -c full_page_writes=off -c max_connections=400";
    // The server is started only if initdb succeeded. With -w, pg_ctl returns once the server
    // accepts connections, or fails after 60 seconds, so callers can connect straight away.
    bool ok = runTool("initdb",
                      {"-D", data, "-U", kSuperuser, "-A", "trust", "-E", "UTF8", "--locale=C",
                       "--no-sync", "--no-instructions"},
                      error) &&
              runTool("pg_ctl",
                      {"-D", data, "-l", folder_ + "/server.log", "-w", "-t", "60", "-o",
                       serverOptions, "start"},
                      error);
    if (!ok) {
        // The log has to be read before stop(), which deletes it with the folder.
        error += readFile(folder_ + "/server.log");
        stop();
    }
    return ok;
}

void PostgresCluster::stop() {
    if (folder_.empty()) return;
    std::string error;
    if (fs::exists(folder_ + "/data/postmaster.pid")) {
        // An immediate stop skips the orderly shutdown, which is pointless for data deleted next.
        // Its result is ignored, and the folder is removed either way.
        runTool("pg_ctl", {"-D", folder_ + "/data", "-m", "immediate", "-w", "stop"}, error);
    }
    std::error_code ec;
    fs::remove_all(folder_, ec);
    // Makes a second stop() do nothing.
    folder_.clear();
}

bool PostgresCluster::save(const std::string& stateFile) const {
    std::ofstream out(stateFile, std::ios::trunc);
    out << folder_ << "\n";
    return static_cast<bool>(out);
}

bool PostgresCluster::load(const std::string& stateFile) {
    std::ifstream in(stateFile);
    std::string folder;
    // Checks only that the data folder is there, not that a server is running on it.
    if (!std::getline(in, folder) || folder.empty() || !fs::exists(folder + "/data")) return false;
    folder_ = folder;
    return true;
}

std::string PostgresCluster::conninfo(const std::string& database) const {
    // libpq takes a host that begins with a slash as the folder of a Unix socket, which is where
    // -k put it.
    return "host=" + folder_ + " user=" + kSuperuser + " dbname=" + database;
}

std::string PostgresCluster::createDatabase(std::string& error) {
    static std::atomic<int> counter{0};
    // Process 4711 gets t4711_1, then t4711_2. The process id separates test programs sharing the
    // cluster, the atomic counter the threads of one.
    std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    // template0 is never connected to, so creating from it cannot clash with another process.
    if (!adminCommand(conninfo("postgres"), "CREATE DATABASE " + name + " TEMPLATE template0",
                      error)) {
        return "";
    }
    return name;
}

void PostgresCluster::dropDatabase(const std::string& name) {
    // Connects to the postgres database because a session can't drop the one it is in. FORCE ends
    // sessions still open on the target; errors are dropped, as this is cleanup.
    std::string error;
    adminCommand(conninfo("postgres"), "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)", error);
}

}  // namespace service::testing
