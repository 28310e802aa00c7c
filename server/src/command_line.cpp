#include "command_line.h"

#include <charconv>
#include <functional>
#include <map>
#include <set>

#include "inputs.h"

namespace service {
namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  brisk-service serve [--port N] [--host ADDR] [--threads N]\n"
    "                      [--own-code-coins N] [--own-code-uses N]\n"
    "                      [--address-burst N] [--address-per-minute N]\n"
    "                      [--device-burst N] [--device-per-minute N] [--trusted-proxy ADDR,...]\n"
    "                      [--connections-per-address N] [--max-connections N]\n"
    "                      [--request-seconds N] STORAGE\n"
    "  brisk-service check STORAGE\n"
    "  brisk-service add-code --coins N --uses M [--days D] [--app APP] [--code CODE] STORAGE\n"
    "  brisk-service config set KEY VALUE STORAGE\n"
    "STORAGE is --sqlite FILE or --postgres CONNINFO.\n"
    "serve listens on 127.0.0.1:8080 unless told otherwise (--port 0 picks a free port) and\n"
    "prints \"listening on PORT\"; it stops on SIGTERM or SIGINT. A per-minute limit of 0 turns\n"
    "that limit off, a --connections-per-address of 0 too.\n"
    "check says whether the storage can be used (exit 0) or why not (exit 1).\n";

// Accepts the text only if all of it is a number: "12x" stops early, while "", " 5" and "+5" do
// not parse, and a value too big for int sets ec. On failure out keeps its old value.
bool parseInt(const std::string& text, int low, int high, int& out) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    if (value < low || value > high) return false;
    out = value;
    return true;
}

// Reads "--name value" options; every option of a command must be known and given once.
class Options {
public:
    using Handler = std::function<bool(const std::string& value, std::string& error)>;

    // Handlers hold references to the parser's local variables, so an Options must not be used
    // after those are gone.
    void add(const std::string& name, Handler handler) { handlers_[name] = std::move(handler); }

    void addInt(const std::string& name, int low, int high, int& out) {
        // name and the limits are captured by copy because the handler runs later, from parse,
        // when addInt has returned.
        add(name, [name, low, high, &out](const std::string& v, std::string& error) {
            if (parseInt(v, low, high, out)) return true;
            error = name + " needs a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high);
            return false;
        });
    }

    void addStorage(StorageChoice& storage) {
        add("--sqlite", [&storage](const std::string& v, std::string& error) {
            storage.sqlitePath = v;
            if (!v.empty()) return true;
            error = "--sqlite needs a file name";
            return false;
        });
        add("--postgres", [&storage](const std::string& v, std::string& error) {
            storage.postgresConninfo = v;
            if (!v.empty()) return true;
            error = "--postgres needs a connection string";
            return false;
        });
    }

    // from is the index of the first option name: 1 for serve and add-code, 4 for config. The word
    // after a name is taken as its value even if it starts with dashes, so "--host --port 80" sets
    // the host to "--port" and then fails on "unknown option 80".
    bool parse(const std::vector<std::string>& args, size_t from, std::string& error) {
        for (size_t i = from; i < args.size(); i += 2) {
            const std::string& name = args[i];
            auto it = handlers_.find(name);
            if (it == handlers_.end()) {
                error = "unknown option " + name;
                return false;
            }
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            if (!seen_.insert(name).second) {
                error = name + " given twice";
                return false;
            }
            if (!it->second(args[i + 1], error)) return false;
        }
        return true;
    }

    bool has(const std::string& name) const { return seen_.count(name) > 0; }

private:
    std::map<std::string, Handler> handlers_;
    std::set<std::string> seen_;
};

bool checkStorage(const Options& options, std::string& error) {
    bool sqlite = options.has("--sqlite");
    bool postgres = options.has("--postgres");
    // Equal means neither was given or both were. The answer comes from the names seen, so this
    // has to run after parse.
    if (sqlite == postgres) {
        error = "give exactly one of --sqlite FILE and --postgres CONNINFO";
        return false;
    }
    return true;
}

// Starts from a new command, so fields already filled by a failed parse do not reach the caller.
ParsedCommand invalid(std::string error) {
    ParsedCommand c;
    c.kind = ParsedCommand::Kind::Invalid;
    c.error = std::move(error);
    return c;
}

