#pragma once
// The definition of a particle effect as read from a property list (docs/particles.md lists the
// keys). Distances in design points, angles in degrees counter-clockwise from the right, times
// in seconds, colours 0..1.

#include <optional>
#include <string>

#include "engine/base/geometry.h"
#include "engine/base/value.h"

namespace engine {

struct ParticleConfig {
    // -1 emits forever.
    static constexpr float kDurationInfinity = -1;
    // endSize with this value keeps each particle at its start size.
    static constexpr float kStartSizeEqualToEndSize = -1;

    float duration = kDurationInfinity;
    int totalParticles = 50;
    // Particles per second; negative derives it from totalParticles / life.
    float emissionRate = -1;

    float life = 1, lifeVariance = 0;
    float angle = 90, angleVariance = 0;
    float speed = 100, speedVariance = 0;
    Vec2 gravity;
    float radialAccel = 0, radialAccelVariance = 0;
    float tangentialAccel = 0, tangentialAccelVariance = 0;

    float startSize = 16, startSizeVariance = 0;
    float endSize = kStartSizeEqualToEndSize, endSizeVariance = 0;
    float startSpin = 0, startSpinVariance = 0;
    float endSpin = 0, endSpinVariance = 0;

    Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 0}, endColorVariance{0, 0, 0, 0};

    Vec2 positionVariance;

    // Sprite-frame name; tried first.
    std::string textureFrame;
    // PNG through the texture cache; tried when there is no frame.
    std::string textureFile;
    bool additive = false;

    // The rate actually used: emissionRate, or totalParticles / life when it is derived.
    float effectiveEmissionRate() const;
};

// Reads a definition from a plist dictionary. A root that is not a dictionary, a colour that is
// not four numbers or a negative particle count gives std::nullopt and one log line naming
// sourceName and the key.
std::optional<ParticleConfig> particleConfigFromValue(const Value& root,
                                                      const std::string& sourceName);

// Reads a definition from a plist found through FileUtils. Missing or malformed files give
// std::nullopt and one log line naming the file.
std::optional<ParticleConfig> loadParticleConfig(const std::string& plistFile);

}  // namespace engine
