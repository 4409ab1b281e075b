// The engine's lookup of the host's static Java methods: against a real Java VM started inside the
// test process (with the probe class org/glowup/probe/HostProbe on its class path), and against
// the built-in host of the desktop.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/builtin_host.h"
#include "engine/host_lookup.h"
#include "engine/log.h"

namespace {

// Exercises engine::find_static_method and the JNI environments it hands out against two kinds of
// host: a real Java VM and a BuiltinHost filled with C++ functions. A successful lookup fills a
// HostMethod with an environment, a class reference and a method id; the test calls through these
// and then hands the HostMethod to release. The installed built-in host is shared by the whole
// process, so each fixture swaps it in SetUp and puts the earlier one back in TearDown. A started
// VM also outlives its tests, so the closing no-host test skips itself when one is running. Class
// loaders are covered by a separate java process, judged by its output and exit status.
constexpr const char* kProbe = "org/glowup/probe/HostProbe";

// Ends a host call: nothing may be left pending, then the class reference goes.
void release(engine::HostMethod& m) {
    // An EXPECT, so the reference below is dropped even when this check fails. The fields of m are
    // not reset: after release they are stale until another lookup fills them.
    EXPECT_FALSE(m.env->ExceptionCheck());
    m.env->DeleteLocalRef(m.cls);
}

// ---------------------------------------------------------------------------------------------
// Real Java VM

class HostLookupJavaVm : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The result has to be static because gtest builds a
    // new fixture object for each test.
    static void SetUpTestSuite() { started_ = engine::start_java_vm(GLOWUP_JAVA_TEST_CLASSPATH); }
    void SetUp() override {
        ASSERT_TRUE(started_) << "the Java VM of the machine's JDK did not start";
        // The lookup must reach the VM, not a built-in host left installed.
        before_ = engine::install_builtin_host(nullptr);
    }
    void TearDown() override { engine::install_builtin_host(before_); }

    static bool started_;
    engine::BuiltinHost* before_ = nullptr;
};

bool HostLookupJavaVm::started_ = false;

// JNI has a separate call function for each return type, so int, float, long, boolean and object
// are each tried with the matching signature.
TEST_F(HostLookupJavaVm, FoundMethodsAreCalledAndAnswer) {
    engine::HostMethod m;

    ASSERT_TRUE(engine::find_static_method(m, kProbe, "answer", "()I"));
    ASSERT_NE(m.env, nullptr);
    ASSERT_NE(m.cls, nullptr);
    ASSERT_NE(m.id, nullptr);
    EXPECT_EQ(m.env->CallStaticIntMethod(m.cls, m.id), 42);
    release(m);

    ASSERT_TRUE(engine::find_static_method(m, kProbe, "half", "(F)F"));
    EXPECT_FLOAT_EQ(m.env->CallStaticFloatMethod(m.cls, m.id, 3.0f), 1.5f);
    release(m);

    // 2^40 + 5 needs more than 32 bits. If the argument were cut to an int, 5 would arrive and 6
    // would come back instead of 2^40 + 6. The braces on jlong{1} make the shift a 64-bit one.
    const jlong big = (jlong{1} << 40) + 5;
    ASSERT_TRUE(engine::find_static_method(m, kProbe, "plusOne", "(J)J"));
    EXPECT_EQ(m.env->CallStaticLongMethod(m.cls, m.id, big), big + 1);
    release(m);

    ASSERT_TRUE(engine::find_static_method(m, kProbe, "isReady", "()Z"));
    EXPECT_EQ(m.env->CallStaticBooleanMethod(m.cls, m.id), JNI_TRUE);
    release(m);

    ASSERT_TRUE(engine::find_static_method(m, kProbe, "greeting", "()Ljava/lang/String;"));
    auto text = static_cast<jstring>(m.env->CallStaticObjectMethod(m.cls, m.id));
    // Checked before text is used, because the result of a call that threw has no meaning.
    ASSERT_FALSE(m.env->ExceptionCheck());
    ASSERT_NE(text, nullptr);
    const char* chars = m.env->GetStringUTFChars(text, nullptr);
    EXPECT_STREQ(chars, "hello host");
    // The characters are given back while text is still a live reference. The string is a second
    // local reference beside m.cls, so it needs its own delete; release drops just the class.
    m.env->ReleaseStringUTFChars(text, chars);
    m.env->DeleteLocalRef(text);
    release(m);
    EXPECT_FALSE(m.env->ExceptionCheck());
}

