/*
 * Tallies a run's frames and scores through a plain function pointer, then hashes the machine's
 * final state. Frame has no object of its own to work on, so it reaches the tally through one
 * file-wide pointer that the constructor sets. Outcome and SoFar both start from what has been
 * tallied; SoFar works on a copy.
 */
#include "host/session/session_outcome.h"

#include <vector>

#include "pc/pc.h"
#include "runtime/trace.h"

namespace host {
namespace {

OutcomeTally* tallying = nullptr;

}  // namespace

OutcomeTally::OutcomeTally() {
  tallying = this;
  SetFrameTally(Frame);
}

OutcomeTally::~OutcomeTally() {
  // The callback goes first, because Frame dereferences tallying without a check.
  SetFrameTally(nullptr);
  tallying = nullptr;
}

void OutcomeTally::Frame(uint32_t frame, int32_t score) {
  SessionOutcome& o = tallying->outcome_;
  ++o.frames;
  // Frame 1 opens an entry for a new game; a tally begun mid-game gets one too, so back() has
  // something to write. Frames 1, 2, 1 with scores 0, 50, 0 leave 50 and 0.
  if (frame == 1 || o.scores.empty()) o.scores.push_back(score);
  o.scores.back() = score;
}

SessionOutcome OutcomeTally::Outcome(bool recordsOpened) {
  if (done_) return outcome_;
  // Later calls return the stored outcome and ignore their argument.
  done_ = true;
  outcome_ = SoFar(recordsOpened);
  return outcome_;
}

SessionOutcome OutcomeTally::SoFar(bool recordsOpened) const {
  SessionOutcome so = outcome_;
  Sha256 digest;
  const pc::DisplayView d = pc::Display();
  const uint8_t state[] = {d.mode, d.cursorRow, d.cursorColumn, d.pointerShown};
  digest.Add("state\n", 6);
  digest.Add(state, sizeof state);
  digest.Add(d.vram, pc::kVideoBytes);
  digest.Add(d.dac, pc::kDacBytes);
  digest.Add(d.text, sizeof(pc::TextRow) * pc::kTextRows);
  int handle = -1;
  if (!recordsOpened) {
    digest.Add("records not opened\n", 19);
  } else if (pc::FileOpen("records.dat", false, handle) == 0 && !pc::OpenedThroughLink(handle)) {
    // A block at a time: a huge table costs no memory. One through a link is no table of the
    // folder, as the session keeps none of it.
    digest.Add("records\n", 8);
    std::vector<uint8_t> block(1 << 16);
    // Zeroing got before each read ends the loop even if a read leaves it untouched.
    for (uint32_t got = 0;; got = 0) {
      pc::FileRead(handle, block.data(), static_cast<uint32_t>(block.size()), got);
      if (got == 0) break;
      digest.Add(block.data(), got);
    }
    pc::FileClose(handle);
  } else {
    // An open that succeeded through a link lands here with its handle still to close.
    if (handle >= 0) pc::FileClose(handle);
    digest.Add("no records\n", 11);
  }
  so.digest = digest.Digest();
  return so;
}

}  // namespace host
