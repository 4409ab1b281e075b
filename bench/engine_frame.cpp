// One frame's update (scene replacement check, scheduled calls, actions) for a tree of nodes with
// running actions and timers, at 1x, 2x and 4x the counts, to show the cost grows linearly.
// Reports the goal "core-update" (the 1x scene: 2,000 nodes, 2,000 actions, 500 timers).
#include <benchmark/benchmark.h>

#include "bench/goal.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"

using namespace engine;

namespace {

// The scene of `k` times 2,000 nodes, 2,000 running actions and 500 timers, on stage; returns the
// count of timer calls so far (kept, so that they are not optimised away).
long* build_scene(int k) {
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
    static long calls = 0;
    for (int i = 0; i < timers; ++i) {
        Node* n = all[static_cast<size_t>(i * 3) % all.size()];
        if (i % 2 == 0) {
            n->schedule_every_frame("tick" + std::to_string(i), [](float) { ++calls; });
        } else {
            // A one-shot that re-arms itself, as the game's input pauses do.
            struct Rearm {
                Node* n;
                std::string key;
                void operator()(float) const {
                    ++calls;
                    n->schedule_once(key, *this, 0.5f);
                }
            };
            const std::string key = "once" + std::to_string(i);
            n->schedule_once(key, Rearm{n, key}, 0.5f);
        }
    }
    d.step_frames(2);
    return &calls;
}

}  // namespace

static void BM_FrameUpdate(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    long* calls = build_scene(k);
    Director& d = Director::get();
    for (auto _ : state) d.step(1.0 / 60);
    state.counters["nodes"] = 2000 * k;
    state.counters["actions"] = d.actions().total();
    state.counters["timers"] = d.scheduler().count();
    benchmark::DoNotOptimize(*calls);
    d.reset();
}
BENCHMARK(BM_FrameUpdate)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The goal: one frame's update of the 1x scene, rounds of frames, the median round.
    long* calls = build_scene(1);
    Director& d = Director::get();
    const int actions = d.actions().total(), timers = int(d.scheduler().count());
    std::vector<double> per_frame;
    for (int r = 0; r < bench::reps(15); ++r) {
        constexpr int kFrames = 200;
        const double t0 = bench::now_s();
        for (int i = 0; i < kFrames; ++i) d.step(1.0 / 60);
        per_frame.push_back((bench::now_s() - t0) / kFrames * 1e3);
    }
    benchmark::DoNotOptimize(*calls);
    d.reset();
    const double ms = bench::median(per_frame);
    bench::goal("core-update",
                bench::fmt("%.3f", ms) + " ms per frame (max round " + bench::fmt("%.3f", bench::max_of(per_frame)) +
                    ") for 2000 nodes, " + std::to_string(actions) + " actions, " + std::to_string(timers) + " timers",
                "< 0.5 ms", ms < 0.5);
    return 0;
}
