#pragma once
// A stage for engine tests: an empty scene on a freshly reset director, stepped by hand.
#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/layer.h"

class EngineStage : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::get().reset();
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
