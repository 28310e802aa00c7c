// Test probe of the JVM host (org.quorvel.game.HostProbe): sends a message of the caller's
// choosing through the game's bridge, sets profile values, and listens to share results the way
// the win dialog does. Called on the drawing thread (the game's main thread) only.
#include <jni.h>

#include <nlohmann/json.hpp>

#include "data/game_data.h"
#include "engine/base/task_queue.h"
#include "services/host_messages.h"
#include "services/share_callback.h"
#include "shell/jni/jni_text.h"

namespace {

class RecordingListener : public services::ShareCallback {
public:
    RecordingListener() { services::addShareCallback(this); }
    ~RecordingListener() override { services::removeShareCallback(this); }
    void onUmShared(int err, const char* des) override {
        heard.push_back({{"err", err},
                         {"des", des},
                         {"onMainThread", engine::mainThreadQueue().isMainThread()}});
    }
    nlohmann::json heard = nlohmann::json::array();
};

RecordingListener* g_listener = nullptr;

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_org_quorvel_game_HostProbe_sendMessage(JNIEnv* env, jclass,
                                                                   jstring name,
                                                                   jobjectArray keyValues) {
    services::MessageParams params;
    jsize n = keyValues ? env->GetArrayLength(keyValues) : 0;
    for (jsize i = 0; i + 1 < n; i += 2) {
        auto key = static_cast<jstring>(env->GetObjectArrayElement(keyValues, i));
        auto value = static_cast<jstring>(env->GetObjectArrayElement(keyValues, i + 1));
        params[shell::jni::toUtf8(env, key)] = shell::jni::toUtf8(env, value);
        env->DeleteLocalRef(key);
        env->DeleteLocalRef(value);
    }
    services::SendMessageWithParams(shell::jni::toUtf8(env, name), params);
}

JNIEXPORT void JNICALL Java_org_quorvel_game_HostProbe_setLives(JNIEnv*, jclass, jint lives) {
    data::GameData::getInstance()->setLifeCount(static_cast<int>(lives));
}

JNIEXPORT void JNICALL Java_org_quorvel_game_HostProbe_listenForShares(JNIEnv*, jclass) {
    if (!g_listener) g_listener = new RecordingListener();
}

JNIEXPORT jstring JNICALL Java_org_quorvel_game_HostProbe_sharesHeard(JNIEnv* env, jclass) {
    return shell::jni::toJava(env, g_listener ? g_listener->heard.dump() : "[]");
}

}  // extern "C"
