// The host bridge (AdmobHelper) and the globals it touches: against the Java host class
// org/glowup/app/AppActivity in a real Java VM started inside the test process, against built-in
// hosts with and without the methods, and against the desktop's built-in host.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/AdmobHelper.h"
#include "app/globals.h"
#include "engine/builtin_host.h"
#include "engine/host_lookup.h"
#include "engine/log.h"
#include "platform/desktop/desktop_host.h"

namespace {

// One bridge operation: what it calls in the host and the line it writes whether or not the host
// has the method (null: none).
struct Operation {
    // Shown through SCOPED_TRACE when a check fails, as the loops run many rows inside one test.
    // It takes no part in the comparisons.
    const char* label;
    // The row lambdas capture nothing, so they convert to plain function pointers; arguments such
    // as the score 7 are written into the lambda itself.
    void (*run)();
    const char* method;
    // A JNI signature: "()V" takes nothing and returns nothing, "(J)V" takes one 64-bit long. A
    // lookup needs both the name and this text to match.
    const char* signature;
    const char* always_line;
    // True for the rows the desktop's built-in host must answer; its test skips the others.
    bool called_by_game;
};

// The expected side of the bridge, shared by the Java, built-in and desktop tests, so a new row is
// tried against each kind of host. Method names are compared letter by letter, case included:
// showLeaderBoard and showLeaderboard are two different methods.
const Operation kOperations[] = {
    {"exitDialog", [] { AdmobHelper::exitDialog(); }, "extiDialog", "()V", nullptr, true},
    {"showVideo", [] { AdmobHelper::showVideo(); }, "displayVideoAds", "()V", "showVideo", true},
    {"AppLovin_FullAd", [] { AdmobHelper::AppLovin_FullAd(); }, "AppLovin_FullAd", "()V", "AppLovin_FullAd CALLED", true},
    {"SHOW_CHARTBOOST_FULLSCREEN", [] { AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN(); }, "showChartboost_FULLAD", "()V",
     "CHARTBOOST FULLAD CALLED", true},
    {"shareApp", [] { AdmobHelper::shareApp(); }, "shareApp", "()V", nullptr, true},
    {"rateUs", [] { AdmobHelper::rateUs(); }, "rateUs", "()V", nullptr, true},
    {"moreGames", [] { AdmobHelper::moreGames(); }, "MORE_GAME_BUTTON", "()V", nullptr, true},
    {"ShareFb", [] { AdmobHelper::ShareFb(); }, "shareFb", "()V", "ShareFb", true},
    {"shareTwitter", [] { AdmobHelper::shareTwitter(); }, "shareTwitter", "()V", "shareTwitter", true},
    {"showAd", [] { AdmobHelper::showAd(); }, "showAd", "()V", nullptr, false},
    {"hideAd", [] { AdmobHelper::hideAd(); }, "hideAd", "()V", nullptr, false},
    {"showAdFullScreen", [] { AdmobHelper::showAdFullScreen(); }, "showFullAd", "()V", "Android full screen called", false},
    {"Prealod_fullad", [] { AdmobHelper::Prealod_fullad(); }, "Prealod_fullad", "()V", nullptr, false},
    {"game1_link", [] { AdmobHelper::game1_link(); }, "game1_link", "()V", nullptr, false},
    {"game2_link", [] { AdmobHelper::game2_link(); }, "game2_link", "()V", nullptr, false},
    {"game3_link", [] { AdmobHelper::game3_link(); }, "game3_link", "()V", nullptr, false},
    {"game4_link", [] { AdmobHelper::game4_link(); }, "game4_link", "()V", nullptr, false},
    {"game_desc", [] { AdmobHelper::game_desc(); }, "game_desc", "()V", nullptr, false},
    {"SHOW_SHARTBOOST_MOREAPP", [] { AdmobHelper::SHOW_SHARTBOOST_MOREAPP(); }, "showChartboost_MOREAPP", "()V",
     "CHARTBOOST MOREAPP CALLED", false},
    {"SHOW_SHARTBOOST_VIDEO_ADD", [] { AdmobHelper::SHOW_SHARTBOOST_VIDEO_ADD(); }, "showChartboost_MOREAPP", "()V",
     "CHARTBOOST VIDEO_ADD CALLED", false},
    {"SHOW_SHARTBOOST_REWARDED_VIDEO", [] { AdmobHelper::SHOW_SHARTBOOST_REWARDED_VIDEO(); }, "showChartboost_VIDEOADD",
     "()V", "CHARTBOOST REWARDED_VIDEO CALLED", false},
    {"SHOW_ADCOLONY_REWARDED_VIDEO", [] { AdmobHelper::SHOW_ADCOLONY_REWARDED_VIDEO(); }, "Adcolony_V4V_Video", "()V",
     "ADCOLONY REWARDED_VIDEO CALLED", false},
    {"APPNEXT_VIDEO_AD", [] { AdmobHelper::APPNEXT_VIDEO_AD(); }, "APPNEXT_VIDEO_AD", "()V", "APPNEXT_VIDEO_AD CALLED",
     false},
    {"LeaderBoard", [] { AdmobHelper::LeaderBoard(); }, "viewBoard", "()V", "LeaderBoard CALLED", false},
    {"viewBoard", [] { AdmobHelper::viewBoard(); }, "showLeaderBoard", "()V", "showLeaderBoard", false},
    {"playphone_showLederBoard", [] { AdmobHelper::playphone_showLederBoard(); }, "playphone_showLederBoard", "()V",
     nullptr, false},
    {"playphone_submitscore", [] { AdmobHelper::playphone_submitscore(); }, "playphone_submitscore", "()V", nullptr,
     false},
    {"isSignedIn", [] { AdmobHelper::isSignedIn(); }, "isSignedIn", "()V", "isSignedIn", false},
    {"signIn", [] { AdmobHelper::signIn(); }, "gameServicesSignIn", "()V", "signIn leaderboard", false},
    {"signOut", [] { AdmobHelper::signOut(); }, "gameServicesSignOut", "()V", "gameServicesSignOut leaderboard", false},
    {"submitScore", [] { AdmobHelper::submitScore(7); }, "Submit_Score", "(J)V", "Submit_Score leaderboard", false},
    {"unlockAchievement", [] { AdmobHelper::unlockAchievement("first"); }, "unlockAchievement", "()V",
     "unlockAchievement leaderboard", false},
    {"incrementAchievement", [] { AdmobHelper::incrementAchievement("first", 3); }, "incrementAchievement", "()V",
     "incrementAchievement leaderboard", false},
    {"showAchievements", [] { AdmobHelper::showAchievements(); }, "showAchievements", "()V",
     "showAchievements leaderboard", false},
    {"showLeaderboards", [] { AdmobHelper::showLeaderboards(); }, "showLeaderBoard", "()V",
     "showLeaderBoard leaderboard", false},
    {"showLeaderboard", [] { AdmobHelper::showLeaderboard("weekly"); }, "showLeaderboard", "()V",
     "showLeaderboard leaderboard", false},
};

// The one text form of a call, for example "rateUs ()V". The Java class's record, the built-in
// host's log line after "host: " and the keys of FullHost's counts are all compared with it, so a
// change of format here must be matched there.
std::string call_text(const char* method, const char* signature) {
    return std::string(method) + " " + signature;
}

// Keeps the globals the bridge writes as they were before the test.
class BridgeTest : public ::testing::Test {
protected:
    // Runs before a derived fixture changes anything, so what is saved is the state the previous
    // test left. The host is kept as a bare pointer and is not owned here.
    void SetUp() override {
        saved_scale_ = scale_view;
        saved_showing_ = AdmobHelper::isAdShowing;
        saved_counter_ = FullScreen_ad;
        saved_host_ = engine::builtin_host();
    }
    void TearDown() override {
        // The hosts installed by the tests are mostly locals of the test body and are already
        // destroyed when this runs. Putting the saved pointer back keeps the bridge from reaching
        // a dead host in the next test.
        engine::install_builtin_host(saved_host_);
        scale_view = saved_scale_;
        AdmobHelper::isAdShowing = saved_showing_;
        FullScreen_ad = saved_counter_;
    }

private:
    float saved_scale_ = 1.0f;
    bool saved_showing_ = true;
    int saved_counter_ = 0;
    engine::BuiltinHost* saved_host_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The Java host class in a real Java VM

class HostBridgeJavaVm : public BridgeTest {
protected:
    // Runs once before the first test of the suite. A failed start is only remembered here; SetUp
    // then reports it for each test.
    static void SetUpTestSuite() { started_ = engine::start_java_vm(GLOWUP_JAVA_TEST_CLASSPATH); }
    void SetUp() override {
        BridgeTest::SetUp();
        ASSERT_TRUE(started_) << "the Java VM of the machine's JDK did not start";
        // With no built-in host installed, the bridge's calls go to the Java VM.
        engine::install_builtin_host(nullptr);
        // The Java class keeps its record between tests, since the VM goes on running. Taking the
        // record and dropping it makes each test start from an empty one.
        take_java_calls();
    }
    void TearDown() override {
        // Java system properties last as long as the VM. Without this reset, a test that set 0.8
        // would change the first answer of GetScaleViewStoresTheJavaAnswer, which expects 1.0.
        set_java_property("glowup.host.scale", "1.0");
        BridgeTest::TearDown();
    }

