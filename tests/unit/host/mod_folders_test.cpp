// A mod goes on top of the data folders: its high scores in a folder of their own under the
// folder written, named by the mod's name and digest, the mod next, and below it the data
// without the player's own table. A mod is found by its folder or by its name in mods/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/shared/mods.h"

namespace {

namespace fs = std::filesystem;

class ModFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "trompelino-mod-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = fs::canonical(pattern);
    Write("pack/fases.txt", "01\r\n");
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string At(const std::string& name) const { return (dir / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  std::string Scores(const std::string& written, const std::string& mod) const {
    return At(written + "/scores/" + host::NameOfMod(At(mod)).Key());
  }
  // The folders of --mod value over folders, or "" with the problem.
  std::vector<std::string> Use(const std::string& value, std::vector<std::string> folders,
                               std::string& problem, std::string* mod = nullptr) const {
    host::DataFolders data{std::move(folders), ""};
    std::string found;
    problem.clear();
    if (!host::UseMod(value, data, found, problem)) return {};
    if (mod != nullptr) *mod = found;
    return data.folders;
  }

  fs::path dir;
};

TEST_F(ModFolders, TheModGoesOverTheDataAndItsScoresApart) {
  const struct {
    const char* label;
    std::vector<std::string> folders, expected;
  } cases[] = {
      {"the data alone (--data, the build tree)",
       {At("data")},
       {Scores("data", "pack"), At("pack"), At("data")}},
      {"the player's folder over the installed data",
       {At("player"), At("installed")},
       {Scores("player", "pack"), At("pack"), At("installed")}},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_EQ(Use(At("pack/"), c.folders, problem), c.expected) << c.label << ": " << problem;
    EXPECT_TRUE(fs::is_directory(c.expected.front())) << c.label;
  }
}

TEST_F(ModFolders, AModIsItsNameAndTheDigestOfTheFilesTheGameReads) {
  const host::ModName pack = host::NameOfMod(At("pack"));
  EXPECT_EQ(pack.name, "pack");
  EXPECT_EQ(pack.digest.size(), 12u);
  Write("other/pack/fases.txt", "02\r\n");
  Write("same/pack/FASES.TXT", "01\r\n");
  Write("same/pack/notes.txt", "files the game never reads do not count");
  Write("same/pack/records.dat", "nor does its table");
  EXPECT_NE(host::NameOfMod(At("other/pack")).digest, pack.digest);
  EXPECT_EQ(host::NameOfMod(At("same/pack")).digest, pack.digest);
  std::string problem;
  EXPECT_NE(Use(At("other/pack"), {At("data")}, problem).front(),
            Use(At("pack"), {At("data")}, problem).front())
      << "two mods of one name share a table";
}

TEST_F(ModFolders, ANameIsLookedUpInTheModsFolderAndAMisspeltOneNamed) {
  Write("player/mods/Estrellas/Rojo.spr", "x");
  Write("player/mods/old/records.dat", "a table an earlier version kept: no mod");
  const std::vector<std::string> data = {At("player"), At("installed")};
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  std::string problem, mod;
  EXPECT_EQ(Use("estrellas", data, problem, &mod).at(1), At("player/mods/Estrellas")) << problem;
  EXPECT_EQ(mod, At("player/mods/Estrellas"));
  // A folder of the name where the program runs is the mod, as it always was.
  EXPECT_EQ(Use("pack", data, problem).at(1), At("pack")) << problem;
  EXPECT_TRUE(Use("estrela", data, problem).empty());
  EXPECT_NE(
      problem.find("no mod estrela: no folder of that name here, and no mod of that name in " +
                   At("player/mods") + "; did you mean Estrellas? (trompelino --mods"),
      std::string::npos)
      << problem;
  EXPECT_TRUE(Use("old", data, problem).empty());
  // ".." is named by what it is, never as a way out of scores/.
  fs::current_path(dir / "pack");
  const std::vector<std::string> up = Use("..", {}, problem);
  ASSERT_EQ(up.size(), 3u) << problem;
  EXPECT_EQ(up.front(), Scores("pack", ".")) << problem;
  fs::current_path(old);
  EXPECT_TRUE(Use(At("missing"), data, problem).empty());
  EXPECT_NE(problem.find("missing"), std::string::npos) << problem;
}

TEST_F(ModFolders, ATableAnEarlierVersionKeptByNameIsTakenOnce) {
  Write("player/mods/pack/records.dat", "the old table");
  std::string problem;
  const std::string scores = Use(At("pack"), {At("player"), At("installed")}, problem).front();
  std::ifstream table(fs::path(scores) / "records.dat");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(table), {}), "the old table");
  EXPECT_FALSE(fs::exists(At("player/mods/pack"))) << "the emptied folder is left";
  // A mod in mods/ keeps its own files, a table among them.
  Write("player/mods/mine/fases.txt", "01\r\n");
  Write("player/mods/mine/records.dat", "its own");
  Use(At("player/mods/mine"), {At("player"), At("installed")}, problem);
  EXPECT_TRUE(fs::exists(At("player/mods/mine/records.dat")));
}

TEST_F(ModFolders, TheTableIsNeverWrittenThroughALink) {
  fs::create_directories(At("elsewhere"));
  fs::create_directories(At("data"));
  fs::create_directory_symlink(At("elsewhere"), At("data/scores"));
  std::string problem;
  EXPECT_TRUE(Use(At("pack"), {At("data")}, problem).empty());
  EXPECT_NE(problem.find("is a symbolic link"), std::string::npos) << problem;
  EXPECT_TRUE(fs::is_empty(At("elsewhere")));
}

}  // namespace
