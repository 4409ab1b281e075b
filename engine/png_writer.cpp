#include "engine/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/durable_file.h"
#include "engine/log.h"
#include "engine/picture_buffers.h"
#include "engine/texture.h"
#include "engine/worker_threads.h"

namespace engine {

namespace {

// Captures are big (768 x 1024) and written while the game runs: favour speed over file size.
// Every row is filtered UP (measured fastest and smallest on captures at level 1), and the
// picture is cut into bands of rows that are deflated on several threads at once; the bands'
// streams end on a byte boundary (a sync flush), so that laid end to end they make the one zlib
// stream of the file, which any PNG reader decodes as usual.
constexpr int kZlibLevel = 1;
constexpr int kMinRowsPerBand = 64;
// A capture is encoded while the window's frame is still being drawn, and with a software GPU
// driver that drawing runs on threads of its own across the cores: four bands measured the
// fastest frame and file together (eight slowed both, the frame by ~2 ms; two slowed the file).
constexpr int kMaxBands = 4;
// Between frames, a picture is filtered and deflated this many rows at a time: a capture's 1024
// rows in 22 slices, done within 22 frames (0.37 s) even when the frames leave no time.
constexpr int kRowsPerSlice = 48;

struct Sink {
    std::vector<uint8_t>* memory = nullptr;  // the file's bytes
    std::string error;                       // what went wrong
};

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

void put_chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    put_u32(out, uint32_t(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32_z(crc, out.data() + start, out.size() - start);
    put_u32(out, uint32_t(crc));
}

// Scratch memory of the bands: every byte is written before it is read, so it is not cleared
// between pictures nor, while a screen that takes pictures is on stage, given back to the system
// (a capture's bands are the same sizes every time).
class Scratch {
public:
    Scratch() = default;
    explicit Scratch(size_t bytes) {
        {
            std::lock_guard<std::mutex> lock(pool_mutex());
            auto& pool = kept();
            for (auto it = pool.begin(); it != pool.end(); ++it)
                if (it->second >= bytes) {
                    data_ = std::move(it->first);
                    capacity_ = it->second;
                    pool.erase(it);
                    return;
                }
        }
        // Written through once, now: its pages are the process's before the first picture needs
        // them (the writer's warm-up makes these), not while that picture is deflated into them.
        data_.reset(new uint8_t[bytes]());
        capacity_ = bytes;
    }
    Scratch(Scratch&&) = default;
    Scratch& operator=(Scratch&&) = default;
    ~Scratch() {
        if (!data_) return;
        std::lock_guard<std::mutex> lock(pool_mutex());
        if (keeping() && kept().size() < 4 * kMaxBands) kept().emplace_back(std::move(data_), capacity_);
    }
    uint8_t* data() const { return data_.get(); }

    // Kept for the next picture or not; not kept, what is kept goes.
    static void keep(bool on) {
        std::vector<std::pair<std::unique_ptr<uint8_t[]>, size_t>> going;  // freed once the lock is let go
        std::lock_guard<std::mutex> lock(pool_mutex());
        keeping() = on;
        if (!on) going.swap(kept());
    }
    static size_t kept_bytes() {
        std::lock_guard<std::mutex> lock(pool_mutex());
        size_t bytes = 0;
        for (const auto& k : kept()) bytes += k.second;
        return bytes;
    }

private:
    static bool& keeping() {
        static bool on = true;
        return on;
    }
    static std::mutex& pool_mutex() {
        static auto* m = new std::mutex;
        return *m;
    }
    static std::vector<std::pair<std::unique_ptr<uint8_t[]>, size_t>>& kept() {
        static auto* pool = new std::vector<std::pair<std::unique_ptr<uint8_t[]>, size_t>>;
        return *pool;
    }
    std::unique_ptr<uint8_t[]> data_;
    size_t capacity_ = 0;
};

// Rows [y0, y1) of the picture, each filtered UP behind its filter byte, written to out; returns
// the end of what was written.
uint8_t* filter_rows(const uint8_t* rgba, int width, int y0, int y1, uint8_t* out) {
    const size_t stride = size_t(width) * 4;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row = rgba + size_t(y) * stride;
        *out++ = 2;  // UP
        if (y == 0) {
            std::memcpy(out, row, stride);
        } else {
            const uint8_t* above = row - stride;
            for (size_t i = 0; i < stride; ++i) out[i] = uint8_t(row[i] - above[i]);
        }
        out += stride;
    }
    return out;
}

// A band's rows are filtered this many at a time into a small buffer and fed to deflate as they
// come: a band never holds its rows filtered whole.
constexpr int kRowsPerFeed = 16;
// A band's deflated bytes grow in pieces of this size, as many as the rows need: what a band
// holds is about what it deflated to, not room for rows that would not compress at all.
constexpr size_t kDeflatedPiece = size_t(128) << 10;

// One band of rows [y0, y1): its Adler-32 over the filtered rows, and its raw deflate data.
struct Band {
    int y0 = 0, y1 = 0;
    uLong adler = 1;
    size_t length = 0;  // filtered bytes
    std::vector<std::unique_ptr<uint8_t[]>> deflated;  // pieces of kDeflatedPiece, the last one in part
    size_t deflated_size = 0;
    bool ok = false;
};

void deflate_band(Band& band, int width, const uint8_t* rgba, bool last) {
    const size_t stride = size_t(width) * 4;
    const int feed_rows = std::min(kRowsPerFeed, band.y1 - band.y0);
    Scratch filtered((stride + 1) * size_t(feed_rows));

    z_stream z{};
    if (deflateInit2(&z, kZlibLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    bool ok = true;
    for (int y = band.y0; y < band.y1 && ok; y += feed_rows) {
        const int y1 = std::min(band.y1, y + feed_rows);
        const uint8_t* end = filter_rows(rgba, width, y, y1, filtered.data());
        const size_t size = size_t(end - filtered.data());
        band.length += size;
        band.adler = adler32_z(band.adler, filtered.data(), size);
        const bool final_rows = y1 == band.y1;
        const int flush = !final_rows ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        z.next_in = filtered.data();
        z.avail_in = uInt(size);
        for (;;) {
            if (z.avail_out == 0) {
                band.deflated.emplace_back(new uint8_t[kDeflatedPiece]);  // written before it is read
                z.next_out = band.deflated.back().get();
                z.avail_out = uInt(kDeflatedPiece);
            }
            const int rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR || (rc == Z_BUF_ERROR && flush == Z_FINISH && z.avail_out > 0)) {
                ok = false;
                break;
            }
            // Done with these rows once they are all in and deflate left room (nothing more to give).
            if (flush == Z_FINISH ? rc == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0) break;
        }
    }
    band.ok = ok;
    band.deflated_size = band.deflated.size() * kDeflatedPiece - z.avail_out;
    deflateEnd(&z);
}

// The file around its deflated rows: signature, header, the one data chunk, the end.
std::vector<uint8_t> png_file(int width, int height, const std::vector<uint8_t>& idat) {
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    put_u32(ihdr, uint32_t(width));
    put_u32(ihdr, uint32_t(height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    put_chunk(file, "IHDR", ihdr.data(), ihdr.size());
    put_chunk(file, "IDAT", idat.data(), idat.size());
    put_chunk(file, "IEND", nullptr, 0);
    return file;
}

// Whether a picture of that size can be written; false with sink.error set when not.
bool picture_fits(Sink& sink, int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) {
        sink.error = "no picture";
        return false;
    }
    if (size_t(width) * 4 + 1 > 0x7fffffffu / size_t(height)) {
        sink.error = "picture too big";
        return false;
    }
    return true;
}

// The whole PNG file in memory; false with sink.error set on failure.
bool encode(Sink& sink, int width, int height, const uint8_t* rgba) {
    if (!picture_fits(sink, width, height, rgba)) return false;
    const int cores = kWorkerThreads ? int(std::max(1u, std::thread::hardware_concurrency())) : 1;
    const int bands = std::clamp(std::min(height / kMinRowsPerBand, cores), 1, kMaxBands);
    std::vector<Band> band(static_cast<size_t>(bands));
    for (int i = 0; i < bands; ++i) {
        band[size_t(i)].y0 = int(int64_t(height) * i / bands);
        band[size_t(i)].y1 = int(int64_t(height) * (i + 1) / bands);
    }
    std::vector<std::thread> workers;
    for (int i = 1; i < bands; ++i)
        workers.emplace_back(deflate_band, std::ref(band[size_t(i)]), width, rgba, i == bands - 1);
    deflate_band(band[0], width, rgba, bands == 1);
    for (auto& t : workers) t.join();

    std::vector<uint8_t> idat = {0x78, 0x01};  // zlib header: deflate, 32 kB window, fastest
    size_t idat_size = 2 + 4;
    for (const Band& b : band) idat_size += b.deflated_size;
    idat.reserve(idat_size);
    uLong adler = 1;
    for (const Band& b : band) {
        if (!b.ok) {
            sink.error = "compression failed";
            return false;
        }
        for (size_t at = 0, piece = 0; at < b.deflated_size; at += kDeflatedPiece, ++piece) {
            const uint8_t* bytes = b.deflated[piece].get();
            idat.insert(idat.end(), bytes, bytes + std::min(kDeflatedPiece, b.deflated_size - at));
        }
        adler = adler32_combine(adler, b.adler, z_off_t(b.length));
    }
    put_u32(idat, uint32_t(adler));

    *sink.memory = png_file(width, height, idat);
    return true;
}

// One picture encoded a slice of rows at a time on the calling thread: the rows filtered as the
// bands' are, fed to one zlib stream.
class PngSlices {
public:
    PngSlices(int width, int height, const uint8_t* rgba) : width_(width), height_(height), rgba_(rgba) {
        if (!picture_fits(sink_, width, height, rgba)) {
            done_ = true;
            return;
        }
        if (deflateInit2(&z_, kZlibLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            sink_.error = "compression failed";
            done_ = true;
            return;
        }
        open_ = true;
        const size_t stride = size_t(width) * 4;
        idat_.resize(deflateBound(&z_, uLong((stride + 1) * size_t(height))) + 16);
        slice_.resize((stride + 1) * size_t(std::min(height, kRowsPerSlice)));
        z_.next_out = idat_.data();
        z_.avail_out = uInt(idat_.size());
    }
    PngSlices(const PngSlices&) = delete;
    PngSlices& operator=(const PngSlices&) = delete;
    ~PngSlices() {
        if (open_) deflateEnd(&z_);
    }

    // Filters and deflates the next slice; true once the picture is done (well or not).
    bool advance() {
        if (done_) return true;
        const int y1 = std::min(height_, row_ + kRowsPerSlice);
        uint8_t* out = filter_rows(rgba_, width_, row_, y1, slice_.data());
        const bool last = y1 == height_;
        z_.next_in = slice_.data();
        z_.avail_in = uInt(out - slice_.data());
        const int rc = deflate(&z_, last ? Z_FINISH : Z_NO_FLUSH);
        row_ = y1;
        if (last ? rc != Z_STREAM_END : (rc != Z_OK || z_.avail_in != 0)) {
            sink_.error = "compression failed";
            done_ = true;
            return true;
        }
        if (!last) return false;
        idat_.resize(idat_.size() - z_.avail_out);
        file_ = png_file(width_, height_, idat_);
        ok_ = done_ = true;
        return true;
    }
    bool ok() const { return ok_; }
    const std::string& error() const { return sink_.error; }
    const std::vector<uint8_t>& file() const { return file_; }

private:
    int width_, height_;
    const uint8_t* rgba_;
    Sink sink_;
    z_stream z_{};
    bool open_ = false, done_ = false, ok_ = false;
    int row_ = 0;
    std::vector<uint8_t> idat_, slice_, file_;
};

bool write_file(const std::string& path, int width, int height, const uint8_t* rgba) {
    std::vector<uint8_t> bytes;
    Sink sink;
    sink.memory = &bytes;
    if (!encode(sink, width, height, rgba)) {
        engine::log("Cannot write picture \"%s\": %s", path.c_str(), sink.error.c_str());
        return false;
    }
    // The old picture, if any, stays as it was when the save fails.
    const SaveResult saved = save_file_durably(path, bytes.data(), bytes.size());
    if (!saved.ok) engine::log("Cannot write picture \"%s\": %s", path.c_str(), saved.why.c_str());
    return saved.ok;
}

// One thread that writes queued pictures in order; started on first use, it finishes the queue
// before the program ends.
class PictureWriter {
public:
    static PictureWriter& get() {
        static PictureWriter writer;
        return writer;
    }

    std::shared_future<bool> push(std::string path, int width, int height, std::vector<uint8_t> rgba,
                                  std::shared_ptr<const std::vector<uint8_t>> shared = nullptr,
                                  SharedPixels later = nullptr) {
        Job job{std::move(path), width, height, std::move(rgba), std::move(shared), std::move(later), {}};
        std::shared_future<bool> result = job.promise.get_future().share();
        if (between_frames_ && !job.path.empty()) {  // written by write_some, between frames
            stepped_.push_back(std::move(job));
            return result;
        }
        take_pixels(job);  // here, not on the writer's thread
        if constexpr (!kWorkerThreads) {  // no writer thread: the picture is written now
            job.promise.set_value(write_job(job));
            return result;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        jobs_.push_back(std::move(job));
        ++pending_;
        wake_.notify_all();
        return result;
    }

    void wait_all() {
        while (write_some(1e9)) {
        }
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [&] { return pending_ == 0; });
    }

    int waiting() const { return int(stepped_.size()); }

    void set_between_frames(bool on) {
        if (!on) wait_all();
        between_frames_ = on;
    }

    // The pictures queued for the time between frames, on the calling thread: a slice of rows at
    // a time for up to `seconds` (one slice at least); true while some are left.
    bool write_some(double seconds) {
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        bool first = true;
        while (!stepped_.empty()) {
            if (!first && std::chrono::duration<double>(clock::now() - start).count() >= seconds) break;
            first = false;
            Job& job = stepped_.front();
            if (!slices_) {
                take_pixels(job);
                const std::vector<uint8_t>& rgba = job.shared ? *job.shared : job.rgba;
                if (rgba.size() < size_t(std::max(job.width, 0)) * size_t(std::max(job.height, 0)) * 4) {
                    engine::log("Cannot write picture \"%s\": %s", job.path.c_str(), "too few pixels");
                    finish_stepped(false);
                    continue;
                }
                slices_ = std::make_unique<PngSlices>(job.width, job.height, rgba.data());
            }
            if (!slices_->advance()) continue;
            bool ok = slices_->ok();
            if (!ok) {
                engine::log("Cannot write picture \"%s\": %s", job.path.c_str(), slices_->error().c_str());
            } else {
                // The old picture, if any, stays as it was when the save fails.
                const SaveResult saved = save_file_durably(job.path, slices_->file().data(), slices_->file().size());
                if (!saved.ok) engine::log("Cannot write picture \"%s\": %s", job.path.c_str(), saved.why.c_str());
                ok = saved.ok;
            }
            finish_stepped(ok);
        }
        return !stepped_.empty();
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
        std::shared_ptr<const std::vector<uint8_t>> shared;  // or these, when set
        SharedPixels later;  // or these, asked for when the picture's writing begins
        std::promise<bool> promise;
    };

    static void take_pixels(Job& job) {
        if (!job.later) return;
        job.shared = job.later();
        job.later = nullptr;
        if (!job.shared) job.shared = std::make_shared<const std::vector<uint8_t>>();
    }

    // Writes the job's picture; then hands its shared pixels back (for the next capture, when the
    // picture went meanwhile). A job without a path only warms the writer up.
    static bool write_job(Job& job) {
        if (job.path.empty()) {
            const std::vector<uint8_t> blank(size_t(job.width) * size_t(job.height) * 4);
            Sink nowhere;
            std::vector<uint8_t> file;
            nowhere.memory = &file;
            return encode(nowhere, job.width, job.height, blank.data());
        }
        const std::vector<uint8_t>& rgba = job.shared ? *job.shared : job.rgba;
        bool ok = false;
        if (rgba.size() < size_t(std::max(job.width, 0)) * size_t(std::max(job.height, 0)) * 4) {
            engine::log("Cannot write picture \"%s\": %s", job.path.c_str(), "too few pixels");
        } else {
            ok = write_file(job.path, job.width, job.height, rgba.data());
        }
        give_back_picture_buffer(std::move(job.shared));
        return ok;
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and nothing left to write
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job.promise.set_value(write_job(job));
            lock.lock();
            --pending_;
            idle_.notify_all();
        }
    }

    void finish_stepped(bool ok) {
        slices_.reset();
        Job job = std::move(stepped_.front());
        stepped_.pop_front();
        give_back_picture_buffer(std::move(job.shared));
        job.promise.set_value(ok);
    }

    bool between_frames_ = false;
    std::deque<Job> stepped_;           // waiting for write_some, oldest first
    std::unique_ptr<PngSlices> slices_;  // the first of them, under way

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

namespace {

// The sizes the writer was warmed up for since it last let go of its scratch memory.
struct Warmed {
    std::mutex mutex;
    std::vector<std::pair<int, int>> sizes;
};
Warmed& warmed() {
    static auto* w = new Warmed;
    return *w;
}

}  // namespace

void prepare_png_writes(int width, int height) {
    Scratch::keep(true);
    if (!kWorkerThreads || width <= 0 || height <= 0 || width > 8192 || height > 8192) return;
    {
        Warmed& w = warmed();
        std::lock_guard<std::mutex> lock(w.mutex);
        if (std::find(w.sizes.begin(), w.sizes.end(), std::pair{width, height}) != w.sizes.end()) return;
        w.sizes.emplace_back(width, height);
    }
    PictureWriter::get().push("", width, height, {});
}

void forget_png_writes() {
    {
        Warmed& w = warmed();
        std::lock_guard<std::mutex> lock(w.mutex);
        w.sizes.clear();
    }
    Scratch::keep(false);
}

size_t png_scratch_bytes() { return Scratch::kept_bytes(); }

std::shared_future<bool> save_png_async(std::string path, int width, int height, std::vector<uint8_t> rgba) {
    return PictureWriter::get().push(std::move(path), width, height, std::move(rgba));
}

std::shared_future<bool> save_png_async(std::string path, int width, int height,
                                        std::shared_ptr<const std::vector<uint8_t>> rgba) {
    if (!rgba) rgba = std::make_shared<const std::vector<uint8_t>>();
    return PictureWriter::get().push(std::move(path), width, height, {}, std::move(rgba));
}

std::shared_future<bool> save_png_async(std::string path, int width, int height, SharedPixels later) {
    return PictureWriter::get().push(std::move(path), width, height, {}, nullptr, std::move(later));
}

void wait_for_png_writes() { PictureWriter::get().wait_all(); }

void set_png_writes_between_frames(bool on) { PictureWriter::get().set_between_frames(on); }

bool write_pngs_some(double seconds) { return PictureWriter::get().write_some(seconds); }

int png_writes_waiting() { return PictureWriter::get().waiting(); }

int png_slices(int height) { return height <= 0 ? 1 : (height + kRowsPerSlice - 1) / kRowsPerSlice; }

std::vector<uint8_t> encode_png(int width, int height, const uint8_t* rgba) {
    std::vector<uint8_t> out;
    Sink sink;
    sink.memory = &out;
    if (!encode(sink, width, height, rgba)) out.clear();
    return out;
}

}  // namespace engine
