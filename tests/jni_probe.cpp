// The native half of NativeProbe: a library the Java VM loads itself, whose JNI_OnLoad hands the
// VM to the engine's host lookup as the game's own does, and whose methods look HostProbe up.
#include <jni.h>

#include <thread>

#include "engine/host_lookup.h"

namespace {

constexpr const char* kProbe = "org/glowup/probe/HostProbe";

jint answer() {
    engine::HostMethod m;
    if (!engine::find_static_method(m, kProbe, "answer", "()I")) return -1;
    jint got = m.env->CallStaticIntMethod(m.cls, m.id);
    m.env->DeleteLocalRef(m.cls);
    return got;
}

}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) { return engine::java_vm_loaded(vm, kProbe); }

extern "C" JNIEXPORT jint JNICALL Java_org_glowup_probe_NativeProbe_answerHere(JNIEnv*, jclass) { return answer(); }

extern "C" JNIEXPORT jint JNICALL Java_org_glowup_probe_NativeProbe_answerFromNativeThread(JNIEnv*, jclass) {
    jint got = 0;
    std::thread worker([&] { got = answer(); });
    worker.join();
    return got;
}