// One lookup that must fail. what labels the failure trace, and log_fragment is text that exactly
// one log line must contain.
struct FailedLookup {
    const char* what;
    const char* class_path;
    const char* name;
    const char* signature;
    const char* log_fragment;
};

// The first two rows fail at the class, so the log must name the class path; JNI wants slashes
// there, not dots. The other rows name a class that exists and fail at the method, so the log must
// show name and signature with a space between, as in "answr ()I".
const FailedLookup kFailedLookups[] = {
    {"missing class", "org/glowup/probe/NoSuchClass", "answer", "()I", "org/glowup/probe/NoSuchClass"},
    {"dotted class path", "org.glowup.probe.HostProbe", "answer", "()I", "org.glowup.probe.HostProbe"},
    {"wrong name", kProbe, "answr", "()I", "answr ()I"},
    {"wrong return type", kProbe, "answer", "()F", "answer ()F"},
    {"wrong argument", kProbe, "half", "(I)F", "half (I)F"},
    {"malformed signature", kProbe, "answer", "()", "answer ()"},
};

TEST_F(HostLookupJavaVm, FailedLookupsLeaveNothingPendingAndLogOneLine) {
    for (const FailedLookup& f : kFailedLookups) {
        SCOPED_TRACE(f.what);
        engine::LogCapture log;
        engine::HostMethod m;
        // Any non-null value serves. Without it the null check on m.id below could pass although
        // the lookup had written nothing.
        m.id = reinterpret_cast<jmethodID>(&m);  // must be reset by the failed lookup
        EXPECT_FALSE(engine::find_static_method(m, f.class_path, f.name, f.signature));
        EXPECT_EQ(m.env, nullptr);
        EXPECT_EQ(m.cls, nullptr);
        EXPECT_EQ(m.id, nullptr);
        // A failed lookup leaves m.env null, so the thread's environment has to be fetched
        // separately to ask about a pending exception. One left behind would spoil the next JNI
        // call on this thread.
        JNIEnv* env = engine::host_env();
        ASSERT_NE(env, nullptr);
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(log.count_containing("host lookup:"), 1);
        EXPECT_EQ(log.count_containing(f.log_fragment), 1);

        // The next lookup on this thread works as before.
        ASSERT_TRUE(engine::find_static_method(m, kProbe, "answer", "()I"));
        EXPECT_EQ(m.env->CallStaticIntMethod(m.cls, m.id), 42);
        release(m);
    }
}

// A raw JNI call leaves the Java exception pending, and the caller must clear it before making
// further calls. clear_host_exception returns true when it cleared one and false when nothing was
// pending, which the second call shows.
TEST_F(HostLookupJavaVm, ExceptionRaisedByAHostMethodIsCleared) {
    engine::HostMethod m;
    ASSERT_TRUE(engine::find_static_method(m, kProbe, "fail", "()V"));
    m.env->CallStaticVoidMethod(m.cls, m.id);
    ASSERT_TRUE(m.env->ExceptionCheck());
    engine::LogCapture log;
    EXPECT_TRUE(engine::clear_host_exception(m.env, "fail"));
    EXPECT_FALSE(m.env->ExceptionCheck());
    EXPECT_EQ(log.count_containing("fail"), 1);
    EXPECT_FALSE(engine::clear_host_exception(m.env, "fail"));
    release(m);
}

