#pragma once
// A folder of its own as the texture cache's asset folder, for tests of pictures read from files,
// with the check that a file is refused: the placeholder, and one log line naming it and saying why;
// and the bytes of files and PNG chunks.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/image_file.h"
#include "engine/log.h"
#include "engine/texture.h"

inline std::vector<uint8_t> read_file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file_bytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// One PNG chunk: length, type, data and checksum.
inline std::vector<uint8_t> png_chunk(const char* type, const uint8_t* data, size_t n) {
    std::vector<uint8_t> c(12 + n);
    for (int i = 0; i < 4; ++i) c[i] = uint8_t(n >> (24 - 8 * i));
    std::memcpy(&c[4], type, 4);
    if (n) std::memcpy(&c[8], data, n);
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), &c[4], uInt(n + 4));
    for (int i = 0; i < 4; ++i) c[8 + n + i] = uint8_t(crc >> (24 - 8 * i));
    return c;
}

class PictureFolder : public ::testing::Test {
protected:
    void SetUp() override {
        using engine::TextureCache;
        dir_ = std::filesystem::temp_directory_path() / ("glowup_pictures_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        old_dir_ = TextureCache::get().asset_dir();
        TextureCache::get().clear();
        TextureCache::get().set_asset_dir(dir_.string());
        engine::set_stderr_logging(false);
    }
    void TearDown() override {
        using engine::TextureCache;
        engine::set_decode_allocation_limit(0);
        TextureCache::get().clear();
        TextureCache::get().set_asset_dir(old_dir_);
        engine::set_stderr_logging(true);
        std::filesystem::remove_all(dir_);
    }
    // Loads `bytes` as the asset `file` through the cache.
    void expect_refused(const std::string& file, const std::vector<uint8_t>& bytes, const std::string& reason = "") {
        write_file_bytes(dir_ / file, bytes);
        engine::LogCapture log;
        engine::TexturePtr t = engine::TextureCache::get().load(file);
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->is_placeholder());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("\"" + file + "\""), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(reason), std::string::npos) << log.lines()[0];
        engine::TextureCache::get().release_unused();
    }
    std::filesystem::path dir_;
    std::string old_dir_;
};
