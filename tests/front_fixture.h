#pragma once
// Front screens and level selection under test: the headless game with a built-in host that
// answers the bridge calls these screens make and counts them.
#include <map>
#include <string>

#include "app/globals.h"
#include "engine/builtin_host.h"
#include "engine/device_language.h"
#include "game_fixture.h"

class FrontTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        for (const char* method : {"extiDialog", "displayVideoAds", "AppLovin_FullAd", "shareApp", "rateUs",
                                   "MORE_GAME_BUTTON"}) {
            host_.add_void(AppActivityClassName, method, "()V", [this, method](const jvalue*) { ++host_calls_[method]; });
        }
        saved_host_ = engine::install_builtin_host(&host_);
        engine::set_device_language_override("en");
    }
    void TearDown() override {
        engine::set_device_language_override("");
        GameTest::TearDown();
        engine::install_builtin_host(saved_host_);
    }

    // From now on the host answers the scale query with `answer` (before: it has no such method).
    void host_answers_scale(float answer) {
        host_.add(AppActivityClassName, "getScaleLevel", "()F", [this, answer](const jvalue*) {
            ++host_calls_["getScaleLevel"];
            return engine::host_float(answer);
        });
    }

    // How often the host method of that name was called.
    int host_calls(const std::string& method) const {
        auto it = host_calls_.find(method);
        return it == host_calls_.end() ? 0 : it->second;
    }

private:
    engine::BuiltinHost host_;
    engine::BuiltinHost* saved_host_ = nullptr;
    std::map<std::string, int> host_calls_;
};
