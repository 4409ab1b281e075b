#pragma once
// Game state that outlives a screen: plain process-wide variables, read and written directly by the
// screens that use them. They start with the values below when the library is loaded and the game
// never resets them. What must outlive the process goes through the settings store instead.
#include "engine/settings_store.h"

// The class path of the app's activity in the host; it holds every static method of the bridge.
extern const char* AppActivityClassName;

// Handles to the one settings store of the engine (never owned). Null until start-up sets them.
extern engine::SettingsStore* chack_lock;    // for "chack_lock_level"
extern engine::SettingsStore* set_language;  // for "set_language"
extern engine::SettingsStore* temp;          // first-run key "temp", set on a first launch only
extern engine::SettingsStore* temp_lang;     // first-run key "temp2", set on a first launch only

// Items applied in the makeup and dress-up activities, shared by both (see count_item_for_fullscreen_ad).
extern int FullScreen_ad;
// The sound switch of the settings panels; every launch starts with sound on.
extern bool is_music_on;
// 0-based index of the language last chosen in the language popup.
extern int LanguageID;

// Item numbers the level selection hands to the photo view; 10 is the default look.
extern int pass_braclate_count;
extern int pass_dress_count;
extern int pass_earing_count;
extern int pass_hair_count;
extern int pass_neckles_count;
extern int pass_shoes_count;

// Vertical scale of the screens as last reported by the host; 1.0 means no answer yet.
extern float scale_view;

// The settings panels of the spa screen and of the photo view now on the stage (not owned; the
// panel dies with its screen). The variable bears the class's name, so the class is named with
// an elaborated type where both are in scope.
extern class Setting_Playarea* Setting_Playarea;
extern class Setting_Playarea* Setting_Playarea1;

// Counts one applied item: when the counter reads exactly 10 it goes back to 0 and the host is
// asked for a full-screen ad; then the counter is increased. The first ad comes with the 11th
// item after launch, every later one with each 10th item after the previous ad.
void count_item_for_fullscreen_ad();

// Every variable above back to its value at load, for a process that starts the game afresh more
// than once (the tests); the game itself never calls it.
void reset_globals();
