#include "headless/script_runner.h"

#include "headless/script_lines.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <typeinfo>
#include <vector>

#include "base/clock.h"
#include "base/essential_assets.h"
#include "base/label_text.h"
#include "base/random_seed.h"
#include "base/resources.h"
#include "data/candy_game_data.h"
#include "data/game_data.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/task_queue.h"
#include "engine/io/curl/curl_http_backend.h"
#include "engine/io/file_utils.h"
#include "engine/io/http_client.h"
#include "engine/io/settings_store.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/scene/application.h"
#include "engine/scene/director.h"
#include "engine/scene/view.h"
#include "engine/ui/edit_box.h"
#include "headless/layout_dump.h"
#include "play/game_scene.h"
#include "screens/main_scene.h"
#include "screens/screen_flow.h"
#include "screens/screen_stack.h"
#include "services/web_service.h"
#include "shell/background_pause.h"
#include "shell/desktop_host.h"
#include "shell/game_application.h"
#include "shell/game_start.h"
#include "ui/dialog_layer.h"
#ifdef BRISK_HAS_GL
#include "engine/platform/sdl/screenshot.h"
#endif

namespace headless {
namespace {

using play::GameScene;
using json = nlohmann::json;

// The clock a scripted run sees: a fixed day plus the virtual time, so a run never depends on
// when it was made.
constexpr int64_t kScriptEpoch = 1798000000;
// The exit status of a run stopped by a missing asset.
constexpr int kMissingAsset = 3;
// At most an hour of virtual time a line (longer waits take several lines), so a slip such as
// `wait 1e9` cannot run for hours of real time.
constexpr double kMaxWait = 3600;

struct Runner {
    std::ostream& out;
    std::ostream& err;
    engine::Size frame;
    engine::HeadlessDriver driver{frame};
    int lineNo = 0;
    uint64_t runSeed = 0;      // the last `seed`, 0 before any
    std::string missing = {};  // the first essential asset the game found missing; the run stops

    // What a level seeds its lrand48() stream with: the run's seed spread over the bits and the
    // run's clock, so another seed gives other choices and the same seed the same ones.
    long levelSeed() const {
        uint64_t z = runSeed + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<long>((z + static_cast<uint64_t>(base::nowSeconds())) & 0x7FFFFFFF);
    }

    bool fail(const std::string& line, const std::string& why) {
        // A missing asset is what went wrong; the run loop names it.
        engine::flushLog();
        if (missing.empty())
            err << "brisk-headless: line " << lineNo << ": " << why << ": " << shownLine(line)
                << "\n";
        return false;
    }

    // Whole frames as HeadlessDriver::advance counts them, stopping at a missing asset.
    void advance(double seconds) {
        // The 1e-6 taken off before rounding up absorbs floating-point error: a quotient of
        // 15.0000001 runs 15 frames, not 16, while 15.3 still runs 16. A wait of 0 runs none.
        long n = std::lround(std::ceil(seconds / engine::HeadlessDriver::kStep - 1e-6));
        for (long i = 0; i < n && missing.empty(); ++i) driver.step();
    }

    GameScene* scene() const {
        engine::Scene* s = engine::Director::getInstance().getRunningScene();
        if (!s) return nullptr;
        const auto& children = s->getChildren();
        // The settle loop asks on every frame, and a cast through the level's several bases
        // costs more than the frame's own bookkeeping: the last one found, if it is still the
        // first child and still a level, is the answer.
        if (lastLevel && !children.empty() && children.front().get() == lastLevel &&
            typeid(*children.front().get()) == typeid(GameScene))
            return lastLevel;
        for (auto& c : children) {
            if (auto* g = dynamic_cast<GameScene*>(c.get())) {
                lastLevel = g;
                return g;
            }
        }
        return nullptr;
    }
    // Only compared with live children, never followed.
    mutable GameScene* lastLevel = nullptr;

