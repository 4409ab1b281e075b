/*
 * Sends the back key to level selection and the ads button to a video.
 */
#include "screens/common/outfit_activity.h"

#include "app/scene_factories.h"

void OutfitActivity::back_action() { engine::Director::get().replace_scene(make_level_scene()); }

void OutfitActivity::VideoADS_clicked(engine::Node*) { show_video_ad(); }