    // The calls the Java host class recorded since the last time, oldest first.
    static std::vector<std::string> take_java_calls() {
        // The answer is one string with a line for each call, split at the line ends. An empty or
        // null answer gives an empty list. Reading also empties the record, which is what lets a
        // loop check one operation at a time.
        std::vector<std::string> calls;
        engine::HostMethod m;
        if (!engine::find_static_method(m, AppActivityClassName, "takeCalls", "()Ljava/lang/String;")) {
            // This function returns a value, so the ASSERT macros, which return nothing, cannot be
            // used in it. The failure is recorded and an empty list returned.
            ADD_FAILURE() << "the Java host class cannot report its calls";
            return calls;
        }
        auto text = static_cast<jstring>(m.env->CallStaticObjectMethod(m.cls, m.id));
        // A pending Java exception must be cleared before most other JNI functions may be called,
        // so this comes ahead of reading the string.
        EXPECT_FALSE(engine::clear_host_exception(m.env, "takeCalls"));
        if (text) {
            const char* chars = m.env->GetStringUTFChars(text, nullptr);
            // The stream copies the characters, but they are released only after the loop, with
            // the same string and pointer that GetStringUTFChars used.
            std::istringstream lines(chars);
            for (std::string line; std::getline(lines, line);) calls.push_back(line);
            m.env->ReleaseStringUTFChars(text, chars);
            m.env->DeleteLocalRef(text);
        }
        // A successful lookup leaves the caller holding a local reference to the class. The test
        // calls Java from native code and does not return into the VM, so references are not freed
        // on their own and have to be deleted by hand.
        m.env->DeleteLocalRef(m.cls);
        return calls;
    }