    std::string screenName() const {
        engine::Scene* s = engine::Director::getInstance().getRunningScene();
        if (!s) return "";
        if (scene()) return GameScene::kClassName;
        if (ui::ScreenLayer* screen = screens::runningScreen()) return screen->registeredName();
        return "Scene";
    }

    // What `press` looks in: the topmost dialog, else the running screen (the level scene
    // included); its registered name for messages.
    // The first text-entry box under `node`, depth first.
    static engine::EditBox* findEditBox(engine::Node* node) {
        // The node itself is tested before its children, so a target that is a text box counts;
        // findNamed, in contrast, starts below its root.
        if (auto* box = dynamic_cast<engine::EditBox*>(node)) return box;
        for (auto& c : node->getChildren())
            if (engine::EditBox* box = findEditBox(c.get())) return box;
        return nullptr;
    }

    // Delivers every answer of the web service as it arrives, in real time, without advancing
    // the virtual clock; false when one is still missing after 30 s.
    static bool waitForNetwork() {
        // Polls instead of blocking: 15,000 rounds of 2 ms make the 30 s. Draining in each round
        // runs the handlers on this thread, and a request that a handler sends in turn is waited
        // for within the same limit.
        auto& client = engine::HttpClient::getInstance();
        for (int i = 0; i < 15'000 && client.pendingRequests() > 0; ++i) {
            usleep(2000);
            engine::mainThreadQueue().drain();
        }
        // Picks up an answer queued between the last drain and the moment the count reached zero.
        // The count is read again afterwards, since a handler run here may have sent another
        // request.
        engine::mainThreadQueue().drain();
        return client.pendingRequests() == 0;
    }

    engine::Node* pressTarget(std::string& name) const {
        std::vector<ui::DialogLayer*> dialogs = screens::openDialogs();
        if (!dialogs.empty()) {
            name = dialogs.back()->registeredName();
            return dialogs.back();
        }
        if (GameScene* g = scene()) {
            name = GameScene::kClassName;
            return g;
        }
        if (ui::ScreenLayer* screen = screens::runningScreen()) {
            name = screen->registeredName();
            return screen;
        }
        return nullptr;
    }

    // A bound member is the node of the file that carries its name; the first one in tree order.
    static engine::Node* findNamed(engine::Node* root, const std::string& name) {
        // A child is tested before its own subtree, and that subtree before the next sibling. With
        // a match inside the first child and another that is the second child, the one inside the
        // first wins. The root's own name is not looked at.
        for (const auto& c : root->getChildren()) {
            if (c->getName() == name) return c.get();
            if (engine::Node* n = findNamed(c.get(), name)) return n;
        }
        return nullptr;
    }

    // Takes half the content size in the node's own space and converts it to world space, the
    // coordinates that driver.tap is given.
    static engine::Vec2 centreOf(engine::Node* node) {
        engine::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }

    // After a touch or key the next frame runs, so a scene asked for is the running one.
    void afterInput() { driver.step(); }

    // The centre of a board cell in design points.
    bool cellCentre(int x, int y, engine::Vec2& p) const {
        // Cell positions are relative to pieceLayer, so they are converted through that layer and
        // follow it if it moves. `p` is untouched when the result is false.
        GameScene* g = scene();
        if (!g || !g->pieceLayer || !GameScene::isValidXY(x, y)) return false;
        p = g->pieceLayer->convertToWorldSpace(GameScene::xyToBoxPos(x, y));
        return true;
    }

    bool settle(double limit) {
        return driver.runUntil(
            [this] {
                GameScene* g = scene();
                return !missing.empty() || !g || g->isAtRest();
            },
            limit);
    }

