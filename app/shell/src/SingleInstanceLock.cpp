#include <shell/SingleInstanceLock.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zintorel::shell {

std::string SingleInstanceLockPath(std::string_view applicationId)
{
    std::string folder;
    // Nothing in the program changes its environment, so reading it races with nothing.
    char const* runtime = std::getenv("XDG_RUNTIME_DIR"); // NOLINT(concurrency-mt-unsafe)
    if (runtime != nullptr && runtime[0] == '/')
        folder = runtime;
    else
        folder = "/tmp";
    std::string path = folder + "/";
    path += applicationId;
    path += "-" + std::to_string(::getuid()) + ".lock";
    return path;
}

bool ClaimSingleInstance(std::string_view applicationId)
{
    // Never destroyed, like the locks that they record.
    static auto* mutex = new std::mutex;
    static auto* held = new std::set<std::string, std::less<>>;

    std::scoped_lock lock(*mutex);
    if (held->contains(applicationId))
        return true;

    auto path = SingleInstanceLockPath(applicationId);
    // Close-on-exec, so that no child process (the web view's own) keeps the lock beyond this process.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true; // no place for a lock: run rather than refuse to start
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        return error != EWOULDBLOCK;
    }
    // The descriptor stays open for the life of the process: closing it would release the lock.
    held->emplace(applicationId);
    return true;
}

} // namespace zintorel::shell
