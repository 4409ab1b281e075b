// The native side of the phone activity's stand-in (tests/java/phone): what SDL's Android library
// does to start the game, done on a desktop. It finds the main function in the game's library, which
// the VM has already loaded, and calls it with the activity's arguments on the calling thread.
#include <dlfcn.h>
#include <jni.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string text(JNIEnv* env, jstring s) {
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string out = chars ? chars : "";
    if (chars) env->ReleaseStringUTFChars(s, chars);
    return out;
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL Java_org_glowup_probe_PhoneActivity_runMain(JNIEnv* env, jclass, jstring library,
                                                                             jstring function, jobjectArray arguments) {
    const std::string path = text(env, library), name = text(env, function);
    void* loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);  // the VM's own copy, not a second
    if (!loaded) {
        std::fprintf(stderr, "stand-in: %s is not loaded\n", path.c_str());
        return -1;
    }
    auto main_function = reinterpret_cast<int (*)(int, char**)>(dlsym(loaded, name.c_str()));
    if (!main_function) {
        std::fprintf(stderr, "stand-in: %s has no %s\n", path.c_str(), name.c_str());
        dlclose(loaded);
        return -1;
    }
    std::vector<std::string> texts = {path};
    for (jsize i = 0, n = env->GetArrayLength(arguments); i < n; ++i) {
        auto s = static_cast<jstring>(env->GetObjectArrayElement(arguments, i));
        texts.push_back(text(env, s));
        env->DeleteLocalRef(s);
    }
    std::vector<char*> argv;
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    const int status = main_function(static_cast<int>(texts.size()), argv.data());
    dlclose(loaded);
    return status;
}
