#include "engine/nodes/particle_system.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/io/file_utils.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/actions.h"
#include "temp_dir.h"
#include "test_support.h"

namespace engine {
namespace {

// Found through the path of this source at build time, so the fixture folder must still lie beside
// it at run time.
const std::string kFixtures =
    std::filesystem::path(__FILE__).parent_path().string() + "/fixtures/particles/";

// Collects error lines while alive.
struct LogCapture {
    LogCapture() {
        setLogSink([this](LogPriority p, const std::string& tag, const std::string& line) {
            // Errors only: a warning must not upset the exact line counts that tests expect.
            if (p == LogPriority::Error) errors.push_back(tag + ": " + line);
        });
    }
    // Installs an empty sink, not the previous one, so captures must follow one another and not
    // overlap.
    ~LogCapture() { setLogSink({}); }
    std::vector<std::string> errors;
};

// v[0] and v[3] are opposite corners, so their midpoint is the centre however the quad is turned.
Vec2 centreOf(const Quad& q) {
    return {(q.v[0].x + q.v[3].x) / 2, (q.v[0].y + q.v[3].y) / 2};
}

class ParticleTest : public testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        FileUtils::getInstance().setSearchPaths({kFixtures});
    }
    void TearDown() override {
        FileUtils::getInstance().setSearchPaths({});
        EngineTest::TearDown();
    }

    // The scene keeps its own reference beside the returned one. The check is EXPECT because a
    // fatal assertion can only stand in a function that returns void.
    RefPtr<ParticleSystem> load(const std::string& file, Vec2 at = {100, 100}) {
        RefPtr<ParticleSystem> ps = ParticleSystem::create(file);
        EXPECT_TRUE(ps) << file;
        if (ps) {
            ps->setPosition(at);
            scene->addChild(ps);
        }
        return ps;
    }

    // Draws the whole scene, so a test that compares quads must first remove any earlier system
    // from it.
    static DrawList drawScene() {
        DrawList list;
        Director::getInstance().buildDrawList(list);
        return list;
    }
    // Quads of the frame as it would be drawn now.
    static std::vector<Quad> drawn() { return drawScene().quads(); }
};

// A definition that emits one still particle per frame, living 1 s.
ParticleConfig stillConfig() {
    ParticleConfig c;
    // At 60 births a second and 1 s of life about 60 are alive, well below 200, so the pool sets
    // no limit unless a test lowers it.
    c.totalParticles = 200;
    c.emissionRate = 60;
    c.life = 1;
    c.speed = 0;
    return c;
}

TEST_F(ParticleTest, ReadsEveryKeyAndKeepsDefaultsForTheRest) {
    auto c = loadParticleConfig("full.plist");
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->duration, 0.75f);
    EXPECT_EQ(c->totalParticles, 40);
    EXPECT_FLOAT_EQ(c->effectiveEmissionRate(), 80.0f);  // derived: 40 / 0.5
    EXPECT_FLOAT_EQ(c->lifeVariance, 0.25f);
    EXPECT_FLOAT_EQ(c->angle, 45);
    EXPECT_FLOAT_EQ(c->speedVariance, 20);
    EXPECT_EQ(c->gravity, Vec2(1.5f, -200));
    EXPECT_FLOAT_EQ(c->radialAccel, -30);
    EXPECT_FLOAT_EQ(c->tangentialAccelVariance, 5);
    EXPECT_FLOAT_EQ(c->startSize, 24);
    EXPECT_FLOAT_EQ(c->endSize, ParticleConfig::kStartSizeEqualToEndSize);
    EXPECT_FLOAT_EQ(c->endSpin, 360);
    EXPECT_EQ(c->startColor, (Color4F{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(c->startColorVariance, (Color4F{0, 0.1f, 0, 0}));
    EXPECT_EQ(c->endColor, (Color4F{0, 0, 1, 0.5f}));
    EXPECT_EQ(c->endColorVariance, (Color4F{0, 0, 0, 0}));
    EXPECT_EQ(c->positionVariance, Vec2(6, 2));  // a number written as a string still reads
    EXPECT_EQ(c->textureFile, "dot.png");
    EXPECT_TRUE(c->additive);

    ParticleConfig d;
    EXPECT_FLOAT_EQ(d.duration, -1);
    EXPECT_EQ(d.endColor, (Color4F{1, 1, 1, 0}));
    EXPECT_FALSE(d.additive);
}

TEST_F(ParticleTest, MissingOrMalformedFileGivesNothingAndOneLineNamingIt) {
    for (const char* file : {"no_such_effect.plist", "broken_xml.plist", "root_array.plist",
                             "short_color.plist", "negative_count.plist"}) {
        SCOPED_TRACE(file);
        LogCapture log;
        EXPECT_FALSE(ParticleSystem::create(file));
        // Exactly one line, checked before errors[0] is read.
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find(file), std::string::npos) << log.errors[0];
    }
}

// Effects start on every match: a broken file is read and reported once, not on every use, and
// read again once it changes.
TEST_F(ParticleTest, ABrokenFileIsReportedOnceUntilItChanges) {
    const brisk::testing::TempDir dir("brisk_particles_");
    FileUtils::getInstance().setSearchPaths({dir.string() + "/"});
    std::ofstream(dir / "fx.plist") << "<plist><dict><key>totalParticles</key>";
    {
        LogCapture log;
        for (int i = 0; i < 20; ++i) EXPECT_FALSE(ParticleSystem::create("fx.plist"));
        EXPECT_EQ(log.errors.size(), 1u);
    }
    std::ofstream(dir / "fx.plist", std::ios::trunc)
        << "<plist><dict><key>totalParticles</key><integer>5</integer></dict></plist>";
    LogCapture log;
    RefPtr<ParticleSystem> ps = ParticleSystem::create("fx.plist");
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->getTotalParticles(), 5);
    EXPECT_TRUE(log.errors.empty());
}

