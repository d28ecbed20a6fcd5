#include <backend/FileWriting.h>

#include <backend/BackendErrors.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zintorel::app {

namespace {

// strerror_r comes in two forms: the GNU one returns the text (in the buffer or a constant string), the POSIX
// one fills the buffer and returns 0. Unlike strerror, neither shares a buffer between the call threads.
[[maybe_unused]] char const* ErrorText(char const* text, char const* /*buffer*/) { return text; }
[[maybe_unused]] char const* ErrorText(int failed, char const* buffer) { return failed == 0 ? buffer : "unknown error"; }

Error FileError(std::string_view action, std::string const& path, int errorNumber)
{
    char buffer[256] = {};
    char const* const reason = ErrorText(strerror_r(errorNumber, buffer, sizeof buffer), buffer);
    return Error { .kind = std::string(ErrorKind::FileError), .message = fmt::format("{} {}: {}", action, path, reason) };
}

Error TooLarge(std::string const& path, std::size_t largestBytes)
{
    return Error { .kind = std::string(ErrorKind::FileTooLarge),
        .message = fmt::format("read {}: the file is larger than {} bytes", path, largestBytes) };
}

std::string DirectoryOf(std::string const& path)
{
    auto const slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseOf(std::string const& path)
{
    auto const slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that writing to the path would change: the path itself, or the end of its chain of symbolic links.
Result<std::string> FollowLinks(std::string path)
{
    constexpr int mostLinks = 40;
    for (int hop = 0; hop < mostLinks; ++hop) {
        struct stat status { };
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        ssize_t const length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            return FileError("read the link", path, errno);
        target.resize(static_cast<std::size_t>(length));
        if (target.starts_with('/')) {
            path = std::move(target);
        } else {
            path = DirectoryOf(path);
            path.append("/").append(target);
        }
    }
    return FileError("follow the links of", path, ELOOP);
}

// The process's file-creation mask, read without changing it (umask() can only set it, and is shared by
// every thread); none when the system does not tell it.
mode_t CreationMask()
{
    int const fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[4096];
    ssize_t const length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0)
        return 0;
    text[length] = '\0';
    char const* found = std::strstr(text, "Umask:");
    if (found == nullptr)
        return 0;
    return static_cast<mode_t>(std::strtoul(found + 6, nullptr, 8)) & 0777;
}

} // namespace

Status WriteFileReplacing(std::string const& path, std::string_view bytes, mode_t permissions)
{
    if (path.empty())
        return FileError("open", path, ENOENT);
    auto resolved = FollowLinks(path);
    if (!resolved)
        return resolved.GetError();
    std::string const target = resolved.Value();

    std::string temporary = DirectoryOf(target) + "/." + BaseOf(target) + ".XXXXXX";
    int const fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return FileError("create a file beside", target, errno);

    auto fail = [&](std::string_view action, int errorNumber) -> Status {
        close(fd);
        unlink(temporary.c_str());
        return FileError(action, target, errorNumber);
    };

    // A file that exists keeps its permission bits, as writing into it would; a new file gets the given bits
    // less the file-creation mask, as creating it would. Replacing a private file never makes it readable.
    struct stat existing { };
    mode_t const bits = stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
        ? (existing.st_mode & 07777)
        : (permissions & ~CreationMask());
    if (fchmod(fd, bits) != 0)
        return fail("set the permissions for", errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t const count = write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return fail("write", errno);
        }
        written += static_cast<std::size_t>(count);
    }
    if (fsync(fd) != 0)
        return fail("write", errno);
    if (close(fd) != 0) {
        int const errorNumber = errno;
        unlink(temporary.c_str());
        return FileError("write", target, errorNumber);
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        int const errorNumber = errno;
        unlink(temporary.c_str());
        return FileError("replace", target, errorNumber);
    }
    return {};
}

Result<std::string> ReadWholeFile(std::string const& path, std::size_t largestBytes)
{
    // Without blocking: opening a named pipe waits for a writer otherwise.
    int const fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return FileError("open", path, errno);
    auto fail = [&](Error error) -> Error {
        close(fd);
        return error;
    };

    struct stat status { };
    if (fstat(fd, &status) != 0)
        return fail(FileError("look at", path, errno));
    if (!S_ISREG(status.st_mode))
        return fail(Error { .kind = std::string(ErrorKind::NotARegularFile),
            .message = fmt::format("read {}: not a regular file", path) });
    if (static_cast<std::uintmax_t>(status.st_size) > largestBytes)
        return fail(TooLarge(path, largestBytes));

    // The limit holds for the bytes read too: a file that grows meanwhile still stops at it.
    std::string content;
    content.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    while (true) {
        ssize_t const count = read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return fail(FileError("read", path, errno));
        }
        if (count == 0)
            break;
        if (content.size() + static_cast<std::size_t>(count) > largestBytes)
            return fail(TooLarge(path, largestBytes));
        content.append(buffer, static_cast<std::size_t>(count));
    }
    close(fd);
    return content;
}

} // namespace zintorel::app
