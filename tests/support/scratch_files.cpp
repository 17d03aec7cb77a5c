// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/scratch_files.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace corvane::testing {

ScratchDir::ScratchDir()
{
    // mkdtemp fills in the XXXXXX in place, so the pattern needs a writable buffer; a failure
    // throws rather than letting a test run with no folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    // The error_code overloads keep the destructor from throwing, and failures are ignored.
    std::error_code error;
    // Tests may leave a folder without write permission behind.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path_, error);
}

CurrentDirectoryGuard::CurrentDirectoryGuard() : saved_(std::filesystem::current_path()) {}

// Because the delegated constructor has finished, the destructor still restores the saved folder
// if ChangeTo throws.
CurrentDirectoryGuard::CurrentDirectoryGuard(const std::filesystem::path& directory)
    : CurrentDirectoryGuard()
{
    ChangeTo(directory);
}

CurrentDirectoryGuard::~CurrentDirectoryGuard()
{
    std::error_code error;
    std::filesystem::current_path(saved_, error);
}

void CurrentDirectoryGuard::ChangeTo(const std::filesystem::path& directory)
{
    // The throwing overload makes a missing folder fail the test at once.
    std::filesystem::current_path(directory);
}

void WriteFileBytes(const std::string& path, const Bytes& bytes)
{
    // The file is truncated, so a rerun overwrites an earlier one; a failed open leaves the stream
    // bad, so the flush check below also throws for it.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // A full file system may only show when the buffer goes out.
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

void WriteFileText(const std::string& path, std::string_view text)
{
    WriteFileBytes(path, BytesOf(text));
}

std::string ReadFileText(const std::string& path)
{
    // Tests that expect the file use this one; TryReadFile suits files that may be absent.
    std::optional<std::string> content = TryReadFile(path);
    if (!content) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::move(*content);
}

std::optional<std::string> TryReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream content;
    // The whole file is copied unchanged in binary mode; an empty file gives an empty string, not
    // nullopt.
    content << file.rdbuf();
    return content.str();
}

}  // namespace corvane::testing