// A definition is kept by the name asked for, but the name is found again when the search
// paths change: the same name in another folder is another effect.
TEST_F(ParticleTest, ADefinitionFollowsTheSearchPaths) {
    const brisk::testing::TempDir a("brisk_particles_a_"), b("brisk_particles_b_");
    std::ofstream(a / "fx.plist")
        << "<plist><dict><key>totalParticles</key><integer>5</integer></dict></plist>";
    std::ofstream(b / "fx.plist")
        << "<plist><dict><key>totalParticles</key><integer>7</integer></dict></plist>";
    FileUtils& files = FileUtils::getInstance();
    for (auto [folder, total] : {std::pair{&a, 5}, {&b, 7}, {&a, 5}}) {
        files.setSearchPaths({folder->string() + "/"});
        for (int i = 0; i < 2; ++i) {
            RefPtr<ParticleSystem> ps = ParticleSystem::create("fx.plist");
            ASSERT_TRUE(ps);
            EXPECT_EQ(ps->getTotalParticles(), total) << folder->string();
        }
    }
    // Found in a folder put in front of the one it was found in before.
    files.addSearchPath(b.string() + "/", true);
    RefPtr<ParticleSystem> ps = ParticleSystem::create("fx.plist");
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->getTotalParticles(), 7);
}

TEST_F(ParticleTest, EmitsAtTheRateAndParticlesDieAfterTheirLife) {
    auto ps = load("steady.plist");  // 30 per second, life 1 s
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 0);
    // 30 a second gives 15 after 0.5 s and 27 after 0.9 s, while no particle has yet reached its
    // life of 1 s. The margin of 1 allows for where a birth falls within a frame.
    driver->advance(0.5);
    EXPECT_NEAR(ps->getParticleCount(), 15, 1);
    driver->advance(0.4);
    EXPECT_NEAR(ps->getParticleCount(), 27, 1);
    // From here births and deaths balance.
    driver->advance(2.0);
    EXPECT_NEAR(ps->getParticleCount(), 30, 1);
    EXPECT_TRUE(ps->isActive());  // duration -1: forever

    // Stopping ends births only. Half a second later the particles born in the last half second
    // remain, about 15; after 1.05 s none can.
    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    driver->advance(0.5);
    EXPECT_NEAR(ps->getParticleCount(), 15, 1);
    driver->advance(0.55);
    EXPECT_EQ(ps->getParticleCount(), 0);
    EXPECT_EQ(ps->getParent(), scene.get());  // no auto-remove asked for
}

