/*
 * Gives each test a temporary folder that is made in SetUp and deleted in TearDown, with helpers
 * that work on paths inside it. The standard data sits in a separate folder shared by the whole
 * program, so tests should change only a StandardCopy of it.
 */
#include "tool_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "datafiles.h"

namespace tool_testing {
namespace {

fs::path TemporaryFolder() {
  // mkdtemp replaces the six X's in place, so pattern then holds the real path.
  std::string pattern = (fs::temp_directory_path() / "trompelino-tool-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

}  // namespace

void ToolTest::SetUp() {
  dir_ = TemporaryFolder();
}

void ToolTest::TearDown() {
  fs::remove_all(dir_);
}

fs::path ToolTest::Dir(const std::string& name) const {
  const fs::path dir = dir_ / name;
  fs::create_directories(dir);
  return dir;
}

fs::path ToolTest::StandardCopy(const std::string& name) const {
  const fs::path dir = Dir(name);
  fs::copy(StandardData(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return dir;
}

const fs::path& ToolTest::StandardData() {
  // Removed as the test program ends, when the folder is destroyed.
  struct Folder {
    fs::path dir = TemporaryFolder();
    Folder() { assets::WriteDataFiles(dir, assets::MakeDataFiles()); }
    ~Folder() {
      // The error code overload keeps a failed removal from throwing out of the destructor.
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  };
  // Built on the first call, so a run that never asks for the data does not make it.
  static const Folder folder;
  return folder.dir;
}

std::vector<uint8_t> ToolTest::Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ToolTest::Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void ToolTest::Write(const fs::path& path, std::string_view text) {
  Write(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace tool_testing
