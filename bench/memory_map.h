#pragma once
// Where a process's resident memory is, from /proc/self/smaps: the libraries it has loaded (their
// code and the pages their relocations made private), the shared memory it holds with the X server
// (the window's picture), the C library's main heap, and the anonymous mappings (blocks of
// 128 KiB and more that the allocator maps one by one, such as decoded pictures and GL textures;
// the heaps of other threads; thread stacks). Linux only; empty elsewhere.
#include <cstdio>
#include <map>
#include <string>

namespace bench {

struct MemoryMap {
    size_t libraries = 0;          // mapped files: shared objects, the program, caches
    size_t library_private = 0;    // of them, pages the process wrote (relocations, data)
    std::map<std::string, size_t> library;  // per file name (the part after the last '/')
    size_t shared_memory = 0;      // System V and memfd segments, devices
    size_t heap = 0;               // the main heap
    size_t anonymous = 0;          // mappings with no name
    size_t stack = 0;              // the main thread's stack
    size_t other = 0;              // other files, the kernel's own ([vvar] ...)
    size_t total() const { return libraries + shared_memory + heap + anonymous + stack + other; }

    // The largest library and its resident size.
    std::pair<std::string, size_t> largest_library() const {
        std::pair<std::string, size_t> best{"", 0};
        for (const auto& [name, bytes] : library)
            if (bytes > best.second) best = {name, bytes};
        return best;
    }
};

inline MemoryMap read_memory_map() {
    MemoryMap m;
    FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) return m;
    char line[512];
    std::string name;
    enum Kind { Library, Shared, Heap, Anonymous, Stack, Other } kind = Other;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long from = 0, to = 0;
        char perms[8] = "";
        int path_at = 0;
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &from, &to, perms, &path_at) >= 3 && path_at > 0) {
            name = line + path_at;
            while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
            if (name.empty()) kind = Anonymous;
            else if (name == "[heap]") kind = Heap;
            else if (name == "[stack]") kind = Stack;
            else if (name.rfind("/SYSV", 0) == 0 || name.rfind("/memfd:", 0) == 0 || name.rfind("/dev/", 0) == 0) kind = Shared;
            else if (name[0] == '/') kind = Library;
            else kind = Other;
            continue;
        }
        size_t kb = 0;
        if (std::sscanf(line, "Rss: %zu kB", &kb) == 1) {
            const size_t bytes = kb * 1024;
            switch (kind) {
            case Library: {
                m.libraries += bytes;
                m.library[name.substr(name.rfind('/') + 1)] += bytes;
                break;
            }
            case Shared: m.shared_memory += bytes; break;
            case Heap: m.heap += bytes; break;
            case Anonymous: m.anonymous += bytes; break;
            case Stack: m.stack += bytes; break;
            case Other: m.other += bytes; break;
            }
        } else if (kind == Library && std::sscanf(line, "Private_Dirty: %zu kB", &kb) == 1) {
            m.library_private += kb * 1024;
        }
    }
    std::fclose(f);
    return m;
}

// "libraries 80.2 MB (libLLVM-15.so.1 54.0, written 10.5), heap 14.7, anonymous 144.2, ..."
inline std::string describe(const MemoryMap& m) {
    auto mb = [](size_t b) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", double(b) / 1048576.0);
        return std::string(buf);
    };
    const auto [big, big_bytes] = m.largest_library();
    return "libraries " + mb(m.libraries) + " MB (" + big + " " + mb(big_bytes) + ", pages written " +
           mb(m.library_private) + "), main heap " + mb(m.heap) + ", anonymous mappings " + mb(m.anonymous) +
           ", shared with the X server " + mb(m.shared_memory) + ", stack and other " + mb(m.stack + m.other);
}

}  // namespace bench