TEST_F(ParticleTest, FiniteSystemRemovesItselfAfterDurationPlusLongestLife) {
    // Emits for 0.5 s; life 0.3 ± 0.1, so every particle is gone by 0.9 s.
    Node* raw = nullptr;
    {
        auto ps = load("burst.plist");
        ps->setAutoRemoveOnFinish(true);
        raw = ps.get();
    }
    // The scene now holds the only reference.
    EXPECT_EQ(raw->referenceCount(), 1);
    // A borrowed pointer, good only while the scene keeps the system: it must not be used after
    // the step that removes it.
    auto* ps = static_cast<ParticleSystem*>(raw);
    // The steps take the clock to 0.45, 0.55, 0.70 and 0.95 s: still emitting, stopped at 0.5,
    // about as long as the shortest last life (0.5 + 0.2), and past the longest (0.5 + 0.4).
    driver->advance(0.45);
    EXPECT_TRUE(ps->isActive());
    driver->advance(0.1);
    EXPECT_FALSE(ps->isActive());
    EXPECT_GT(ps->getParticleCount(), 0);
    // Particles born at the end of emission live at least 0.2 s.
    driver->advance(0.15);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_GT(ps->getParticleCount(), 0);
    driver->advance(0.25);
    EXPECT_EQ(scene->getChildrenCount(), 0u);  // removed and freed; nothing left to touch
    // A few more frames, which would touch the freed system if anything still pointed to it.
    driver->advance(0.1);
}

TEST_F(ParticleTest, FreeParticlesStayBehindRelativeOnesFollowTheEmitter) {
    struct Case {
        ParticleSystem::PositionType type;
        bool leftBehind;
    };
    for (Case c : {Case{ParticleSystem::PositionType::Free, true},
                   Case{ParticleSystem::PositionType::Relative, false}}) {
        SCOPED_TRACE(c.leftBehind ? "free" : "relative");
        auto ps = ParticleSystem::createWithConfig(stillConfig());
        // Free is not set here, so the first case also checks that it is the default.
        if (c.type == ParticleSystem::PositionType::Relative) ps->setPositionType(c.type);
        ps->setPosition(50, 100);
        scene->addChild(ps);
        // 0.2 s is 12 frames with one birth each. The move then takes 0.1 s, which leaves 0.1 s,
        // or 6 frames, at the new place. The limits of 11 and 5 below allow one frame of slack.
        driver->advance(0.2);
        ps->runAction(MoveTo::create(0.1f, Vec2(150, 100)));
        driver->advance(0.2);
        ASSERT_EQ(ps->getPosition(), Vec2(150, 100));

        int atStart = 0, atEnd = 0, live = ps->getParticleCount();
        for (const Quad& q : drawn()) {
            Vec2 p = centreOf(q);
            // Free particles born during the move lie between the two points and count for
            // neither.
            if (std::fabs(p.x - 50) < 0.01f) ++atStart;
            if (std::fabs(p.x - 150) < 0.01f) ++atEnd;
        }
        if (c.leftBehind) {
            EXPECT_GE(atStart, 11);  // born in the first 0.2 s
            EXPECT_GE(atEnd, 5);     // born after the move
        } else {
            EXPECT_EQ(atEnd, live);
        }
        // Empties the scene, or the next case would count these quads too.
        ps->removeFromParent();
    }
}

TEST_F(ParticleTest, DrawsOneQuadPerLiveParticleInOneBatch) {
    auto ps = load("steady.plist", {60, 80});
    driver->advance(0.5);
    DrawList list = drawScene();
    ASSERT_GT(ps->getParticleCount(), 0);
    ASSERT_EQ(list.quadCount(), static_cast<size_t>(ps->getParticleCount()));
    ASSERT_EQ(list.commands().size(), 1u);
    const DrawCommand& batch = list.commands()[0];
    EXPECT_EQ(batch.texture, ps->getTexture());
    EXPECT_EQ(batch.blend, BlendMode::Additive);
    EXPECT_EQ(batch.quadCount, list.quadCount());
    for (const Quad& q : list.quads()) {
        EXPECT_EQ(centreOf(q), Vec2(60, 80));
        EXPECT_NEAR(q.v[3].x - q.v[0].x, 8, 1e-4);  // startSize, no spin
    }
    // No picture named: the built-in dot.
    EXPECT_EQ(ps->getTexture(), ParticleSystem::defaultTexture().get());

    // Opacity reaches particles that are already alive, through the alpha of their vertices.
    ps->setOpacity(0);
    for (const Quad& q : drawn()) EXPECT_EQ(q.v[0].color.a, 0);
}

