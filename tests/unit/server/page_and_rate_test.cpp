// The board's page, whose texts come from players, and the rate of requests an address may make.
#include <gtest/gtest.h>

#include "server/board_page.h"
#include "server/rate_limit.h"

namespace server {
namespace {

TEST(BoardPageTest, EveryTextAPlayerGaveIsEscaped) {
  BoardEntry entry;
  entry.session = 7;
  entry.score = {0, 670, "<script>x</script>&\"'", "01 <b>", 10};
  const std::string page = BoardPage(std::string(64, 'a'), "mod <i>", {entry});
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;x&lt;/script&gt;&amp;&quot;&#39;"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"/sessions/7\">7</a>"), std::string::npos);
  const std::string index = IndexPage({{std::string(64, 'b'), "<mod>", 3, 900}});
  EXPECT_EQ(index.find("<mod>"), std::string::npos);
  EXPECT_NE(index.find("&lt;mod&gt;"), std::string::npos);
}

TEST(RateLimitTest, EachAddressHasItsBurstThenWaits) {
  RateLimit limit(60, 3);  // one a second, three at once
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.Take("a")) << i;
  EXPECT_FALSE(limit.Take("a"));
  EXPECT_TRUE(limit.Take("b")) << "another address is not held back";
  RateLimit fast(6000000, 1);  // a token every 10 us
  EXPECT_TRUE(fast.Take("a"));
  while (!fast.Take("a")) {
  }  // comes back
}

}  // namespace
}  // namespace server
