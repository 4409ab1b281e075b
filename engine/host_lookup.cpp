#include "engine/host_lookup.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/builtin_host.h"
#include "engine/log.h"

namespace engine {

namespace {

JavaVM* the_vm = nullptr;

// Host classes found on a thread of the VM, kept as global references for every thread. A handful
// at most (the activity class), so a short list.
struct KeptClass {
    std::string path;
    jclass cls;
};
std::mutex kept_mutex;
std::vector<KeptClass> kept_classes;

jclass kept_class(const char* path) {
    std::lock_guard<std::mutex> lock(kept_mutex);
    for (const KeptClass& k : kept_classes)
        if (k.path == path) return k.cls;
    return nullptr;
}

// Keeps cls (a local reference of env) for every thread; returns the kept global reference.
jclass keep_class(JNIEnv* env, const char* path, jclass cls) {
    std::lock_guard<std::mutex> lock(kept_mutex);
    for (const KeptClass& k : kept_classes)
        if (k.path == path) return k.cls;
    auto global = static_cast<jclass>(env->NewGlobalRef(cls));
    if (global) kept_classes.push_back({path, global});
    return global;
}

// Detaches, when its thread ends, a thread that host_env() attached.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        JNIEnv* env = nullptr;
        if (vm && vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread attached_thread;

using CreateJavaVM = jint(JNICALL*)(JavaVM**, void**, void*);
using GetCreatedJavaVMs = jint(JNICALL*)(JavaVM**, jsize, jsize*);

// Opens the VM library: JAVA_HOME's first, then the JDK the build found, then the library path.
void* open_jvm_library() {
    std::vector<std::string> candidates;
    if (const char* home = std::getenv("JAVA_HOME"); home && *home)
        candidates.push_back(std::string(home) + "/lib/server/libjvm.so");
#ifdef GLOWUP_JVM_LIBRARY
    candidates.push_back(GLOWUP_JVM_LIBRARY);
#endif
    candidates.push_back("libjvm.so");
    for (const std::string& path : candidates)
        if (void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) return lib;
    return nullptr;
}

}  // namespace

void set_java_vm(JavaVM* vm) { the_vm = vm; }
JavaVM* java_vm() { return the_vm; }

JNIEnv* host_env() {
    if (BuiltinHost* host = builtin_host()) return host->env();
    if (!the_vm) return nullptr;
    JNIEnv* env = nullptr;
    jint got = the_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (got == JNI_EDETACHED) {
        if (the_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
        attached_thread.vm = the_vm;
    } else if (got != JNI_OK) {
        return nullptr;
    }
    return env;
}

bool find_static_method(HostMethod& out, const char* class_path, const char* name, const char* signature) {
    out = HostMethod{};
    if (!class_path || !name || !signature) {
        log("host lookup: incomplete request");
        return false;
    }
    JNIEnv* env = host_env();
    if (!env) {
        log("host lookup: no host to find %s.%s %s", class_path, name, signature);
        return false;
    }
    jclass cls = nullptr;
    const bool vm_host = !builtin_host();
    if (jclass kept = vm_host ? kept_class(class_path) : nullptr) {
        cls = static_cast<jclass>(env->NewLocalRef(kept));
    } else {
        cls = env->FindClass(class_path);
        if (!cls) {
            if (env->ExceptionCheck()) env->ExceptionClear();
            log("host lookup: class %s not found (for %s %s)", class_path, name, signature);
            return false;
        }
        // Found here, so found with the class loader that sees it: kept for the threads that do not.
        if (vm_host) keep_class(env, class_path, cls);
    }
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    if (!id) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        env->DeleteLocalRef(cls);
        log("host lookup: static method %s %s not found in %s", name, signature, class_path);
        return false;
    }
    out.env = env;
    out.cls = cls;
    out.id = id;
    return true;
}

bool keep_host_class(JNIEnv* env, const char* class_path) {
    if (!env || !class_path) return false;
    jclass cls = env->FindClass(class_path);
    if (!cls) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        log("host lookup: class %s not found on the loading thread", class_path);
        return false;
    }
    bool kept = keep_class(env, class_path, cls) != nullptr;
    env->DeleteLocalRef(cls);
    return kept;
}

jint java_vm_loaded(JavaVM* vm, const char* class_path) {
    set_java_vm(vm);
    JNIEnv* env = nullptr;
    if (vm && vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) keep_host_class(env, class_path);
    return JNI_VERSION_1_6;
}

bool clear_host_exception(JNIEnv* env, const char* what) {
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    log("host: %s raised an exception; cleared", what ? what : "a host call");
    return true;
}

bool start_java_vm(const std::string& class_path, const std::vector<std::string>& options) {
    if (the_vm) return true;
    void* lib = open_jvm_library();
    if (!lib) {
        log("host lookup: no Java VM library (%s)", dlerror());
        return false;
    }
    auto get_created = reinterpret_cast<GetCreatedJavaVMs>(dlsym(lib, "JNI_GetCreatedJavaVMs"));
    auto create = reinterpret_cast<CreateJavaVM>(dlsym(lib, "JNI_CreateJavaVM"));
    if (!get_created || !create) {
        log("host lookup: the Java VM library lacks its entry points");
        return false;
    }
    // A VM that some other part of the process started is the one to use: there can be only one.
    JavaVM* existing = nullptr;
    jsize count = 0;
    if (get_created(&existing, 1, &count) == JNI_OK && count > 0) {
        the_vm = existing;
        return true;
    }
    // The game calls a handful of small static methods: a small, quick-starting VM that leaves the
    // process's own signal handling (Ctrl-C, termination) alone.
    std::vector<std::string> texts = {"-Djava.class.path=" + class_path, "-Xrs", "-Xmx64m",
                                      "-XX:+UseSerialGC", "-XX:TieredStopAtLevel=1", "-XX:-UsePerfData"};
    texts.insert(texts.end(), options.begin(), options.end());
    std::vector<JavaVMOption> vm_options(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        vm_options[i].optionString = const_cast<char*>(texts[i].c_str());
        vm_options[i].extraInfo = nullptr;
    }
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_6;
    args.nOptions = static_cast<jint>(vm_options.size());
    args.options = vm_options.data();
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jint result = create(&vm, reinterpret_cast<void**>(&env), &args);
    if (result != JNI_OK || !vm) {
        log("host lookup: the Java VM did not start (error %d)", static_cast<int>(result));
        return false;
    }
    the_vm = vm;
    return true;
}

}  // namespace engine

// The leak checker of sanitizer builds asks this at exit. A Java VM keeps its bookkeeping in memory
// the checker cannot follow (and its threads' thread-local areas trip the checker up), so in a
// process that started one the check is skipped, with a line saying so.
extern "C" int __lsan_is_turned_off() {
    if (!engine::java_vm()) return 0;
    std::fputs("leak check skipped: a Java VM runs in this process\n", stderr);
    return 1;
}
