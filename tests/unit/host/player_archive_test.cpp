// The player's folder as one tar: out and back the same, and a tar from anyone refused whole
// (nothing written) when it holds anything but the player's plain files of sound sizes.
#include "host/shared/player_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test gets a temporary folder of its own: "from" is exported, "to" is imported into, and
// "in" holds what GNU tar packs for archives the exporter would not make.
class PlayerArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "trompelino-archive-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in pattern, so dir can only be taken from it
    // afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = fs::canonical(pattern);
    for (const char* sub : {"from/mods/pack", "from/sessions", "to", "in"}) {
      fs::create_directories(dir / sub);
    }
  }
  void TearDown() override { fs::remove_all(dir); }

  // The parent folder must exist already, as opening the stream does not create it.
  void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A file that is not there reads as an empty string, so a missing file shows up as a failed
  // comparison.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // A tar of the files in "in", by GNU tar with the given options.
  std::string Tar(const std::string& options) {
    // Each call writes the same made.tar, so an archive must be used before the next is made.
    const std::string tar = (dir / "made.tar").string();
    // The options go into the shell command unquoted, so one string can carry several file names
    // and a --transform.
    const std::string command =
        "tar --format=ustar -cf '" + tar + "' -C '" + (dir / "in").string() + "' " + options;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return tar;
  }

  fs::path dir;
};

// 45 bytes is a size the import takes for a table; the refused sizes below are 0, 1 and 20971520.
const std::string kTable(45, 'T');

TEST_F(PlayerArchive, TheFolderGoesOutAndComesBackTheSame) {
  Write(dir / "from/records.dat", kTable);
  Write(dir / "from/mods/pack/records.dat", std::string(45, 'M'));
  Write(dir / "from/sessions/one.rec", "session");
  Write(dir / "from/trompelino-001.png", "png");
  // This file, the hidden leftover and the link are the three the export must pass over without
  // failing.
  Write(dir / "from/fases.txt", "not the player's");
  Write(dir / "from/.records.dat.abc123", "a leftover");
  fs::create_symlink("/etc/passwd", dir / "from/linked.rec");
  std::string problem;
  ASSERT_TRUE(
      host::ExportPlayerFolder((dir / "from").string(), (dir / "out.tar").string(), problem))
      << problem;
  bool damaged = true;
  // The import merges into the folder: a file of the same name is replaced, and one the tar does
  // not hold is kept.
  Write(dir / "to/records.dat", "old");
  Write(dir / "to/keep.png", "stays");
  ASSERT_TRUE(
      host::ImportPlayerFolder((dir / "out.tar").string(), (dir / "to").string(), damaged, problem))
      << problem;
  EXPECT_EQ(Read(dir / "to/records.dat"), kTable);
  EXPECT_EQ(Read(dir / "to/mods/pack/records.dat"), std::string(45, 'M'));
  EXPECT_EQ(Read(dir / "to/sessions/one.rec"), "session");
  EXPECT_EQ(Read(dir / "to/trompelino-001.png"), "png");
  EXPECT_EQ(Read(dir / "to/keep.png"), "stays");
  for (const char* left : {"fases.txt", ".records.dat.abc123", "linked.rec"}) {
    // symlink_status looks at the name itself, so even a link whose target is gone would count as
    // brought over.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "to" / left))) << left;
  }
}

TEST_F(PlayerArchive, ATarFromAnyoneIsRefusedWholeWhenItHoldsAnythingElse) {
  // Each row spoils one thing in an otherwise good archive. --absolute-names keeps tar from taking
  // the leading slash off, and 20M is 20 * 1048576 = 20971520 bytes.
  const struct {
    const char* label;
    std::string setUp;  // shell commands in "in"
    std::string files;  // what tar takes
    std::string said;
  } cases[] = {
      {"a link", "ln -s /etc/passwd link.rec", "records.dat link.rec", "link.rec is not a plain"},
      {"a name outside the folder", "", "--transform=s,^,../, records.dat",
       "../records.dat is not one of the player's files"},
      {"an absolute name", "", "--absolute-names --transform=s,^,/tmp/, records.dat",
       "is not one of the player's files"},
      {"a file that is not the player's", "echo x > fases.txt", "records.dat fases.txt",
       "fases.txt is not one of the player's files"},
      {"a table of 1 byte", "printf x > records.dat", "records.dat", "holds 1 bytes"},
      {"an empty table", ": > records.dat", "records.dat", "holds 0 bytes"},
      {"a table of 20 MB", "truncate -s 20M records.dat", "records.dat", "holds 20971520 bytes"},
      {"a hidden file", "echo x > .x.rec", "records.dat .x.rec", "is not one of the player's"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Starting from an empty folder keeps one row's link or odd file out of the next row's tar.
    fs::remove_all(dir / "in");
    fs::create_directories(dir / "in");
    Write(dir / "in/records.dat", kTable);
    if (!c.setUp.empty()) {
      // Runs after the good table is written, so that a row can overwrite it, as "printf x >
      // records.dat" cuts 45 bytes to 1.
      ASSERT_EQ(std::system(("cd '" + (dir / "in").string() + "' && " + c.setUp).c_str()), 0);
    }
    const std::string tar = Tar(c.files);
    Write(dir / "to/records.dat", kTable);
    // Starts as the opposite of what is expected, so the import has to set it itself.
    bool damaged = false;
    std::string problem;
    EXPECT_FALSE(host::ImportPlayerFolder(tar, (dir / "to").string(), damaged, problem));
    EXPECT_TRUE(damaged);
    EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
    EXPECT_EQ(Read(dir / "to/records.dat"), kTable) << "nothing written";
  }
}

TEST_F(PlayerArchive, NothingIsWrittenThroughALinkInTheFolder) {
  Write(dir / "in/records.dat", kTable);
  fs::create_directories(dir / "in/sessions");
  Write(dir / "in/sessions/one.rec", "session");
  const std::string tar = Tar("records.dat sessions/one.rec");
  fs::create_directories(dir / "elsewhere");
  // The tar is good this time and the folder is at fault: sessions is a link to a real folder,
  // which a check that follows links would accept.
  fs::create_directory_symlink(dir / "elsewhere", dir / "to/sessions");
  bool damaged = true;
  std::string problem;
  EXPECT_FALSE(host::ImportPlayerFolder(tar, (dir / "to").string(), damaged, problem));
  // damaged tells a bad tar from a folder that cannot take it, so here it must be cleared although
  // the import fails.
  EXPECT_FALSE(damaged);
  EXPECT_NE(problem.find("is not a folder"), std::string::npos) << problem;
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

}  // namespace
