// One frame's update (scene replacement check, scheduled calls, actions) for a tree of nodes with
// running actions and timers, at 1x, 2x and 4x the counts, to show the cost grows linearly.
#include <benchmark/benchmark.h>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"

using namespace engine;

static void BM_FrameUpdate(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    const int nodes = 2000 * k, actions = 2000 * k, timers = 500 * k;
    set_stderr_logging(false);
    Director& d = Director::get();
    d.reset();
    Scene* scene = Scene::create();
    d.run_with_scene(scene);
    std::vector<Node*> all;
    Node* parent = scene;
    for (int i = 0; i < nodes; ++i) {
        Node* n = Node::create();
        n->set_content_size({50, 50});
        (i % 20 == 0 ? static_cast<Node*>(scene) : parent)->add_child(n, i % 7);
        if (i % 20 == 0) parent = n;
        all.push_back(n);
    }
    for (int i = 0; i < actions; ++i) {
        Node* n = all[static_cast<size_t>(i) % all.size()];
        if (i % 2 == 0)
            n->run_action(act::repeat_forever(act::seq(act::scale_to(0.7, 0.9f), act::scale_to(0.7, 1.0f))));
        else
            n->run_action(act::repeat_forever(act::seq(act::move_by(0.5, {10, 0}), act::move_by(0.5, {-10, 0}))));
    }
    long calls = 0;
    for (int i = 0; i < timers; ++i) {
        Node* n = all[static_cast<size_t>(i * 3) % all.size()];
        if (i % 2 == 0) {
            n->schedule_every_frame("tick" + std::to_string(i), [&calls](float) { ++calls; });
        } else {
            // A one-shot that re-arms itself, as the game's input pauses do.
            struct Rearm {
                Node* n;
                std::string key;
                long* calls;
                void operator()(float) const {
                    ++*calls;
                    n->schedule_once(key, *this, 0.5f);
                }
            };
            const std::string key = "once" + std::to_string(i);
            n->schedule_once(key, Rearm{n, key, &calls}, 0.5f);
        }
    }
    d.step_frames(2);
    for (auto _ : state) d.step(1.0 / 60);
    state.counters["nodes"] = nodes;
    state.counters["actions"] = d.actions().total();
    state.counters["timers"] = d.scheduler().count();
    benchmark::DoNotOptimize(calls);
    d.reset();
}
BENCHMARK(BM_FrameUpdate)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
