/*
 * Turns a property-list dictionary into a ParticleConfig and remembers the result per file.
 * loadParticleConfig resolves the path and returns the cached entry while the file's size and
 * modification time still match; otherwise it parses the file and passes the root to
 * particleConfigFromValue. That function reads the keys through one Reader, which collects faults,
 * so a single bad value rejects the whole definition.
 */
#include "engine/nodes/particle_config.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"
#include "engine/io/plist.h"

namespace engine {
namespace {

constexpr const char* kTag = "particle";
// A bigger pool is a typo in an asset, not an effect.
constexpr int kMaxParticles = 10000;

// Holds references to the dictionary and the source name, so both must outlive it. A missing key
// is no fault: the output keeps the value it had, which is how the defaults of ParticleConfig
// survive.
class Reader {
public:
    Reader(const ValueDict& dict, const std::string& source) : dict_(dict), source_(source) {}

    bool ok() const { return ok_; }

    void number(const char* key, float& out) {
        const Value* v = find(key);
        if (!v) return;
        if (v->isArray() || v->isDict() || v->isNull()) return fail(key, "is not a number");
        out = v->asFloat();
    }

    void integer(const char* key, int& out) {
        const Value* v = find(key);
        if (!v) return;
        if (v->isArray() || v->isDict() || v->isNull()) return fail(key, "is not a number");
        out = v->asInt();
    }

    void flag(const char* key, bool& out) {
        const Value* v = find(key);
        if (!v) return;
        if (v->isArray() || v->isDict() || v->isNull()) return fail(key, "is not a bool");
        out = v->asBool();
    }

    void text(const char* key, std::string& out) {
        const Value* v = find(key);
        if (!v) return;
        if (!v->isString()) return fail(key, "is not a string");
        out = v->asString();
    }

    void color(const char* key, Color4F& out) {
        const Value* v = find(key);
        if (!v) return;
        const ValueArray& a = v->asArray();
        if (!v->isArray() || a.size() != 4) return fail(key, "is not an array of four numbers");
        for (const Value& c : a)
            if (!c.isNumber() && !c.isString()) return fail(key, "is not an array of four numbers");
        // The order is red, green, blue, alpha. The size check above makes these four indexes
        // valid.
        out = {a[0].asFloat(), a[1].asFloat(), a[2].asFloat(), a[3].asFloat()};
    }

    void fail(const char* key, const char* what) {
        // One line per file: the first fault is the one to fix.
        if (ok_) ELOGE(kTag, "%s: '%s' %s", source_.c_str(), key, what);
        // Never set back to true. Reading goes on after a fault, but later ones are not logged.
        ok_ = false;
    }

private:
    const Value* find(const char* key) const {
        auto it = dict_.find(key);
        return it == dict_.end() ? nullptr : &it->second;
    }

    const ValueDict& dict_;
    const std::string& source_;
    bool ok_ = true;
};

}  // namespace

// A negative emissionRate asks for a derived rate that fills the pool in one lifetime: 100
// particles living 2 seconds give 50 per second. Without a positive life the derived rate is 0,
// and nothing is emitted.
float ParticleConfig::effectiveEmissionRate() const {
    if (emissionRate >= 0) return emissionRate;
    return life > 0 ? static_cast<float>(totalParticles) / life : 0.0f;
}

std::optional<ParticleConfig> particleConfigFromValue(const Value& root,
                                                      const std::string& sourceName) {
    if (!root.isDict()) {
        ELOGE(kTag, "%s: the root is not a dictionary", sourceName.c_str());
        return std::nullopt;
    }
    ParticleConfig c;
    Reader r(root.asDict(), sourceName);
    r.number("duration", c.duration);
    r.integer("totalParticles", c.totalParticles);
    r.number("emissionRate", c.emissionRate);
    r.number("life", c.life);
    r.number("lifeVariance", c.lifeVariance);
    r.number("angle", c.angle);
    r.number("angleVariance", c.angleVariance);
    r.number("speed", c.speed);
    r.number("speedVariance", c.speedVariance);
    r.number("gravityX", c.gravity.x);
    r.number("gravityY", c.gravity.y);
    r.number("radialAccel", c.radialAccel);
    r.number("radialAccelVariance", c.radialAccelVariance);
    r.number("tangentialAccel", c.tangentialAccel);
    r.number("tangentialAccelVariance", c.tangentialAccelVariance);
    r.number("startSize", c.startSize);
    r.number("startSizeVariance", c.startSizeVariance);
    r.number("endSize", c.endSize);
    r.number("endSizeVariance", c.endSizeVariance);
    r.number("startSpin", c.startSpin);
    r.number("startSpinVariance", c.startSpinVariance);
    r.number("endSpin", c.endSpin);
    r.number("endSpinVariance", c.endSpinVariance);
    r.color("startColor", c.startColor);
    r.color("startColorVariance", c.startColorVariance);
    r.color("endColor", c.endColor);
    r.color("endColorVariance", c.endColorVariance);
    r.number("positionVarianceX", c.positionVariance.x);
    r.number("positionVarianceY", c.positionVariance.y);
    r.text("textureFrame", c.textureFrame);
    r.text("textureFile", c.textureFile);
    r.flag("additive", c.additive);
    // Checked only when no key has failed. Both limits are allowed, and the message spells out the
    // upper one, so it must change together with kMaxParticles.
    if (r.ok() && (c.totalParticles < 0 || c.totalParticles > kMaxParticles))
        r.fail("totalParticles", "is out of range 0..10000");
    if (!r.ok()) return std::nullopt;
    return c;
}

std::optional<ParticleConfig> loadParticleConfig(const std::string& plistFile) {
    // Effects are started many times a level: each file is read once, a broken one too (its
    // fault is logged once), until the file itself changes.
    struct Entry {
        timespec modified;
        off_t size;
        std::optional<ParticleConfig> config;
    };
    static std::mutex mutex;
    static std::map<std::string, Entry> cache;
    // The resolved path is the cache key, so different names that lead to the same file share one
    // entry.
    std::string path = FileUtils::getInstance().fullPathForFilename(plistFile);
    struct stat st {};
    // When the file cannot be located, the cache is neither searched nor filled, so the next call
    // tries again. The stamp is taken before parsing: if the file is changed after this, the
    // stored stamp is the old one and the next call normally reads it afresh.
    bool found = !path.empty() && ::stat(path.c_str(), &st) == 0;
    // Held during the parse too, so a second thread asking for the same existing file waits and
    // then finds the entry; requests for other files wait as well.
    std::lock_guard<std::mutex> lock(mutex);
    if (found) {
        auto it = cache.find(path);
        if (it != cache.end() && it->second.size == st.st_size &&
            it->second.modified.tv_sec == st.st_mtim.tv_sec &&
            it->second.modified.tv_nsec == st.st_mtim.tv_nsec)
            return it->second.config;
    }
    // The plist reader logs its own line (file missing, XML fault) naming the file.
    std::optional<Value> root = parsePlistFile(plistFile);
    std::optional<ParticleConfig> config;
    if (root) config = particleConfigFromValue(*root, plistFile);
    // Replaces a stale entry. The caller gets its own copy of config, so changing it leaves the
    // cached one as it was.
    if (found) cache[path] = Entry{st.st_mtim, st.st_size, config};
    return config;
}

}  // namespace engine
