// The file cache: names without regard to case, contents kept while the system reports the file
// unchanged, and answers kept until the next idle point or write.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "host/disk/file_cache.h"
#include "machine_fixture.h"
#include "pc/pc.h"

namespace {

using testing_support::MachineTest;

// The bytes a fresh lookup of name gives, or "-" when it finds nothing.
std::string ReadIn(host::FileCache& cache, std::string_view name) {
  host::FileCache::Found found;
  if (!cache.Find(name, found)) return "-";
  const auto contents = cache.Contents(found);
  return contents ? std::string(contents->bytes.begin(), contents->bytes.end()) : "?";
}

class FileCacheTest : public MachineTest {
 protected:
  std::string Read(std::string_view name) { return ReadIn(cache, name); }

  host::FileCache cache;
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
  host::FileCache::Found found;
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
  host::FileCache::Found found;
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
  host::FileCache::Found again;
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
  host::FileCache::Found found;
  ASSERT_TRUE(cache.Find("records.dat", found));
  EXPECT_TRUE(host::FileCache::Writable(found, *cache.Contents(found)));
  ::chmod("records.dat", 0444);
  cache.Expire();
  ASSERT_TRUE(cache.Find("records.dat", found));
  EXPECT_FALSE(host::FileCache::Writable(found, *cache.Contents(found)));
}

// Watched, an idle point keeps the answers while the folders report no change, and a folder's
// path taken over from above is no change of theirs. Unwatched, as where the system offers no
// watch, every answer is asked about again and the folder found anew.
TEST_F(FileCacheTest, AnIdlePointKeepsTheAnswersOnlyWhileTheWatchSeesNoChange) {
  for (const bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "unwatched");
    std::filesystem::create_directories("top/sub");
    WriteFile("top/sub/a.dat", "old");
    Settle();
    host::FileCache folder({"top/sub"}, watched);
    EXPECT_EQ(ReadIn(folder, "a.dat"), "old");
    EXPECT_EQ(folder.Watching(), watched);
    std::filesystem::rename("top", "gone");
    std::filesystem::create_directories("top/sub");
    WriteFile("top/sub/a.dat", "other");
    folder.Idle();
    EXPECT_EQ(ReadIn(folder, "a.dat"), watched ? "old" : "other");
    std::filesystem::remove_all("top");
    std::filesystem::remove_all("gone");
  }
}

// A change through a link from outside the folders shows in no folder's reports.
TEST_F(FileCacheTest, AnAnswerThroughALinkIsAskedAboutAtEveryIdlePoint) {
  std::filesystem::create_directory("data");
  WriteFile("target.dat", "old");
  WriteFile("other.dat", "old");
  std::filesystem::create_symlink("../target.dat", "data/symbolic.dat");
  std::filesystem::create_hard_link("other.dat", "data/hard.dat");
  Settle();
  for (const auto& [name, outside] :
       {std::pair{"symbolic.dat", "target.dat"}, std::pair{"hard.dat", "other.dat"}}) {
    SCOPED_TRACE(name);
    host::FileCache folder({"data"});
    EXPECT_EQ(ReadIn(folder, name), "old");
    WriteFile(outside, "new");
    folder.Idle();
    EXPECT_EQ(ReadIn(folder, name), "new");
  }
}

// Its watch lost, a folder made again is watched again, and what was made in it meanwhile is
// seen, though only the folder's parent reported it.
TEST_F(FileCacheTest, AFolderMadeAgainIsWatchedAgain) {
  const std::pair<const char*, void (*)()> ways[] = {
      {"removed", [] { std::filesystem::remove_all("sub"); }},
      {"moved away", [] { std::filesystem::rename("sub", "gone"); }},
  };
  std::filesystem::create_directory("low");
  WriteFile("low/a.dat", "below");
  for (const auto& [how, away] : ways) {
    SCOPED_TRACE(how);
    std::filesystem::create_directory("sub");
    WriteFile("sub/a.dat", "one");
    host::FileCache folders({"sub", "low"});
    EXPECT_EQ(ReadIn(folders, "a.dat"), "one");
    away();
    folders.Idle();
    EXPECT_EQ(ReadIn(folders, "a.dat"), "below");
    EXPECT_FALSE(folders.Watching());

    std::filesystem::create_directory("sub");
    WriteFile("sub/a.dat", "two");
    Settle();
    folders.Idle();
    EXPECT_EQ(ReadIn(folders, "a.dat"), "two");
    EXPECT_TRUE(folders.Watching());
    WriteFile("sub/a.dat", "three");
    folders.Idle();
    EXPECT_EQ(ReadIn(folders, "a.dat"), "three");
    std::filesystem::remove_all("sub");
    std::filesystem::remove_all("gone");
  }
}

// Reports dropped for a full queue may hide that the folder's watch was lost: it starts afresh.
TEST_F(FileCacheTest, AFullQueueOfReportsStartsTheWatchAfresh) {
  std::filesystem::create_directory("sub");
  WriteFile("sub/x", "");
  WriteFile("sub/y", "");
  host::FileCache folder({"sub"});
  EXPECT_EQ(ReadIn(folder, "a.dat"), "-");
  long queued = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queued;
  ASSERT_GT(queued, 0);
  // Alternate names, so that no report repeats the last one and is merged with it.
  for (long i = 0; i <= queued; ++i) SetModified(i % 2 ? "sub/x" : "sub/y", 1000000000 + i);
  std::filesystem::remove_all("sub");
  std::filesystem::create_directory("sub");
  WriteFile("sub/a.dat", "one");
  Settle();
  folder.Idle();
  EXPECT_EQ(ReadIn(folder, "a.dat"), "one");
  WriteFile("sub/a.dat", "two");
  folder.Idle();
  EXPECT_EQ(ReadIn(folder, "a.dat"), "two");
}

int Watches() {
  int watches = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code gone;
    watches += std::filesystem::read_symlink(fd.path(), gone).string() == "anon_inode:inotify";
  }
  return watches;
}

// Made afresh again and again, the machine holds one watch; a moved cache has one owner; caches
// gone leave one descriptor behind for the next, and no more.
TEST_F(FileCacheTest, WatchesAreNeitherLeftBehindNorShared) {
  WriteFile("a.dat", "x");
  Settle();
  const auto open = [] {
    int h = -1;
    ASSERT_EQ(pc::FileOpen("a.dat", false, h), 0);
    EXPECT_EQ(pc::FileClose(h), 0);
  };
  open();
  const int held = Watches();
  const std::function<void()> remakes[] = {[] {
                                             pc::Boot();
                                             host::SetCurrentDirectory({"."});
                                           },
                                           [] { host::SetCurrentDirectory({"."}); },
                                           pc::CloseAllFiles};
  for (const auto& remake : remakes) {
    remake();
    open();
    EXPECT_EQ(Watches(), held);
  }

  host::FileCache first({"."});
  EXPECT_EQ(ReadIn(first, "a.dat"), "x");
  host::FileCache second(std::move(first));
  first = host::FileCache({"."});
  EXPECT_EQ(ReadIn(first, "a.dat"), "x");
  EXPECT_EQ(Watches(), held + 2);
  WriteFile("a.dat", "y");
  second.Idle();
  EXPECT_EQ(ReadIn(second, "a.dat"), "y");
  first = host::FileCache{};
  second = host::FileCache{};
  EXPECT_EQ(Watches(), held + 1);
}

}  // namespace