// A JNIEnv belongs to one thread. The worker starts unknown to the VM, so its lookup has to attach
// it and supply an environment of its own.
TEST_F(HostLookupJavaVm, AnotherThreadGetsItsOwnEnvironment) {
    JNIEnv* main_env = engine::host_env();
    ASSERT_NE(main_env, nullptr);
    JNIEnv* thread_env = nullptr;
    jint answer = 0;
    std::thread worker([&] {
        engine::HostMethod m;
        // On failure answer stays 0 and thread_env stays null, so the checks after the join report
        // it.
        if (!engine::find_static_method(m, kProbe, "answer", "()I")) return;
        thread_env = m.env;
        answer = m.env->CallStaticIntMethod(m.cls, m.id);
        // Must come before the detach: the class reference and m.env belong to this thread's
        // attachment and end with it.
        release(m);
        JavaVM* vm = engine::java_vm();
        vm->DetachCurrentThread();
    });
    // The join also orders the memory: the worker's writes to answer and thread_env can be read
    // afterwards without a lock.
    worker.join();
    EXPECT_EQ(answer, 42);
    EXPECT_NE(thread_env, nullptr);
    EXPECT_NE(thread_env, main_env);
}

// A second start reports success but must keep the same VM. The class path "elsewhere" has no
// effect, as finding the probe class afterwards shows.
TEST_F(HostLookupJavaVm, StartingAgainKeepsTheRunningVm) {
    JavaVM* vm = engine::java_vm();
    ASSERT_NE(vm, nullptr);
    EXPECT_TRUE(engine::start_java_vm("elsewhere"));
    EXPECT_EQ(engine::java_vm(), vm);
    engine::HostMethod m;
    ASSERT_TRUE(engine::find_static_method(m, kProbe, "answer", "()I"));
    release(m);
}

// ---------------------------------------------------------------------------------------------
// A Java VM of its own, the host class in an application class loader

#ifdef GLOWUP_JNI_PROBE_LIBRARY
// Runs the java program (with the VM's JNI checks on) that loads the probe library from a class of
// a URLClassLoader; returns what it printed (both streams) and sets status to its exit status. A VM
// that cannot exit is ended after a minute (status 137), so a fault here fails, not hangs.
std::string run_app_loader(int& status) {
    // Standard error is folded into the pipe because the test searches the output for the VM's
    // complaints as well as for the program's own lines. The -Xrs option reduces the VM's use of
    // operating system signals.
    std::string command = std::string("timeout -s KILL 60 '") + GLOWUP_JAVA_EXECUTABLE +
                          "' -Xcheck:jni -Xrs -XX:+UseSerialGC -cp '" + GLOWUP_JAVA_LAUNCHER_CLASSES +
                          "' org.glowup.probe.LoaderMain '" + GLOWUP_JAVA_APP_CLASSES + "' '" +
                          GLOWUP_JNI_PROBE_LIBRARY + "' 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // status is left alone here, so the caller's starting value of -1 shows that nothing ran.
    if (!pipe) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // pclose waits for the command and returns a raw wait status, not an exit code. It comes after
    // the loop has read to the end of the output.
    int raw = pclose(pipe);
    // A death by signal is given the number a shell would use: KILL is 9, and 128 + 9 = 137. The
    // value is therefore the same whether a shell reports the kill or the command itself died of
    // it.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return out;
}
#endif

TEST(HostLookupAppClassLoader, EveryThreadFindsTheHostAndTheVmExits) {
#ifndef GLOWUP_JNI_PROBE_LIBRARY
    GTEST_SKIP() << "no java program, or a sanitizer build (its runtime cannot be loaded into java)";
#else
    // Not zero, so a command that could not be started fails the status check below.
    int status = -1;
    std::string out = run_app_loader(status);
    SCOPED_TRACE(out);
    // The newline is part of the match, so 420 would not pass for 42. This text does not occur
    // inside "native thread again: 42", so each of the four lines has to be printed in its own
    // right.
    EXPECT_NE(out.find("native thread: 42\n"), std::string::npos);
    EXPECT_NE(out.find("java thread: 42\n"), std::string::npos);
    EXPECT_NE(out.find("loading thread: 42\n"), std::string::npos);
    EXPECT_NE(out.find("native thread again: 42\n"), std::string::npos);
    EXPECT_NE(out.find("main ends"), std::string::npos);
    EXPECT_EQ(out.find("not found"), std::string::npos);
    EXPECT_EQ(out.find("WARNING"), std::string::npos);
    EXPECT_EQ(out.find("FATAL"), std::string::npos);
    // "main ends" in the output shows that main got that far; a status of 0 shows that the VM then
    // shut down too.
    EXPECT_EQ(status, 0) << (status == 137 ? "the VM did not exit" : "the java program failed");
#endif
}

