// brisk-service: the game web service and its operator commands (see command_line.h).
// Exit status: 0 done, 1 the storage or the port could not be used, 2 bad command line.

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "command_line.h"
#include "inputs.h"
#include "service.h"
#include "storage.h"
#include "storage_check.h"

namespace {

using service::ParsedCommand;

// Wall-clock time, because the result is stored and compared later by other processes; a steady
// clock has no meaning outside the running system.
int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A SQLite path wins when one is set, and `connections` matters to PostgreSQL alone. The failure
// is printed here, so callers only have to turn a null result into exit status 1.
std::unique_ptr<service::Storage> openStorage(const service::StorageChoice& choice,
                                              int connections) {
    std::string error;
    std::unique_ptr<service::Storage> storage;
    if (!choice.sqlitePath.empty()) {
        storage = service::openSqliteStorage(choice.sqlitePath, error);
    } else {
        storage = service::openPostgresStorage(choice.postgresConninfo, connections, error);
    }
    if (!storage)
        std::fprintf(stderr, "brisk-service: cannot open the storage: %s\n", error.c_str());
    return storage;
}

// Runs the server until a signal or its own failure ends it. The server is declared after the
// storage it works on, so it is destroyed first.
int serve(const ParsedCommand& command) {
    // Termination signals are taken by one thread through sigwait, never by a handler, so
    // stopping the server happens in ordinary code. Blocked before any thread starts, so every
    // thread inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // SIGUSR1 is the wake-up sent below. It has to be blocked like the others, or its default
    // action would end the process.
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // The pool may hold as many connections as there are serving threads, so PostgreSQL calls from
    // those threads need not queue for one.
    auto storage = openStorage(command.storage, command.serve.threads);
    if (!storage) return 1;
    service::Service server(*storage, command.serve);
    int port = server.bind();
    if (port < 0) {
        std::fprintf(stderr, "brisk-service: cannot listen on %s port %d\n",
                     command.serve.host.c_str(), command.serve.port);
        return 1;
    }
    std::printf("listening on %d\n", port);
    // Output to a pipe or file is buffered in full; without the flush, a program waiting for this
    // line would not see it while the server runs.
    std::fflush(stdout);

    // The lambda refers to locals of this function, which is why the thread is joined before
    // returning on the path below.
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&signals, &sig);
        // The wake-up is not reported as a signal. A SIGUSR1 from outside stops the server too,
        // just without this message.
        if (sig != SIGUSR1) std::fprintf(stderr, "brisk-service: stopping (signal %d)\n", sig);
        server.stop();
    });
    bool ok = server.run();
    // The server can also end without a signal (its socket failed): wake the waiter.
    pthread_kill(waiter.native_handle(), SIGUSR1);
    // If a signal already ended the wait, the extra SIGUSR1 is blocked and has no effect on the
    // exit.
    waiter.join();
    std::fprintf(stderr, "brisk-service: stopped\n");
    return ok ? 0 : 1;
}

// Asks the check functions directly instead of going through openStorage(), and prints their
// message in both cases; only the stream and the exit status differ.
int check(const ParsedCommand& command) {
    const service::StorageChoice& choice = command.storage;
    service::StorageCheck result = choice.sqlitePath.empty()
                                       ? service::checkPostgresStorage(choice.postgresConninfo)
                                       : service::checkSqliteStorage(choice.sqlitePath);
    if (!result.usable) {
        std::fprintf(stderr, "brisk-service: storage unusable: %s\n", result.message.c_str());
        return 1;
    }
    std::printf("storage usable: %s\n", result.message.c_str());
    return 0;
}

int addCode(const ParsedCommand& command) {
    auto storage = openStorage(command.storage, 1);
    if (!storage) return 1;
    service::Coupon coupon;
    coupon.app = command.app;
    coupon.kind = service::CouponKind::Promotion;
    coupon.coins = command.coins;
    coupon.maxUses = command.uses;
    coupon.createdAt = nowSeconds();
    // 30 days add 2,592,000 seconds. The product is taken in 64 bits because 24,856 days would
    // already overflow a 32-bit int. Without a number of days the expiry stays unset.
    if (command.days) coupon.expiresAt = coupon.createdAt + int64_t{*command.days} * 86400;
    // A chosen code is taken as given (letter case aside); a generated one is retried on a clash.
    for (int attempt = 0; attempt < 8; ++attempt) {
        coupon.code =
            command.code ? service::canonicalCode(*command.code) : service::generateCode();
        // An empty code is never stored; it leads to the failure message below.
        if (coupon.code.empty()) break;
        switch (storage->insertCoupon(coupon)) {
            case service::InsertOutcome::Inserted:
                std::printf("%s\n", coupon.code.c_str());
                return 0;
            case service::InsertOutcome::Duplicate:
                if (command.code) {
                    std::fprintf(stderr, "brisk-service: that code exists already\n");
                    return 1;
                }
                // Continues the for loop, not the switch: the next attempt generates another code.
                continue;
            case service::InsertOutcome::Failed:
                // The break below leaves only the switch, so the counter is pushed past its limit
                // to end the loop as well. A storage failure is not retried.
                attempt = 8;
                break;
        }
    }
    std::fprintf(stderr, "brisk-service: the code could not be stored\n");
    return 1;
}

int configSet(const ParsedCommand& command) {
    // Only a note: an unknown key is stored all the same.
    if (!service::isKnownConfigKey(command.key)) {
        std::fprintf(stderr, "brisk-service: note: the game does not read \"%s\"\n",
                     command.key.c_str());
    }
    auto storage = openStorage(command.storage, 1);
    if (!storage) return 1;
    if (!storage->setConfig(command.key, command.value)) {
        std::fprintf(stderr, "brisk-service: the value could not be stored\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParsedCommand command = service::parseCommandLine(args);
    switch (command.kind) {
        case ParsedCommand::Kind::Help:
            std::fputs(service::usageText(), stdout);
            return 0;
        case ParsedCommand::Kind::Invalid:
            std::fprintf(stderr, "brisk-service: %s\n%s", command.error.c_str(),
                         service::usageText());
            return 2;
        case ParsedCommand::Kind::Serve:
            return serve(command);
        case ParsedCommand::Kind::Check:
            return check(command);
        case ParsedCommand::Kind::AddCode:
            return addCode(command);
        case ParsedCommand::Kind::ConfigSet:
            return configSet(command);
    }
    // Reached only if `kind` holds a value without a case; it then counts as a bad command line.
    return 2;
}
