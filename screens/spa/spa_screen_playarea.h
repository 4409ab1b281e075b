#pragma once
// The spa: the character's face with every blemish on it, a tool panel of six pages carrying the
// seventeen treatment tools, two page buttons, a pulsing video-ads button and the settings fan.
// The player takes the tools in a fixed order (the treatment, spa_treatment.h) and drags each over
// the face (what each tool does there, spa_tool_effects.h).
#include <vector>

#include "app/screen.h"
#include "engine/button_menu.h"
#include "engine/layer.h"
#include "engine/particle_emitter.h"
#include "screens/spa/spa_tool_effects.h"
#include "screens/spa/spa_tools.h"
#include "screens/spa/spa_treatment.h"

class spa_screen_playarea : public Screen {
public:
    static spa_screen_playarea* create();
    bool init() override;

    // --- the treatment ------------------------------------------------------------------------
    int tool_needto_use = 0;   // the step to do next, 1 to 17; 18 once the treatment is over
    int tool_using = 0;        // the tool in hand (its step); 500: none
    int loop_sound_state = 0;  // 1: the tool's loop has not started since it was taken; 2: it has
    float unlock_delay = 0;    // seconds from a finished tool until input comes back
    int panel_page = 0;        // kept by the page buttons, unbounded
    // The last effects fired, kept after they are spent and gone from the screen.
    engine::RefPtr<engine::ParticleEmitter> particle;          // the last completion burst
    engine::RefPtr<engine::ParticleEmitter> eyebrow_particle;  // the last plucked hair's effect

    // --- the face, bottom to top ------------------------------------------------------------
    engine::Node* background = nullptr;
    engine::Node* eye_white = nullptr;
    engine::Node* left_eye_ball = nullptr;
    engine::Node* right_eye_ball = nullptr;
    engine::Node* character = nullptr;
    engine::Node* head_towel = nullptr;
    engine::Node* lips = nullptr;
    engine::Node* bottom_panel_lower = nullptr;
    engine::Node* bottom_panel_upper = nullptr;
    engine::Node* dirty_mask = nullptr;
    engine::Node* eyebrow_hairs[6] = {};
    engine::Node* pimple_dots[6] = {};
    engine::Node* pimples[6] = {};
    engine::Node* left_dark_part = nullptr;
    engine::Node* right_dark_part = nullptr;
    engine::Node* panel_next_button = nullptr;
    engine::Node* panel_back_button = nullptr;
    engine::Node* face_mask = nullptr;
    engine::Node* water_drops[10] = {};
    engine::Node* left_cucumber_slot = nullptr;
    engine::Node* right_cucumber_slot = nullptr;
    engine::Node* face_mask_2 = nullptr;
    engine::Node* lotion_shine = nullptr;

    // --- the tools: icon on the panel, the tool in hand, its working spot and its effect ------
    engine::Node *cream_icon = nullptr, *cream_use = nullptr, *cream_marker = nullptr;
    engine::Node *shower_icon = nullptr, *shower_use = nullptr, *shower_marker = nullptr, *shower_spray = nullptr;
    engine::Node *towel_icon = nullptr, *towel_use = nullptr;
    engine::Node *cream2_icon = nullptr, *cream2_use = nullptr, *cream2_marker = nullptr;
    engine::Node *shower2_icon = nullptr, *shower2_use = nullptr, *shower2_marker = nullptr, *shower2_spray = nullptr;
    engine::Node *towel2_icon = nullptr, *towel2_use = nullptr;
    engine::Node *left_cucumber_icon = nullptr, *left_cucumber_use = nullptr;
    engine::Node *right_cucumber_icon = nullptr, *right_cucumber_use = nullptr;
    engine::Node *shower3_icon = nullptr, *shower3_use = nullptr, *shower3_marker = nullptr, *shower3_spray = nullptr;
    engine::Node *towel3_icon = nullptr, *towel3_use = nullptr;
    engine::Node *pimple_remover_icon = nullptr, *pimple_remover_use = nullptr, *pimple_remover_marker = nullptr;
    engine::Node *dot_remover_icon = nullptr, *dot_remover_use = nullptr, *dot_remover_marker = nullptr;
    engine::Node *tweezers_icon = nullptr, *tweezers_use = nullptr, *tweezers_marker = nullptr;
    engine::Node *dark_remover_icon = nullptr, *dark_remover_use = nullptr, *dark_remover_marker = nullptr;
    engine::Node *lotion_icon = nullptr, *lotion_use = nullptr;
    engine::Node *steamer_icon = nullptr, *steamer_use = nullptr, *steam = nullptr;
    engine::Node *towel4_icon = nullptr, *towel4_use = nullptr;
    engine::Node* cucumber_plate = nullptr;

    engine::ColorLayer* tool_panel = nullptr;
    engine::ImageButton* video_ads_item = nullptr;
    engine::ButtonMenu* video_ads_menu = nullptr;

    // --- operations ---------------------------------------------------------------------------
    void TOOL_PANEL(float);
    void VideoADS_clicked(engine::Node* sender);
    void settouchenable_true(float);
    void cucumber_method(float);
    void cucumber_method2(float);
    void finel_change_var(float);
    void complition_particle();

    bool on_touch_began(engine::Touch& t) override;
    void on_touch_moved(engine::Touch& t) override;
    void on_touch_ended(engine::Touch& t) override;
    // A touch whose end came while input was off (the finger lifted inside a pause) ends when input
    // is back: a tool left in hand goes home and its loop stops.
    void on_touch_lost(engine::Touch& t) override;
    void back_action() override;
    // Leaving the spa, whichever way, silences the tool's loop that is still playing.
    void on_exit() override;

    // The node a table row names.
    engine::Node* node(spa::Member m) { return m ? this->*m : nullptr; }

private:
    friend class spa::ToolEffects;
    friend class spa::Treatment;

    void build_face();
    void build_tool_part(const spa::Tool& tool, int part);

    // Page buttons, at the start of every touch.
    void page_buttons(engine::Vec2 touch);
    // Every frame while the treatment watches work that outlasts the move.
    void watch_work(float);

    spa::ToolEffects effects{*this};
    spa::Treatment treatment{*this};

    // --- the face's state -----------------------------------------------------------------------
    engine::Node** group(spa::Group g);
    bool group_scaled_to(spa::Group g, float s);
    bool drops_at(float s);

    // --- shared pieces --------------------------------------------------------------------------
    void pulse(engine::Node* n);
    void slide_panel();
    // The next step's tool lies on the next page: the panel slides there once per finished step,
    // whether the step is seen done during the drag or at the end of the touch.
    void slide_to_next_tool(const spa::Tool& tool);
    // The tool of a step that has just begun pulses, so the child sees which one to take next
    // (unless it pulses already).
    void cue_tool(int step);
    int panel_slid_for_step_ = 0;
    // Input off; the pending re-enable keeps its time, or one is scheduled after `seconds`.
    void lock_input(float seconds);
    // Input off; the re-enable is moved to `unlock_delay` from now.
    void completion_lock();
    void stop_sounds();
    int play(const char* file, bool loop = false);
    std::vector<int> playing_loops_;  // effect ids of the tools' loops still playing
};