    // The state as one line of JSON, its keys in alphabetical order. Written straight into the
    // string: building it as a json tree first cost more than the move before it, and drivers
    // dump after every move.
    std::string dump() const {
        GameScene* g = scene();
        data::GameData* profile = data::GameData::getInstance();
        const int coins = profile->getCoinsCount();
        const int lives = profile->getLifeCount();
        const int maxLevel = profile->getMaxLevel();
        const int best = g && g->levelItem ? profile->getLevelMaxScore(g->levelNumber()) : 0;
        const std::string sceneName = screenName();
        const int currentLevel = profile->getCurrentLevel();
        std::vector<std::string> dialogs;
        for (ui::DialogLayer* d : screens::openDialogs()) dialogs.push_back(d->registeredName());
        if (g)
            for (const auto& d : g->openedDialogs) dialogs.push_back(d.name);

        std::string s;
        s.reserve(4096);
        auto number = [&s](long long v) { s += std::to_string(v); };
        auto flag = [&s](bool b) { s += b ? "true" : "false"; };
        auto text = [&s](const std::string& t) { s += json(t).dump(); };
        auto grid = [&](auto cell) {
            s += '[';
            for (int x = 0; x < 9; ++x) {
                s += x ? ",[" : "[";
                for (int y = 0; y < 9; ++y) {
                    if (y) s += ',';
                    cell(x, y);
                }
                s += ']';
            }
            s += ']';
        };
        s += "{\"board\":";
        grid([&](int x, int y) {
            play::Candy* c = g ? g->candyAt(x, y) : nullptr;
            if (!c) {
                s += "null";
                return;
            }
            s += "{\"countdown\":";
            number(c->piece().countdown);
            s += ",\"power\":";
            number(c->piece().power);
            s += ",\"type\":";
            number(c->piece().type);
            s += '}';
        });
        s += ",\"coins\":";
        number(coins);
        s += ",\"currentLevel\":";
        number(currentLevel);
        s += ",\"dialogs\":[";
        for (size_t i = 0; i < dialogs.size(); ++i) {
            if (i) s += ',';
            text(dialogs[i]);
        }
        s += "],\"finishJudged\":";
        flag(g && g->finishJudged);
        s += ",\"hint\":[";
        for (int i = 0; i < 4; ++i) {
            if (i) s += ',';
            number(g ? g->hintMove[i] : -1);
        }
        s += "],\"ice\":";
        grid([&](int x, int y) { number(g ? g->cells().ice[x][y] : 0); });
        s += ",\"isFinish\":";
        flag(g && g->isFinish);
        s += ",\"leftFruit\":[";
        number(g ? g->goals().fruitLeft[0] : 0);
        s += ',';
        number(g ? g->goals().fruitLeft[1] : 0);
        s += "],\"leftJelly\":";
        number(g ? g->goals().iceLeft : 0);
        s += ",\"leftStep\":";
        number(g ? g->goals().movesLeft : 0);
        s += ",\"leftTarget\":[";
        for (int i = 0; i < 4; ++i) {
            if (i) s += ',';
            number(g ? g->goals().targetLeft[i] : 0);
        }
        s += "],\"lefttime\":";
        number(g ? g->goals().secondsLeft : 0);
        s += ",\"lives\":";
        number(lives);
        s += ",\"maxLevel\":";
        number(maxLevel);
        s += ",\"poping\":";
        flag(g && g->poping);
        s += ",\"scene\":";
        text(sceneName);
        s += ",\"score\":";
        number(g ? g->goals().score : 0);
        s += ",\"still\":";
        flag(!g || g->boardIsStill());
        s += ",\"storedBestScore\":";
        number(best);
        s += '}';
        return s;
    }

