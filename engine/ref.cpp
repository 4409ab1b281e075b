#include "engine/ref.h"

#include <cassert>
#include <vector>

namespace engine {

void Ref::release() {
    assert(refs_ > 0);
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    autorelease_pool::add(this);
    return this;
}

namespace autorelease_pool {
namespace {
std::vector<Ref*>& pool() {
    static std::vector<Ref*> p;
    return p;
}
}  // namespace

void add(Ref* r) { pool().push_back(r); }

void drain() {
    // Releasing may destroy objects whose destructors mark others for release: loop until empty.
    while (!pool().empty()) {
        std::vector<Ref*> batch;
        batch.swap(pool());
        for (Ref* r : batch) r->release();
    }
}
}  // namespace autorelease_pool

}  // namespace engine
