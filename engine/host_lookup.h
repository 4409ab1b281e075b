#pragma once
// Reaching the host application: static Java methods of its classes, looked up by class path, name
// and signature through the Java Native Interface.
//
// Where the calls go:
// - on the phone, to the Java VM that loaded the game (its JNI_OnLoad hands it over with set_java_vm);
// - on the desktop, to a Java VM that the engine starts inside the process (start_java_vm), or, when
//   there is none, to the built-in host of engine/builtin_host.h, which answers through a JNIEnv of
//   its own. An installed built-in host takes precedence over a Java VM.
// The code that calls the host is the same everywhere: find the method, call it through out.env,
// delete the class reference.
//
// Any thread may call: a host class is looked up once, on a thread the VM runs Java on (JNI_OnLoad
// through keep_host_class, or the first lookup from such a thread), and kept as a global reference,
// because a thread the engine attached itself finds only the system class loader's classes, not the
// application's. A thread the engine attached is detached again when it ends, so the VM can exit
// (and a phone's VM does not abort the process).
#include <jni.h>

#include <string>
#include <vector>

namespace engine {

// One looked-up static method; lives for the duration of one host call.
struct HostMethod {
    JNIEnv* env = nullptr;   // the calling thread's environment
    jclass cls = nullptr;    // a local reference, to be deleted by the caller after the call
    jmethodID id = nullptr;
};

// Looks up the static method `name` with JNI `signature` (e.g. "()F") of the class at class_path
// (slash-separated, e.g. "org/glowup/app/AppActivity"). On success fills out and returns true.
// On failure (no host, class missing, method missing) writes one line to the log, leaves no pending
// Java exception and nothing to release, resets out and returns false.
bool find_static_method(HostMethod& out, const char* class_path, const char* name, const char* signature);

// The calling thread's environment: the built-in host's when one is installed, otherwise the Java
// VM's (the thread is attached when it is not yet, and detached when it ends); null when there is
// no host at all.
JNIEnv* host_env();

// Looks the class at class_path up on env's thread, which must be one the VM runs Java on (the
// thread of JNI_OnLoad or of a native method), and keeps it for the lookups of every thread.
// Returns false, after one log line and with nothing pending, when the class is not there.
bool keep_host_class(JNIEnv* env, const char* class_path);

// The phone's JNI_OnLoad in one call: the VM is kept and the host class at class_path looked up
// on the loading thread, with the application's class loader. Returns the JNI version to answer.
jint java_vm_loaded(JavaVM* vm, const char* class_path);

// Clears an exception that a host method left pending, writing one line that names `what`.
// Returns true when there was one.
bool clear_host_exception(JNIEnv* env, const char* what);

// The Java VM of the process, or null.
void set_java_vm(JavaVM* vm);
JavaVM* java_vm();

// Starts a Java VM inside this process (desktop), its class path set to class_path and with the
// extra options given (e.g. "-Dname=value"). The VM library is taken from JAVA_HOME, else from the
// JDK the build was configured with, else from the library path. A process can hold only one VM:
// when one already runs, it is kept (the class path is not changed) and true is returned.
// Returns false, after one log line, when no VM could be started.
bool start_java_vm(const std::string& class_path, const std::vector<std::string>& options = {});

}  // namespace engine
