/*
 * Answers JNI calls from C++ functions kept in a table of classes and methods, so code written
 * against a JNIEnv can run without a Java VM. add fills the table; a caller then takes env(),
 * finds a class, finds a static method id and calls it. The plain, V and A call forms meet in
 * dispatch, which runs the registered function. Class references and method ids are the addresses
 * of the records themselves, checked against the host's tables before use. The records, the
 * pending exception flag and the counters live in Impl, which each native function reaches through
 * the JNIEnv pointer it receives.
 */
#include "engine/builtin_host.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <map>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/log.h"

namespace engine {

namespace {

// Every slot of the native interface's function table, in the table's order.
#define GLOWUP_JNI_SLOTS \
    X(GetVersion) X(DefineClass) X(FindClass) X(FromReflectedMethod) X(FromReflectedField) \
    X(ToReflectedMethod) X(GetSuperclass) X(IsAssignableFrom) X(ToReflectedField) X(Throw) X(ThrowNew) \
    X(ExceptionOccurred) X(ExceptionDescribe) X(ExceptionClear) X(FatalError) X(PushLocalFrame) \
    X(PopLocalFrame) X(NewGlobalRef) X(DeleteGlobalRef) X(DeleteLocalRef) X(IsSameObject) \
    X(NewLocalRef) X(EnsureLocalCapacity) X(AllocObject) X(NewObject) X(NewObjectV) X(NewObjectA) \
    X(GetObjectClass) X(IsInstanceOf) X(GetMethodID) X(CallObjectMethod) X(CallObjectMethodV) \
    X(CallObjectMethodA) X(CallBooleanMethod) X(CallBooleanMethodV) X(CallBooleanMethodA) \
    X(CallByteMethod) X(CallByteMethodV) X(CallByteMethodA) X(CallCharMethod) X(CallCharMethodV) \
    X(CallCharMethodA) X(CallShortMethod) X(CallShortMethodV) X(CallShortMethodA) X(CallIntMethod) \
    X(CallIntMethodV) X(CallIntMethodA) X(CallLongMethod) X(CallLongMethodV) X(CallLongMethodA) \
    X(CallFloatMethod) X(CallFloatMethodV) X(CallFloatMethodA) X(CallDoubleMethod) X(CallDoubleMethodV) \
    X(CallDoubleMethodA) X(CallVoidMethod) X(CallVoidMethodV) X(CallVoidMethodA) \
    X(CallNonvirtualObjectMethod) X(CallNonvirtualObjectMethodV) X(CallNonvirtualObjectMethodA) \
    X(CallNonvirtualBooleanMethod) X(CallNonvirtualBooleanMethodV) X(CallNonvirtualBooleanMethodA) \
    X(CallNonvirtualByteMethod) X(CallNonvirtualByteMethodV) X(CallNonvirtualByteMethodA) \
    X(CallNonvirtualCharMethod) X(CallNonvirtualCharMethodV) X(CallNonvirtualCharMethodA) \
    X(CallNonvirtualShortMethod) X(CallNonvirtualShortMethodV) X(CallNonvirtualShortMethodA) \
    X(CallNonvirtualIntMethod) X(CallNonvirtualIntMethodV) X(CallNonvirtualIntMethodA) \
    X(CallNonvirtualLongMethod) X(CallNonvirtualLongMethodV) X(CallNonvirtualLongMethodA) \
    X(CallNonvirtualFloatMethod) X(CallNonvirtualFloatMethodV) X(CallNonvirtualFloatMethodA) \
    X(CallNonvirtualDoubleMethod) X(CallNonvirtualDoubleMethodV) X(CallNonvirtualDoubleMethodA) \
    X(CallNonvirtualVoidMethod) X(CallNonvirtualVoidMethodV) X(CallNonvirtualVoidMethodA) X(GetFieldID) \
    X(GetObjectField) X(GetBooleanField) X(GetByteField) X(GetCharField) X(GetShortField) \
    X(GetIntField) X(GetLongField) X(GetFloatField) X(GetDoubleField) X(SetObjectField) \
    X(SetBooleanField) X(SetByteField) X(SetCharField) X(SetShortField) X(SetIntField) X(SetLongField) \
    X(SetFloatField) X(SetDoubleField) X(GetStaticMethodID) X(CallStaticObjectMethod) \
    X(CallStaticObjectMethodV) X(CallStaticObjectMethodA) X(CallStaticBooleanMethod) \
    X(CallStaticBooleanMethodV) X(CallStaticBooleanMethodA) X(CallStaticByteMethod) \
    X(CallStaticByteMethodV) X(CallStaticByteMethodA) X(CallStaticCharMethod) X(CallStaticCharMethodV) \
    X(CallStaticCharMethodA) X(CallStaticShortMethod) X(CallStaticShortMethodV) \
    X(CallStaticShortMethodA) X(CallStaticIntMethod) X(CallStaticIntMethodV) X(CallStaticIntMethodA) \
    X(CallStaticLongMethod) X(CallStaticLongMethodV) X(CallStaticLongMethodA) X(CallStaticFloatMethod) \
    X(CallStaticFloatMethodV) X(CallStaticFloatMethodA) X(CallStaticDoubleMethod) \
    X(CallStaticDoubleMethodV) X(CallStaticDoubleMethodA) X(CallStaticVoidMethod) \
    X(CallStaticVoidMethodV) X(CallStaticVoidMethodA) X(GetStaticFieldID) X(GetStaticObjectField) \
    X(GetStaticBooleanField) X(GetStaticByteField) X(GetStaticCharField) X(GetStaticShortField) \
    X(GetStaticIntField) X(GetStaticLongField) X(GetStaticFloatField) X(GetStaticDoubleField) \
    X(SetStaticObjectField) X(SetStaticBooleanField) X(SetStaticByteField) X(SetStaticCharField) \
    X(SetStaticShortField) X(SetStaticIntField) X(SetStaticLongField) X(SetStaticFloatField) \
    X(SetStaticDoubleField) X(NewString) X(GetStringLength) X(GetStringChars) X(ReleaseStringChars) \
    X(NewStringUTF) X(GetStringUTFLength) X(GetStringUTFChars) X(ReleaseStringUTFChars) \
    X(GetArrayLength) X(NewObjectArray) X(GetObjectArrayElement) X(SetObjectArrayElement) \
    X(NewBooleanArray) X(NewByteArray) X(NewCharArray) X(NewShortArray) X(NewIntArray) X(NewLongArray) \
    X(NewFloatArray) X(NewDoubleArray) X(GetBooleanArrayElements) X(GetByteArrayElements) \
    X(GetCharArrayElements) X(GetShortArrayElements) X(GetIntArrayElements) X(GetLongArrayElements) \
    X(GetFloatArrayElements) X(GetDoubleArrayElements) X(ReleaseBooleanArrayElements) \
    X(ReleaseByteArrayElements) X(ReleaseCharArrayElements) X(ReleaseShortArrayElements) \
    X(ReleaseIntArrayElements) X(ReleaseLongArrayElements) X(ReleaseFloatArrayElements) \
    X(ReleaseDoubleArrayElements) X(GetBooleanArrayRegion) X(GetByteArrayRegion) X(GetCharArrayRegion) \
    X(GetShortArrayRegion) X(GetIntArrayRegion) X(GetLongArrayRegion) X(GetFloatArrayRegion) \
    X(GetDoubleArrayRegion) X(SetBooleanArrayRegion) X(SetByteArrayRegion) X(SetCharArrayRegion) \
    X(SetShortArrayRegion) X(SetIntArrayRegion) X(SetLongArrayRegion) X(SetFloatArrayRegion) \
    X(SetDoubleArrayRegion) X(RegisterNatives) X(UnregisterNatives) X(MonitorEnter) X(MonitorExit) \
    X(GetJavaVM) X(GetStringRegion) X(GetStringUTFRegion) X(GetPrimitiveArrayCritical) \
    X(ReleasePrimitiveArrayCritical) X(GetStringCritical) X(ReleaseStringCritical) X(NewWeakGlobalRef) \
    X(DeleteWeakGlobalRef) X(ExceptionCheck) X(NewDirectByteBuffer) X(GetDirectBufferAddress) \
    X(GetDirectBufferCapacity) X(GetObjectRefType) X(GetModule)

// A registered method. Its address is the jmethodID callers hold, so it sits behind a unique_ptr
// and is overwritten in place when the method is registered again.
struct MethodRecord {
    std::string name;
    std::string signature;
    std::vector<char> params;  // one code per argument: Z B C S I J F D, or L for any reference
    char ret = 'V';
    BuiltinHost::Function fn;
};

// A registered class, whose address serves as its jclass. Methods are keyed by name and signature
// together, so overloads such as "(I)V" and "(F)V" under one name are separate entries.
struct ClassRecord {
    std::string path;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<MethodRecord>> methods;
};

// The environment handed to callers: the native interface's JNIEnv followed by the host behind it.
struct HostEnv {
    // Must stay the first member: callers hold a pointer to jni, and impl_of casts that pointer
    // back to the whole HostEnv.
    JNIEnv jni;
    BuiltinHost::Impl* impl;
};
// A pointer to a standard-layout struct and one to its first member are interchangeable, which the
// cast in impl_of depends on.
static_assert(std::is_standard_layout_v<HostEnv>);

// Splits a JNI method signature such as "(IJLjava/lang/String;[F)V" into argument codes and the
// return code. Returns false for anything else.
bool parse_signature(const std::string& sig, std::vector<char>& params, char& ret) {
    static const std::string primitives = "ZBCSIJFD";
    // Reads one type starting at i, stores its code and returns the index just past it, or npos if
    // no valid type starts there. For "[[I" at index 1 it skips two brackets, gives 'L' and
    // returns 4.
    auto skip_type = [&](std::size_t i, char& code) -> std::size_t {
        std::size_t j = i;
        while (j < sig.size() && sig[j] == '[') ++j;
        if (j >= sig.size()) return std::string::npos;
        bool array = j > i;
        if (sig[j] == 'L') {
            std::size_t end = sig.find(';', j);
            // The second test refuses "L;", a reference with no class name.
            if (end == std::string::npos || end == j + 1) return std::string::npos;
            code = 'L';
            return end + 1;
        }
        if (primitives.find(sig[j]) == std::string::npos) return std::string::npos;
        // An array is itself a reference, whatever its elements are, so "[F" is passed as an
        // object and not as a float.
        code = array ? 'L' : sig[j];
        return j + 1;
    };
    params.clear();
    // The shortest signature is "()V", three characters.
    if (sig.size() < 3 || sig[0] != '(') return false;
    std::size_t i = 1;
    // For "(I[F)V" the loop reads 'I' at 1 and "[F" at 2, stops at the ')' at 4 and leaves params
    // as I, L; the return type is then read at 5.
    while (i < sig.size() && sig[i] != ')') {
        char code = 0;
        i = skip_type(i, code);
        if (i == std::string::npos) return false;
        params.push_back(code);
    }
    if (i >= sig.size()) return false;
    ++i;
    // V is accepted here alone, as the last character. skip_type does not know it, so "(V)V" and
    // "()[V" are refused.
    if (i + 1 == sig.size() && sig[i] == 'V') {
        ret = 'V';
        return true;
    }
    char code = 0;
    std::size_t end = skip_type(i, code);
    // The return type has to end exactly where the string does. This refuses trailing text as in
    // "()II", and also the npos of a failed read.
    if (end != sig.size()) return false;
    ret = code;
    return true;
}

}  // namespace

struct BuiltinHost::Impl {
    HostEnv env{};
    std::map<std::string, std::unique_ptr<ClassRecord>> classes;
    // The address of every method record, so that an id can be looked up without reading the
    // memory it points to.
    std::set<const MethodRecord*> method_ids;
    // Set by a failed lookup and reset by ExceptionClear; a later successful lookup leaves it set.
    bool pending = false;
    // One total over all classes. Finding the same class twice returns the same pointer but counts
    // two references.
    int live_refs = 0;
    int answered = 0;

