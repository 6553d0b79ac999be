/*
 * Gathers a run's frame count and scores through the frame tally, then hashes the final display
 * and records.dat into one digest. The callback receives no object, so it finds the tally through
 * a pointer the constructor sets.
 */
#include "platform/host/session_outcome.h"

#include <vector>

#include "platform/pc/pc.h"
#include "platform/trace.h"

namespace host {
namespace {

OutcomeTally* tallying = nullptr;

}  // namespace

OutcomeTally::OutcomeTally() {
  tallying = this;
  SetFrameTally(Frame);
}

OutcomeTally::~OutcomeTally() {
  SetFrameTally(nullptr);
  tallying = nullptr;
}

void OutcomeTally::Frame(uint32_t frame, int32_t score) {
  SessionOutcome& o = tallying->outcome_;
  ++o.frames;
  // Frame 1 opens a new entry and later frames overwrite it, so frames 1, 2, 1 with scores 0, 50,
  // 10 leave 50, 10.
  if (frame == 1 || o.scores.empty()) o.scores.push_back(score);
  o.scores.back() = score;
}

SessionOutcome OutcomeTally::Outcome(bool recordsOpened) {
  if (done_) return outcome_;
  done_ = true;
  Sha256 digest;
  const pc::DisplayView d = pc::Display();
  const uint8_t state[] = {d.mode, d.cursorRow, d.cursorColumn, d.pointerShown};
  digest.Add("state\n", 6);
  digest.Add(state, sizeof state);
  digest.Add(d.vram, pc::kVideoBytes);
  digest.Add(d.dac, pc::kDacBytes);
  digest.Add(d.text, sizeof(pc::TextRow) * pc::kTextRows);
  int handle = -1;
  // The labels keep unopened, missing and empty records apart in the digest.
  if (!recordsOpened) {
    digest.Add("records not opened\n", 19);
  } else if (pc::FileOpen("records.dat", false, handle) == 0) {
    uint32_t size = 0, got = 0;
    pc::FileSize(handle, size);
    std::vector<uint8_t> bytes(size);
    pc::FileRead(handle, bytes.data(), size, got);
    pc::FileClose(handle);
    digest.Add("records\n", 8);
    digest.Add(bytes.data(), got);
  } else {
    digest.Add("no records\n", 11);
  }
  outcome_.digest = digest.Digest();
  return outcome_;
}

}  // namespace host
