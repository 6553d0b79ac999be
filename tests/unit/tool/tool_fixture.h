// What the tool's tests share: a fresh folder for each test, and the game's standard data
// files, made once by the assets program's own code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tool_testing {

namespace fs = std::filesystem;

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A folder inside the test's own, made when missing.
  fs::path Dir(const std::string& name) const;
  // A folder holding a copy of every standard data file.
  fs::path StandardCopy(const std::string& name) const;
  // The standard data, made once for the whole test program.
  static const fs::path& StandardData();

  static std::vector<uint8_t> Read(const fs::path& path);
  static void Write(const fs::path& path, const std::vector<uint8_t>& bytes);
  static void Write(const fs::path& path, std::string_view text);

 private:
  fs::path dir_;
};

}  // namespace tool_testing