    static void set_java_property(const char* key, const char* value) {
        engine::HostMethod m;
        // A fatal check ends only this helper, not the test that called it.
        ASSERT_TRUE(engine::find_static_method(m, "java/lang/System", "setProperty",
                                               "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;"));
        jstring k = m.env->NewStringUTF(key);
        jstring v = m.env->NewStringUTF(value);
        jobject before = m.env->CallStaticObjectMethod(m.cls, m.id, k, v);
        EXPECT_FALSE(engine::clear_host_exception(m.env, "setProperty"));
        // System.setProperty returns the value the key had before, or null when it had none, so
        // there may be no reference to delete.
        if (before) m.env->DeleteLocalRef(before);
        m.env->DeleteLocalRef(k);
        m.env->DeleteLocalRef(v);
        m.env->DeleteLocalRef(m.cls);
    }

    // Static because SetUpTestSuite runs without a fixture object, while gtest builds a new
    // fixture for each test.
    static bool started_;
};

bool HostBridgeJavaVm::started_ = false;

// Checks each row from both sides: Java recorded exactly one call, and the log holds the row's own
// line or nothing. No "host: " line is expected, as those are written when a built-in host
// answers.
TEST_F(HostBridgeJavaVm, EveryOperationReachesItsJavaMethod) {
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.label);
        engine::LogCapture log;
        op.run();
        std::string expected = call_text(op.method, op.signature);
        // The Java class appends the argument of Submit_Score to its record, so the row's
        // submitScore(7) reads "Submit_Score (J)V 7".
        if (std::string(op.method) == "Submit_Score") expected += " 7";
        EXPECT_EQ(take_java_calls(), std::vector<std::string>{expected});
        EXPECT_EQ(log.count_containing("host lookup:"), 0);
        if (op.always_line) {
            EXPECT_EQ(log.count(op.always_line), 1);
        }
        EXPECT_EQ(log.lines().size(), op.always_line ? 1u : 0u);
    }
}

