// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/sha256.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>

namespace corvane {
namespace {

// Files are hashed 64 KiB at a time, so a file of any size needs only this one block of memory.
constexpr std::size_t kReadBlock = 1 << 16;
constexpr char kHexDigits[] = "0123456789abcdef";

using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// The handle frees the context with EVP_MD_CTX_free when it goes out of scope, so no path out of
// the callers leaks it.
Context NewContext()
{
    Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    return context;
}

// Finishes the digest, then writes each byte as two hex digits, high nibble first: byte 0xA3
// becomes "a3", so SHA-256's 32 bytes give 64 characters.
std::string HexOf(EVP_MD_CTX* context)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(context, digest.data(), &size);
    std::string hex;
    for (unsigned int k = 0; k < size; ++k) {
        hex += kHexDigits[digest[k] >> 4];
        hex += kHexDigits[digest[k] & 0x0F];
    }
    return hex;
}

}  // namespace

std::string Sha256Hex(std::string_view bytes)
{
    const Context context = NewContext();
    EVP_DigestUpdate(context.get(), bytes.data(), bytes.size());
    return HexOf(context.get());
}

std::optional<std::string> FileSha256Hex(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    const Context context = NewContext();
    std::array<char, kReadBlock> block{};
    // The last block is usually short. read() then fails at end of file, but gcount() still holds
    // the bytes it got, so the second test hashes them before the loop stops.
    while (file.read(block.data(), block.size()) || file.gcount() > 0) {
        EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(file.gcount()));
    }
    // Only bad() means a real read error; reaching end of file sets eof and fail, which this loop
    // always ends with.
    if (file.bad()) {
        return std::nullopt;
    }
    return HexOf(context.get());
}

}  // namespace corvane
