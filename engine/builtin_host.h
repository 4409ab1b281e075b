#pragma once
// The built-in host: native functions standing in for the host application's static Java methods
// where no Java VM runs (the desktop without Java, tests). Functions are registered by class path,
// method name and JNI signature. The host answers through a JNIEnv of its own whose function table
// serves FindClass, GetStaticMethodID, the CallStatic<Type>Method calls (plain, V and A forms, any
// argument list the signature declares), DeleteLocalRef, ExceptionCheck, ExceptionOccurred and
// ExceptionClear; every other slot writes "host: unsupported native call NAME" and returns zero.
//
// Every call that reaches a registered function writes the log line "host: NAME SIGNATURE".
// A failed FindClass or GetStaticMethodID leaves an exception pending, as a Java VM would.
#include <jni.h>

#include <functional>
#include <memory>
#include <string>

namespace engine {

class BuiltinHost {
public:
    // Receives the arguments in signature order; returns the result in the member that matches
    // the signature's return type (ignored for "V").
    using Function = std::function<jvalue(const jvalue* args)>;
    using VoidFunction = std::function<void(const jvalue* args)>;

    BuiltinHost();
    ~BuiltinHost();
    BuiltinHost(const BuiltinHost&) = delete;
    BuiltinHost& operator=(const BuiltinHost&) = delete;

    // Registers a static method, replacing one of the same class, name and signature (method ids
    // handed out earlier stay valid). A signature that is not a JNI method signature is refused
    // with a log line and false.
    bool add(const std::string& class_path, const std::string& name, const std::string& signature,
             Function fn);
    bool add_void(const std::string& class_path, const std::string& name, const std::string& signature,
                  VoidFunction fn);

    // The environment that answers from this host.
    JNIEnv* env();

    // Class references handed out by FindClass and not yet passed to DeleteLocalRef.
    int live_local_refs() const;
    // Calls answered so far.
    int calls_answered() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Makes host the one that host lookups answer from, in preference to a Java VM; null removes it.
// The host is not owned and must stay alive while installed. Returns the host installed before.
BuiltinHost* install_builtin_host(BuiltinHost* host);
BuiltinHost* builtin_host();

// jvalue helpers for host functions.
inline jvalue host_float(float f) { jvalue v{}; v.f = f; return v; }
inline jvalue host_bool(bool b) { jvalue v{}; v.z = b ? JNI_TRUE : JNI_FALSE; return v; }

}  // namespace engine
