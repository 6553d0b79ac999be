// A mod goes on top of the data folders: its high scores in a folder of their own under the
// folder written, the mod next, and below it the data without the player's own table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/shared/data_folders.h"

namespace {

namespace fs = std::filesystem;

class ModFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "trompelino-mod-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = fs::canonical(pattern);
    fs::create_directories(dir / "pack");
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string At(const std::string& name) const { return (dir / name).string(); }

  fs::path dir;
};

TEST_F(ModFolders, TheModGoesOverTheDataAndItsScoresApart) {
  const struct {
    const char* label;
    std::vector<std::string> folders, expected;
  } cases[] = {
      {"the data alone (--data, the build tree)",
       {At("data")},
       {At("data/mods/pack"), At("pack"), At("data")}},
      {"the player's folder over the installed data",
       {At("player"), At("installed")},
       {At("player/mods/pack"), At("pack"), At("installed")}},
  };
  for (const auto& c : cases) {
    host::DataFolders data{c.folders, c.folders.front()};
    std::string problem;
    ASSERT_TRUE(host::AddMod(At("pack/"), data, problem)) << c.label << ": " << problem;
    EXPECT_EQ(data.folders, c.expected) << c.label;
    EXPECT_TRUE(fs::is_directory(c.expected.front())) << c.label;
    // Screenshots still go where they went.
    EXPECT_EQ(data.screenshots, c.folders.front()) << c.label;
  }
}

TEST_F(ModFolders, OverTheCurrentDirectoryAndRefusals) {
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  host::DataFolders data;
  std::string problem;
  EXPECT_TRUE(host::AddMod("pack", data, problem)) << problem;
  EXPECT_EQ(data.folders, (std::vector<std::string>{At("mods/pack"), At("pack"), dir.string()}));
  // ".." is named by what it is, never as a way out of mods/.
  fs::current_path(dir / "pack");
  host::DataFolders up;
  EXPECT_TRUE(host::AddMod("..", up, problem)) << problem;
  EXPECT_EQ(up.folders.front(), (dir / "pack/mods" / dir.filename()).string());
  fs::current_path(old);
  host::DataFolders none;
  EXPECT_FALSE(host::AddMod(At("missing"), none, problem));
  EXPECT_NE(problem.find("missing"), std::string::npos) << problem;
}

}  // namespace
