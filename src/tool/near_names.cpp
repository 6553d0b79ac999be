/*
 * Measures how many single-letter edits lie between two names and takes up to kMostEdits of them
 * as a misspelling. Distance keeps one row of the edit table and rewrites it for each letter of a.
 */
#include "tool/near_names.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace tool {
namespace {

// A misspelling is a letter or two away.
constexpr size_t kMostEdits = 2;

// The edits that make one name the other, letter case aside.
size_t Distance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j < row.size(); ++j) row[j] = j;
  for (size_t i = 0; i < a.size(); ++i) {
    // Saved before it is overwritten: the cost one letter back in both names.
    size_t diagonal = row[0];
    row[0] = i + 1;
    for (size_t j = 0; j < b.size(); ++j) {
      const size_t above = row[j + 1];
      const bool same = std::tolower(static_cast<unsigned char>(a[i])) ==
                        std::tolower(static_cast<unsigned char>(b[j]));
      // The cheapest of dropping, adding or changing a letter; "fase" and "fases" come out as 1.
      row[j + 1] = std::min({above + 1, row[j] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

bool NearName(std::string_view a, std::string_view b) {
  return Distance(a, b) <= kMostEdits;
}

std::string NearestName(std::string_view name, std::span<const std::string> names) {
  std::string best;
  // Starting at 3 lets a distance of 2 win and refuses anything beyond.
  size_t bestDistance = kMostEdits + 1;
  for (const std::string& candidate : names) {
    if (const size_t d = Distance(name, candidate); d < bestDistance) {
      best = candidate;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace tool
