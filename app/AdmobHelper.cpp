#include "app/AdmobHelper.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/globals.h"
#include "engine/host_lookup.h"
#include "engine/log.h"

bool AdmobHelper::isAdShowing = true;

namespace {

// One host call without a result: the host method, its signature and the log line written after
// the call (null for none), which is written whether or not the host has the method.
struct HostCall {
    const char* method;
    const char* signature;
    const char* log_line;
};

// Looks the method up in the activity class; if it is there, makes the call and releases the
// class reference. Returns whether the method was found.
template <typename Call>
bool with_host_method(const char* method, const char* signature, Call&& call) {
    engine::HostMethod m;
    if (!engine::find_static_method(m, AppActivityClassName, method, signature)) return false;
    call(m);
    engine::clear_host_exception(m.env, method);
    m.env->DeleteLocalRef(m.cls);
    return true;
}

bool call_host(const HostCall& c) {
    bool found = with_host_method(c.method, c.signature,
                                  [](engine::HostMethod& m) { m.env->CallStaticVoidMethod(m.cls, m.id); });
    if (c.log_line) engine::log_line(c.log_line);
    return found;
}

constexpr HostCall kExitDialog{"extiDialog", "()V", nullptr};
constexpr HostCall kShowVideo{"displayVideoAds", "()V", "showVideo"};
constexpr HostCall kAppLovinFullAd{"AppLovin_FullAd", "()V", "AppLovin_FullAd CALLED"};
constexpr HostCall kChartboostFullscreen{"showChartboost_FULLAD", "()V", "CHARTBOOST FULLAD CALLED"};
constexpr HostCall kShareApp{"shareApp", "()V", nullptr};
constexpr HostCall kRateUs{"rateUs", "()V", nullptr};
constexpr HostCall kMoreGames{"MORE_GAME_BUTTON", "()V", nullptr};
constexpr HostCall kShareFb{"shareFb", "()V", "ShareFb"};
constexpr HostCall kShareTwitter{"shareTwitter", "()V", "shareTwitter"};
constexpr HostCall kShowAd{"showAd", "()V", nullptr};
constexpr HostCall kHideAd{"hideAd", "()V", nullptr};
constexpr HostCall kShowAdFullScreen{"showFullAd", "()V", "Android full screen called"};
constexpr HostCall kPrealodFullad{"Prealod_fullad", "()V", nullptr};
constexpr HostCall kGame1Link{"game1_link", "()V", nullptr};
constexpr HostCall kGame2Link{"game2_link", "()V", nullptr};
constexpr HostCall kGame3Link{"game3_link", "()V", nullptr};
constexpr HostCall kGame4Link{"game4_link", "()V", nullptr};
constexpr HostCall kGameDesc{"game_desc", "()V", nullptr};
constexpr HostCall kChartboostMoreApp{"showChartboost_MOREAPP", "()V", "CHARTBOOST MOREAPP CALLED"};
constexpr HostCall kChartboostVideoAdd{"showChartboost_MOREAPP", "()V", "CHARTBOOST VIDEO_ADD CALLED"};
constexpr HostCall kChartboostRewardedVideo{"showChartboost_VIDEOADD", "()V", "CHARTBOOST REWARDED_VIDEO CALLED"};
constexpr HostCall kAdcolonyRewardedVideo{"Adcolony_V4V_Video", "()V", "ADCOLONY REWARDED_VIDEO CALLED"};
constexpr HostCall kAppnextVideoAd{"APPNEXT_VIDEO_AD", "()V", "APPNEXT_VIDEO_AD CALLED"};
constexpr HostCall kLeaderBoard{"viewBoard", "()V", "LeaderBoard CALLED"};
constexpr HostCall kViewBoard{"showLeaderBoard", "()V", "showLeaderBoard"};
constexpr HostCall kPlayphoneShowLederBoard{"playphone_showLederBoard", "()V", nullptr};
constexpr HostCall kPlayphoneSubmitscore{"playphone_submitscore", "()V", nullptr};
constexpr HostCall kIsSignedIn{"isSignedIn", "()V", "isSignedIn"};
constexpr HostCall kSignIn{"gameServicesSignIn", "()V", "signIn leaderboard"};
constexpr HostCall kSignOut{"gameServicesSignOut", "()V", "gameServicesSignOut leaderboard"};
constexpr HostCall kUnlockAchievement{"unlockAchievement", "()V", "unlockAchievement leaderboard"};
constexpr HostCall kIncrementAchievement{"incrementAchievement", "()V", "incrementAchievement leaderboard"};
constexpr HostCall kShowAchievements{"showAchievements", "()V", "showAchievements leaderboard"};
constexpr HostCall kShowLeaderboards{"showLeaderBoard", "()V", "showLeaderBoard leaderboard"};
constexpr HostCall kShowLeaderboard{"showLeaderboard", "()V", "showLeaderboard leaderboard"};


// The share of the screen height the host leaves to the game is above 0 and at most 1; any other
// answer (0, negative, above 1, not a number, infinite) would shrink every screen to nothing, turn
// it over or blow it up, and is taken as 1.0, with one log line for as long as the host keeps
// giving that same answer.
//
// A banner is a strip: the tallest the hosts show (an adaptive banner, at most 15 % of the height;
// a 90-point leaderboard on a small phone, under a fifth) leave the game well over half the
// screen. An answer below half is no banner's measurement but a host's mistake (a percentage, a
// pixel count in the wrong unit, garbage), and taken as 1.0 like the others: the screens stay at
// full height and playable, and the game keeps asking, so a host that corrects itself is heard.
constexpr float kLeastShare = 0.5f;

void refuse_once(float answer, const char* why) {
    static uint32_t last_refused = 0;
    static bool refused_before = false;
    uint32_t bits = 0;
    std::memcpy(&bits, &answer, sizeof bits);
    if (!refused_before || bits != last_refused) engine::log(why, static_cast<double>(answer));
    refused_before = true;
    last_refused = bits;
}

float usable_scale(float answer) {
    if (!(std::isfinite(answer) && answer > 0.0f && answer <= 1.0f)) {
        refuse_once(answer, "host scale %f is no share of the screen height; taken as 1.0");
        return 1.0f;
    }
    // mend host_scale_floor {
    if (answer < kLeastShare) {
        refuse_once(answer, "host scale %f leaves the game less than half the screen; taken as 1.0");
        return 1.0f;
    }
    // mend host_scale_floor }
    return answer;
}

}  // namespace