TEST_F(ParticleTest, SettersTakeEffect) {
    auto ps = ParticleSystem::createWithConfig(stillConfig());
    ps->setPosition(100, 100);
    ps->setDuration(0.5f);
    // The config emits 60 a second, so 0.45 s would give 27 particles; the pool of 20 is what
    // stops it.
    ps->setTotalParticles(20);
    ps->setStartSize(10);
    ps->setEndSize(10);
    ps->setPosVar(Vec2(3, 3));
    ps->setStartColor({1, 0, 0, 1});
    ps->setEndColor({1, 0, 0, 1});
    ps->setAutoRemoveOnFinish(true);
    scene->addChild(ps);

    driver->advance(0.45);
    EXPECT_EQ(ps->getParticleCount(), 20);  // the pool caps the count
    std::set<float> xs;
    for (const Quad& q : drawn()) {
        Vec2 p = centreOf(q);
        xs.insert(p.x);
        EXPECT_LE(std::fabs(p.x - 100), 3.0f);
        EXPECT_LE(std::fabs(p.y - 100), 3.0f);
        EXPECT_NEAR(q.v[1].x - q.v[0].x, 10, 1e-3);
        for (const Vertex& v : q.v) EXPECT_EQ(v.color, (Color4B{255, 0, 0, 255}));
    }
    EXPECT_GT(xs.size(), 10u);  // the spread is random, not one point
    // At 0.55 s the duration of 0.5 is over. At 1.65 s the last life, which ends at about 1.5, is
    // over too and the system has left the scene. ps still holds a reference, so the node can be
    // asked for its parent and used again.
    driver->advance(0.1);
    EXPECT_FALSE(ps->isActive());
    driver->advance(1.1);
    EXPECT_EQ(ps->getParent(), nullptr);

    // Back to forever: reset starts again from nothing.
    ps->setDuration(ParticleSystem::kDurationInfinity);
    // Auto-remove is still on, but an endless system does not finish and so stays in the scene.
    ps->resetSystem();
    scene->addChild(ps);
    driver->advance(2.0);
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 20);
}

TEST_F(ParticleTest, SizeAndColourRunFromStartToEnd) {
    ParticleConfig c = stillConfig();
    c.totalParticles = 1;
    c.life = 2;
    c.startSize = 10;
    c.endSize = 30;
    c.startColor = {1, 0, 0, 1};
    c.endColor = {0, 0, 1, 0};
    auto ps = ParticleSystem::createWithConfig(c);
    scene->addChild(ps);
    // Waits for the birth, so that the second that follows is half of the particle's 2 s. The
    // tolerances absorb the odd frame.
    driver->runUntil([&] { return ps->getParticleCount() == 1; }, 2.0);
    driver->advance(1.0);  // half its life
    auto quads = drawn();
    ASSERT_EQ(quads.size(), 1u);
    const Quad& q = quads[0];
    // Halfway the size is 10 + (30 - 10) / 2 = 20, and a channel that runs between 0 and 1 is at
    // half of 255.
    EXPECT_NEAR(q.v[1].x - q.v[0].x, 20, 0.5);
    EXPECT_NEAR(q.v[0].color.r, 128, 3);
    EXPECT_NEAR(q.v[0].color.b, 128, 3);
    EXPECT_NEAR(q.v[0].color.a, 128, 3);
}

TEST_F(ParticleTest, GravityAndRadialAccelerationMoveParticles) {
    ParticleConfig c = stillConfig();
    c.totalParticles = 1;
    c.life = 5;
    c.gravity = {0, -100};
    auto falling = ParticleSystem::createWithConfig(c);
    // c is changed and used again, so falling must have taken its values when it was created.
    c.gravity = {};
    c.radialAccel = 100;
    // Radial acceleration needs a direction away from the emitter, and a particle born exactly on
    // it has none. An offset of up to 1 along x alone keeps the push on that axis.
    c.positionVariance = {1, 0};
    auto spreading = ParticleSystem::createWithConfig(c);
    spreading->setPosition(200, 0);
    scene->addChild(falling);
    scene->addChild(spreading);
    driver->runUntil([&] { return falling->getParticleCount() == 1; }, 2.0);
    driver->advance(1.0);
    float fallenY = 0, spreadX = 0;
    for (const Quad& q : drawn()) {
        Vec2 p = centreOf(q);
        // The two systems are told apart by place: falling stays near x = 0, while spreading is
        // about 50 away from 200.
        if (p.x < 100)
            fallenY = p.y;
        else
            spreadX = std::fabs(p.x - 200);
    }
    EXPECT_NEAR(fallenY, -50, 2);  // ½ g t²
    // Half of 100 times 1 squared is 50; the margin of 3 has room for the birth offset.
    EXPECT_NEAR(spreadX, 50, 3);   // pushed away from the birth point along x
}

