#include "data/game_data.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/clock.h"
#include "engine/base/task_queue.h"
#include "engine/io/settings_store.h"

namespace data {

GameData* GameData::sInstance = nullptr;

namespace {

engine::SettingsStore& store() {
    return engine::SettingsStore::getInstance();
}

std::string indexedKey(const char* format, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

int saturate(int64_t v) {
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// A stored count kept within its range when read: a number of any kind (1e300, -5) is clamped,
// a value that is no number at all ("abc") reads as the default.
int readCount(const std::string& key, int defaultValue, int lo, int hi = INT_MAX) {
    if (!store().hasKey(key)) return defaultValue;
    std::string text = store().getStringForKey(key);
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    while (end && *end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (end == text.c_str() || *end || std::isnan(d)) return defaultValue;
    return int(std::clamp(d, double(lo), double(hi)));
}

// Changes to the profile made off the main thread (the host's calls) run on the main thread, in
// order, so a read-modify-write such as addCoinsCount never races the game's own.
template <typename Fn>
bool deferredToMainThread(Fn&& fn) {
    auto& queue = engine::mainThreadQueue();
    if (queue.isMainThread()) return false;
    queue.post(std::forward<Fn>(fn));
    return true;
}

}  // namespace

GameData* GameData::getInstance() {
    // A host call may be the first use; the static makes creation safe from any thread.
    static GameData* const instance = sInstance = new GameData();
    return instance;
}

GameData::~GameData() = default;

LevelList GameData::getLevels() {
    return {};
}

int GameData::getInt(const std::string& key) {
    return readCount(key, 0, INT_MIN);
}

void GameData::setInt(const std::string& key, int value) {
    if (deferredToMainThread([this, key, value] { setInt(key, value); })) return;
    store().setIntegerForKey(key.c_str(), value);
}

int GameData::getLifeCount() {
    return readCount("life", kMaxLives, 0, kMaxLives);
}

void GameData::setLifeCount(int count) {
    if (deferredToMainThread([this, count] { setLifeCount(count); })) return;
    int n = std::clamp(count, 0, kMaxLives);
    Change change;
    if (getLifeCount() >= kMaxLives && n < kMaxLives) setLifeShortageTime(int(base::nowSeconds()));
    setInt("life", n);
}

void GameData::addLifeCount(int delta) {
    if (deferredToMainThread([this, delta] { addLifeCount(delta); })) return;
    // Clamped by setLifeCount; the sum is taken wide so a large delta cannot wrap.
    setLifeCount(saturate(int64_t(getLifeCount()) + delta));
}

void GameData::updateLifeCount() {
    if (deferredToMainThread([this] { updateLifeCount(); })) return;
    if (getLifeCount() >= kMaxLives) return;
    int64_t now = base::nowSeconds();
    int64_t elapsed = now - getLifeShortageTime();
    if (elapsed < 0) {
        // The device clock went back past the start of the interval: neither take lives away
        // nor show a wait longer than one interval; the wait for the next life starts now.
        setLifeShortageTime(int(now));
        return;
    }
    // The lives and the interval they came from together, or a kill between them would pay
    // the same wait again at the next start.
    Change change;
    addLifeCount(saturate(elapsed / kLifeRefillSeconds));
    setLifeShortageTime(int(now - elapsed % kLifeRefillSeconds));
}

int GameData::getLifeShortageTime() {
    return getInt("lst");
}

void GameData::setLifeShortageTime(int seconds) {
    setInt("lst", seconds);
}

int64_t GameData::secondsIntoLifeRefill() {
    return base::nowSeconds() - getLifeShortageTime();
}

int GameData::secondsToNextLife() {
    int64_t elapsed = secondsIntoLifeRefill();
    if (elapsed < 0) return kLifeRefillSeconds;
    return int(kLifeRefillSeconds - elapsed % kLifeRefillSeconds);
}

// Coins may go below zero (buyers check the balance); only int's limits apply.
int GameData::getCoinsCount() {
    return readCount("coins", 50, INT_MIN);
}

void GameData::setCoinsCount(int coins) {
    if (deferredToMainThread([this, coins] { setCoinsCount(coins); })) return;
    store().setIntegerForKey("coins", coins);
}

void GameData::addCoinsCount(int delta) {
    if (deferredToMainThread([this, delta] { addCoinsCount(delta); })) return;
    setCoinsCount(saturate(int64_t(getCoinsCount()) + delta));
}

int GameData::getCurrentLevel() {
    return readCount("level", 1, 1);
}

void GameData::setCurrentLevel(int level) {
    setInt("level", level);
}

int GameData::getMaxLevel() {
    return readCount("ml", 1, 1);
}

void GameData::setMaxLevel(int level) {
    setInt("ml", level);
}

int GameData::getLevelMaxScore(int level) {
    return readCount(indexedKey("score%d", level), 0, 0);
}

void GameData::setLevelMaxScore(int level, int score) {
    setInt(indexedKey("score%d", level), score);
}

bool GameData::isLevelShared(int level) {
    return store().getBoolForKey(indexedKey("lvs_%d", level).c_str(), false);
}

void GameData::setIsLevelShared(int level, bool shared) {
    if (deferredToMainThread([this, level, shared] { setIsLevelShared(level, shared); })) return;
    store().setBoolForKey(indexedKey("lvs_%d", level).c_str(), shared);
}

bool GameData::isPropIntroed(int propId) {
    return store().getBoolForKey(indexedKey("prop_intro_%d", propId).c_str(), false);
}

void GameData::setPropIntroed(int propId, bool introed) {
    if (deferredToMainThread([this, propId, introed] { setPropIntroed(propId, introed); })) return;
    store().setBoolForKey(indexedKey("prop_intro_%d", propId).c_str(), introed);
}

bool GameData::isMusicOn() {
    return store().getBoolForKey("music", true);
}

void GameData::setMusicOn(bool on) {
    if (deferredToMainThread([this, on] { setMusicOn(on); })) return;
    store().setBoolForKey("music", on);
}

bool GameData::isSoundOn() {
    return store().getBoolForKey("sound", true);
}

void GameData::setSoundOn(bool on) {
    if (deferredToMainThread([this, on] { setSoundOn(on); })) return;
    store().setBoolForKey("sound", on);
}

bool GameData::isNotify() {
    return store().getBoolForKey("notify", true);
}

void GameData::setNotify(bool on) {
    if (deferredToMainThread([this, on] { setNotify(on); })) return;
    store().setBoolForKey("notify", on);
}

int GameData::getGuideLevel() {
    return readCount("gl", 0, 0);
}

void GameData::setGuideLevel(int level) {
    setInt("gl", level);
}

}  // namespace data
