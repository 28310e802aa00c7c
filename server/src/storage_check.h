#pragma once
// `brisk-service check`: whether the storage a `serve` would use is usable, said in one line,
// for an operator or a service manager to run before starting the service.

#include <string>

namespace service {

struct StorageCheck {
    bool usable = false;
    // What was found: where, and why not when it is not usable.
    std::string message;
};

// An SQLite file: opened, read and written (a write transaction begun and rolled back, so a
// read-only file or folder shows). A missing file is usable when its folder can take it; it is not
// made here.
StorageCheck checkSqliteStorage(const std::string& path);

// PostgreSQL: connected, the tables in place and read.
StorageCheck checkPostgresStorage(const std::string& conninfo);

}  // namespace service