TEST_F(ParticleTest, FreeGravityTurnsAndScalesWithTheNodesAbove) {
    // One particle falling under a chain of two nodes; the top one is turned, then scaled, and
    // the particle's acceleration on the screen follows at once.
    ParticleConfig c = stillConfig();
    c.totalParticles = 1;
    c.life = 5;
    c.gravity = {0, -100};
    auto top = Node::create();
    auto middle = Node::create();
    auto ps = ParticleSystem::createWithConfig(c);
    scene->addChild(top);
    top->addChild(middle);
    middle->addChild(ps);
    driver->runUntil([&] { return ps->getParticleCount() == 1; }, 1.0);
    // The change of velocity over the next two frames, per second squared.
    auto acceleration = [&] {
        Vec2 p[3];
        for (Vec2& at : p) {
            driver->step();
            at = centreOf(drawn().at(0));
        }
        const float dt = 1.0f / 60;
        return (p[2] - p[1] * 2 + p[0]) / (dt * dt);
    };
    struct Step {
        float rotation, scale;
        Vec2 expected;
    } steps[] = {{0, 1, {0, -100}}, {90, 1, {-100, 0}}, {90, 2, {-200, 0}}, {0, 1, {0, -100}}};
    for (const Step& step : steps) {
        top->setRotation(step.rotation);
        top->setScale(step.scale);
        Vec2 a = acceleration();
        EXPECT_NEAR(a.x, step.expected.x, 5) << step.rotation << " " << step.scale;
        EXPECT_NEAR(a.y, step.expected.y, 5) << step.rotation << " " << step.scale;
    }
}

