// The file cache: names without regard to case, contents kept while the system reports the file
// unchanged, and answers kept until the next idle point or write.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "machine_fixture.h"
#include "platform/pc/file_cache.h"

namespace {

using testing_support::MachineTest;

class FileCacheTest : public MachineTest {
 protected:
  // The bytes a fresh lookup of name gives, or "-" when it finds nothing.
  std::string Read(std::string_view name) {
    pc::FileCache::Found found;
    if (!cache.Find(name, found)) return "-";
    const auto contents = cache.Contents(found);
    return contents ? std::string(contents->bytes.begin(), contents->bytes.end()) : "?";
  }

  pc::FileCache cache;
};

// Changes this long ago show in the file's times on every file system: what is read now is
// settled.
void Settle() {
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

void SetModified(const char* name, time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ::utimensat(AT_FDCWD, name, times, 0);
}

TEST_F(FileCacheTest, FindsRegularFilesByNameWithoutRegardToCase) {
  WriteFile("Trompe.pal", "abc");
  WriteFile("b.DAT", "lower");
  WriteFile("B.dat", "upper");
  std::filesystem::create_directory("dir.dat");
  pc::FileCache::Found found;
  ASSERT_TRUE(cache.Find("TROMPE.pal", found));
  EXPECT_EQ(found.name, "Trompe.pal");
  ASSERT_TRUE(cache.Find("b.dat", found));
  EXPECT_EQ(found.name, "B.dat") << "the first real name in name order";
  EXPECT_FALSE(cache.Find("dir.dat", found));
  EXPECT_FALSE(cache.Find("missing.pal", found));
}

TEST_F(FileCacheTest, AnswerIsKeptUntilAnIdlePointOrAWrite) {
  WriteFile("a.dat", "abc");
  Settle();
  EXPECT_EQ(Read("a.dat"), "abc");

  // Until the next idle point the same name gets the same answer, without asking the system.
  std::filesystem::remove("a.dat");
  EXPECT_EQ(Read("a.dat"), "abc");
  cache.Expire();
  EXPECT_EQ(Read("a.dat"), "-");

  WriteFile("a.dat", "longer");
  EXPECT_EQ(Read("a.dat"), "longer") << "a name not found is asked about at every lookup";
  WriteFile("a.dat", "new");
  cache.Forget("a.dat");
  EXPECT_EQ(Read("a.dat"), "new") << "the program's own write";
}

TEST_F(FileCacheTest, ContentsAreReadAgainWhenTheFileMayHaveChanged) {
  WriteFile("a.dat", "abc");
  SetModified("a.dat", 1000000000);
  Settle();
  pc::FileCache::Found found;
  ASSERT_TRUE(cache.Find("a.dat", found));
  const auto settled = cache.Contents(found);
  EXPECT_TRUE(settled->settled);
  EXPECT_EQ(cache.Contents(found), settled) << "kept while the file is the same";

  // Same size and modification time: the change time still tells.
  WriteFile("a.dat", "xyz");
  SetModified("a.dat", 1000000000);
  cache.Expire();
  EXPECT_EQ(Read("a.dat"), "xyz");

  // Changed a moment ago: a later change could keep the same times, so it is read again after
  // every idle point; until the next one the program can see no change.
  WriteFile("b.dat", "new");
  ASSERT_TRUE(cache.Find("b.dat", found));
  const auto fresh = cache.Contents(found);
  EXPECT_FALSE(fresh->settled);
  EXPECT_EQ(cache.Contents(found), fresh);
  pc::FileCache::Found again;
  ASSERT_TRUE(cache.Find("b.dat", again));
  EXPECT_EQ(cache.Contents(again), fresh) << "another open before the next idle point";
  WriteFile("b.dat", "old");
  EXPECT_EQ(Read("b.dat"), "new");
  cache.Expire();
  EXPECT_NE(cache.Contents(found), fresh) << "an answer kept from before the idle point";
  EXPECT_EQ(Read("b.dat"), "old");
}

TEST_F(FileCacheTest, WhetherAFileMayBeWrittenFollowsItsState) {
  WriteFile("records.dat", "x");
  pc::FileCache::Found found;
  ASSERT_TRUE(cache.Find("records.dat", found));
  EXPECT_TRUE(pc::FileCache::Writable(found, *cache.Contents(found)));
  ::chmod("records.dat", 0444);
  cache.Expire();
  ASSERT_TRUE(cache.Find("records.dat", found));
  EXPECT_FALSE(pc::FileCache::Writable(found, *cache.Contents(found)));
}

}  // namespace