    // Compares addresses and never follows ref, so a null or foreign reference simply yields null.
    const ClassRecord* class_of(const void* ref) const {
        for (const auto& [path, record] : classes)
            if (record.get() == ref) return record.get();
        return nullptr;
    }
    // The cast pointer is only compared until the set confirms it; a null or unknown id yields
    // null.
    const MethodRecord* method_of(jmethodID id) const {
        auto* m = reinterpret_cast<const MethodRecord*>(id);
        return method_ids.count(m) ? m : nullptr;
    }
};

namespace {

// Stands for the exception object while one is pending.
struct PendingException {
} pending_exception;

// Valid only for the JNIEnv inside a HostEnv; one from a real Java VM has no impl behind it.
BuiltinHost::Impl* impl_of(JNIEnv* env) { return reinterpret_cast<HostEnv*>(env)->impl; }

// Slots the built-in host does not serve: each names itself in the log and answers zero.
template <std::size_t N>
struct SlotName {
    // Public, as a class used as a template parameter requires. N counts the terminating zero, so
    // "FindClass" takes 10 characters and text can be printed with %s.
    char text[N];
    constexpr SlotName(const char (&s)[N]) { std::copy_n(s, N, text); }
};

// Left undefined, so a slot whose type matches neither specialisation below stops the build.
template <SlotName Name, typename F>
struct Unsupported;

template <SlotName Name, typename R, typename... A>
struct Unsupported<Name, R(JNICALL*)(A...)> {
    static R JNICALL call(A...) {
        log("host: unsupported native call %s", Name.text);
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

// A trailing C ellipsis makes a different function type, so slots such as NewObject and
// CallIntMethod need this second form.
template <SlotName Name, typename R, typename... A>
struct Unsupported<Name, R(JNICALL*)(A..., ...)> {
    static R JNICALL call(A..., ...) {
        log("host: unsupported native call %s", Name.text);
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

jint JNICALL get_version(JNIEnv*) { return JNI_VERSION_1_6; }

// The path must equal the registered one character for character. The reference returned is the
// record's own address, and each success adds one to live_refs.
jclass JNICALL find_class(JNIEnv* env, const char* path) {
    BuiltinHost::Impl* h = impl_of(env);
    auto it = h->classes.find(path ? path : "");
    if (it == h->classes.end()) {
        h->pending = true;
        return nullptr;
    }
    ++h->live_refs;
    return reinterpret_cast<jclass>(it->second.get());
}

jmethodID JNICALL get_static_method_id(JNIEnv* env, jclass cls, const char* name, const char* sig) {
    BuiltinHost::Impl* h = impl_of(env);
    const ClassRecord* c = h->class_of(cls);
    // The null tests come before the key is built, since a std::string cannot be made from a null
    // pointer. A null argument thus ends like an unknown method: exception pending, null returned.
    if (c && name && sig) {
        auto it = c->methods.find({name, sig});
        if (it != c->methods.end()) return reinterpret_cast<jmethodID>(it->second.get());
    }
    h->pending = true;
    return nullptr;
}

void JNICALL delete_local_ref(JNIEnv* env, jobject ref) {
    BuiltinHost::Impl* h = impl_of(env);
    // Only class references are counted, so deleting some other object, such as the pending
    // exception, leaves the count alone. It also stops at zero when a class is deleted more often
    // than it was found.
    if (ref && h->class_of(ref) && h->live_refs > 0) --h->live_refs;
}

jboolean JNICALL exception_check(JNIEnv* env) { return impl_of(env)->pending ? JNI_TRUE : JNI_FALSE; }
void JNICALL exception_clear(JNIEnv* env) { impl_of(env)->pending = false; }
jthrowable JNICALL exception_occurred(JNIEnv* env) {
    return impl_of(env)->pending ? reinterpret_cast<jthrowable>(&pending_exception) : nullptr;
}

// The common end of the call forms. It returns the whole jvalue, from which the caller picks the
// member for its return type.
jvalue dispatch(JNIEnv* env, jclass cls, jmethodID id, const jvalue* args) {
    BuiltinHost::Impl* h = impl_of(env);
    const MethodRecord* m = h->method_of(id);
    // Both handles are checked before m is followed. A bad one gives a zero result and is not
    // counted in answered.
    if (!m || !h->class_of(cls)) {
        log("host: call of a method this host never handed out");
        return jvalue{};
    }
    log("host: %s %s", m->name.c_str(), m->signature.c_str());
    // Counted before the function runs, so a method registered with an empty function counts too
    // and answers zero.
    ++h->answered;
    return m->fn ? m->fn(args) : jvalue{};
}

// Turns a C variable argument list into the array that registered functions take, using the
// parameter codes to know what to read next. With no method the types are unknown, so ap is left
// untouched; dispatch then rejects the same id.
std::vector<jvalue> read_args(const MethodRecord* m, va_list ap) {
    std::vector<jvalue> args;
    if (!m) return args;
    for (char code : m->params) {
        jvalue v{};
        switch (code) {
            // Variable arguments narrower than int arrive as int, and float arrives as double, so
            // they must be read that way and narrowed. For "(ZF)V" this reads an int into z, then
            // a double into f.
            case 'Z': v.z = static_cast<jboolean>(va_arg(ap, int)); break;
            case 'B': v.b = static_cast<jbyte>(va_arg(ap, int)); break;
            case 'C': v.c = static_cast<jchar>(va_arg(ap, int)); break;
            case 'S': v.s = static_cast<jshort>(va_arg(ap, int)); break;
            case 'I': v.i = va_arg(ap, jint); break;
            case 'J': v.j = va_arg(ap, jlong); break;
            case 'F': v.f = static_cast<jfloat>(va_arg(ap, double)); break;
            case 'D': v.d = va_arg(ap, double); break;
            default: v.l = va_arg(ap, jobject); break;
        }
        args.push_back(v);
    }
    return args;
}

// Picks the jvalue member by the C++ return type of the slot called, not by the method's
// signature. A function answering CallStaticIntMethod must therefore have filled i.
template <typename R>
R take(const jvalue& v) {
    if constexpr (std::is_same_v<R, jboolean>) return v.z;
    else if constexpr (std::is_same_v<R, jbyte>) return v.b;
    else if constexpr (std::is_same_v<R, jchar>) return v.c;
    else if constexpr (std::is_same_v<R, jshort>) return v.s;
    else if constexpr (std::is_same_v<R, jint>) return v.i;
    else if constexpr (std::is_same_v<R, jlong>) return v.j;
    else if constexpr (std::is_same_v<R, jfloat>) return v.f;
    else if constexpr (std::is_same_v<R, jdouble>) return v.d;
    else return v.l;
}

template <typename R>
R JNICALL call_static_a(JNIEnv* env, jclass cls, jmethodID id, const jvalue* args) {
    jvalue r = dispatch(env, cls, id, args);
    if constexpr (!std::is_void_v<R>) return take<R>(r);
    else (void)r;
}

template <typename R>
R JNICALL call_static_v(JNIEnv* env, jclass cls, jmethodID id, va_list ap) {
    // The id is resolved here just to learn the parameter types; dispatch checks it again along
    // with the class.
    std::vector<jvalue> args = read_args(impl_of(env)->method_of(id), ap);
    return call_static_a<R>(env, cls, id, args.data());
}

template <typename R>
R JNICALL call_static(JNIEnv* env, jclass cls, jmethodID id, ...) {
    va_list ap;
    va_start(ap, id);
    std::vector<jvalue> args = read_args(impl_of(env)->method_of(id), ap);
    // The list can be closed before the call because its values have already been copied into
    // args.
    va_end(ap);
    return call_static_a<R>(env, cls, id, args.data());
}

JNINativeInterface_ make_table() {
    // Zero-initialised, so the table's reserved entries, which the slot list leaves out, stay
    // null.
    JNINativeInterface_ t{};
// The slot's name becomes the logged text and its declared pointer type selects the matching
// Unsupported form.
#define X(slot) t.slot = &Unsupported<#slot, decltype(t.slot)>::call;
    GLOWUP_JNI_SLOTS
#undef X
    t.GetVersion = get_version;
    t.FindClass = find_class;
    t.GetStaticMethodID = get_static_method_id;
    t.DeleteLocalRef = delete_local_ref;
    t.ExceptionCheck = exception_check;
    t.ExceptionClear = exception_clear;
    t.ExceptionOccurred = exception_occurred;
// Sets the three forms for one return type: STATIC_CALLS(Int, jint) fills CallStaticIntMethod,
// CallStaticIntMethodV and CallStaticIntMethodA.
#define STATIC_CALLS(Type, R)                        \
    t.CallStatic##Type##Method = call_static<R>;     \
    t.CallStatic##Type##MethodV = call_static_v<R>;  \
    t.CallStatic##Type##MethodA = call_static_a<R>;
    STATIC_CALLS(Object, jobject)
    STATIC_CALLS(Boolean, jboolean)
    STATIC_CALLS(Byte, jbyte)
    STATIC_CALLS(Char, jchar)
    STATIC_CALLS(Short, jshort)
    STATIC_CALLS(Int, jint)
    STATIC_CALLS(Long, jlong)
    STATIC_CALLS(Float, jfloat)
    STATIC_CALLS(Double, jdouble)
    STATIC_CALLS(Void, void)
#undef STATIC_CALLS
    return t;
}

// Built on first use and shared by all hosts. That works because the table holds no host state;
// each function finds its host through env.
const JNINativeInterface_& table() {
    static const JNINativeInterface_ t = make_table();
    return t;
}

BuiltinHost* installed = nullptr;

}  // namespace

// Impl is on the heap, so the JNIEnv address given to callers stays the same for the host's whole
// life.
BuiltinHost::BuiltinHost() : impl_(std::make_unique<Impl>()) {
    impl_->env.jni.functions = &table();
    impl_->env.impl = impl_.get();
}

BuiltinHost::~BuiltinHost() {
    // Clears the pointer only if it is this host, so destroying another one leaves the installed
    // host in place. The host installed earlier is not brought back.
    if (installed == this) installed = nullptr;
}

bool BuiltinHost::add(const std::string& class_path, const std::string& name, const std::string& signature,
                      Function fn) {
    std::vector<char> params;
    char ret = 'V';
    // Parsing goes into locals before the tables are touched, so a refused signature does not
    // leave behind an empty class that FindClass would then find.
    if (!parse_signature(signature, params, ret)) {
        log("host: refused %s %s: not a method signature", name.c_str(), signature.c_str());
        return false;
    }
    auto& cls = impl_->classes[class_path];
    if (!cls) {
        cls = std::make_unique<ClassRecord>();
        cls->path = class_path;
    }
    auto& m = cls->methods[{name, signature}];
    // An existing record is kept and only its contents change below, which is why ids from before
    // a replacement now run the new function.
    if (!m) {
        m = std::make_unique<MethodRecord>();
        m->name = name;
        m->signature = signature;
        impl_->method_ids.insert(m.get());
    }
    m->params = std::move(params);
    m->ret = ret;
    m->fn = std::move(fn);
    return true;
}

bool BuiltinHost::add_void(const std::string& class_path, const std::string& name, const std::string& signature,
                           VoidFunction fn) {
    // The wrapper itself is never empty, so the test for an empty fn has to be inside it. Its zero
    // jvalue is what the shared Function type needs as a result.
    return add(class_path, name, signature, [fn = std::move(fn)](const jvalue* args) {
        if (fn) fn(args);
        return jvalue{};
    });
}

JNIEnv* BuiltinHost::env() { return &impl_->env.jni; }
int BuiltinHost::live_local_refs() const { return impl_->live_refs; }
int BuiltinHost::calls_answered() const { return impl_->answered; }

// Returning the previous host lets a caller install its own for a while and then put the old one
// back.
BuiltinHost* install_builtin_host(BuiltinHost* host) {
    BuiltinHost* before = installed;
    installed = host;
    return before;
}

BuiltinHost* builtin_host() { return installed; }

}  // namespace engine