TEST_F(HostBridgeJavaVm, SubmitScorePassesAllSixtyFourBits) {
    // 2^40 + 5 is 1099511627781. Cut to 32 bits it would be 5, so a narrowing anywhere on the way
    // shows in the recorded number. The shift needs a long of 64 bits.
    const long score = (1L << 40) + 5;
    AdmobHelper::submitScore(score);
    EXPECT_EQ(take_java_calls(), std::vector<std::string>{"Submit_Score (J)V 1099511627781"});
}

TEST_F(HostBridgeJavaVm, GetScaleViewStoresTheJavaAnswer) {
    engine::LogCapture log;
    // The first poll relies on the property standing for 1.0, which TearDown restores after each
    // test. The second poll shows that the bridge asks Java again instead of keeping its first
    // answer.
    AdmobHelper::getScale_View();
    EXPECT_EQ(scale_view, 1.0f);
    set_java_property("glowup.host.scale", "0.8");
    AdmobHelper::getScale_View();
    EXPECT_EQ(scale_view, 0.8f);
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(take_java_calls(), (std::vector<std::string>{"getScaleLevel ()F", "getScaleLevel ()F"}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Get Scale Height 1.000000", "Get Scale Height 0.800000"}));
}

// The host method is declared "()V" and so has no answer to give back. The bridge calls it and
// returns false whatever the host does.
TEST_F(HostBridgeJavaVm, IsSignedInIsFalseThoughTheMethodRuns) {
    EXPECT_FALSE(AdmobHelper::isSignedIn());
    EXPECT_EQ(take_java_calls(), std::vector<std::string>{"isSignedIn ()V"});
}

// Hides first because the flag starts as true; in this order each of the two calls has to change
// it to pass.
TEST_F(HostBridgeJavaVm, BannerFlagFollowsShowAndHide) {
    AdmobHelper::hideAd();
    EXPECT_FALSE(AdmobHelper::isAdShowing);
    AdmobHelper::showAd();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
}

// When the class can be found on the class path, the desktop uses Java and leaves no built-in host
// installed. The scale given to install_desktop_host then comes back through Java's getScaleLevel;
// 0.75 is exact in binary, so it can be compared for equality.
TEST_F(HostBridgeJavaVm, DesktopHostCanUseTheJavaClass) {
    ASSERT_EQ(install_desktop_host(0.75f, nullptr, GLOWUP_JAVA_TEST_CLASSPATH), DesktopHost::Java);
    EXPECT_EQ(engine::builtin_host(), nullptr);
    AdmobHelper::getScale_View();
    EXPECT_EQ(scale_view, 0.75f);
    AdmobHelper::exitDialog();
    EXPECT_EQ(take_java_calls(), (std::vector<std::string>{"getScaleLevel ()F", "extiDialog ()V"}));
}

TEST_F(HostBridgeJavaVm, DesktopHostFallsBackWhenTheVmLacksTheHostClass) {
    const char* real = AppActivityClassName;
    // The VM is running but cannot find this class, which forces the fallback. The fixture does
    // not save this global, so the test must put the name back itself before it ends.
    AppActivityClassName = "org/glowup/app/NotThere";
    DesktopHost got = install_desktop_host(0.75f, nullptr, GLOWUP_JAVA_TEST_CLASSPATH);
    // Read before uninstall_desktop_host takes the host away; the checks come last, once the
    // globals are restored.
    bool builtin_installed = engine::builtin_host() != nullptr;
    uninstall_desktop_host();
    AppActivityClassName = real;
    EXPECT_EQ(got, DesktopHost::BuiltIn);
    EXPECT_TRUE(builtin_installed);
}

// ---------------------------------------------------------------------------------------------
// Built-in hosts

// A host with every method of the table, counting the calls it answers by "NAME SIGNATURE".
class FullHost {
public:
    // The handlers capture this, so the object must stay at one address and outlive its time as
    // the installed host. The key is captured by copy because it ends with each turn of the loop.
    // Rows naming the same method, such as viewBoard and showLeaderboards, share one key and one
    // count.
    FullHost() {
        for (const Operation& op : kOperations) {
            std::string key = call_text(op.method, op.signature);
            host.add_void(AppActivityClassName, op.method, op.signature, [this, key](const jvalue* args) {
                ++calls[key];
                // Only the "(J)V" method is given an argument, so args is read for that key alone.
                if (key == "Submit_Score (J)V") last_score = args[0].j;
            });
        }
    }
    engine::BuiltinHost host;
    std::map<std::string, int> calls;
    jlong last_score = 0;
};

using HostBridgeBuiltin = BridgeTest;

// The whole map is compared, so a call to a second method fails the test as surely as a missing
// one.
TEST_F(HostBridgeBuiltin, EveryOperationCallsItsMethodAndReleasesTheClass) {
    FullHost full;
    engine::install_builtin_host(&full.host);
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.label);
        full.calls.clear();
        engine::LogCapture log;
        op.run();
        std::string key = call_text(op.method, op.signature);
        EXPECT_EQ(full.calls, (std::map<std::string, int>{{key, 1}}));
        // The order matters: the host's line comes first, so the bridge writes its own line after
        // making the call.
        std::vector<std::string> expected{"host: " + key};
        if (op.always_line) expected.push_back(op.always_line);
        EXPECT_EQ(log.lines(), expected);
        // Checked after each operation, so a class reference left unreleased is reported under the
        // row that leaked it.
        EXPECT_EQ(full.host.live_local_refs(), 0);
    }
}

