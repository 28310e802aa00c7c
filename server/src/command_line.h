#pragma once
// The command line of brisk-service:
//   serve [--port N] [--host ADDR] [--threads N] [--own-code-coins N] [--own-code-uses N]
//         [--address-burst N] [--address-per-minute N] [--device-burst N] [--device-per-minute N]
//         [--trusted-proxy ADDR,...] [--connections-per-address N] [--max-connections N]
//         [--request-seconds N] STORAGE
//   check STORAGE
//   add-code --coins N --uses M [--days D] [--app APP] [--code CODE] STORAGE
//   config set KEY VALUE STORAGE
// where STORAGE is --sqlite FILE or --postgres CONNINFO (exactly one).

#include <optional>
#include <string>
#include <vector>

#include "service.h"

namespace service {

struct StorageChoice {
    std::string sqlitePath;
    std::string postgresConninfo;
};

struct ParsedCommand {
    enum class Kind { Invalid, Help, Serve, Check, AddCode, ConfigSet };
    Kind kind = Kind::Invalid;
    // Why the command line was refused (Kind::Invalid).
    std::string error;
    StorageChoice storage;

    // serve
    ServiceOptions serve;
    // add-code
    int coins = 0;
    int uses = 0;
    std::optional<int> days;
    std::string app;
    std::optional<std::string> code;
    // config set
    std::string key;
    std::string value;
};

// `args` without the program name.
ParsedCommand parseCommandLine(const std::vector<std::string>& args);

const char* usageText();

}  // namespace service
