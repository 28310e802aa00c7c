#include "engine/nodes/particle_system.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite_frame_cache.h"

namespace engine {
namespace {

constexpr const char* kTag = "particle";
constexpr float kPi = 3.14159265358979323846f;
constexpr int kDotPixels = 32;

uint64_t splitmix64(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Each new system gets the next seed, so a run creates the same effects every time while two
// systems side by side still look different.
uint64_t g_systemsCreated = 0;

Vec2 linear(const AffineTransform& m, Vec2 v) {
    return {m.a * v.x + m.c * v.y, m.b * v.x + m.d * v.y};
}
float uniformScale(const AffineTransform& m) {
    return std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
}
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f));
}

}  // namespace

namespace {
// Definitions already read, by the name asked for: effects are made by the dozen in a busy
// second, and reading and parsing the file each time was most of their cost. An entry holds
// while the file lookup's cache does (the name resolves to the same file until then), so a hit
// needs no lookup of the path.
struct CachedConfig {
    std::uint64_t generation = 0;
    ParticleConfig config;
};
std::unordered_map<std::string, CachedConfig>& configCache() {
    static std::unordered_map<std::string, CachedConfig> cache;
    return cache;
}
}  // namespace

RefPtr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    FileUtils& files = FileUtils::getInstance();
    // Read before the lookup: a change of paths meanwhile leaves the entry stale, not wrong.
    const std::uint64_t generation = files.cacheGeneration();
    auto hit = configCache().find(plistFile);
    if (hit != configCache().end() && hit->second.generation == generation)
        return createWithConfig(hit->second.config);
    std::string full = files.fullPathForFilename(plistFile);
    std::optional<ParticleConfig> config = loadParticleConfig(plistFile);
    if (!config) return {};
    // A picture named by the definition may sit next to it rather than on the search paths.
    if (!config->textureFile.empty() && !files.isFileExist(config->textureFile)) {
        std::string nextTo = files.fullPathFromRelativeFile(config->textureFile, full);
        if (!nextTo.empty()) config->textureFile = nextTo;
    }
    if (!full.empty()) configCache().insert_or_assign(plistFile, CachedConfig{generation, *config});
    return createWithConfig(*config);
}

void ParticleSystem::purgeCachedConfigs() {
    configCache().clear();
}

RefPtr<ParticleSystem> ParticleSystem::createWithConfig(const ParticleConfig& config) {
    return RefPtr<ParticleSystem>(new ParticleSystem(config));
}

std::vector<ParticleSystem::Buffers>& ParticleSystem::spareBuffers() {
    // Never freed: systems may die during static destruction.
    static auto* spare = new std::vector<Buffers>();
    return *spare;
}

