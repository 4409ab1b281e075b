#pragma once
// Reading a picture: the file's bytes from disk, and a PNG decoded from memory into RGBA pixels.
//
// Every PNG colour type and bit depth decodes to 8-bit RGBA: a palette is looked up (its tRNS
// entries give the alpha), gray becomes R = G = B, a tRNS colour key makes the pixels of exactly
// that stored value transparent, 16-bit samples keep their high byte, and interlaced pictures are
// put together from their seven passes. The gamma and colour-space chunks (gAMA, cHRM, sRGB, iCCP)
// are left alone: the pixels are the values stored in the file, which is what the artists' tools
// show and what the GPU path expects.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/texture.h"

namespace engine {

enum class ReadResult { Ok, Missing, Empty, TooLarge, NotAFile, Unreadable };

// Reads a whole image file into `out`, refusing files far larger than any art of the game. A pipe,
// a device, a socket or a directory in its place is NotAFile, found out without waiting on it.
ReadResult read_whole_file(const std::string& path, std::vector<uint8_t>& out);

// The longest side a picture may have. Screens are 768 x 1024 design units and the largest
// stock picture is 800 x 1440; twice the design's height leaves room for art drawn at double
// resolution, and caps one decoded picture at 16 MiB.
constexpr int kMaxPictureSide = 2048;

// What became of one decode.
struct DecodeReport {
    std::string problem;    // why the picture was refused, for the log; empty when it decoded
    size_t bytes_used = 0;  // how many of the file's bytes the decoder was given
};

// Decodes a PNG from memory; empty on failure and for any other format. A picture larger than
// kMaxPictureSide is refused from its header, before anything is allocated for it; memory that
// runs out while decoding refuses the picture too. Decoding stops as soon as the header's rows
// are complete: compressed data beyond them is never inflated.
TexturePtr decode_image(const uint8_t* data, size_t size, const std::string& name, DecodeReport* report = nullptr);

// A PNG decoded a slice of rows at a time, for a front end with no thread to decode on: it decodes
// between frames, as much as each frame leaves time for. Refuses what decode_image refuses, with the
// same report; `data` stays where it is until the decode has finished.
class SlicedPngDecode {
public:
    SlicedPngDecode(const uint8_t* data, size_t size, std::string name);
    ~SlicedPngDecode();
    SlicedPngDecode(const SlicedPngDecode&) = delete;
    SlicedPngDecode& operator=(const SlicedPngDecode&) = delete;

    // Decodes on until `pixels` more pixels of rows are out (and what the last small piece of the
    // file's data inflates to beyond them) or the picture has ended; true once it has ended,
    // decoded or refused.
    bool decode_some(uint64_t pixels);
    // Pixels of the rows decoded so far (those of every pass of an interlaced picture).
    uint64_t pixels_done() const;
    // Once it has ended: the picture (taken, once), or null with the reason in `report`.
    TexturePtr result(DecodeReport* report = nullptr);

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Tests: any single allocation of the decoder larger than this many bytes fails as if the memory
// had run out (0, the default, sets no limit).
void set_decode_allocation_limit(size_t bytes);

}  // namespace engine
