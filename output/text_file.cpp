// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/text_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

namespace corvane {
namespace {

bool WriteAll(std::FILE* file, std::string_view content)
{
    // Flushing before close makes a buffered write error show up here.
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    const bool flushed = std::fflush(file) == 0;
    return written && flushed;
}

std::string TemporaryNameBeside(const std::string& path)
{
    // Seeded once per process; the suffix is a random 24-bit number.
    static std::mt19937_64 generator{std::random_device{}()};
    return path + ".tmp" + std::to_string(generator() & 0xFFFFFFu);
}

}  // namespace

bool ReplaceFile(const std::string& path, std::string_view content)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        errno = EISDIR;
        return false;
    }
    const std::string temporary = TemporaryNameBeside(path);
    // The "x" mode fails when the temporary name already exists, so no other file is ever
    // overwritten.
    std::FILE* file = std::fopen(temporary.c_str(), "wbx");
    if (file == nullptr) {
        return false;
    }
    const bool written = WriteAll(file, content);
    // errno is saved before fclose can change it, so the first failure is the one reported.
    int failure = written ? 0 : errno;
    const bool closed = std::fclose(file) == 0;
    if (failure == 0 && !closed) {
        failure = errno;
    }
    if (written && closed) {
        // The rename replaces any file at `path` only after the new content is fully written and
        // closed.
        std::filesystem::rename(temporary, path, error);
        if (!error) {
            return true;
        }
        failure = error.value();
    }
    // The temporary file is removed on every failure, and the saved reason is put back into errno
    // last.
    std::filesystem::remove(temporary, error);
    errno = failure;
    return false;
}

bool AppendToFile(const std::string& path, std::string_view content)
{
    // The "a" mode of fopen creates the file when it is missing, and each write goes to its end.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        return false;
    }
    const bool written = WriteAll(file, content);
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

}  // namespace corvane
