#pragma once
// The scene factory of every screen. Screens never refer to each other's classes: they leave for
// the next screen through these, so each screen's files stand alone.
namespace engine {
class Scene;
}

engine::Scene* make_loading_scene();      // Loading_Screen
engine::Scene* make_main_menu_scene();    // HelloWorld
engine::Scene* make_description_scene();  // Description_screen
engine::Scene* make_rate_us_scene();      // Rate_Us_Popup_screen
engine::Scene* make_level_scene();        // level_screen
engine::Scene* make_spa_scene();          // spa_screen_playarea
engine::Scene* make_makeup_scene();       // Makeup_screen_playarea
engine::Scene* make_dressup_scene();      // Dressup_playarea
engine::Scene* make_photo_scene();        // photo_view_playarea

// Beside each factory, the pictures its screen opens with and may show while it plays, named from
// the screen's own tables (app/screen_pictures.h).
class ScreenPictures;
void name_loading_pictures(ScreenPictures& names);
void name_main_menu_pictures(ScreenPictures& names);
void name_description_pictures(ScreenPictures& names);
void name_rate_us_pictures(ScreenPictures& names);
void name_level_pictures(ScreenPictures& names);
void name_spa_pictures(ScreenPictures& names);
void name_makeup_pictures(ScreenPictures& names);
void name_dressup_pictures(ScreenPictures& names);
void name_photo_pictures(ScreenPictures& names);
