/*
 * Checks named mutexes as a way to detect another running instance, then a few process-wide
 * settings. The mutex tests use child processes and lock files: a name counts as taken only while
 * a live process holds it, and only through a lock file in the user's own folder. Pipes make the
 * parent wait until the child really holds its lock.
 */
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/file.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <win32/w32_process.h>

TEST(Win32NamedMutex, SecondHolderSeesTheFirst)
{
  // The process id in the name keeps test runs going on at the same time from meeting on one
  // mutex.
  std::string name = "Global\\mvu-test-" + std::to_string(getpid());
  EXPECT_EQ(OpenMutexA(MUTEX_MODIFY_STATE, TRUE, name.c_str()), nullptr);
  HANDLE first = CreateMutexA(nullptr, FALSE, name.c_str());
  ASSERT_NE(first, nullptr);
  // A first creation has to reset the last error to success, as this value is all that tells a new
  // mutex from an existing one; both calls return a handle.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE opened = OpenMutexA(MUTEX_MODIFY_STATE, TRUE, name.c_str());
  EXPECT_NE(opened, nullptr);
  HANDLE second = CreateMutexA(nullptr, FALSE, name.c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(second);
  CloseHandle(opened);
  CloseHandle(first);
  EXPECT_EQ(OpenMutexA(MUTEX_MODIFY_STATE, TRUE, name.c_str()), nullptr); // released with the last holder
}

TEST(Win32NamedMutex, LockDiesWithAKilledHolderAndNoEnvironmentMovesIt)
{
  std::string name = "Global\\mvu-kill-" + std::to_string(getpid());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    CreateMutexA(nullptr, FALSE, name.c_str());
    char one = 1;
    (void)!write(ready[1], &one, 1);
    // The child must never leave this block, or it would go on running the tests as a second copy
    // of the parent.
    for (;;)
      pause();
  }
  char got = 0;
  // The byte arrives only after the child has called CreateMutexA, so the open below cannot run
  // too early.
  ASSERT_EQ(read(ready[0], &got, 1), 1);
  // Another runtime folder in the environment must not hide the holder.
  setenv("XDG_RUNTIME_DIR", std::filesystem::current_path().c_str(), 1);
  HANDLE seen = OpenMutexA(MUTEX_MODIFY_STATE, TRUE, name.c_str());
  EXPECT_NE(seen, nullptr);
  CloseHandle(seen);
  kill(child, SIGKILL);
  // The kernel drops the locks of a process as it ends. Waiting for the child makes sure that has
  // happened before the name is tried again.
  waitpid(child, nullptr, 0);
  EXPECT_EQ(OpenMutexA(MUTEX_MODIFY_STATE, TRUE, name.c_str()), nullptr);
  close(ready[0]);
  close(ready[1]);
}

namespace
{
// Holds path with flock in a child process until the returned child is killed.
pid_t hold_in_child(const std::string &path)
{
  // The child writes to this pipe only after flock has returned, so the caller gets the pid when
  // the file is already locked. Without a pipe the result is -1.
  int ready[2];
  if (pipe(ready) != 0)
    return -1;
  pid_t child = fork();
  if (child == 0)
  {
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0666);
    flock(fd, LOCK_EX);
    char one = 1;
    (void)!write(ready[1], &one, 1);
    for (;;)
      pause();
  }
  char got = 0;
  (void)!read(ready[0], &got, 1);
  close(ready[0]);
  close(ready[1]);
  return child;
}

void end_child(pid_t child)
{
  // SIGKILL leaves the child no chance to clean up, so the lock goes away only through the kernel;
  // the wait also reaps the process.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

std::string own_lock_folder()
{
  // For user 1000 this is /run/user/1000 if that folder exists, otherwise the home folder from the
  // password database. No environment variable is read, so the answer stays the same after a test
  // has changed XDG_RUNTIME_DIR.
  std::string runtime = "/run/user/" + std::to_string(getuid());
  return std::filesystem::is_directory(runtime) ? runtime : getpwuid(getuid())->pw_dir;
}
} // namespace

