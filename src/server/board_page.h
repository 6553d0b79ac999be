// The boards as small HTML pages: every text in them escaped, no script.
#pragma once

#include <string>
#include <vector>

#include "server/store.h"

namespace server {

std::string IndexPage(const std::vector<BoardSummary>& boards);
std::string BoardPage(const std::string& levelset, const std::string& label,
                      const std::vector<BoardEntry>& entries);

}  // namespace server
