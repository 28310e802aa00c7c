/*
 * Keeps the VM and the host's message method, and calls that method from whichever thread sends.
 * setJavaVM fills the shared handles, env supplies a per-thread JNIEnv, and sendToHost combines
 * the two; after release, sends return false. One mutex guards the handles.
 */
#include "shell/jni/java_bridge.h"

#include <mutex>

#include "engine/base/log.h"
#include "shell/jni/jni_text.h"

namespace shell::jni {
namespace {

constexpr const char* kTag = "JavaBridge";
constexpr const char* kBridgeClass = "org/quorvel/game/HostBridge";

// Not recursive: code holding it must not call javaVM or env, which lock it too.
std::mutex g_mutex;
JavaVM* g_vm = nullptr;
jclass g_bridge = nullptr;  // global reference
jmethodID g_onMessage = nullptr;

// FindClass from a thread the JVM did not start sees only the system classes, so the class is
// found once while the library loads, from the loading thread, and kept.
void findBridge(JNIEnv* e) {
    jclass local = e->FindClass(kBridgeClass);
    if (!local) {
        // A failed lookup leaves a Java exception pending, and most JNI calls are not allowed
        // until it is cleared.
        e->ExceptionClear();
        ELOGW(kTag, "no class %s: messages to the host are only logged", kBridgeClass);
        return;
    }
    // A local reference ends with the native call that made it, so only a global one can be kept
    // for later calls and other threads.
    g_bridge = static_cast<jclass>(e->NewGlobalRef(local));
    e->DeleteLocalRef(local);
    g_onMessage = e->GetStaticMethodID(g_bridge, "onMessage", "(Ljava/lang/String;)V");
    if (!g_onMessage) {
        e->ExceptionClear();
        ELOGW(kTag, "%s has no static onMessage(String)", kBridgeClass);
    }
}

}  // namespace

void setJavaVM(JavaVM* vm) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_vm = vm;
    JNIEnv* e = nullptr;
    if (vm && vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_4) == JNI_OK && e)
        findBridge(e);
}

JavaVM* javaVM() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_vm;
}

JNIEnv* env() {
    JavaVM* vm = javaVM();
    if (!vm) return nullptr;
    JNIEnv* e = nullptr;
    jint status = vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_4);
    if (status == JNI_OK) return e;
    if (status == JNI_EDETACHED &&
        vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&e), nullptr) == JNI_OK)
        return e;
    ELOGE(kTag, "cannot attach this thread to the VM");
    return nullptr;
}

void release() {
    // Fetched before locking, since env locks the same mutex through javaVM and would deadlock.
    JNIEnv* e = env();
    std::lock_guard<std::mutex> lock(g_mutex);
    if (e && g_bridge) e->DeleteGlobalRef(g_bridge);
    g_bridge = nullptr;
    g_onMessage = nullptr;
    g_vm = nullptr;
}

bool sendToHost(const std::string& json) {
    JNIEnv* e = env();
    jclass bridge;
    jmethodID method;
    {
        // The handles are copied out so the Java call runs without the mutex; host code that calls
        // back into the bridge cannot block on it.
        std::lock_guard<std::mutex> lock(g_mutex);
        bridge = g_bridge;
        method = g_onMessage;
    }
    if (!e || !bridge || !method) return false;
    jstring text = toJava(e, json);
    if (!text) {
        e->ExceptionClear();
        ELOGE(kTag, "out of memory for a message to the host");
        return false;
    }
    e->CallStaticVoidMethod(bridge, method, text);
    e->DeleteLocalRef(text);
    if (e->ExceptionCheck()) {
        // The host's trouble must not unwind through the game.
        e->ExceptionDescribe();
        e->ExceptionClear();
        return false;
    }
    return true;
}

namespace {
JavaVM* g_gaVm = nullptr;
}

void GAJniHelper::setJavaVM(JavaVM* vm) {
    g_gaVm = vm;
}
void GAJniHelper::globalDeInit() {
    g_gaVm = nullptr;
}
JavaVM* GAJniHelper::getJavaVM() {
    return g_gaVm;
}

}  // namespace shell::jni