ParsedCommand parseServe(const std::vector<std::string>& args) {
    ParsedCommand c;
    Options options;
    options.addInt("--port", 0, 65535, c.serve.port);
    options.add("--host", [&c](const std::string& v, std::string& error) {
        c.serve.host = v;
        if (!v.empty()) return true;
        error = "--host needs an address";
        return false;
    });
    options.addInt("--threads", 1, 256, c.serve.threads);
    options.addInt("--own-code-coins", 0, kMaxCoins, c.serve.ownCodeCoins);
    options.addInt("--own-code-uses", 1, kMaxUses, c.serve.ownCodeUses);
    options.addInt("--address-burst", 1, 1'000'000, c.serve.addressBurst);
    options.addInt("--address-per-minute", 0, 1'000'000, c.serve.addressPerMinute);
    options.addInt("--device-burst", 1, 1'000'000, c.serve.deviceBurst);
    options.addInt("--device-per-minute", 0, 1'000'000, c.serve.devicePerMinute);
    options.addInt("--connections-per-address", 0, 100'000, c.serve.connections.perAddress);
    options.addInt("--max-connections", 1, 100'000, c.serve.connections.total);
    int requestSeconds = 5;
    options.addInt("--request-seconds", 1, 600, requestSeconds);
    options.add("--trusted-proxy", [&c](const std::string& v, std::string& error) {
        size_t begin = 0;
        while (begin <= v.size()) {
            size_t comma = v.find(',', begin);
            std::string address =
                v.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
            if (!isValidAddress(address)) {
                error = "--trusted-proxy needs IP addresses separated by commas";
                return false;
            }
            c.serve.trustedProxies.push_back(address);
            if (comma == std::string::npos) break;
            begin = comma + 1;
        }
        return true;
    });
    options.addStorage(c.storage);
    std::string error;
    if (!options.parse(args, 1, error) || !checkStorage(options, error)) return invalid(error);
    c.serve.connections.requestSeconds = requestSeconds;
    c.kind = ParsedCommand::Kind::Serve;
    return c;
}

ParsedCommand parseCheck(const std::vector<std::string>& args) {
    ParsedCommand c;
    Options options;
    options.addStorage(c.storage);
    std::string error;
    if (!options.parse(args, 1, error) || !checkStorage(options, error)) return invalid(error);
    c.kind = ParsedCommand::Kind::Check;
    return c;
}

ParsedCommand parseAddCode(const std::vector<std::string>& args) {
    ParsedCommand c;
    c.app = kGameApp;
    // Kept apart from c.days, which is assigned only when --days was given; without the option it
    // keeps its initial value instead of this 0.
    int days = 0;
    Options options;
    options.addInt("--coins", 1, kMaxCoins, c.coins);
    options.addInt("--uses", 1, kMaxUses, c.uses);
    options.addInt("--days", 1, 36500, days);
    options.add("--app", [&c](const std::string& v, std::string& error) {
        c.app = v;
        if (isValidApp(v)) return true;
        error = "--app needs 1 to 64 characters of A-Z a-z 0-9 . _ -";
        return false;
    });
    options.add("--code", [&c](const std::string& v, std::string& error) {
        c.code = v;
        if (isWellFormedCode(v)) return true;
        error = "--code needs exactly 8 printable characters, no spaces";
        return false;
    });
    options.addStorage(c.storage);
    std::string error;
    if (!options.parse(args, 1, error) || !checkStorage(options, error)) return invalid(error);
    // Asked through has because a missing option leaves its field as it was and reports nothing by
    // itself.
    if (!options.has("--coins") || !options.has("--uses")) {
        return invalid("add-code needs --coins N and --uses M");
    }
    if (options.has("--days")) c.days = days;
    c.kind = ParsedCommand::Kind::AddCode;
    return c;
}

ParsedCommand parseConfig(const std::vector<std::string>& args) {
    // KEY and VALUE are taken by position, so a value may start with dashes. If it is forgotten,
    // as in "config set KEY --sqlite FILE", "--sqlite" becomes the value and FILE is reported as
    // an unknown option.
    if (args.size() < 4 || args[1] != "set") return invalid("config needs: set KEY VALUE");
    ParsedCommand c;
    c.key = args[2];
    c.value = args[3];
    if (!isValidConfigKey(c.key)) {
        return invalid("a configuration key is 1 to 64 characters of A-Z a-z 0-9 _");
    }
    if (!isValidConfigValue(c.value)) {
        return invalid("a configuration value is at most 1024 bytes without control characters");
    }
    Options options;
    options.addStorage(c.storage);
    std::string error;
    if (!options.parse(args, 4, error) || !checkStorage(options, error)) return invalid(error);
    c.kind = ParsedCommand::Kind::ConfigSet;
    return c;
}

}  // namespace

ParsedCommand parseCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) return invalid("no command given");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        ParsedCommand c;
        c.kind = ParsedCommand::Kind::Help;
        return c;
    }
    if (command == "serve") return parseServe(args);
    if (command == "check") return parseCheck(args);
    if (command == "add-code") return parseAddCode(args);
    if (command == "config") return parseConfig(args);
    return invalid("unknown command " + command);
}

const char* usageText() {
    return kUsage;
}

}  // namespace service