void AdmobHelper::getScale_View() {
    float answer = 1.0f;
    bool found = with_host_method("getScaleLevel", "()F", [&answer](engine::HostMethod& m) {
        answer = m.env->CallStaticFloatMethod(m.cls, m.id);
    });
    if (!found) return;
    // mend absurd_host_scale_taken_in {
    scale_view = usable_scale(answer);
    // mend absurd_host_scale_taken_in }
    engine::log("Get Scale Height %f", static_cast<double>(scale_view));
}

void AdmobHelper::exitDialog() { call_host(kExitDialog); }
void AdmobHelper::showVideo() { call_host(kShowVideo); }
void AdmobHelper::AppLovin_FullAd() { call_host(kAppLovinFullAd); }
void AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN() { call_host(kChartboostFullscreen); }
void AdmobHelper::shareApp() { call_host(kShareApp); }
void AdmobHelper::rateUs() { call_host(kRateUs); }
void AdmobHelper::moreGames() { call_host(kMoreGames); }
void AdmobHelper::ShareFb() { call_host(kShareFb); }
void AdmobHelper::shareTwitter() { call_host(kShareTwitter); }

void AdmobHelper::showAd() {
    if (call_host(kShowAd)) isAdShowing = true;
}
void AdmobHelper::hideAd() {
    if (call_host(kHideAd)) isAdShowing = false;
}

void AdmobHelper::showAdFullScreen() { call_host(kShowAdFullScreen); }
void AdmobHelper::Prealod_fullad() { call_host(kPrealodFullad); }
void AdmobHelper::game1_link() { call_host(kGame1Link); }
void AdmobHelper::game2_link() { call_host(kGame2Link); }
void AdmobHelper::game3_link() { call_host(kGame3Link); }
void AdmobHelper::game4_link() { call_host(kGame4Link); }
void AdmobHelper::game_desc() { call_host(kGameDesc); }
void AdmobHelper::SHOW_SHARTBOOST_MOREAPP() { call_host(kChartboostMoreApp); }
void AdmobHelper::SHOW_SHARTBOOST_VIDEO_ADD() { call_host(kChartboostVideoAdd); }
void AdmobHelper::SHOW_SHARTBOOST_REWARDED_VIDEO() { call_host(kChartboostRewardedVideo); }
void AdmobHelper::SHOW_ADCOLONY_REWARDED_VIDEO() { call_host(kAdcolonyRewardedVideo); }
void AdmobHelper::APPNEXT_VIDEO_AD() { call_host(kAppnextVideoAd); }

void AdmobHelper::LeaderBoard() { call_host(kLeaderBoard); }
void AdmobHelper::viewBoard() { call_host(kViewBoard); }
void AdmobHelper::playphone_showLederBoard() { call_host(kPlayphoneShowLederBoard); }
void AdmobHelper::playphone_submitscore() { call_host(kPlayphoneSubmitscore); }

bool AdmobHelper::isSignedIn() {
    call_host(kIsSignedIn);
    return false;
}

void AdmobHelper::signIn() { call_host(kSignIn); }
void AdmobHelper::signOut() { call_host(kSignOut); }

void AdmobHelper::submitScore(long score) {
    with_host_method("Submit_Score", "(J)V", [score](engine::HostMethod& m) {
        m.env->CallStaticVoidMethod(m.cls, m.id, static_cast<jlong>(score));
    });
    engine::log_line("Submit_Score leaderboard");
}

void AdmobHelper::unlockAchievement(const char*) { call_host(kUnlockAchievement); }
void AdmobHelper::incrementAchievement(const char*, int) { call_host(kIncrementAchievement); }
void AdmobHelper::showAchievements() { call_host(kShowAchievements); }
void AdmobHelper::showLeaderboards() { call_host(kShowLeaderboards); }
void AdmobHelper::showLeaderboard(const char*) { call_host(kShowLeaderboard); }
