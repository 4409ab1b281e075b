#include "app/globals.h"

#include "app/AdmobHelper.h"

const char* AppActivityClassName = "org/glowup/app/AppActivity";

engine::SettingsStore* chack_lock = nullptr;
engine::SettingsStore* set_language = nullptr;
engine::SettingsStore* temp = nullptr;
engine::SettingsStore* temp_lang = nullptr;

int FullScreen_ad = 0;
bool is_music_on = true;
int LanguageID = 0;

int pass_braclate_count = 10;
int pass_dress_count = 10;
int pass_earing_count = 10;
int pass_hair_count = 10;
int pass_neckles_count = 10;
int pass_shoes_count = 10;

float scale_view = 1.0f;

class Setting_Playarea* Setting_Playarea = nullptr;
class Setting_Playarea* Setting_Playarea1 = nullptr;

void count_item_for_fullscreen_ad() {
    if (FullScreen_ad == 10) {
        FullScreen_ad = 0;
        AdmobHelper::AppLovin_FullAd();
    }
    FullScreen_ad += 1;
}
