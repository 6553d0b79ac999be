// The least work a game frame needs, the reference of the headless benchmark: the playfield
// copied into a work buffer, the first level's bricks, its name and number, the paddle, the
// scores, the spare lives, the ball and the panel's animation drawn into it, each glyph copied
// from a font held in memory, and the work buffer copied to the screen. No files, no machine,
// no game logic. Prints the frames it draws per real second.
//   floor DATA-DIR FRAMES
// Built by tools/bench.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320, kHeight = 200, kBytes = kWidth * kHeight;

std::string dataDir;

std::vector<uint8_t> Read(const std::string& name) {
  std::ifstream file(dataDir + "/" + name, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "floor: cannot read %s\n", name.c_str());
    std::exit(1);
  }
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Transparent pixels (0) skipped, clipped to the screen.
void Blit(const uint8_t* sprite, int x, int y, uint8_t* target) {
  const int w = sprite[0], h = sprite[1];
  const int left = x < 0 ? -x : 0, right = x + w > kWidth ? kWidth - x : w;
  for (int row = y < 0 ? -y : 0; row < h && y + row < kHeight; ++row) {
    const uint8_t* from = sprite + 2 + row * w;
    uint8_t* to = target + (y + row) * kWidth + x;
    for (int column = left; column < right; ++column) {
      if (from[column] != 0) to[column] = from[column];
    }
  }
}

struct Font {
  std::vector<uint8_t> file;
  int record;
  int advance;
};

int Glyph(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return c == '.' ? 37 : c == ',' ? 38 : 36;
}

void Text(const std::string& text, int x, int y, const Font& font, uint8_t* target) {
  uint8_t glyph[512];
  for (const char c : text) {
    std::memcpy(glyph, font.file.data() + Glyph(c) * font.record, static_cast<size_t>(font.record));
    Blit(glyph, x, y, target);
    x += font.advance;
  }
}

struct Brick {
  const uint8_t* sprite;
  int x, y;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floor DATA-DIR FRAMES\n");
    return 2;
  }
  dataDir = argv[1];
  const long frames = std::atol(argv[2]);
  const std::vector<uint8_t> playfield = Read("juego.dib");
  const std::string codes = "ACMINGVR";
  const char* brickFiles[] = {"Azul.spr",  "Azul2.spr", "Amarillo.spr", "Violeta.spr",
                              "Negro.spr", "Gris.spr",  "Verde.spr",    "Rojo.spr"};
  std::vector<std::vector<uint8_t>> brickSprites;
  for (const char* name : brickFiles) brickSprites.push_back(Read(name));
  std::vector<std::vector<uint8_t>> animation;
  for (int i = 1; i <= 15; ++i) animation.push_back(Read("L" + std::to_string(i) + ".spr"));
  const std::vector<uint8_t> ball = Read("Bola.spr"), paddle = Read("Pala.spr"),
                             life = Read("Vidas.spr");
  const Font small{Read("fuentep.fnt"), 212, 14}, tiny{Read("fuentemp.fnt"), 44, 7};

  // The first level: its number, name and eight rows of ten brick codes.
  const std::vector<uint8_t> levels = Read("fases.txt");
  std::vector<std::string> lines(1);
  for (const uint8_t c : levels) {
    if (c == '\n') {
      if (lines.size() == 10) break;
      lines.emplace_back();
    } else if (c != '\r') {
      lines.back() += static_cast<char>(c);
    }
  }
  lines.resize(10);
  std::vector<Brick> wall;
  for (int row = 1; row <= 8; ++row) {
    const std::string& line = lines[static_cast<size_t>(row + 1)];
    for (int column = 1; column <= 10 && column <= static_cast<int>(line.size()); ++column) {
      const size_t code = codes.find(line[static_cast<size_t>(column - 1)]);
      if (code == std::string::npos) continue;
      wall.push_back({brickSprites[code].data(), 16 * column + 2, 8 * row + 12});
    }
  }

  static uint8_t work[kBytes], screen[kBytes];
  const auto start = std::chrono::steady_clock::now();
  for (long frame = 0; frame < frames; ++frame) {
    std::memcpy(work, playfield.data(), kBytes);
    for (const Brick& brick : wall) Blit(brick.sprite, brick.x, brick.y, work);
    Text(lines[1], 216, 166, tiny, work);
    Text(lines[0], 242, 113, small, work);
    const int x = 18 + static_cast<int>(frame % 124);
    Blit(paddle.data(), x, 172, work);
    Text("0", 210, 84, small, work);
    Text("100", 210, 48, small, work);
    for (int i = 0; i < 2; ++i) Blit(life.data(), 20 + 18 * i, 181, work);
    Blit(ball.data(), x + 15, 163 - static_cast<int>(frame % 100), work);
    Blit(animation[static_cast<size_t>(frame % 15)].data(), 283, 31, work);
    std::memcpy(screen, work, kBytes);
    // The screen is looked at every frame, as a display would.
    asm volatile("" : : "r"(screen) : "memory");
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  unsigned sum = 0;
  for (const uint8_t p : screen) sum += p;
  std::printf("%.0f %u\n", static_cast<double>(frames) / seconds, sum);
  return 0;
}
