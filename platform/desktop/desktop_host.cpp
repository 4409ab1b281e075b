#include "platform/desktop/desktop_host.h"

#include <SDL.h>

#include <atomic>
#include <memory>
#include <thread>

#include "app/globals.h"
#include "engine/builtin_host.h"
#include "engine/host_lookup.h"

namespace {

// The exit question of the moment, shared with the thread that asks it: the thread may outlive
// the host (the game quits while the box is still open), so it holds nothing of the host's own.
struct Asking {
    std::atomic<bool> open{false};
};

struct State {
    engine::BuiltinHost host;
    float scale = 1.0f;
    SDL_Window* window = nullptr;
    ExitQuestion ask;
    std::shared_ptr<Asking> asking = std::make_shared<Asking>();
    std::thread asker;
    // An answered question's thread is done at once; one still open is left to the player.
    ~State() {
        if (!asker.joinable()) return;
        if (asking->open) asker.detach();
        else asker.join();
    }
};

std::unique_ptr<State> state;

// The desktop's question: a message box of its own (not tied to the window, which may go before
// the box is answered).
bool ask_in_a_message_box() {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Keep playing"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Quit"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = "Glowup";
    box.message = "Do you want to quit the game?";
    box.numbuttons = SDL_arraysize(buttons);
    box.buttons = buttons;
    int chosen = 0;
    return SDL_ShowMessageBox(&box, &chosen) == 0 && chosen == 1;
}

// The exit dialog: asked beside the game, which plays on; leaving posts the same quit event as
// closing the window.
void ask_to_quit() {
    if (!state) return;
    ExitQuestion ask = state->ask;
    if (!ask) {
        if (!state->window) return;
        ask = ask_in_a_message_box;
    }
    std::shared_ptr<Asking> asking = state->asking;
    if (asking->open.exchange(true)) return;  // one question at a time
    if (state->asker.joinable()) state->asker.join();  // the last one, answered already
    state->asker = std::thread([ask = std::move(ask), asking] {
        const bool quit = ask();
        asking->open = false;
        if (quit) {
            SDL_Event event{};
            event.type = SDL_QUIT;
            SDL_PushEvent(&event);
        }
    });
}

void build_host(State& s) {
    const std::string cls = AppActivityClassName;
    s.host.add(cls, "getScaleLevel", "()F", [](const jvalue*) { return engine::host_float(state ? state->scale : 1.0f); });
    s.host.add_void(cls, "extiDialog", "()V", [](const jvalue*) { ask_to_quit(); });
    // Ads, sharing, rating and more games belong to the phone; the log line is all they leave here.
    for (const char* name : {"displayVideoAds", "AppLovin_FullAd", "showChartboost_FULLAD", "shareApp", "rateUs",
                             "MORE_GAME_BUTTON", "shareFb", "shareTwitter"})
        s.host.add_void(cls, name, "()V", nullptr);
}

// Whether the VM's class path holds the host class (the lookup logs what is missing).
bool java_host_present() {
    engine::HostMethod m;
    if (!engine::find_static_method(m, AppActivityClassName, "getScaleLevel", "()F")) return false;
    m.env->DeleteLocalRef(m.cls);
    return true;
}

// Sets a system property of the Java VM (the Java host class reads its answers from them).
bool set_java_property(const char* key, const std::string& value) {
    engine::HostMethod m;
    if (!engine::find_static_method(m, "java/lang/System", "setProperty",
                                    "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;"))
        return false;
    jstring k = m.env->NewStringUTF(key);
    jstring v = m.env->NewStringUTF(value.c_str());
    bool ok = k && v;
    if (ok) {
        jobject before = m.env->CallStaticObjectMethod(m.cls, m.id, k, v);
        ok = !engine::clear_host_exception(m.env, "setProperty");
        if (before) m.env->DeleteLocalRef(before);
    }
    engine::clear_host_exception(m.env, "NewStringUTF");
    if (k) m.env->DeleteLocalRef(k);
    if (v) m.env->DeleteLocalRef(v);
    m.env->DeleteLocalRef(m.cls);
    return ok;
}

}  // namespace

DesktopHost install_desktop_host(float host_scale, SDL_Window* window, const std::string& java_class_path) {
    uninstall_desktop_host();
    if (!java_class_path.empty() && engine::start_java_vm(java_class_path) && java_host_present() &&
        set_java_property("glowup.host.scale", std::to_string(host_scale)))
        return DesktopHost::Java;
    state = std::make_unique<State>();
    state->scale = host_scale;
    state->window = window;
    build_host(*state);
    engine::install_builtin_host(&state->host);
    return DesktopHost::BuiltIn;
}

void set_desktop_exit_question(ExitQuestion ask) {
    if (state) state->ask = std::move(ask);
}

bool desktop_exit_question_open() { return state && state->asking->open; }

void set_desktop_host_window(SDL_Window* window) {
    if (state) state->window = window;
}

void uninstall_desktop_host() {
    if (!state) return;
    if (engine::builtin_host() == &state->host) engine::install_builtin_host(nullptr);
    state.reset();
}
