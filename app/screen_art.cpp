#include "app/screen_art.h"

#include "app/screen.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"

namespace {

ArtCheck art_check;
std::string being_built;

// The screen change that waits: where to, how to build it, since when (game time), and the screen
// that asked for it (the wait is scheduled on it and ends with it).
struct Waiting {
    std::string screen;
    std::function<engine::Scene*()> build;
    double since = 0;
    Screen* from = nullptr;
};
Waiting waiting;
std::string let_through;  // the screen whose wait just ended: its build goes ahead

constexpr const char* kWaitKey = "art_wait";

// The wait is scheduled on the screen that asked; once that screen has left the stage (another way
// out, the back key), the wait went with it.
void forget_waiting() {
    if (waiting.from && waiting.from == running_screen()) waiting.from->unschedule(kWaitKey);
    waiting = {};
}

void check_waiting(float) {
    engine::Director& director = engine::Director::get();
    const bool in = art_check && art_check(waiting.screen);
    if (!in && director.time() - waiting.since < kMaxArtWait) return;
    Waiting done = std::move(waiting);
    forget_waiting();
    engine::log("art: %s waited %.2f s for its art%s", done.screen.c_str(), director.time() - done.since,
                in ? "" : ", and goes on without it");
    let_through = done.screen;
    engine::Scene* scene = done.build();
    let_through.clear();
    director.replace_scene(scene);
}

}  // namespace

void set_art_check(ArtCheck check) {
    art_check = std::move(check);
    forget_waiting();
}

bool art_in_for(const char* screen, std::function<engine::Scene*()> build) {
    if (!art_check || let_through == screen) return true;
    forget_waiting();  // a screen change asked for now takes the place of one that waits
    Screen* from = running_screen();
    if (!from || art_check(screen)) return true;
    waiting = {screen, std::move(build), engine::Director::get().time(), from};
    from->schedule_every_frame(kWaitKey, check_waiting);
    return false;
}

const std::string& screen_being_built() { return being_built; }
void set_screen_being_built(const std::string& screen) { being_built = screen; }