// ---------------------------------------------------------------------------------------------
// Built-in host

constexpr const char* kTestClass = "test/Host";

class HostLookupBuiltin : public ::testing::Test {
protected:
    // host_ is a fixture member, so each test gets a fresh host with no methods, calls or
    // references. TearDown uninstalls it before the member is destroyed.
    void SetUp() override { before_ = engine::install_builtin_host(&host_); }
    void TearDown() override { engine::install_builtin_host(before_); }

    engine::BuiltinHost host_;
    engine::BuiltinHost* before_ = nullptr;
};

// Sums its five arguments (int, long, float, double, boolean as 0 or 1).
jvalue sum_args(const jvalue* a) {
    // jvalue is a union without a type tag. Each index must read the member that the signature
    // (IJFDZ)D gives it, and the result must go into d.
    jvalue r{};
    r.d = a[0].i + static_cast<double>(a[1].j) + a[2].f + a[3].d + (a[4].z ? 1 : 0);
    return r;
}

// Stands for a caller that already holds a va_list. Variadic passing widens float to double and
// boolean to int, so the host must read them back in the wider types and narrow them by signature.
jdouble call_through_va_list(JNIEnv* env, jclass cls, jmethodID id, ...) {
    va_list ap;
    va_start(ap, id);
    jdouble r = env->CallStaticDoubleMethodV(cls, id, ap);
    va_end(ap);
    return r;
}

TEST_F(HostLookupBuiltin, ArgumentsReachTheFunctionInEveryCallForm) {
    ASSERT_TRUE(host_.add(kTestClass, "sum", "(IJFDZ)D", sum_args));
    engine::HostMethod m;
    ASSERT_TRUE(engine::find_static_method(m, kTestClass, "sum", "(IJFDZ)D"));
    EXPECT_EQ(m.env, host_.env());
    const jlong big = jlong{1} << 40;
    // 7 + 2^40 + 0.5 + 0.25 + 1 = 1099511627784.75, which a double holds exactly. A lost or
    // misread argument would change the sum.
    const double expected = 7 + static_cast<double>(big) + 0.5 + 0.25 + 1;

    EXPECT_DOUBLE_EQ(m.env->CallStaticDoubleMethod(m.cls, m.id, jint{7}, big, 0.5f, 0.25, jboolean{JNI_TRUE}),
                     expected);
    EXPECT_DOUBLE_EQ(call_through_va_list(m.env, m.cls, m.id, jint{7}, big, 0.5f, 0.25, jboolean{JNI_TRUE}),
                     expected);
    // In the array form nothing is widened: args[2] holds a true float and args[4] a jboolean.
    jvalue args[5];
    args[0].i = 7;
    args[1].j = big;
    args[2].f = 0.5f;
    args[3].d = 0.25;
    args[4].z = JNI_TRUE;
    EXPECT_DOUBLE_EQ(m.env->CallStaticDoubleMethodA(m.cls, m.id, args), expected);
    EXPECT_EQ(host_.calls_answered(), 3);
    release(m);
}

