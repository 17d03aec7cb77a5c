// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/log_source.h"

#include <cerrno>
#include <filesystem>
#include <utility>

namespace corvane {
namespace {

// Blocks are 1 MiB (2^20 bytes). The buffer is allocated only on the first NextBlock and then
// reused for every block.
constexpr std::size_t kReadBlockSize = std::size_t{1} << 20;

}  // namespace

FileSource::FileSource(const std::string& path)
{
    std::error_code error;
    // Only a regular file is opened. A path that exists but is a folder or device sets no error
    // code, so error_ stays 0 while IsOpen is false.
    if (std::filesystem::is_regular_file(path, error)) {
        file_ = std::fopen(path.c_str(), "rb");
        // errno is read straight after fopen, before the size query below can change it.
        error_ = file_ == nullptr ? errno : 0;
        size_ = std::filesystem::file_size(path, error);
    } else {
        error_ = error.value();
    }
}

void FileSource::Close()
{
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

std::span<const std::uint8_t> FileSource::NextBlock()
{
    if (file_ == nullptr) {
        return {};
    }
    // Every block lands in this one buffer, so a returned span is valid only until the next call.
    if (!block_) {
        block_ = std::make_unique<std::uint8_t[]>(kReadBlockSize);
    }
    const std::size_t size = std::fread(block_.get(), 1, kReadBlockSize, file_);
    // A short read at the end of the file is not an error; only ferror marks a failure, and error_
    // keeps the first error seen.
    if (std::ferror(file_) != 0) {
        readFailed_ = true;
        if (error_ == 0) {
            error_ = errno;
        }
    }
    return {block_.get(), size};
}

// Hands out the whole buffer as one block; every later call returns empty.
std::span<const std::uint8_t> MemorySource::NextBlock() { return std::exchange(bytes_, {}); }

}  // namespace corvane