TEST_F(HostBridgeBuiltin, SubmitScoreHandsOverTheWholeScore) {
    FullHost full;
    engine::install_builtin_host(&full.host);
    AdmobHelper::submitScore((1L << 40) + 5);
    // The handler stores the raw jlong, so this compares the number itself, where the Java test
    // compares its printed form.
    EXPECT_EQ(full.last_score, (jlong{1} << 40) + 5);
}

TEST_F(HostBridgeBuiltin, MissingMethodsDoNothingButTheAlwaysLinesAreWritten) {
    // A host whose activity class has none of the methods, and one without the class at all.
    engine::BuiltinHost empty_class;
    // Registering an unrelated method makes the class known to the host, so the lookup fails at
    // the method and not at the class.
    empty_class.add_void(AppActivityClassName, "unrelated", "()V", nullptr);
    engine::BuiltinHost no_class;
    // Here the name and signature match exitDialog's row but the class differs, so the lookup must
    // fail even for that row.
    no_class.add_void("org/other/Activity", "extiDialog", "()V", nullptr);
    for (engine::BuiltinHost* host : {&empty_class, &no_class}) {
        engine::install_builtin_host(host);
        for (const Operation& op : kOperations) {
            SCOPED_TRACE(op.label);
            engine::LogCapture log;
            // Set anew for each row so that the check below shows whether this operation alone
            // changed it. hideAd is the row at stake: it may clear the flag only when its method
            // was found.
            AdmobHelper::isAdShowing = true;
            op.run();
            EXPECT_EQ(host->calls_answered(), 0);
            EXPECT_EQ(log.count_containing("host lookup:"), 1);
            // The colon keeps the two counts apart: "host: " marks an answered call and does not
            // match the "host lookup:" line of a failed one.
            EXPECT_EQ(log.count_containing("host: "), 0);
            if (op.always_line) {
                EXPECT_EQ(log.count(op.always_line), 1);
                // The failed lookup is logged first and the operation's own line last, so a log
                // has two lines for such a row and one for the others.
                EXPECT_EQ(log.lines().back(), op.always_line);
            }
            EXPECT_EQ(log.lines().size(), op.always_line ? 2u : 1u);
            EXPECT_TRUE(AdmobHelper::isAdShowing);
            // With empty_class the class is found before the method is missed, so its reference
            // must be released on the failing path too.
            EXPECT_EQ(host->live_local_refs(), 0);
        }
    }
}

