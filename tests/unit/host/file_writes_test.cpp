// Every file the programs write: whole or not at all, never through a symbolic link, and the
// folder written locked against a second program while a handle is open for writing.
#include "host/disk/file_writes.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "host/disk/pending_file.h"
#include "machine_fixture.h"
#include "pc/pc.h"

namespace {

namespace fs = std::filesystem;
using testing_support::MachineTest;

class FileWritesTest : public MachineTest {
 protected:
  static std::string Text(const std::string& name) {
    const std::vector<uint8_t> bytes = ReadFile(name);
    return {bytes.begin(), bytes.end()};
  }
};

// Nothing but the named entries in the test's folder: no temporary is left behind.
std::vector<std::string> Entries() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FileWritesTest, NoWriteGoesThroughALink) {
  struct Case {
    const char* what;
    std::function<int()> write;
    int refused;
  };
  const Case cases[] = {
      {"replace", [] { return host::ReplaceFile("out", "new"); }, ELOOP},
      {"create", [] { return host::CreateFile("out", "new"); }, EEXIST},
      {"publish", [] { return host::PublishFile("out") < 0 ? errno : 0; }, ELOOP},
  };
  for (const Case& c : cases) {
    for (const char* target : {"bait", "nowhere"}) {
      SCOPED_TRACE(std::string(c.what) + " over a link to " + target);
      fs::remove("out");
      fs::remove("bait");
      WriteFile("bait", "bait");
      fs::create_symlink(target, "out");
      EXPECT_EQ(c.write(), c.refused);
      EXPECT_EQ(Text("bait"), "bait");
      EXPECT_TRUE(fs::is_symlink("out"));
      EXPECT_EQ(Entries(), (std::vector<std::string>{"bait", "out"}));
    }
  }
}

TEST_F(FileWritesTest, ReplacesWholeAndCreatesOnlyNewFiles) {
  WriteFile("table", "old");
  EXPECT_EQ(host::ReplaceFile("table", "new"), 0);
  EXPECT_EQ(Text("table"), "new");
  EXPECT_EQ(host::CreateFile("table", "other"), EEXIST);
  EXPECT_EQ(Text("table"), "new");
  EXPECT_EQ(host::CreateFile("shot", "picture"), 0);
  EXPECT_EQ(Text("shot"), "picture");
  const int fd = host::PublishFile("session");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::write(fd, "so far", 6), 6);
  EXPECT_EQ(Text("session"), "so far");
  ::close(fd);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"session", "shot", "table"}));
}

// Whether another process can take the lock on the folder now.
bool OtherProgramCanLock() {
  const pid_t child = ::fork();
  if (child == 0) {
    host::FolderLock lock;
    ::_exit(lock.TryTake(".") ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FileWritesTest, AHandleOpenForWritingHoldsTheFolder) {
  WriteFile("records.dat", "table");
  host::SetCurrentDirectory({"."});
  int reading = -1, writing = -1;
  ASSERT_EQ(pc::FileOpen("records.dat", false, reading), 0);
  EXPECT_TRUE(OtherProgramCanLock());
  ASSERT_EQ(pc::FileOpen("RECORDS.DAT", true, writing), 0);
  EXPECT_FALSE(OtherProgramCanLock());
  EXPECT_EQ(pc::FileClose(writing), 0);
  EXPECT_TRUE(OtherProgramCanLock());
  EXPECT_EQ(pc::FileClose(reading), 0);
  // An open for writing that finds nothing holds nothing.
  EXPECT_EQ(pc::FileOpen("missing.dat", true, writing), 2);
  EXPECT_TRUE(OtherProgramCanLock());
}

}  // namespace