TEST_F(HostLookupBuiltin, EveryAnsweredCallWritesItsNameAndSignature) {
    int asked = 0;
    jlong score = 0;
    // The functions here capture locals of the test body by reference, while host_ outlives that
    // body. They must not be called after it returns.
    host_.add(kTestClass, "getScaleLevel", "()F", [&](const jvalue*) { return engine::host_float(0.8f); });
    host_.add_void(kTestClass, "Submit_Score", "(J)V", [&](const jvalue* a) { score = a[0].j; });
    host_.add(kTestClass, "isOn", "()Z", [](const jvalue*) { return engine::host_bool(true); });
    host_.add_void(kTestClass, "extiDialog", "()V", [&](const jvalue*) { asked += 1; });

    engine::LogCapture log;
    engine::HostMethod m;
    ASSERT_TRUE(engine::find_static_method(m, kTestClass, "getScaleLevel", "()F"));
    EXPECT_FLOAT_EQ(m.env->CallStaticFloatMethod(m.cls, m.id), 0.8f);
    release(m);
    ASSERT_TRUE(engine::find_static_method(m, kTestClass, "Submit_Score", "(J)V"));
    // The argument must already be a jlong, because a variadic call does not convert it to the
    // type in the signature.
    m.env->CallStaticVoidMethod(m.cls, m.id, (jlong{1} << 40) + 5);
    release(m);
    ASSERT_TRUE(engine::find_static_method(m, kTestClass, "isOn", "()Z"));
    EXPECT_EQ(m.env->CallStaticBooleanMethod(m.cls, m.id), JNI_TRUE);
    release(m);
    ASSERT_TRUE(engine::find_static_method(m, kTestClass, "extiDialog", "()V"));
    m.env->CallStaticVoidMethodA(m.cls, m.id, nullptr);
    release(m);

    EXPECT_EQ(score, (jlong{1} << 40) + 5);
    EXPECT_EQ(asked, 1);
    // The whole list is compared, so the lookups must log nothing and the lines must stand in call
    // order.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"host: getScaleLevel ()F", "host: Submit_Score (J)V",
                                                      "host: isOn ()Z", "host: extiDialog ()V"}));
    // Four lookups each took a class reference and four releases gave them back.
    EXPECT_EQ(host_.live_local_refs(), 0);
}

TEST_F(HostLookupBuiltin, FailedLookupsLeaveNothingPendingAndNothingToRelease) {
    // Registered without a function, since this test looks the method up and does not call it.
    host_.add_void(kTestClass, "answer", "()I", nullptr);
    const FailedLookup failures[] = {
        {"missing class", "test/Other", "answer", "()I", "test/Other"},
        {"wrong name", kTestClass, "answr", "()I", "answr ()I"},
        {"wrong signature", kTestClass, "answer", "()F", "answer ()F"},
    };
    for (const FailedLookup& f : failures) {
        SCOPED_TRACE(f.what);
        engine::LogCapture log;
        engine::HostMethod m;
        EXPECT_FALSE(engine::find_static_method(m, f.class_path, f.name, f.signature));
        EXPECT_EQ(m.cls, nullptr);
        EXPECT_EQ(m.id, nullptr);
        EXPECT_FALSE(host_.env()->ExceptionCheck());
        // In the second and third rows the class exists and just the method is missing. The lookup
        // has to drop the class reference itself, because the caller gets a null cls and could
        // not.
        EXPECT_EQ(host_.live_local_refs(), 0);
        EXPECT_EQ(log.count_containing("host lookup:"), 1);
        EXPECT_EQ(log.count_containing(f.log_fragment), 1);
        EXPECT_EQ(host_.calls_answered(), 0);
    }
}

// Uses the environment directly, without find_static_method. The built-in host must show the same
// pending exception as a VM, or the lookup's own clearing could not be tested against it.
TEST_F(HostLookupBuiltin, FailedRawLookupsLeaveAnExceptionPendingLikeAVm) {
    JNIEnv* env = host_.env();
    EXPECT_EQ(env->FindClass("test/Missing"), nullptr);
    EXPECT_TRUE(env->ExceptionCheck());
    EXPECT_NE(env->ExceptionOccurred(), nullptr);
    env->ExceptionClear();
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(env->ExceptionOccurred(), nullptr);
}

