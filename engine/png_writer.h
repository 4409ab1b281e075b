#pragma once
// Writing pictures as PNG files with alpha. save_png writes at once; the
// asynchronous form encodes on the picture writer's own thread so that a capture costs the frame
// only a copy of the pixels. Writes are done one at a time in the order they were asked for, so
// a later picture of the same file always ends up on disk.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Writes RGBA pixels (rows from the top) as a PNG with alpha, through a temporary file renamed
// over `path`.
bool save_png(const std::string& path, int width, int height, const uint8_t* rgba);

// Queues the write of `rgba` (width * height * 4 bytes, rows from the top) to `path`.
// The future answers what save_png would have returned.
std::shared_future<bool> save_png_async(std::string path, int width, int height, std::vector<uint8_t> rgba);
// The same for pixels that do not change (a capture's): read where they are, held until written.
std::shared_future<bool> save_png_async(std::string path, int width, int height,
                                        std::shared_ptr<const std::vector<uint8_t>> rgba);

// The same for pixels asked for only when the picture's writing begins (a capture still on the
// GPU, read back then at the latest), on the thread that queued the write or writes between frames.
using SharedPixels = std::function<std::shared_ptr<const std::vector<uint8_t>>()>;
std::shared_future<bool> save_png_async(std::string path, int width, int height, SharedPixels later);

// Returns when every write queued so far is on disk (or has failed); writes waiting for the time
// between frames are finished on the calling thread.
void wait_for_png_writes();

// For a front end whose frames run on the one thread that has (a page): from now on the queued
// writes wait for write_pngs_some, which encodes them between frames a slice of rows at a time, so
// that a capture costs no frame more than the time it is given. The file on disk stays the old
// one until the last slice, then the new one replaces it whole.
void set_png_writes_between_frames(bool on);
// Encodes queued writes for up to `seconds` (one slice of rows at least, when any is waiting) and
// finishes those whose last slice is done; true while some are left.
bool write_pngs_some(double seconds);
// How many writes wait for write_pngs_some.
int png_writes_waiting();
// How many slices of rows a picture of this height takes (the fewest calls of write_pngs_some).
int png_slices(int height);

// Has the picture writer encode a blank picture of this size once, off the frame loop, so that the
// first real one finds its thread started and its scratch memory at hand, as every later one does.
void prepare_png_writes(int width, int height);
// The screen that takes pictures has left: the writer's scratch memory goes back to the system
// (a write under way keeps what it uses until it is done), and the next prepare_png_writes warms
// it up again.
void forget_png_writes();
// The scratch memory the writer keeps for its next picture now, in bytes.
size_t png_scratch_bytes();

// Encodes to memory (tests, tools); empty on failure.
std::vector<uint8_t> encode_png(int width, int height, const uint8_t* rgba);

}  // namespace engine
