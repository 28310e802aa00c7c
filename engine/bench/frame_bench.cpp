// One frame of a busy screen: 300 animated sprites of one sheet and 10 labels. Measured: the
// Director's frame (scheduled calls, actions, draw-list building) with submission to the null
// renderer, and with submission to the GLES2 renderer in an offscreen target (llvmpipe here, so
// the GL figure is mostly software rasterisation). Counters: draw calls and quads per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/nodes/sprite.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/render/draw_list.h"
#include "engine/render/null/null_renderer.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/actions.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#if __has_include("engine/text/label_ttf.h")
#include "engine/text/label_ttf.h"
#define BENCH_LABELS 1
#endif
#ifdef BRISK_BENCH_GL
#include <GLES2/gl2.h>

#include "engine/platform/sdl/gl_context.h"
#endif

using namespace engine;

namespace {

constexpr int kSprites = 300, kLabels = 10;
constexpr float kFrameW = 640, kFrameH = 1136;

RefPtr<Texture> sheetTexture() {
    std::vector<uint8_t> px(280 * 70 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<uint8_t>(i * 7);
        px[i + 1] = static_cast<uint8_t>(i * 3);
        px[i + 2] = 200;
        px[i + 3] = 255;
    }
    return Texture::createWithPixels(280, 70, std::move(px));
}

// Builds the scene once per benchmark run; labels fall back to sprites when no label code or
// font is there, so the frame still has 310 quads' worth of nodes.
RefPtr<Scene> busyScene() {
    RefPtr<Texture> sheet = sheetTexture();
    for (int i = 0; i < 4; ++i) {
        std::string name = "bench_" + std::to_string(i) + ".png";
        SpriteFrameCache::getInstance().addSpriteFrame(
            SpriteFrame::create(sheet, Rect(static_cast<float>(i * 70), 0, 70, 70), {}, {35, 35},
                                name),
            name);
    }
    RefPtr<Scene> scene = Scene::create();
    for (int i = 0; i < kSprites; ++i) {
        RefPtr<Sprite> s =
            Sprite::createWithSpriteFrameName("bench_" + std::to_string(i % 4) + ".png");
        s->setPosition(static_cast<float>(15 + (i % 15) * 20),
                       static_cast<float>(15 + (i / 15) * 25));
        s->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(0.5f, {0, 10}), MoveBy::create(0.5f, {0, -10}),
                              RotateBy::create(0.2f, 30)})));
        scene->addChild(s);
    }
    for (int i = 0; i < kLabels; ++i) {
        RefPtr<Node> label;
#ifdef BENCH_LABELS
        RefPtr<LabelTTF> l = LabelTTF::create("Score " + std::to_string(i * 1234), "", 16);
        if (l && l->getTexture()) label = l;
#endif
        if (!label) label = Sprite::createWithSpriteFrameName("bench_0.png");
        label->setPosition(160, static_cast<float>(30 + i * 50));
        label->runAction(RepeatForever::create(
            Sequence::create({ScaleTo::create(0.4f, 1.1f), ScaleTo::create(0.4f, 1)})));
        scene->addChild(label);
    }
    return scene;
}

void report(benchmark::State& state, const DrawList& list) {
    state.counters["draw_calls"] = static_cast<double>(list.drawCallCount());
    state.counters["quads"] = static_cast<double>(list.quadCount());
}

void BM_FrameNullRenderer(benchmark::State& state) {
    Director& d = Director::getInstance();
    d.reset();
    HeadlessDriver driver({kFrameW, kFrameH});
    d.runWithScene(busyScene());
    NullRenderer null;
    d.setRenderer(&null);
    driver.step();
    for (auto _ : state) driver.step();
    DrawList list;
    d.buildDrawList(list);
    report(state, list);
    d.setRenderer(nullptr);
    d.reset();
}
BENCHMARK(BM_FrameNullRenderer)->Unit(benchmark::kMicrosecond);

// Draw-list building alone, the part every renderer shares.
void BM_BuildDrawList(benchmark::State& state) {
    Director& d = Director::getInstance();
    d.reset();
    HeadlessDriver driver({kFrameW, kFrameH});
    d.runWithScene(busyScene());
    driver.step();
    DrawList list;
    for (auto _ : state) {
        list.clear();
        d.buildDrawList(list);
        benchmark::DoNotOptimize(list.quads().data());
    }
    report(state, list);
    d.reset();
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond);

#ifdef BRISK_BENCH_GL
// finish = 0: until the commands are handed to GL; 1: until the picture is finished.
void BM_FrameGles2Offscreen(benchmark::State& state) {
    GlContext& gl = GlContext::getInstance();
    if (!gl.openOffscreen()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    Director& d = Director::getInstance();
    d.reset();
    HeadlessDriver driver({kFrameW, kFrameH});
    d.runWithScene(busyScene());
    Gles2RenderTarget target;
    if (!target.create(static_cast<int>(kFrameW), static_cast<int>(kFrameH))) {
        state.SkipWithError("no render target");
        return;
    }
    target.bind();
    gl.renderer().setViewport(static_cast<int>(kFrameW), static_cast<int>(kFrameH));
    d.setRenderer(&gl.renderer());
    const bool finish = state.range(0) != 0;
    driver.step();
    glFinish();
    for (auto _ : state) {
        driver.step();
        if (finish) glFinish();
    }
    glFinish();
    DrawList list;
    d.buildDrawList(list);
    report(state, list);
    state.counters["gl_draw_calls"] = static_cast<double>(gl.renderer().lastDrawCalls());
    d.setRenderer(nullptr);
    Gles2RenderTarget::unbind();
    d.reset();
}
BENCHMARK(BM_FrameGles2Offscreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