// The host knows showAd but not hideAd. The flag is true at the start, as the fixture restores it,
// and hideAd must leave it so. It is then set to false by hand, because showAd could not otherwise
// be seen to change it.
TEST_F(HostBridgeBuiltin, HideAdLeavesTheFlagWhenTheMethodIsMissing) {
    engine::BuiltinHost host;
    host.add_void(AppActivityClassName, "showAd", "()V", nullptr);
    engine::install_builtin_host(&host);
    AdmobHelper::hideAd();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
    AdmobHelper::isAdShowing = false;
    AdmobHelper::showAd();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
}

TEST_F(HostBridgeBuiltin, IsSignedInIsFalseEvenWhenTheMethodExists) {
    FullHost full;
    engine::install_builtin_host(&full.host);
    EXPECT_FALSE(AdmobHelper::isSignedIn());
    // The count shows that false is returned after the call was made, not instead of it.
    EXPECT_EQ(full.calls["isSignedIn ()V"], 1);
}

// A missing method is looked up again on each poll: five polls give five failed lookups. The scale
// is left untouched and no "Get Scale Height" line is written.
TEST_F(HostBridgeBuiltin, WithoutGetScaleLevelTheScaleStaysOne) {
    FullHost full;  // every method of the table, but no "getScaleLevel"
    engine::install_builtin_host(&full.host);
    scale_view = 1.0f;
    engine::LogCapture log;
    for (int frame = 0; frame < 5; ++frame) AdmobHelper::getScale_View();
    EXPECT_EQ(scale_view, 1.0f);
    EXPECT_EQ(log.count_containing("Get Scale Height"), 0);
    EXPECT_EQ(log.count_containing("host lookup:"), 5);
}

TEST_F(HostBridgeBuiltin, ScaleAnsweredOnTheSecondPollIsStored) {
    engine::BuiltinHost host;
    int polls = 0;
    // The counter is raised before the comparison: poll 1 answers 1.0 and poll 2 answers 0.8. It
    // is captured by reference, so it must live as long as the host is asked.
    host.add(AppActivityClassName, "getScaleLevel", "()F",
             [&](const jvalue*) { return engine::host_float(++polls >= 2 ? 0.8f : 1.0f); });
    engine::install_builtin_host(&host);
    scale_view = 1.0f;
    engine::LogCapture log;
    AdmobHelper::getScale_View();
    EXPECT_EQ(scale_view, 1.0f);
    AdmobHelper::getScale_View();
    EXPECT_EQ(scale_view, 0.8f);
    // The scale is logged on each poll, also when the answer is 1.0 and nothing changes.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"host: getScaleLevel ()F", "Get Scale Height 1.000000",
                                                      "host: getScaleLevel ()F", "Get Scale Height 0.800000"}));
    EXPECT_EQ(host.live_local_refs(), 0);
}

