// The library's native entry points for the JVM host: loading and unloading, the renderer's
// hooks (org.quorvel.game.GameRenderer: paths, surface made, one frame, pause, resume, state) and
// the calls of org.quorvel.game.MainActivity. MainActivity's calls come on the host's thread and
// only post their effects to the main thread (shell/host_entry.h); the renderer's run on the
// drawing thread, which is the game's main thread.
#include <jni.h>

#include <nlohmann/json.hpp>

#include "data/game_data.h"
#include "engine/base/log.h"
#include "engine/base/task_queue.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/scene/application.h"
#include "engine/scene/director.h"
#include "screens/screen_stack.h"
#include "services/host_messages.h"
#include "shell/game_application.h"
#include "shell/game_start.h"
#include "shell/host_entry.h"
#include "shell/jni/java_bridge.h"
#include "shell/jni/jni_text.h"
#include "ui/screen_layer.h"

namespace {
// What nativeSetPaths was told, handed to the game at the first nativeInit.
shell::StartConfig g_start;
}  // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    shell::jni::setJavaVM(vm);
    shell::jni::GAJniHelper::setJavaVM(vm);
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNI_OnUnload(JavaVM* /*vm*/, void* /*reserved*/) {
    ELOGD("main", "JNI_OnUnload");
    shell::jni::GAJniHelper::globalDeInit();
    shell::jni::release();
}

// Where the assets are and where the player's data is kept; the device language. Before the
// first nativeInit.
JNIEXPORT void JNICALL Java_org_quorvel_game_GameRenderer_nativeSetPaths(JNIEnv* env, jclass,
                                                                         jstring assetRoot,
                                                                         jstring dataDir,
                                                                         jstring language) {
    std::string data = shell::jni::toUtf8(env, dataDir);
    engine::FileUtils::getInstance().setWritablePath(data);
    engine::SettingsStore::getInstance().open(engine::FileUtils::asFolder(data) + "settings.db");
    g_start.assetRoot = shell::jni::toUtf8(env, assetRoot);
    engine::Application::setTargetPlatform(engine::TargetPlatform::Android);
    engine::Application::setDeviceLanguage(shell::jni::toUtf8(env, language));
}

// The renderer-initialisation hook: the surface was made (first time: the game starts).
JNIEXPORT void JNICALL Java_org_quorvel_game_GameRenderer_nativeInit(JNIEnv*, jclass, jint w,
                                                                     jint h) {
    if (!engine::Director::getInstance().getOpenGLView())
        shell::prepareGame(g_start, [](const std::string& json) { shell::jni::sendToHost(json); });
    shell::startGame(static_cast<int>(w), static_cast<int>(h));
}

JNIEXPORT void JNICALL Java_org_quorvel_game_GameRenderer_nativeRender(JNIEnv*, jclass, jfloat dt) {
    engine::Director::getInstance().mainLoop(static_cast<float>(dt));
}

JNIEXPORT void JNICALL Java_org_quorvel_game_GameRenderer_nativeOnPause(JNIEnv*, jclass) {
    if (engine::Application* app = engine::Application::getInstance()) app->enterBackground();
}

JNIEXPORT void JNICALL Java_org_quorvel_game_GameRenderer_nativeOnResume(JNIEnv*, jclass) {
    if (engine::Application* app = engine::Application::getInstance()) app->enterForeground();
}

// What the game shows and holds, as JSON (drawing thread): the running screen, coins, lives,
// whether frames run, the tasks waiting for the main thread, the safe-area insets in points.
JNIEXPORT jstring JNICALL Java_org_quorvel_game_GameRenderer_nativeState(JNIEnv* env, jclass) {
    engine::Director& director = engine::Director::getInstance();
    nlohmann::json j;
    ui::ScreenLayer* screen = screens::runningScreen();
    j["screen"] = screen ? screen->registeredName() : (director.getRunningScene() ? "Scene" : "");
    j["coins"] = data::GameData::getInstance()->getCoinsCount();
    j["lives"] = data::GameData::getInstance()->getLifeCount();
    j["animating"] = director.isAnimating();
    j["pendingTasks"] = engine::mainThreadQueue().pending();
    j["onMainThread"] = engine::mainThreadQueue().isMainThread();
    j["safeAreaTop"] = director.getSafeAreaTop();
    j["safeAreaBottom"] = director.getSafeAreaBottom();
    return shell::jni::toJava(env, j.dump());
}

JNIEXPORT void JNICALL Java_org_quorvel_game_MainActivity_addCoins(JNIEnv*, jclass, jint coins) {
    shell::hostAddCoins(static_cast<int>(coins));
}

JNIEXPORT void JNICALL Java_org_quorvel_game_MainActivity_awardApkCoins(JNIEnv* env, jclass,
                                                                        jstring key, jint coins) {
    shell::hostAwardApkCoins(shell::jni::toUtf8(env, key), static_cast<int>(coins));
}

JNIEXPORT void JNICALL Java_org_quorvel_game_MainActivity_onShareStart(JNIEnv*, jclass) {
    shell::hostShareStart();
}

JNIEXPORT void JNICALL Java_org_quorvel_game_MainActivity_onShareComplete(JNIEnv* env, jclass,
                                                                          jint platform, jint err,
                                                                          jstring des) {
    shell::hostShareComplete(static_cast<int>(platform), static_cast<int>(err),
                             shell::jni::toUtf8(env, des));
}

JNIEXPORT void JNICALL Java_org_quorvel_game_MainActivity_onActCreate(JNIEnv*, jclass) {
    shell::hostActCreate();
}

JNIEXPORT void JNICALL Java_org_quorvel_game_MainActivity_setSafeInsets(JNIEnv*, jclass, jint top,
                                                                        jint bottom) {
    shell::hostSafeAreaInsets(static_cast<int>(top), static_cast<int>(bottom));
}

}  // extern "C"
