// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_system.h"

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace corvane::testing {

// Creates the mount point first; mounted_ stays false when mount fails, so callers can skip
// instead of fail.
SmallTmpfs::SmallTmpfs(const std::filesystem::path& where, std::size_t bytes) : path_(where)
{
    std::filesystem::create_directories(path_);
    const std::string options = "size=" + std::to_string(bytes);
    mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallTmpfs::~SmallTmpfs()
{
    if (mounted_) {
        // MNT_DETACH unmounts lazily, so files still open on the tmpfs do not stop it.
        umount2(path_.c_str(), MNT_DETACH);
    }
}

void SmallTmpfs::Fill(std::size_t leave)
{
    const std::string filler = (path_ / "filler").string();
    std::FILE* file = std::fopen(filler.c_str(), "wb");
    if (file == nullptr) {
        return;
    }
    // Unbuffered, so the first failed fwrite ends the loop and written counts only whole 512-byte
    // blocks.
    std::setvbuf(file, nullptr, _IONBF, 0);
    const std::vector<char> block(512, 'f');
    std::size_t written = 0;
    while (std::fwrite(block.data(), 1, block.size(), file) == block.size()) {
        written += block.size();
    }
    std::fclose(file);
    // Shrinking frees room: 200704 written with leave 16384 keeps 184320 bytes; a larger leave
    // empties the filler.
    std::filesystem::resize_file(filler, written > leave ? written - leave : 0);
}

bool SmallTmpfs::RemountReadOnly()
{
    return mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

BoundSocket::BoundSocket(const std::string& path)
{
    sockaddr_un address{};
    // A path too long for sun_path with its terminator leaves the socket unbound.
    if (path.size() >= sizeof address.sun_path) {
        return;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    // If any step fails, bound_ stays false; the destructor still closes a created descriptor.
    bound_ = fd_ >= 0 &&
             bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
             listen(fd_, 1) == 0;
}

BoundSocket::~BoundSocket()
{
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool IgnoresFileModes() { return geteuid() == 0; }

}  // namespace corvane::testing
