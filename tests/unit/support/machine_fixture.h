// What the unit tests share: a powered-on machine in a fresh temporary directory, and a host
// that delivers input at given machine times and records the DAC at every idle point.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk/folder_disk.h"
#include "pc/machine.h"

namespace testing_support {

class TestHost : public pc::Host {
 public:
  // fn runs at the first idle point at or after machine time ms.
  void At(uint64_t ms, std::function<void()> fn) { events_.emplace(ms * 1000, std::move(fn)); }

  void Idle(uint64_t until) override {
    ++idlePoints;
    if (!events_.empty() && events_.begin()->first <= until) {
      auto it = events_.begin();
      pc::AdvanceClock(it->first);
      auto fn = std::move(it->second);
      events_.erase(it);
      fn();
      return;
    }
    pc::AdvanceClock(until);
  }

  void ConsoleOutput(std::string_view bytes) override { console.append(bytes); }

  std::string console;
  uint64_t idlePoints = 0;

 private:
  std::multimap<uint64_t, std::function<void()>> events_;
};

// Each test runs in its own empty directory, the current directory of a freshly powered machine.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A file in the test's directory.
  static void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);
  static void WriteFile(const std::string& name, std::string_view text);
  static std::vector<uint8_t> ReadFile(const std::string& name);

  // Runs fn and returns the exit code it ended with, or -1 when it returned.
  static int EndCode(const std::function<void()>& fn);

  TestHost host;

 private:
  std::filesystem::path oldDir_, dir_;
};

}  // namespace testing_support
