#pragma once
// The pool of picture-sized buffers: the memory of big pictures made in memory (captures read back
// from the canvas) that went, kept for the next one, so that a capture's frame neither waits for
// fresh pages from the system nor clears bytes it is about to overwrite.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// A buffer of `bytes` for a picture about to be written over in full: one a picture gone before
// left behind, when there is one. Its contents are whatever was there.
std::vector<uint8_t> take_picture_buffer(size_t bytes);
// Makes sure a buffer of `bytes` waits for take_picture_buffer, its pages already the process's:
// the first capture of a run then costs its frame no more than the next.
void stock_picture_buffer(size_t bytes);
// Hands back a picture's pixels that nobody else holds any more, for take_picture_buffer.
// One buffer of a size is kept at most: pictures of one size are taken one at a time.
void give_back_picture_buffer(std::shared_ptr<const std::vector<uint8_t>> pixels);
// Whether buffers are kept for the next capture (from the start): while a screen that takes
// pictures is on stage. Turned off, those kept go back to the system, and buffers handed back or
// stocked later are not kept.
void keep_picture_buffers(bool keep);
// The bytes the pool holds now.
size_t picture_buffers_kept_bytes();

}  // namespace engine