// Anyone may make a file in the shared temporary folder, under any name: one there holds nothing.
TEST(Win32NamedMutex, AFileHeldInTheSharedTemporaryFolderIsNoInstance)
{
  const std::string tag = "mvu-tmp-" + std::to_string(getpid());
  // With user 1000 and process 42 the path is /tmp/mvu-1000-Global_mvu-tmp-42.lock; the backslash
  // of the mutex name becomes an underscore.
  const std::string path = "/tmp/mvu-" + std::to_string(getuid()) + "-Global_" + tag + ".lock";
  pid_t child = hold_in_child(path);
  ASSERT_GT(child, 0);
  const std::string name = "Global\\" + tag;
  EXPECT_EQ(OpenMutexA(MUTEX_MODIFY_STATE, TRUE, name.c_str()), nullptr);
  HANDLE mine = CreateMutexA(nullptr, FALSE, name.c_str());
  EXPECT_NE(mine, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(mine);
  end_child(child);
  unlink(path.c_str());
}

TEST(Win32NamedMutex, ALockFileOfAnotherUserIsNotTrusted)
{
  if (getuid() != 0)
    GTEST_SKIP() << "only root can give a file to another user";
  const std::string tag = "mvu-owner-" + std::to_string(getpid());
  const std::string path = own_lock_folder() + "/.mvu-Global_" + tag + ".lock";
  pid_t child = hold_in_child(path);
  ASSERT_GT(child, 0);
  // The file is now both locked and owned by someone else. Creation has to fail with access
  // denied, and not report ERROR_ALREADY_EXISTS as it would for a second instance.
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  const std::string name = "Global\\" + tag;
  EXPECT_EQ(OpenMutexA(MUTEX_MODIFY_STATE, TRUE, name.c_str()), nullptr); // not taken for another instance
  EXPECT_EQ(CreateMutexA(nullptr, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  end_child(child);
  unlink(path.c_str());
}

TEST(Win32Process, SystemInfoCountsTheProcessors)
{
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_EQ(long(info.dwNumberOfProcessors), sysconf(_SC_NPROCESSORS_ONLN));
}

TEST(Win32Process, PriorityClassIsKept)
{
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), NORMAL_PRIORITY_CLASS);
  EXPECT_TRUE(SetPriorityClass(GetCurrentProcess(), IDLE_PRIORITY_CLASS));
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), IDLE_PRIORITY_CLASS);
  // The class belongs to the whole process, so it is put back before the unknown value is tried.
  EXPECT_TRUE(SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS));
  EXPECT_FALSE(SetPriorityClass(GetCurrentProcess(), 0x1234));
}

TEST(Win32Process, AccessibilityKeysReadBackWhatWasSet)
{
  STICKYKEYS sticky{sizeof(STICKYKEYS), 0x1234};
  EXPECT_TRUE(SystemParametersInfoA(SPI_SETSTICKYKEYS, sizeof(sticky), &sticky, 0));
  STICKYKEYS read{sizeof(STICKYKEYS), 0};
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETSTICKYKEYS, sizeof(read), &read, 0));
  EXPECT_EQ(read.dwFlags, 0x1234u);
  FILTERKEYS filter{sizeof(FILTERKEYS), 0, 0, 0, 0, 0};
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETFILTERKEYS, sizeof(filter), &filter, 0));
  TOGGLEKEYS toggle{sizeof(TOGGLEKEYS), 0};
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETTOGGLEKEYS, sizeof(toggle), &toggle, 0));
  // The first field holds the size of the structure; 3 does not match it, so the call must refuse.
  TOGGLEKEYS wrong{3, 0};
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETTOGGLEKEYS, sizeof(wrong), &wrong, 0));
}
