#include "platform/host/session_outcome.h"

#include <charconv>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/trace.h"

namespace host {
namespace {

OutcomeTally* tallying = nullptr;

// The score field of a frame's trace line ("F T X Y XS YS H V B HT L S P").
constexpr int kScoreField = 11;

}  // namespace

OutcomeTally::OutcomeTally() {
  tallying = this;
  SetTraceTally(Line);
}

OutcomeTally::~OutcomeTally() {
  SetTraceTally(nullptr);
  tallying = nullptr;
}

void OutcomeTally::Line(std::string_view line) {
  OutcomeTally& t = *tallying;
  t.digest_.Add(line.data(), line.size());
  t.digest_.Add("\n", 1);
  if (line.empty() || line[0] < '0' || line[0] > '9') return;
  // A frame: the first of a game is frame 1.
  int field = 0;
  size_t start = 0;
  int64_t frame = 0;
  int32_t score = 0;
  while (start <= line.size() && field <= kScoreField) {
    const size_t blank = std::min(line.find(' ', start), line.size());
    const char* from = line.data() + start;
    if (field == 0) std::from_chars(from, line.data() + blank, frame);
    if (field == kScoreField) std::from_chars(from, line.data() + blank, score);
    start = blank + 1;
    ++field;
  }
  ++t.outcome_.frames;
  if (frame == 1 || t.outcome_.scores.empty()) t.outcome_.scores.push_back(score);
  t.outcome_.scores.back() = score;
}

SessionOutcome OutcomeTally::Outcome(bool recordsOpened) {
  if (done_) return outcome_;
  done_ = true;
  const pc::DisplayView d = pc::Display();
  const uint8_t state[] = {d.mode, d.cursorRow, d.cursorColumn, d.pointerShown};
  digest_.Add("state\n", 6);
  digest_.Add(state, sizeof state);
  digest_.Add(d.vram, pc::kVideoBytes);
  digest_.Add(d.dac, pc::kDacBytes);
  digest_.Add(d.text, sizeof(pc::TextRow) * pc::kTextRows);
  int handle = -1;
  if (!recordsOpened) {
    digest_.Add("records not opened\n", 19);
  } else if (pc::FileOpen("records.dat", false, handle) == 0) {
    uint32_t size = 0, got = 0;
    pc::FileSize(handle, size);
    std::vector<uint8_t> bytes(size);
    pc::FileRead(handle, bytes.data(), size, got);
    pc::FileClose(handle);
    digest_.Add("records\n", 8);
    digest_.Add(bytes.data(), got);
  } else {
    digest_.Add("no records\n", 11);
  }
  outcome_.digest = digest_.Digest();
  return outcome_;
}

}  // namespace host
