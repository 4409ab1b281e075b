// Helper for the settings kill test: keeps writing and flushing increasing values until it is killed.
//
//     settings_writer <dir> <report-fd>
//
// Each round stores the value v under "counter" and -v under "mirror", flushes, and only then writes
// v (4 bytes) to the report descriptor, so the reader knows the last value that reached the disk.
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include "engine/log.h"
#include "engine/settings_store.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    engine::SettingsStore store;
    store.open(argv[1]);
    const int report = std::atoi(argv[2]);
    int32_t v = store.get_int("counter");
    for (;;) {
        ++v;
        store.set_int("counter", v);
        store.set_int("mirror", -v);
        if (!store.flush()) return 1;
        if (::write(report, &v, sizeof v) != sizeof v) return 1;
    }
}