    bool run(const std::string& raw) {
        std::string line = raw;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::string cmd;
        if (!(in >> cmd)) return true;  // blank or comment
        std::vector<std::string> args;
        for (std::string a; in >> a;) args.push_back(a);
        // Whole numbers within int (no wrap: 4294967297 is refused, not taken as 1).
        auto intArg = [&](size_t i, int& v) {
            if (i >= args.size()) return false;
            errno = 0;
            char* end = nullptr;
            long long n = std::strtoll(args[i].c_str(), &end, 10);
            if (end == args[i].c_str() || *end || errno == ERANGE || n < INT_MIN || n > INT_MAX)
                return false;
            v = static_cast<int>(n);
            return true;
        };
        // Finite numbers only: inf and nan are refused.
        auto numArg = [&](size_t i, double& v) {
            if (i >= args.size()) return false;
            char* end = nullptr;
            v = std::strtod(args[i].c_str(), &end);
            return end != args[i].c_str() && !*end && std::isfinite(v);
        };

        if (cmd == "seed") {
            int n;
            if (args.size() != 1 || !intArg(0, n)) return fail(raw, "usage: seed N");
            runSeed = static_cast<uint64_t>(n);
            engine::Random::shared().seed(runSeed);
            return true;
        }
        if (cmd == "set") {
            if (args.size() != 2) return fail(raw, "usage: set KEY VALUE");
            engine::SettingsStore& store = engine::SettingsStore::getInstance();
            if (args[1] == "true" || args[1] == "false") {
                store.setBoolForKey(args[0], args[1] == "true");
            } else {
                int v;
                if (!intArg(1, v))
                    return fail(
                        raw, "VALUE must be an integer (-2147483648 to 2147483647), true or false");
                store.setIntegerForKey(args[0], v);
            }
            return true;
        }
        if (cmd == "level") {
            int n;
            bool withMap = args.size() == 3 && args[1] == "map";
            if ((args.size() != 1 && !withMap) || !intArg(0, n))
                return fail(raw, "usage: level N [map PATH.tmx]");
            if (!data::CandyGameData::getInstance()->isLevelPlayable(n))
                return fail(raw, "level " + shownLine(args[0]) + " is not in the catalogue");
            GameScene::setMapOverride(withMap ? std::filesystem::absolute(args[2]).string() : "");
            data::GameData::getInstance()->setCurrentLevel(n);
            engine::Director::getInstance().replaceScene(GameScene::scene());
            driver.step();
            GameScene* g = scene();
            if (!g || !g->levelItem || !g->tileMap)
                return fail(raw, "the level could not be loaded");
            if (!missing.empty()) return false;
            if (!settle(60)) return fail(raw, "the level did not accept input within 60 s");
            return true;
        }
        if (cmd == "put") {
            int x, y, type, power, countdown = -1;
            if ((args.size() != 4 && args.size() != 5) || !intArg(0, x) || !intArg(1, y) ||
                !intArg(2, type) || !intArg(3, power) ||
                (args.size() == 5 && !intArg(4, countdown)))
                return fail(raw, "usage: put X Y TYPE POWER [COUNTDOWN]");
            GameScene* g = scene();
            if (!g) return fail(raw, "no level is open");
            if (!g->isValidCandyXY(x, y)) return fail(raw, "not a board cell");
            g->takeOffCell(x, y);
            g->addCandy(x, y, type, power, countdown);
            if (!g->candyAt(x, y)) return fail(raw, "that type and power have no picture");
            return true;
        }
        if (cmd == "swap" || cmd == "tap") {
            int x, y;
            bool ok = intArg(0, x) && intArg(1, y) && args.size() == (cmd == "swap" ? 3u : 2u);
            if (!ok)
                return fail(
                    raw, cmd == "swap" ? "usage: swap X Y left|right|up|down" : "usage: tap X Y");
            engine::Vec2 from;
            if (!cellCentre(x, y, from))
                return fail(raw, "no level is open or the cell is off the board");
            if (cmd == "tap") {
                driver.tap(from);
                return true;
            }
            engine::Vec2 d;
            if (args[2] == "left")
                d = {-36, 0};
            else if (args[2] == "right")
                d = {36, 0};
            else if (args[2] == "up")
                d = {0, 36};
            else if (args[2] == "down")
                d = {0, -36};
            else
                return fail(raw, "direction must be left, right, up or down");
            driver.drag(from, from + d, 4);
            return true;
        }
        if (cmd == "press") {
            int tag = 0;
            if ((args.size() != 1 && args.size() != 2) || (args.size() == 2 && !intArg(1, tag)))
                return fail(raw, "usage: press NAME [TAG]");
            std::string where;
            engine::Node* target = pressTarget(where);
            if (!target) return fail(raw, "no screen is running");
            engine::Node* node = findNamed(target, args[0]);
            if (!node) return fail(raw, "no member '" + shownLine(args[0]) + "' on " + where);
            if (args.size() == 2) {
                node = node->getChildByTag(tag);
                if (!node)
                    return fail(raw, "member '" + shownLine(args[0]) + "' of " + where +
                                         " has no child with tag " + shownLine(args[1]));
            }
            driver.tap(centreOf(node));
            afterInput();
            return true;
        }
        if (cmd == "type") {
            if (args.size() != 1) return fail(raw, "usage: type TEXT");
            std::string where;
            engine::Node* target = pressTarget(where);
            engine::EditBox* box = target ? findEditBox(target) : nullptr;
            if (!box)
                return fail(
                    raw, "no text box on " + (where.empty() ? std::string("the screen") : where));
            box->setText(args[0]);
            driver.step();
            return true;
        }
        if (cmd == "net") {
            if (!args.empty()) return fail(raw, "usage: net");
            if (!waitForNetwork()) return fail(raw, "no answer from the web service within 30 s");
            driver.step();
            return true;
        }
        if (cmd == "touch") {
            double x, y;
            if (args.size() != 2 || !numArg(0, x) || !numArg(1, y))
                return fail(raw, "usage: touch X Y");
            driver.tap({static_cast<float>(x), static_cast<float>(y)});
            afterInput();
            return true;
        }
        if (cmd == "drag") {
            double x1, y1, x2, y2, seconds = 0.25;
            bool ok = (args.size() == 4 || args.size() == 5) && numArg(0, x1) && numArg(1, y1) &&
                      numArg(2, x2) && numArg(3, y2) && (args.size() == 4 || numArg(4, seconds));
            if (!ok || seconds < 0) return fail(raw, "usage: drag X1 Y1 X2 Y2 [SECONDS]");
            int steps = std::max(1, static_cast<int>(seconds * 60 + 0.5));
            driver.drag({static_cast<float>(x1), static_cast<float>(y1)},
                        {static_cast<float>(x2), static_cast<float>(y2)}, steps);
            afterInput();
            return true;
        }
        if (cmd == "back") {
            if (!args.empty()) return fail(raw, "usage: back");
            driver.pressBack();
            afterInput();
            return true;
        }
        if (cmd == "key") {
            static const std::pair<const char*, engine::KeyEvent> kKeys[] = {
                {"left", {engine::KeyCode::Left}},   {"right", {engine::KeyCode::Right}},
                {"up", {engine::KeyCode::Up}},       {"down", {engine::KeyCode::Down}},
                {"enter", {engine::KeyCode::Enter}}, {"space", {engine::KeyCode::Space}},
                {"tab", {engine::KeyCode::Tab}},     {"shift+tab", {engine::KeyCode::Tab, true}},
            };
            if (args.size() != 1)
                return fail(raw, "usage: key left|right|up|down|enter|space|tab|shift+tab|escape");
            if (args[0] == "escape") {
                // As the window delivers it: a key first, the back key when nothing takes it.
                if (!engine::Director::getInstance().getKeypadDispatcher().dispatchKey(
                        {engine::KeyCode::Escape}))
                    driver.pressBack();
                afterInput();
                return true;
            }
            for (const auto& [name, event] : kKeys) {
                if (args[0] != name) continue;
                engine::Director::getInstance().getKeypadDispatcher().dispatchKey(event);
                afterInput();
                return true;
            }
            return fail(raw, "no key '" + args[0] +
                                 "' (left, right, up, down, enter, space, tab, shift+tab, escape)");
        }
        if (cmd == "wheel") {
            double dy;
            if (args.size() != 1 || !numArg(0, dy)) return fail(raw, "usage: wheel NOTCHES");
            engine::Director::getInstance().getKeypadDispatcher().dispatchWheel(
                0, static_cast<float>(dy));
            afterInput();
            return true;
        }
        if (cmd == "background" || cmd == "foreground") {
            if (!args.empty()) return fail(raw, "usage: " + cmd);
            engine::Application* app = engine::Application::getInstance();
            if (!app) return fail(raw, "the game has not started");
            // As the desktop window does: only a change of state counts.
            if ((cmd == "background") != engine::Director::getInstance().isAnimating()) return true;
            if (cmd == "background") {
                // As a desktop window that lost the focus: the game hears of it, one frame shows
                // it.
                shell::pauseForBackground();
                driver.step();
                app->enterBackground();
            } else {
                app->enterForeground();
                driver.step();
            }
            return true;
        }
        if (cmd == "wait") {
            double s;
            if (args.size() != 1 || !numArg(0, s) || s < 0 || s > kMaxWait)
                return fail(raw, "usage: wait SECONDS (0 to 3600)");
            advance(s);
            return true;
        }
        if (cmd == "settle") {
            if (!args.empty()) return fail(raw, "usage: settle");
            driver.step();
            settle(60);
            return true;
        }
        if (cmd == "dump") {
            if (!args.empty()) return fail(raw, "usage: dump");
            engine::flushLog();  // what led here comes before it, for a reader of both streams
            out << dump() << std::endl;  // flushed: a driving program reads it at once
            return true;
        }
        if (cmd == "moves") {
            int n;
            if (args.size() != 1 || !intArg(0, n) || n < 0) return fail(raw, "usage: moves N");
            GameScene* g = scene();
            if (!g || !g->levelItem) return fail(raw, "no level is open");
            g->goals().movesLeft = n;
            base::setLabelFormat(g->lbLeftStep.get(), "%d", n);
            return true;
        }
        if (cmd == "goals") {
            if (args.size() != 1 || args[0] != "met") return fail(raw, "usage: goals met");
            GameScene* g = scene();
            if (!g || !g->levelItem) return fail(raw, "no level is open");
            g->goals().iceLeft = 0;
            g->goals().fruitLeft[0] = g->goals().fruitLeft[1] = 0;
            for (int& t : g->goals().targetLeft) t = 0;
            g->updateTargetShow();
            return true;
        }
        if (cmd == "layout") {
            if (!args.empty()) return fail(raw, "usage: layout");
            json j;
            j["screen"] = {engine::Director::getInstance().getVisibleSize().width,
                           engine::Director::getInstance().getVisibleSize().height};
            j["nodes"] = layoutOf(engine::Director::getInstance().getRunningScene());
            engine::flushLog();
            out << j.dump() << std::endl;
            return true;
        }
        if (cmd == "shot") {
            int w = static_cast<int>(frame.width), h = static_cast<int>(frame.height);
            if ((args.size() != 1 && args.size() != 3) ||
                (args.size() == 3 && (!intArg(1, w) || !intArg(2, h))))
                return fail(raw, "usage: shot FILE.png [W H]");
#ifdef BRISK_HAS_GL
            if (!engine::takeScreenshot(args[0],
                                        engine::Size(static_cast<float>(w), static_cast<float>(h))))
                return fail(raw, "the screenshot could not be written");
            // The screenshot lays the scene out for its size; return to the runner's frame.
            engine::Director::getInstance().setFrameSize(frame);
            return true;
#else
            return fail(raw, "built without GL: no screenshots");
#endif
        }
        return fail(raw, "unknown command '" + shownLine(cmd) + "'");
    }
};

}  // namespace

int runScript(std::istream& in, std::ostream& out, std::ostream& err,
              const ScriptOptions& options) {
    std::string dataDir = options.dataDir;
    bool temporary = dataDir.empty();
    if (temporary) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "brisk-run-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) {
            err << "brisk-headless: cannot make a temporary profile folder\n";
            return 1;
        }
        dataDir = buf.data();
    }
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec || !std::filesystem::is_directory(dataDir, ec)) {
        err << "brisk-headless: --data " << dataDir << " is not a folder\n";
        return 2;
    }
    engine::FileUtils::getInstance().setWritablePath(dataDir);
    engine::SettingsStore::getInstance().open(
        (std::filesystem::path(dataDir) / "settings.db").string());
    base::setClockOverride([] {
        return kScriptEpoch + static_cast<int64_t>(engine::Director::getInstance().getTotalTime());
    });
    engine::Random::shared().seed(0);

    Runner runner{out, err,
                  engine::Size(static_cast<float>(options.frameWidth),
                               static_cast<float>(options.frameHeight))};
    base::setLevelSeedSource([&runner] { return runner.levelSeed(); });
    base::setMissingAssetHandler([&runner](const std::string& what) {
        if (runner.missing.empty()) runner.missing = what;
    });
    // The game starts like the phone game, through the renderer hook: analytics, display,
    // language, title screen. A `level` command goes straight to a level.
    shell::StartConfig start;
    start.assetRoot = options.assetRoot;
    engine::Application::setDeviceLanguage(options.language);
    shell::prepareGame(start);
    engine::View::shared().setFrameSize(runner.frame);
    engine::Director::getInstance().setSafeAreaInsets(options.insetTop, options.insetBottom);
    if (!options.serviceUrl.empty()) {
        services::setWebServiceBaseUrl(options.serviceUrl);
        engine::HttpClient::getInstance().setBackend(std::make_unique<engine::CurlHttpBackend>());
    }
    shell::startGame(options.frameWidth, options.frameHeight);
    runner.driver.step();
    int status = 0;
    // The catalogue is read by the first line that opens the map or a level, which stops there
    // when it is broken.
    engine::flushLog();
    if (!runner.missing.empty()) {
        err << "brisk-headless: missing or unusable asset " << runner.missing << "\n";
        status = kMissingAsset;
    }
    for (std::string line; status == 0;) {
        LineRead read = readScriptLine(in, line);
        if (read == LineRead::End) break;
        ++runner.lineNo;
        if (read == LineRead::TooLong) {
            err << "brisk-headless: line " << runner.lineNo << ": longer than " << kMaxScriptLine
                << " bytes, so no command: " << shownLine(line, false) << "\n";
            status = 1;
            break;
        }
        bool ok = runner.run(line);
        // The log is written in blocks (main.cpp): each line's lines go out when it has run.
        engine::flushLog();
        if (!runner.missing.empty()) {
            err << "brisk-headless: line " << runner.lineNo << ": missing or unusable asset "
                << runner.missing << ": " << shownLine(line) << "\n";
            status = kMissingAsset;
        } else if (!ok) {
            status = 1;
        }
        // The back key on the title screen ends the game, and with it the run.
        if (engine::Director::getInstance().isEnding()) break;
    }
    // Requests still out are cancelled; their handlers run before the scene goes.
    engine::HttpClient::getInstance().shutdown();
    engine::mainThreadQueue().drain();
    engine::Director::getInstance().reset();
    base::setLevelSeedSource({});
    base::setMissingAssetHandler({});
    screens::uninstallScreenFlow();
    shell::uninstallDesktopHost();
    // A fresh profile lives only as long as its run; a named folder is the caller's to keep.
    if (temporary) {
        engine::SettingsStore::getInstance().close();
        std::filesystem::remove_all(dataDir, ec);
    }
    return status;
}

}  // namespace headless