TEST_F(HostLookupBuiltin, ReplacingAFunctionKeepsMethodIdsValid) {
    host_.add(kTestClass, "getScaleLevel", "()F", [](const jvalue*) { return engine::host_float(1.0f); });
    engine::HostMethod m;
    ASSERT_TRUE(engine::find_static_method(m, kTestClass, "getScaleLevel", "()F"));
    EXPECT_FLOAT_EQ(m.env->CallStaticFloatMethod(m.cls, m.id), 1.0f);
    host_.add(kTestClass, "getScaleLevel", "()F", [](const jvalue*) { return engine::host_float(0.8f); });
    // Same m, with no new lookup: the id stands for the registered name and signature, not for the
    // function behind it, so the call now reaches the replacement.
    EXPECT_FLOAT_EQ(m.env->CallStaticFloatMethod(m.cls, m.id), 0.8f);
    release(m);
}

TEST_F(HostLookupBuiltin, OnlyMethodSignaturesAreAccepted) {
    const char* good[] = {"()V", "(J)V", "()F", "([[I)F", "(Ljava/lang/String;[Ljava/lang/Object;Z)Z",
                          "()Ljava/lang/String;", "()[B"};
    // Among the mistakes are an unknown type letter (Q), a class name without its semicolon, an
    // empty class name (L;), an array without an element type, text after the return type, and
    // void as an argument.
    const char* bad[] = {"", "V", "(I", "(Q)V", "(Ljava/lang)V", "()", "()VV", "(L;)V", "()[", "(V)V"};
    for (const char* s : good) EXPECT_TRUE(host_.add(kTestClass, "m", s, nullptr)) << s;
    for (const char* s : bad) {
        engine::LogCapture log;
        EXPECT_FALSE(host_.add(kTestClass, "m", s, nullptr)) << s;
        EXPECT_EQ(log.count_containing("not a method signature"), 1) << s;
    }
}

TEST_F(HostLookupBuiltin, SlotsItDoesNotServeLogAndAnswerZero) {
    JNIEnv* env = host_.env();
    engine::LogCapture log;
    EXPECT_EQ(env->NewStringUTF("x"), nullptr);
    EXPECT_EQ(env->GetStaticFloatField(nullptr, nullptr), 0.0f);
    EXPECT_EQ(env->CallIntMethod(nullptr, nullptr, 1, 2), 0);
    // CallIntMethod is logged as CallIntMethodV because the C++ wrapper in jni.h packs its
    // arguments into a va_list and calls that slot.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"host: unsupported native call NewStringUTF",
                                                      "host: unsupported native call GetStaticFloatField",
                                                      "host: unsupported native call CallIntMethodV"}));
    EXPECT_EQ(env->GetVersion(), JNI_VERSION_1_6);
}

// short_lived displaces the fixture's host_. Its destruction must leave no host installed: neither
// a dangling pointer nor host_ brought back.
TEST_F(HostLookupBuiltin, AnInstalledHostGoesAwayWithItsDestruction) {
    {
        engine::BuiltinHost short_lived;
        engine::install_builtin_host(&short_lived);
        EXPECT_EQ(engine::builtin_host(), &short_lived);
    }
    EXPECT_EQ(engine::builtin_host(), nullptr);
}

TEST(HostLookupWithoutHost, FailsWithALogLine) {
    // Happens when the Java VM tests ran earlier in the same process. Removing the built-in host
    // would then still leave the VM to answer.
    if (engine::java_vm())
        GTEST_SKIP() << "a Java VM already runs in this process; the no-host case needs a process without one";
    engine::BuiltinHost* before = engine::install_builtin_host(nullptr);
    engine::LogCapture log;
    engine::HostMethod m;
    EXPECT_FALSE(engine::find_static_method(m, kTestClass, "getScaleLevel", "()F"));
    EXPECT_EQ(engine::host_env(), nullptr);
    EXPECT_EQ(log.count_containing("host lookup: no host"), 1);
    // There is no fixture to do this, so the test itself puts the earlier host back.
    engine::install_builtin_host(before);
}

}  // namespace