// The counter climbs to 10, and the item after that asks for the ad and starts again at 1, not 0.
// Item 10 gives (10 - 1) / 10 = 0 ads and a counter of 10; item 11 gives 1 ad and a counter of 1.
TEST_F(HostBridgeBuiltin, EveryTenthItemAfterTheFirstTenAsksForAFullScreenAd) {
    FullHost full;
    engine::install_builtin_host(&full.host);
    FullScreen_ad = 0;
    engine::LogCapture log;
    for (int item = 1; item <= 31; ++item) {
        SCOPED_TRACE(item);
        count_item_for_fullscreen_ad();
        EXPECT_EQ(full.calls["AppLovin_FullAd ()V"], (item - 1) / 10);  // the 11th, 21st and 31st
        EXPECT_EQ(FullScreen_ad, (item - 1) % 10 + 1);
    }
    EXPECT_EQ(log.count("AppLovin_FullAd CALLED"), 3);
}

// Uses no fixture and reads the globals as they stand. When it runs after the tests above in one
// process, it depends on their putting back what they changed, the host class name included.
TEST(HostBridgeGlobals, StartWithTheirInitialValues) {
    EXPECT_STREQ(AppActivityClassName, "org/glowup/app/AppActivity");
    EXPECT_EQ(chack_lock, nullptr);
    EXPECT_EQ(set_language, nullptr);
    EXPECT_EQ(temp, nullptr);
    EXPECT_EQ(temp_lang, nullptr);
    EXPECT_EQ(FullScreen_ad, 0);
    EXPECT_TRUE(is_music_on);
    EXPECT_EQ(LanguageID, 0);
    for (int count : {pass_braclate_count, pass_dress_count, pass_earing_count, pass_hair_count, pass_neckles_count,
                      pass_shoes_count})
        EXPECT_EQ(count, 10);
    EXPECT_EQ(scale_view, 1.0f);
    EXPECT_EQ(Setting_Playarea, nullptr);
    EXPECT_EQ(Setting_Playarea1, nullptr);
    EXPECT_TRUE(AdmobHelper::isAdShowing);
}

// ---------------------------------------------------------------------------------------------
// The desktop's built-in host

class DesktopBuiltinHost : public BridgeTest {
protected:
    void TearDown() override {
        // The desktop's host goes first, so that the base class can then put back the host that
        // was installed before the test.
        uninstall_desktop_host();
        BridgeTest::TearDown();
    }
};

TEST_F(DesktopBuiltinHost, AnswersTheScaleGivenOnTheCommandLine) {
    const float scales[] = {1.0f, 0.9f, 0.75f};
    for (float s : scales) {
        SCOPED_TRACE(s);
        ASSERT_EQ(install_desktop_host(s), DesktopHost::BuiltIn);
        // Reset so that the scale of the previous turn cannot pass for this one's. For 1.0 the
        // value alone proves nothing; the "host: " line below shows that the host was asked.
        scale_view = 1.0f;
        engine::LogCapture log;
        AdmobHelper::getScale_View();
        EXPECT_EQ(scale_view, s);
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0], "host: getScaleLevel ()F");
    }
}

TEST_F(DesktopBuiltinHost, AnswersEveryCallOfTheGameWithItsLogLine) {
    ASSERT_EQ(install_desktop_host(1.0f), DesktopHost::BuiltIn);
    for (const Operation& op : kOperations) {
        // The desktop's host is held only to the rows marked as called by the game.
        if (!op.called_by_game) continue;
        SCOPED_TRACE(op.label);
        engine::LogCapture log;
        op.run();
        std::vector<std::string> expected{"host: " + call_text(op.method, op.signature)};
        if (op.always_line) expected.push_back(op.always_line);
        EXPECT_EQ(log.lines(), expected);
    }
}

// Uninstalling compares before it removes: with another host on top, that one stays. Installing
// again replaces it, and the second uninstall leaves no host at all instead of bringing the
// replaced one back.
TEST_F(DesktopBuiltinHost, UninstallingRemovesOnlyItsOwnHost) {
    install_desktop_host(1.0f);
    engine::BuiltinHost mine;
    engine::install_builtin_host(&mine);
    uninstall_desktop_host();
    EXPECT_EQ(engine::builtin_host(), &mine);
    install_desktop_host(1.0f);
    EXPECT_NE(engine::builtin_host(), &mine);
    uninstall_desktop_host();
    EXPECT_EQ(engine::builtin_host(), nullptr);
}

}  // namespace
