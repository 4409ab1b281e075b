// The phone's entry point: the host's Java VM loads the library and calls this once.
#include <jni.h>

#include "app/GameApp.h"
#include "engine/host_lookup.h"

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    engine::set_java_vm(vm);
    glowup_native_entry();
    return JNI_VERSION_1_6;
}
