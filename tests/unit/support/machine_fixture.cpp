/*
 * Gives each test a newly booted machine in an empty temporary directory, and undoes both
 * afterwards. The file helpers take names relative to the current directory, so they reach the
 * test's files between SetUp and TearDown.
 */
#include "machine_fixture.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace testing_support {

void MachineTest::SetUp() {
  oldDir_ = std::filesystem::current_path();
  std::string pattern =
      (std::filesystem::temp_directory_path() / "trompelino-test-XXXXXX").string();
  // The old directory is saved before this, since TearDown runs even when SetUp fails here.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
  std::filesystem::current_path(dir_);
  pc::Boot();
  host::SetCurrentDirectory({"."});
  pc::AttachHost(&host);
}

void MachineTest::TearDown() {
  // The host is a member of the fixture, so the machine must let go of it before the test object
  // dies.
  pc::AttachHost(nullptr);
  pc::Boot();
  // Leaves the directory before removing it.
  std::filesystem::current_path(oldDir_);
  std::filesystem::remove_all(dir_);
}

void MachineTest::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void MachineTest::WriteFile(const std::string& name, std::string_view text) {
  std::ofstream out(name, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::vector<uint8_t> MachineTest::ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int MachineTest::EndCode(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const pc::ProgramEnd& end) {
    return end.code;
  }
  return -1;
}

}  // namespace testing_support
