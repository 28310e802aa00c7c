#pragma once
// A particle emitter in gravity mode (docs/particles.md). Particles come from a fixed pool of
// totalParticles allocated when the count is set, so a running system allocates nothing. Each
// system draws its particles as square quads of one texture and one blend mode (one batch), and
// has its own random source so effects never disturb the game's random sequence.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/nodes/particle_config.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/scene/world_transform_cache.h"

namespace engine {

class ParticleSystem : public Node {
public:
    enum class PositionType {
        // Particles live in world space: moving the emitter leaves emitted particles behind.
        Free,
        // Particles live in the emitter's space and follow it.
        Relative,
    };

    static constexpr float kDurationInfinity = ParticleConfig::kDurationInfinity;
    static constexpr float kStartSizeEqualToEndSize = ParticleConfig::kStartSizeEqualToEndSize;

    // From a plist found through FileUtils; empty (and one log line naming the file) when it
    // is missing or malformed.
    static RefPtr<ParticleSystem> create(const std::string& plistFile);
    // create() keeps each definition it has read, by full path; this forgets them (a file
    // rewritten while running).
    static void purgeCachedConfigs();
    static RefPtr<ParticleSystem> createWithConfig(const ParticleConfig& config);

    // The definition as currently set (setters write through to it).
    const ParticleConfig& getConfig() const { return config_; }

    // --- emission ---
    void setDuration(float seconds) { config_.duration = seconds; }
    float getDuration() const { return config_.duration; }
    // Resizes the pool; particles beyond the new count are dropped.
    void setTotalParticles(int count);
    int getTotalParticles() const { return config_.totalParticles; }
    // Particles per second; negative derives it from totalParticles / life.
    void setEmissionRate(float rate) { config_.emissionRate = rate; }
    float getEmissionRate() const { return config_.effectiveEmissionRate(); }
    void setLife(float life) { config_.life = life; }
    float getLife() const { return config_.life; }
    void setLifeVar(float v) { config_.lifeVariance = v; }
    float getLifeVar() const { return config_.lifeVariance; }

    // --- motion ---
    void setAngle(float degrees) { birthConfig().angle = degrees; }
    void setAngleVar(float degrees) { birthConfig().angleVariance = degrees; }
    void setSpeed(float s) { birthConfig().speed = s; }
    void setSpeedVar(float v) { birthConfig().speedVariance = v; }
    void setGravity(Vec2 g) {
        config_.gravity = g;
        pullKnown_ = false;
    }
    Vec2 getGravity() const { return config_.gravity; }
    void setRadialAccel(float a) { birthConfig().radialAccel = a; }
    void setRadialAccelVar(float v) { birthConfig().radialAccelVariance = v; }
    void setTangentialAccel(float a) { birthConfig().tangentialAccel = a; }
    void setTangentialAccelVar(float v) { birthConfig().tangentialAccelVariance = v; }
    // Spread of birth positions around the emitter (each axis ± the value).
    void setPosVar(Vec2 v) { birthConfig().positionVariance = v; }
    Vec2 getPosVar() const { return config_.positionVariance; }

    // --- appearance ---
    void setStartSize(float s) { birthConfig().startSize = s; }
    float getStartSize() const { return config_.startSize; }
    void setStartSizeVar(float v) { birthConfig().startSizeVariance = v; }
    // kStartSizeEqualToEndSize keeps each particle at its start size.
    void setEndSize(float s) { birthConfig().endSize = s; }
    float getEndSize() const { return config_.endSize; }
    void setEndSizeVar(float v) { birthConfig().endSizeVariance = v; }
    void setStartSpin(float degrees) { birthConfig().startSpin = degrees; }
    void setStartSpinVar(float v) { birthConfig().startSpinVariance = v; }
    void setEndSpin(float degrees) { birthConfig().endSpin = degrees; }
    void setEndSpinVar(float v) { birthConfig().endSpinVariance = v; }
    void setStartColor(Color4F c) { birthConfig().startColor = c; }
    Color4F getStartColor() const { return config_.startColor; }
    void setStartColorVar(Color4F c) { birthConfig().startColorVariance = c; }
    void setEndColor(Color4F c) { birthConfig().endColor = c; }
    Color4F getEndColor() const { return config_.endColor; }
    void setEndColorVar(Color4F c) { birthConfig().endColorVariance = c; }
    void setBlendAdditive(bool additive) { config_.additive = additive; }
    bool isBlendAdditive() const { return config_.additive; }
    // The whole texture; nullptr goes back to the built-in soft dot.
    void setTexture(RefPtr<Texture> texture);
    // A rectangle of a sheet; nullptr goes back to the built-in soft dot.
    void setSpriteFrame(RefPtr<SpriteFrame> frame);
    Texture* getTexture() const { return texture_.get(); }
    // The soft white dot drawn when a definition names no picture that can be found.
    static RefPtr<Texture> defaultTexture();

