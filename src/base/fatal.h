// The one error type: a fatal error ends the run where it is met, with its message and status.
#pragma once

#include <string>

namespace braxo {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 3;
constexpr int kExitFatal = 4;
// What a failure's phrase is about: a line of the source (the usual), the whole source
// ("braxo: NAME: PHRASE"), or what the phrase itself names ("braxo: PHRASE").
enum class About : unsigned char { kLine, kWholeText, kOwnLine };
constexpr About kWholeText = About::kWholeText;
constexpr About kOwnLine = About::kOwnLine;

// Thrown where a fatal error is met; only main (and tests, and the fuzz target) catch it.
// The message is written to standard error by whoever catches it; it may be empty.
struct Fatal {
  int status;
  std::string message;
  std::string phrase;  // what went wrong while formatting, in a few plain words; empty: not that
  // The input line the phrase is about (with About::kLine): 0, the line where the run stood.
  long line = 0;
  About about = About::kLine;
};

[[noreturn]] void fatal(int status, std::string message, std::string phrase = {}, long line = 0);
[[noreturn]] void fatal(int status, std::string message, std::string phrase, About about);

}  // namespace braxo
