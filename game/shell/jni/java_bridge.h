#pragma once
// The game's side of the JVM: the VM handed over when the library is loaded, a JNIEnv for the
// calling thread (attached on first use), and the host's message bridge: the static method
// org.quorvel.game.HostBridge.onMessage(String) that receives every message as JSON text.

#include <jni.h>

#include <string>

namespace shell::jni {

// From JNI_OnLoad: keeps the VM and a global reference to the bridge class.
void setJavaVM(JavaVM* vm);
JavaVM* javaVM();
// From JNI_OnUnload: drops the global references.
void release();
// The calling thread's JNIEnv, attaching the thread (as a daemon) when it is not; null without a
// VM.
JNIEnv* env();
// Calls HostBridge.onMessage(json); false (logged) when the class or method is missing or it threw.
bool sendToHost(const std::string& json);

// The game-analytics service's hold on the VM (its client library is not part of this build).
class GAJniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static void globalDeInit();
    static JavaVM* getJavaVM();
};

}  // namespace shell::jni
