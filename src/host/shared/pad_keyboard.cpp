#include "host/shared/pad_keyboard.h"

#include <string_view>

#include "host/shared/scancodes.h"

namespace host {
namespace {

// What a name is made of, upper-cased as the table shows it, and last the Enter that ends it.
constexpr std::string_view kKeys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-";
constexpr int kEnter = static_cast<int>(kKeys.size());
constexpr int kCount = kEnter + 1;
// Keys shown on each side of the chosen one.
constexpr int kSide = 4;

int Wrap(int index) {
  return ((index % kCount) + kCount) % kCount;
}

char KeyAt(int index) {
  return kKeys[static_cast<size_t>(index)];
}

std::string Shown(int index) {
  if (index == kEnter) return "FIN";
  if (KeyAt(index) == ' ') return "_";
  return std::string(1, KeyAt(index));
}

}  // namespace

void PadKeyboardStep(PadKeyboard& keyboard, int steps) {
  keyboard.chosen = Wrap(keyboard.chosen + steps);
}

pc::Keystroke PadKeyboardKey(const PadKeyboard& keyboard) {
  const int index = Wrap(keyboard.chosen);
  if (index == kEnter) return NamedKeystrokeOf(kScanEnter);
  const char c = KeyAt(index);
  return {static_cast<uint8_t>(c), ScanCodeOfCharacter(c)};
}

std::string PadKeyboardLabel(const PadKeyboard& keyboard) {
  if (!keyboard.open) return {};
  std::string label = "\x11";  // the arrows of CP437: more on each side
  for (int i = -kSide; i <= kSide; ++i) {
    const std::string key = Shown(Wrap(keyboard.chosen + i));
    label += i == 0 ? "[" + key + "]" : " " + key + " ";
  }
  return label + "\x10";
}

}  // namespace host

namespace host {

Overlay PadKeyboardOverlay(const PadKeyboard& keyboard) {
  Overlay overlay;
  overlay.place = OverlayPlace::Bottom;
  overlay.lines = {PadKeyboardLabel(keyboard)};
  const std::string& line = overlay.lines[0];
  const size_t open = line.find('[');
  overlay.markColumn = static_cast<int>(open);
  overlay.markCount = static_cast<int>(line.find(']', open) - open + 1);
  return overlay;
}

}  // namespace host
