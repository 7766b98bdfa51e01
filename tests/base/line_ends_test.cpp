// CR-LF read as LF eight bytes at a time: every place a CR can fall in a word, or across two.
#include "base/line_ends.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace braxo {
namespace {

std::string one_at_a_time(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
  return out;
}

std::string folded(const std::string& s, bool in_place) {
  std::string buf = s;
  std::string out(s.size(), '?');
  auto* src = reinterpret_cast<unsigned char*>(buf.data());
  auto* dst = in_place ? src : reinterpret_cast<unsigned char*>(out.data());
  const std::size_t n = drop_cr_of_crlf(src, buf.size(), dst);
  return std::string(reinterpret_cast<const char*>(dst), n);
}

TEST(LineEnds, TheCrOfEachCrLfGoesAndNoOtherByte) {
  const std::string rows[] = {
      "",
      "\r",
      "\r\n",
      "\n\r",
      "a\r\r\nb",
      "1234567\r\n89",       // the CR last in a word, its LF first in the next
      "12345678\r\n",        // a pair opening a word
      "abc\rdef\r\n\r\n\r",  // a lone CR, pairs in a row, a CR at the end stays
      "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n",
      std::string("x\0\r\n\x1a\xff\r", 7),
  };
  for (const std::string& s : rows) {
    EXPECT_EQ(folded(s, false), one_at_a_time(s)) << testing::PrintToString(s);
    EXPECT_EQ(folded(s, true), one_at_a_time(s)) << testing::PrintToString(s);
  }
  // Texts of CR, LF and letters in any order and length.
  std::mt19937 random(7);
  for (int k = 0; k < 2000; ++k) {
    std::string s(random() % 70, ' ');
    for (char& c : s) c = "\r\n\rab"[random() % 5];
    ASSERT_EQ(folded(s, false), one_at_a_time(s)) << testing::PrintToString(s);
    ASSERT_EQ(folded(s, true), one_at_a_time(s)) << testing::PrintToString(s);
  }
}

}  // namespace
}  // namespace braxo
