#include "engine/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/log.h"
#include "engine/texture.h"

namespace engine {

namespace {

// Captures are big (768 x 1024) and written while the game runs: favour speed over file size.
constexpr int kZlibLevel = 1;
constexpr int kRowFilter = PNG_FILTER_UP;  // measured fastest and smallest on captures at level 1

struct Sink {
    FILE* file = nullptr;                // either a file ...
    std::vector<uint8_t>* memory = nullptr;  // ... or memory
    std::string error;                   // what libpng complained about
};

void on_png_error(png_structp png, png_const_charp message) {
    auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
    if (sink) sink->error = message ? message : "encoder error";
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void write_to_memory(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    sink->memory->insert(sink->memory->end(), data, data + length);
}

void flush_memory(png_structp) {}

// Returns false with sink.error set on failure.
bool encode(Sink& sink, int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) {
        sink.error = "no picture";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_png_error, on_png_warning);
    if (!png) {
        sink.error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        sink.error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (sink.file) png_init_io(png, sink.file);
    else png_set_write_fn(png, &sink, write_to_memory, flush_memory);
    png_set_compression_level(png, kZlibLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, kRowFilter);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rgba + size_t(y) * width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Keeps the temporary file names of two writers to one path from colliding.
std::mutex& file_write_mutex() {
    static std::mutex m;
    return m;
}

bool write_file(const std::string& path, int width, int height, const uint8_t* rgba) {
    std::lock_guard<std::mutex> lock(file_write_mutex());
    const std::string tmp = path + ".tmp";
    Sink sink;
    sink.file = std::fopen(tmp.c_str(), "wb");
    if (!sink.file) {
        engine::log("Cannot write picture \"%s\": %s", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = encode(sink, width, height, rgba);
    if (ok && std::fflush(sink.file) != 0) {
        ok = false;
        sink.error = std::strerror(errno);
    }
    if (ok && std::ferror(sink.file)) {
        ok = false;
        sink.error = "write error";
    }
    if (std::fclose(sink.file) != 0 && ok) {
        ok = false;
        sink.error = std::strerror(errno);
    }
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        sink.error = std::strerror(errno);
    }
    if (!ok) {
        std::remove(tmp.c_str());  // the old picture, if any, stays as it was
        engine::log("Cannot write picture \"%s\": %s", path.c_str(), sink.error.c_str());
    }
    return ok;
}

// One thread that writes queued pictures in order; started on first use, it finishes the queue
// before the program ends.
class PictureWriter {
public:
    static PictureWriter& get() {
        static PictureWriter writer;
        return writer;
    }

    std::shared_future<bool> push(std::string path, int width, int height, std::vector<uint8_t> rgba) {
        Job job{std::move(path), width, height, std::move(rgba), {}};
        std::shared_future<bool> result = job.promise.get_future().share();
        std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        jobs_.push_back(std::move(job));
        ++pending_;
        wake_.notify_all();
        return result;
    }

    void wait_all() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [&] { return pending_ == 0; });
    }

    ~PictureWriter() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            wake_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
    }

private:
    struct Job {
        std::string path;
        int width, height;
        std::vector<uint8_t> rgba;
        std::promise<bool> promise;
    };

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and nothing left to write
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            bool ok = false;
            if (job.rgba.size() < size_t(std::max(job.width, 0)) * size_t(std::max(job.height, 0)) * 4) {
                engine::log("Cannot write picture \"%s\": %s", job.path.c_str(), "too few pixels");
            } else {
                ok = write_file(job.path, job.width, job.height, job.rgba.data());
            }
            job.promise.set_value(ok);
            lock.lock();
            --pending_;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    int pending_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace

bool save_png(const std::string& path, int width, int height, const uint8_t* rgba) {
    return write_file(path, width, height, rgba);
}

std::shared_future<bool> save_png_async(std::string path, int width, int height, std::vector<uint8_t> rgba) {
    return PictureWriter::get().push(std::move(path), width, height, std::move(rgba));
}

void wait_for_png_writes() { PictureWriter::get().wait_all(); }

std::vector<uint8_t> encode_png(int width, int height, const uint8_t* rgba) {
    std::vector<uint8_t> out;
    Sink sink;
    sink.memory = &out;
    if (!encode(sink, width, height, rgba)) out.clear();
    return out;
}

}  // namespace engine
