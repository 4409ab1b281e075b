#pragma once
// A stage for engine tests: an empty scene on a freshly reset director, stepped by hand, in a
// design area of kEngineTestArea.
#include <gtest/gtest.h>

#include <memory>

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/view.h"

// The design area the engine's tests draw and touch in: a portrait screen's.
inline constexpr engine::Size kEngineTestArea{768, 1024};

// Gives the director a view whose design area is kEngineTestArea (the engine itself knows none).
inline void use_engine_test_view() {
    engine::Director::get().set_view(std::make_unique<engine::View>("engine test"));
    engine::Director::get().view()->set_design_resolution(kEngineTestArea, engine::ResolutionPolicy::StretchToFill);
}

class EngineStage : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::get().reset();
        use_engine_test_view();
        scene = engine::Scene::create();
        engine::Director::get().run_with_scene(scene);
    }
    void TearDown() override { engine::Director::get().reset(); }
    void frames(int n) { engine::Director::get().step_frames(n); }
    engine::EventDispatcher& input() { return engine::Director::get().dispatcher(); }
    void tap(engine::Vec2 p, int id = 1) {
        input().touch_began(id, p);
        frames(1);
        input().touch_ended(id, p);
    }
    engine::Scene* scene = nullptr;
};
