// The phone's entry point: the host's Java VM loads the library and calls this once.
#include <jni.h>

#include "app/GameApp.h"
#include "app/globals.h"
#include "engine/host_lookup.h"

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    // This thread runs with the app's class loader: the host class is looked up here, once.
    jint version = engine::java_vm_loaded(vm, AppActivityClassName);
    glowup_native_entry();
    return version;
}