ParticleSystem::ParticleSystem(const ParticleConfig& config) : config_(config) {
    config_.totalParticles = std::max(0, config_.totalParticles);
    const size_t wanted = static_cast<size_t>(config_.totalParticles);
    auto& spare = spareBuffers();
    for (size_t i = spare.size(); i-- > 0;) {
        if (spare[i].particles.capacity() < wanted) continue;
        pool_ = std::move(spare[i].particles);
        lives_ = std::move(spare[i].lives);
        steps_ = std::move(spare[i].steps);
        spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    pool_.clear();
    pool_.resize(wanted);
    lives_.clear();
    lives_.resize(wanted);
    steps_.clear();
    // Enough for the steps a short effect keeps before they are dropped a batch at a time.
    steps_.reserve(128);
    setRandomSeed(splitmix64(++g_systemsCreated));
    resolveTexture();
}

ParticleSystem::~ParticleSystem() {
    constexpr size_t kKept = 32;
    auto& spare = spareBuffers();
    if (pool_.capacity() > 0 && spare.size() < kKept)
        spare.push_back({std::move(pool_), std::move(lives_), std::move(steps_)});
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // On every entry: removal with cleanup drops the update.
    scheduleUpdate();
}

void ParticleSystem::resolveTexture() {
    if (!config_.textureFrame.empty()) {
        RefPtr<SpriteFrame> frame =
            SpriteFrameCache::getInstance().getSpriteFrameByName(config_.textureFrame);
        if (frame && frame->getTexture()) {
            setSpriteFrame(std::move(frame));
            return;
        }
        ELOGW(kTag, "frame '%s' is not loaded; %s", config_.textureFrame.c_str(),
              config_.textureFile.empty() ? "drawing soft dots" : "trying textureFile");
    }
    if (!config_.textureFile.empty()) {
        // The texture cache logs a picture it cannot find.
        RefPtr<Texture> t = TextureCache::getInstance().addImage(config_.textureFile);
        if (t) {
            setTexture(std::move(t));
            return;
        }
    }
    setTexture(nullptr);
}

RefPtr<Texture> ParticleSystem::defaultTexture() {
    // Never freed: it outlives every system, like the texture cache.
    static RefPtr<Texture>* dot = [] {
        std::vector<uint8_t> px(static_cast<size_t>(kDotPixels) * kDotPixels * 4);
        const float r = kDotPixels / 2.0f;
        for (int y = 0; y < kDotPixels; ++y) {
            for (int x = 0; x < kDotPixels; ++x) {
                float dx = (x + 0.5f - r) / r, dy = (y + 0.5f - r) / r;
                float falloff = std::max(0.0f, 1.0f - (dx * dx + dy * dy));
                uint8_t* p = &px[(static_cast<size_t>(y) * kDotPixels + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = toByte(falloff * falloff);
            }
        }
        return new RefPtr<Texture>(
            Texture::createWithPixels(kDotPixels, kDotPixels, std::move(px), 2.0f, "particle-dot"));
    }();
    return *dot;
}

void ParticleSystem::setTexture(RefPtr<Texture> texture) {
    texture_ = texture ? std::move(texture) : defaultTexture();
    texRect_ = Rect(0, 0, 1, 1);
}

void ParticleSystem::setSpriteFrame(RefPtr<SpriteFrame> frame) {
    if (!frame || !frame->getTexture()) return setTexture(nullptr);
    texture_ = frame->texturePtr();
    Rect px = frame->getRectInPixels();
    float w = static_cast<float>(texture_->pixelsWide()),
          h = static_cast<float>(texture_->pixelsHigh());
    texRect_ = Rect(px.origin.x / w, px.origin.y / h, px.size.width / w, px.size.height / h);
}

void ParticleSystem::setTotalParticles(int count) {
    ageLives();  // which particles stay depends on their order
    config_.totalParticles = std::max(0, count);
    pool_.resize(static_cast<size_t>(config_.totalParticles));
    lives_.resize(pool_.size());
    count_ = std::min(count_, pool_.size());
}

void ParticleSystem::setPositionType(PositionType type) {
    if (type == positionType_) return;
    positionType_ = type;
    pullKnown_ = false;
    count_ = 0;
    agedTo_ = stepsTaken_;
}

void ParticleSystem::stopSystem() {
    ageLives();
    longest_ = 0;
    for (size_t i = 0; i < count_; ++i) longest_ = std::max(longest_, lives_[i]);
    active_ = false;
    elapsed_ = config_.duration;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    count_ = 0;
    agedTo_ = stepsTaken_;
}

int ParticleSystem::getParticleCount() const {
    // Counting is reading the lives: they catch up first, which changes nothing that shows.
    const_cast<ParticleSystem*>(this)->ageLives();
    return static_cast<int>(count_);
}

void ParticleSystem::setRandomSeed(uint64_t seed) {
    rng_ = splitmix64(seed) | 1;
}

void ParticleSystem::update(float dt) {
    if (dt <= 0) return;
    // Where the emitter is in the world: for the births and the gravity of a free system, asked
    // for only when one of them needs it.
    const bool free = positionType_ == PositionType::Free;
    const AffineTransform* toWorld = nullptr;
    static constexpr AffineTransform kIdentity = AffineTransform::identity();
    auto world = [&]() -> const AffineTransform& {
        if (!toWorld) toWorld = free ? &toWorld_.of(*this) : &kIdentity;
        return *toWorld;
    };

    // Age first, so slots freed this frame can be refilled in the same frame. No gravity is no
    // gravity in any frame.
    const bool gravity = config_.gravity.x != 0 || config_.gravity.y != 0;
    Vec2 pull;
    // A step only moves particles alive at its start: without any, its gravity is never read.
    if (gravity && count_ > 0) {
        // The gravity of a free system turns and scales with the emitter's world: asked anew
        // only when that can have changed.
        const AffineTransform& own = nodeToParentTransform();
        // Compared bit for bit (the web toolchain's library has no std::bit_cast).
        const float linearPart[4] = {own.a, own.b, own.c, own.d};
        uint32_t ownLinear[4];
        std::memcpy(ownLinear, linearPart, sizeof ownLinear);
        if (!pullKnown_ || pullEdits_ != Node::turnsAndScalesAbove() ||
            ownLinear[0] != pullOwn_[0] || ownLinear[1] != pullOwn_[1] ||
            ownLinear[2] != pullOwn_[2] || ownLinear[3] != pullOwn_[3]) {
            pull_ = linear(world(), config_.gravity);
            pullKnown_ = true;
            pullEdits_ = Node::turnsAndScalesAbove();
            for (int k = 0; k < 4; ++k) pullOwn_[k] = ownLinear[k];
        }
        pull = pull_;
    }
    steps_.push_back({dt, pull});
    ++stepsTaken_;
    if (active_) {
        ageLivesBy(dt);
        agedTo_ = stepsTaken_;
        trimSteps();
    } else if (count_ > 0) {
        longest_ -= dt;
        if (longest_ <= 0) {
            count_ = 0;
            agedTo_ = stepsTaken_;
            trimSteps();
        } else if (steps_.size() >= trimAt_) {
            ageLives();
            trimSteps();
        }
    } else {
        agedTo_ = stepsTaken_;
        trimSteps();
    }

    if (active_) {
        // Only the part of the frame that lies inside the duration emits.
        float emitTime = dt;
        if (config_.duration >= 0) emitTime = std::clamp(config_.duration - elapsed_, 0.0f, dt);
        elapsed_ += dt;
        float rate = config_.effectiveEmissionRate();
        if (rate > 0) {
            float interval = 1.0f / rate;
            emitCounter_ += emitTime;
            while (count_ < pool_.size() && emitCounter_ >= interval) {
                emitParticle(world());
                emitCounter_ -= interval;
            }
            // A full pool does not bank births for a burst later.
            if (count_ == pool_.size()) emitCounter_ = std::min(emitCounter_, interval);
        }
        if (config_.duration >= 0 && elapsed_ >= config_.duration) stopSystem();
    }

    if (!active_ && count_ == 0 && autoRemoveOnFinish_ && getParent()) {
        RefPtr<Node> self(this);  // the parent may hold the last reference
        removeFromParent(true);
    }
}

namespace {
uint64_t xorshiftStep(uint64_t state) {
    // xorshift64*
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state;
}

// The step only shifts and xors the state's bits, so many steps at once are a fixed xor of
// the images of the state's bytes: eight lookups instead of a step at a time.
struct Leap {
    uint64_t ofByte[8][256];
};

const Leap* buildLeap(int steps) {
    auto* leap = new Leap;
    for (int byte = 0; byte < 8; ++byte) {
        uint64_t ofBit[8];
        for (int bit = 0; bit < 8; ++bit) {
            uint64_t state = uint64_t{1} << (byte * 8 + bit);
            for (int i = 0; i < steps; ++i) state = xorshiftStep(state);
            ofBit[bit] = state;
        }
        leap->ofByte[byte][0] = 0;
        for (unsigned v = 1; v < 256; ++v)
            leap->ofByte[byte][v] = leap->ofByte[byte][v & (v - 1)] ^ ofBit[__builtin_ctz(v)];
    }
    return leap;
}

uint64_t leapState(uint64_t state, int steps) {
    // The two leaps a birth takes; never freed, since systems may emit during exit.
    static const Leap* seventeen = buildLeap(17);
    static const Leap* eighteen = buildLeap(18);
    const Leap* leap = steps == 17 ? seventeen : steps == 18 ? eighteen : nullptr;
    if (!leap) {
        for (int i = steps; i > 0; --i) state = xorshiftStep(state);
        return state;
    }
    uint64_t out = 0;
    for (int byte = 0; byte < 8; ++byte) out ^= leap->ofByte[byte][(state >> (byte * 8)) & 0xff];
    return out;
}
}  // namespace

inline uint64_t ParticleSystem::nextRandomState(uint64_t state) {
    return xorshiftStep(state);
}

float ParticleSystem::random11() {
    // 24 bits are plenty for a float in [-1, 1).
    rng_ = nextRandomState(rng_);
    uint64_t bits = (rng_ * 0x2545F4914F6CDD1Dull) >> 40;
    return static_cast<float>(bits) / 8388608.0f - 1.0f;
}

void ParticleSystem::emitParticle(const AffineTransform& toWorld) {
    const ParticleConfig& c = config_;
    const size_t slot = count_++;
    Particle& p = pool_[slot];

    p.moved = stepsTaken_;  // born after this step's motion
    lives_[slot] = std::max(0.0f, c.life + c.lifeVariance * random11());
    // The rest of its birth waits for a draw; the random source moves on as if it had happened.
    p.hatched = false;
    p.life = lives_[slot];
    p.seed = rng_;
    p.born = toWorld;
    rng_ = leapState(rng_, drawsToHatch());
}

int ParticleSystem::drawsToHatch() const {
    // Offset 2, angle, speed, radial, tangential, two colours of 4, start size, two spins; the
    // end size unless it equals the start size.
    return config_.endSize != kStartSizeEqualToEndSize ? 18 : 17;
}

void ParticleSystem::hatch(Particle& p) {
    const ParticleConfig& c = config_;
    const AffineTransform& toWorld = p.born;
    const uint64_t own = rng_;
    rng_ = p.seed;

    Vec2 offset(c.positionVariance.x * random11(), c.positionVariance.y * random11());
    float angle = (c.angle + c.angleVariance * random11()) * kPi / 180.0f;
    float speed = c.speed + c.speedVariance * random11();
    Vec2 velocity(std::cos(angle) * speed, std::sin(angle) * speed);
    // Free particles are simulated in world space; the emitter's transform at birth maps the
    // definition's distances there. Relative ones stay in the emitter's space.
    p.origin = toWorld.apply(Vec2());
    p.offset = linear(toWorld, offset);
    p.velocity = linear(toWorld, velocity);
    float scale = uniformScale(toWorld);

    p.radialAccel = (c.radialAccel + c.radialAccelVariance * random11()) * scale;
    p.tangentialAccel = (c.tangentialAccel + c.tangentialAccelVariance * random11()) * scale;

    float inv = p.life > 0 ? 1.0f / p.life : 0.0f;
    auto vary = [&](Color4F base, Color4F var) {
        return Color4F{clamp01(base.r + var.r * random11()), clamp01(base.g + var.g * random11()),
                       clamp01(base.b + var.b * random11()), clamp01(base.a + var.a * random11())};
    };
    Color4F start = vary(c.startColor, c.startColorVariance);
    Color4F end = vary(c.endColor, c.endColorVariance);
    p.color = start;
    p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv,
                    (end.a - start.a) * inv};

    float startSize = std::max(0.0f, c.startSize + c.startSizeVariance * random11()) * scale;
    float endSize = startSize;
    if (c.endSize != kStartSizeEqualToEndSize)
        endSize = std::max(0.0f, c.endSize + c.endSizeVariance * random11()) * scale;
    p.size = startSize;
    p.deltaSize = (endSize - startSize) * inv;

    float startSpin = c.startSpin + c.startSpinVariance * random11();
    float endSpin = c.endSpin + c.endSpinVariance * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;

#ifndef NDEBUG
    // The birth took exactly the numbers emitParticle stepped over.
    uint64_t expected = p.seed;
    for (int i = drawsToHatch(); i > 0; --i) expected = nextRandomState(expected);
    assert(rng_ == expected);
#endif
    rng_ = own;
    p.hatched = true;
}

ParticleConfig& ParticleSystem::birthConfig() {
    ageLives();
    for (size_t i = 0; i < count_; ++i)
        if (!pool_[i].hatched) hatch(pool_[i]);
    return config_;
}

void ParticleSystem::ageLivesBy(float dt) {
    // Four lives at a time: effects keep dozens of particles alive on every frame.
    using Lanes = float __attribute__((vector_size(16)));
    using Mask = int32_t __attribute__((vector_size(16)));
    float* life = lives_.data();
    const Lanes step = {dt, dt, dt, dt};
    const Lanes zero = {0, 0, 0, 0};
    Mask dead = {0, 0, 0, 0};
    size_t i = 0;
    for (; i + 4 <= count_; i += 4) {
        Lanes v;
        std::memcpy(&v, life + i, sizeof v);
        v -= step;
        std::memcpy(life + i, &v, sizeof v);
        dead |= v <= zero;
    }
    bool died = (dead[0] | dead[1] | dead[2] | dead[3]) != 0;
    for (; i < count_; ++i) {
        life[i] -= dt;
        died |= life[i] <= 0;
    }
    if (died) {
        for (size_t k = 0; k < count_;) {
            if (life[k] <= 0) {
                // Order does not matter; the last one fills the hole.
                pool_[k] = pool_[count_ - 1];
                life[k] = life[count_ - 1];
                --count_;
                continue;
            }
            ++k;
        }
    }
}

void ParticleSystem::ageLives() {
    if (count_ == 0) {
        agedTo_ = stepsTaken_;
        return;
    }
    for (; agedTo_ < stepsTaken_ && count_ > 0; ++agedTo_)
        ageLivesBy(steps_[static_cast<size_t>(agedTo_ - stepsBase_)].dt);
    agedTo_ = stepsTaken_;
}

void ParticleSystem::trimSteps() {
    // Steps every live particle has had are no longer needed; drop them a batch at a time.
    if (count_ == 0) {
        steps_.clear();
        stepsBase_ = stepsTaken_;
        trimAt_ = kTrimBatch;
    } else if (steps_.size() >= trimAt_) {
        uint64_t oldest = agedTo_;
        for (size_t k = 0; k < count_; ++k) oldest = std::min(oldest, pool_[k].moved);
        const auto done = static_cast<std::ptrdiff_t>(oldest - stepsBase_);
        steps_.erase(steps_.begin(), steps_.begin() + done);
        stepsBase_ = oldest;
        trimAt_ = steps_.size() + kTrimBatch;
    }
}

void ParticleSystem::catchUp() {
    ageLives();
    for (size_t i = 0; i < count_; ++i) {
        Particle& p = pool_[i];
        if (!p.hatched) hatch(p);
        for (uint64_t s = p.moved; s < stepsTaken_; ++s) {
            const Step& step = steps_[static_cast<size_t>(s - stepsBase_)];
            const float dt = step.dt;
            // Radial pushes away from where the particle was born, tangential turns it
            // counter-clockwise around that point. Most effects have neither: skip the root.
            Vec2 accel = step.gravity;
            if (p.radialAccel != 0 || p.tangentialAccel != 0) {
                float len = p.offset.length();
                Vec2 radial = len > 0 ? p.offset / len : Vec2();
                Vec2 tangential(-radial.y, radial.x);
                accel += radial * p.radialAccel + tangential * p.tangentialAccel;
            }
            p.velocity += accel * dt;
            p.offset += p.velocity * dt;
            p.color.r = clamp01(p.color.r + p.deltaColor.r * dt);
            p.color.g = clamp01(p.color.g + p.deltaColor.g * dt);
            p.color.b = clamp01(p.color.b + p.deltaColor.b * dt);
            p.color.a = clamp01(p.color.a + p.deltaColor.a * dt);
            p.size = std::max(0.0f, p.size + p.deltaSize * dt);
            p.rotation += p.deltaRotation * dt;
        }
        p.moved = stepsTaken_;
    }
    steps_.clear();
    stepsBase_ = stepsTaken_;
    trimAt_ = kTrimBatch;
}

void ParticleSystem::draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) {
    if (count_ == 0) return;
    catchUp();
    const bool free = positionType_ == PositionType::Free;
    const float sizeScale = free ? 1.0f : uniformScale(nodeToWorld);
    const BlendMode blend = config_.additive ? BlendMode::Additive : BlendMode::Alpha;
    const float alpha = opacity / 255.0f;
    const float u0 = texRect_.minX(), u1 = texRect_.maxX();
    const float vTop = texRect_.minY(), vBottom = texRect_.maxY();
    static constexpr float kCornerX[4] = {-1, 1, -1, 1};
    static constexpr float kCornerY[4] = {-1, -1, 1, 1};

    for (size_t i = 0; i < count_; ++i) {
        const Particle& p = pool_[i];
        Vec2 centre = free ? p.origin + p.offset : nodeToWorld.apply(p.offset);
        float half = p.size * sizeScale * 0.5f;
        float rad = p.rotation * kPi / 180.0f;
        // Most effects do not spin; sin(±0) is ±0, so the shortcut draws the very same quad.
        float cs = half, sn = rad * half;
        if (rad != 0) {
            cs = std::cos(rad) * half;
            sn = std::sin(rad) * half;
        }
        Color4B color(toByte(p.color.r), toByte(p.color.g), toByte(p.color.b),
                      toByte(p.color.a * alpha));
        Quad& q = *list.addQuad(texture_.get(), blend);
        for (int k = 0; k < 4; ++k) {
            q.v[k].x = centre.x + kCornerX[k] * cs - kCornerY[k] * sn;
            q.v[k].y = centre.y + kCornerX[k] * sn + kCornerY[k] * cs;
            q.v[k].u = kCornerX[k] < 0 ? u0 : u1;
            q.v[k].v = kCornerY[k] < 0 ? vBottom : vTop;
            q.v[k].color = color;
        }
    }
}

}  // namespace engine