TEST_F(ParticleTest, PictureFromFrameOrFileOrTheBuiltInDot) {
    // A frame of a sheet: its rectangle of the sheet texture.
    auto sheet = Texture::createWithPixels(64, 32, std::vector<uint8_t>(64 * 32 * 4, 255));
    // The frame goes into the cache first, because the system already has its texture when load
    // returns.
    SpriteFrameCache::getInstance().addSpriteFrame(
        SpriteFrame::create(sheet, Rect(16, 8, 16, 16), {}, {8, 8}), "particle_test_spark.png");
    auto framed = load("framed.plist");
    EXPECT_EQ(framed->getTexture(), sheet.get());
    driver->advance(0.1);
    DrawList list = drawScene();
    ASSERT_GT(list.quadCount(), 0u);
    const Quad& q = list.quads()[0];
    // The rectangle starts at 16,8 and measures 16 x 16 in a 64 x 32 sheet: u runs from 16/64 =
    // 0.25 to 32/64 = 0.5, and v from 8/32 = 0.25 at the top to 24/32 = 0.75 at the bottom.
    EXPECT_FLOAT_EQ(q.v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(q.v[0].v, 0.75f);  // bottom-left: bottom of the rectangle
    EXPECT_FLOAT_EQ(q.v[3].u, 0.5f);
    EXPECT_FLOAT_EQ(q.v[3].v, 0.25f);
    EXPECT_EQ(list.commands()[0].blend, BlendMode::Alpha);
    SpriteFrameCache::getInstance().removeSpriteFrames();

    // A PNG next to the definition.
    auto filed = load("full.plist");
    ASSERT_NE(filed->getTexture(), nullptr);
    EXPECT_EQ(filed->getTexture()->pixelsWide(), 4);

    // Neither found: soft dots.
    ParticleConfig c;
    c.textureFrame = "not_loaded.png";
    EXPECT_EQ(ParticleSystem::createWithConfig(c)->getTexture(),
              ParticleSystem::defaultTexture().get());
    TextureCache::getInstance().removeAllTextures();
}

TEST_F(ParticleTest, OwnRandomSourceSeededPerSystem) {
    ParticleConfig c = stillConfig();
    c.positionVariance = {20, 20};
    auto run = [&](uint64_t seed) {
        auto ps = ParticleSystem::createWithConfig(c);
        ps->setRandomSeed(seed);
        scene->addChild(ps);
        driver->advance(0.3);
        std::vector<Vec2> out;
        for (const Quad& q : drawn()) out.push_back(centreOf(q));
        ps->removeFromParent();
        return out;
    };
    // Learns which number follows seed 7, then seeds again. If the run drew from the shared
    // source, the next lrand48 would give a different number.
    Random::shared().seed(7);
    long expected = lrand48();
    Random::shared().seed(7);
    auto a = run(1);
    EXPECT_EQ(lrand48(), expected);  // the game's sequence is untouched
    EXPECT_EQ(run(1), a);
    EXPECT_NE(run(2), a);
}

// Particles are born (but for their life) and move only when drawn, by the steps they missed,
// and once emission ends they age only when drawn or counted; what is drawn must be what
// drawing every frame gives, bit for bit, also across a change of the settings, and they die
// and the system goes when they would have, counted on every frame or never.
TEST_F(ParticleTest, DrawnLateIsWhatDrawingEveryFrameShows) {
    ParticleConfig c;
    c.totalParticles = 40;
    c.emissionRate = 50;
    c.duration = 1.5f;
    c.life = 0.6f;
    c.lifeVariance = 0.4f;
    c.speed = 80;
    c.speedVariance = 30;
    c.angleVariance = 180;
    c.gravity = {10, -60};
    c.radialAccel = 20;
    c.tangentialAccel = -35;
    c.startSize = 6;
    c.startSizeVariance = 2;
    c.endSize = 1;
    c.startSpinVariance = 90;
    c.endSpin = 360;
    c.startColor = {1, 0.5f, 0.2f, 1};
    c.startColorVariance = {0.2f, 0.2f, 0.2f, 0};
    c.endColor = {0, 0, 1, 0};
    auto bits = [](const std::vector<Quad>& quads) {
        const auto* p = reinterpret_cast<const unsigned char*>(quads.data());
        return std::vector<unsigned char>(p, p + quads.size() * sizeof(Quad));
    };
    // While emitting, just after it ends and while the last particles play out.
    const std::set<int> kLate = {20, 45, 46, 90, 91, 120};
    // Frames 0..150 of one emitter that moves and turns (free) or of one whose particles follow
    // it (relative); drawn every frame, or only on the frames in `drawAt`.
    auto run = [&](ParticleSystem::PositionType type, const std::set<int>& drawAt,
                   bool count = true) {
        auto ps = ParticleSystem::createWithConfig(c);
        ps->setPositionType(type);
        ps->setRandomSeed(11);
        ps->setAutoRemoveOnFinish(true);
        ps->setPosition(60, 200);
        scene->addChild(ps);
        ps->runAction(MoveTo::create(1.0f, Vec2(220, 120)));
        ps->runAction(RotateBy::create(1.0f, 90));
        std::vector<std::vector<unsigned char>> shown;
        std::vector<int> counts;
        for (int frame = 0; frame <= 150; ++frame) {
            if (frame == 30) {
                // Settings changed mid-life: particles already emitted keep what they had.
                ps->setStartColor({0, 1, 0, 1});
                ps->setEndSize(ParticleSystem::kStartSizeEqualToEndSize);
                ps->setAngle(45);
            }
            driver->step();
            counts.push_back(!ps->getParent() ? -1 : count ? ps->getParticleCount() : 0);
            if (drawAt.empty() || drawAt.count(frame)) {
                std::vector<Quad> quads = drawn();
                if (!drawAt.empty() || kLate.count(frame)) shown.push_back(bits(quads));
            }
        }
        if (ps->getParent()) ps->removeFromParent();
        return std::make_pair(shown, counts);
    };
    for (auto type : {ParticleSystem::PositionType::Free, ParticleSystem::PositionType::Relative}) {
        SCOPED_TRACE(type == ParticleSystem::PositionType::Free ? "free" : "relative");
        auto everyFrame = run(type, {});
        auto late = run(type, kLate);
        ASSERT_EQ(late.first.size(), kLate.size());
        EXPECT_FALSE(late.first[0].empty());
        EXPECT_EQ(late.first, everyFrame.first);
        EXPECT_EQ(late.second, everyFrame.second);
        EXPECT_EQ(late.second.back(), -1) << "the finished system removed itself";
        auto uncounted = run(type, kLate, false);
        EXPECT_EQ(uncounted.first, everyFrame.first);
        auto gone = [](const std::vector<int>& counts) {
            return std::find(counts.begin(), counts.end(), -1) - counts.begin();
        };
        EXPECT_EQ(gone(uncounted.second), gone(everyFrame.second));
    }
}

}  // namespace
}  // namespace engine
