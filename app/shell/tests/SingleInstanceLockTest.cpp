/*
 * Checks the per-user lock file behind the single-instance claim, using real flock calls in a
 * temporary runtime folder. Rivals are simulated inside the test process. Claims are not given
 * back between tests, so each test that claims uses its own id.
 */
#include <shell/SingleInstanceLock.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

using namespace zintorel::shell;

namespace {

class SingleInstanceLockTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/zintorel-lock-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        // Set up before the test starts any thread.
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1); // NOLINT(concurrency-mt-unsafe)
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Takes the lock as another process would: through a descriptor of its own.
    int HoldAsAnotherProcess(std::string const& id)
    {
        // flock ties the lock to the open file description, so a second open conflicts even within
        // one process. The caller closes the descriptor to release it.
        int fd = ::open(SingleInstanceLockPath(id).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        return fd;
    }

    std::string folder;
};

} // namespace

TEST_F(SingleInstanceLockTest, LockLivesUnderTheRuntimeFolder)
{
    EXPECT_EQ(SingleInstanceLockPath("app.id"), folder + "/app.id-" + std::to_string(::getuid()) + ".lock");
}

TEST_F(SingleInstanceLockTest, FirstClaimHoldsTheLockForTheWholeProcess)
{
    EXPECT_TRUE(ClaimSingleInstance("test.first"));
    EXPECT_TRUE(ClaimSingleInstance("test.first"));

    // Opened without O_CREAT, so this also fails if the claim left no file.
    int fd = ::open(SingleInstanceLockPath("test.first").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "another process could take the lock";
    ::close(fd);
}

TEST_F(SingleInstanceLockTest, ClaimFailsWhileAnotherHoldsTheLockAndSucceedsOnceItIsGone)
{
    int other = HoldAsAnotherProcess("test.second");
    EXPECT_FALSE(ClaimSingleInstance("test.second"));
    ::close(other);
    // The earlier refusal must leave nothing behind that blocks this retry.
    EXPECT_TRUE(ClaimSingleInstance("test.second"));
}
