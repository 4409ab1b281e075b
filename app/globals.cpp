/*
 * Holds the storage and load values of the process-wide state. One constant set of launch values
 * feeds both the initializers and reset_globals, so a default is changed in one place. Counting
 * applied items is the only work here that reaches the host, through AdmobHelper.
 */
#include "app/globals.h"

#include "app/AdmobHelper.h"

const char* AppActivityClassName = "org/glowup/app/AppActivity";

namespace {

// What the variables hold when the library is loaded.
struct LaunchValues {
    int full_screen_ad = 0;
    bool music_on = true;
    int language_id = 0;
    int outfit_item = 10;  // the default look
    float scale_view = 1.0f;
};
// A compile-time constant, so the variables below have their values before any dynamic initializer
// runs.
constexpr LaunchValues kLaunch;

}  // namespace

engine::SettingsStore* chack_lock = nullptr;
engine::SettingsStore* set_language = nullptr;
engine::SettingsStore* temp = nullptr;
engine::SettingsStore* temp_lang = nullptr;

int FullScreen_ad = kLaunch.full_screen_ad;
bool is_music_on = kLaunch.music_on;
int LanguageID = kLaunch.language_id;

int pass_braclate_count = kLaunch.outfit_item;
int pass_dress_count = kLaunch.outfit_item;
int pass_earing_count = kLaunch.outfit_item;
int pass_hair_count = kLaunch.outfit_item;
int pass_neckles_count = kLaunch.outfit_item;
int pass_shoes_count = kLaunch.outfit_item;

float scale_view = kLaunch.scale_view;

class Setting_Playarea* Setting_Playarea = nullptr;
class Setting_Playarea* Setting_Playarea1 = nullptr;

// Clears only the pointers; the store and panels they pointed at are left alone.
void reset_globals() {
    chack_lock = set_language = temp = temp_lang = nullptr;
    FullScreen_ad = kLaunch.full_screen_ad;
    is_music_on = kLaunch.music_on;
    LanguageID = kLaunch.language_id;
    pass_braclate_count = pass_dress_count = pass_earing_count = kLaunch.outfit_item;
    pass_hair_count = pass_neckles_count = pass_shoes_count = kLaunch.outfit_item;
    scale_view = kLaunch.scale_view;
    Setting_Playarea = Setting_Playarea1 = nullptr;
}

void count_item_for_fullscreen_ad() {
    // The 11th call finds 10, asks for the ad and leaves 1; the 21st finds 10 again.
    if (FullScreen_ad == 10) {
        FullScreen_ad = 0;
        AdmobHelper::AppLovin_FullAd();
    }
    FullScreen_ad += 1;
}