    // Changing the type drops the live particles (their positions mean something else).
    void setPositionType(PositionType type);
    PositionType getPositionType() const { return positionType_; }

    // --- life cycle ---
    // When emission has ended and the last particle has died, the system removes itself from
    // its parent (with cleanup).
    void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish_ = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    // Stops emitting; live particles play out.
    void stopSystem();
    // Drops every particle and starts emitting again from time 0.
    void resetSystem();
    // True while emitting.
    bool isActive() const { return active_; }
    int getParticleCount() const;
    // Replaces the seed of this system's random source (the default differs per system and is
    // the same from run to run).
    void setRandomSeed(uint64_t seed);

    ~ParticleSystem() override;
    void onEnter() override;
    void update(float dt) override;
    void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) override;

protected:
    explicit ParticleSystem(const ParticleConfig& config);

private:
    struct Particle {
        Vec2 origin;  // where the emitter was at birth (free) or (0, 0) (relative)
        Vec2 offset;  // position relative to origin
        Vec2 velocity;
        Color4F color, deltaColor;
        float size, deltaSize;
        float rotation, deltaRotation;
        float radialAccel, tangentialAccel;
        uint64_t moved;  // the steps whose motion it has had (its position, colour... are that old)
        // Until drawn, a particle is only its life: the rest is drawn from the random source
        // at `seed`, with the emitter where it was (`born`), when it is first needed.
        bool hatched;
        float life;
        uint64_t seed;
        AffineTransform born;
    };
    // One frame's step as the motion of the particles needs it.
    struct Step {
        float dt;
        Vec2 gravity;
    };
    // The storage of a system: kept from finished systems for the next ones, since effects come
    // and go by the dozen and fresh buffers each time kept the allocator busy.
    struct Buffers {
        std::vector<Particle> particles;
        std::vector<float> lives;
        std::vector<Step> steps;
    };
    static std::vector<Buffers>& spareBuffers();
    void resolveTexture();
    void emitParticle(const AffineTransform& nodeToWorld);
    // The random numbers a birth takes after the life, and the birth itself.
    int drawsToHatch() const;
    void hatch(Particle& p);
    // Hatches every waiting particle first: they are born as the settings were when they were
    // emitted.
    ParticleConfig& birthConfig();
    // Ages the lives by one step and removes the dead; their motion waits for catchUp().
    void ageLivesBy(float dt);
    // Gives the lives the steps they have not had yet (see agedTo_).
    void ageLives();
    // Drops the steps no live particle still needs.
    void trimSteps();
    // Gives every live particle the motion of the steps it has not had yet.
    void catchUp();
    static uint64_t nextRandomState(uint64_t state);
    float random11();

    ParticleConfig config_;
    std::vector<Particle> pool_;
    // The time each particle has left, beside the pool: ageing reads nothing else.
    std::vector<float> lives_;
    size_t count_ = 0;
    // Nothing reads where a particle is until it is drawn: its birth (all but its life) and the
    // motion of each step wait here and run, step by step as they would have, when the system
    // is drawn. Particles that die first (every one in a run that never draws) are never more
    // than a life. steps_[0] is step stepsBase_.
    std::vector<Step> steps_;
    uint64_t stepsBase_ = 0;
    uint64_t stepsTaken_ = 0;
    // The lives have had the steps before agedTo_. While emitting they are aged on every step
    // (a full pool holds births back); once emission has ended only the longest life is, since
    // equal steps keep the lives in their order and the last to die ends the system, and the
    // rest catch up, in the very same steps, when the particles are drawn or counted.
    uint64_t agedTo_ = 0;
    float longest_ = 0;
    // The steps are dropped a batch at a time, when steps_ reaches trimAt_.
    static constexpr size_t kTrimBatch = 64;
    size_t trimAt_ = kTrimBatch;
    // Where the emitter is in the world: free systems need it on every frame.
    WorldTransformCache toWorld_;
    // The last step's gravity in the world, and what it was worked out from.
    Vec2 pull_;
    bool pullKnown_ = false;
    uint64_t pullEdits_ = 0;
    uint32_t pullOwn_[4] = {};  // the bits of the linear part of the emitter's own transform
    RefPtr<Texture> texture_;
    Rect texRect_{0, 0, 1, 1};  // 0..1 texture coordinates, v from the top
    PositionType positionType_ = PositionType::Free;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    uint64_t rng_ = 0;
};

}  // namespace engine
