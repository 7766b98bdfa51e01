// The one error type: a fatal error ends the run where it is met, with its message and status.
#pragma once

#include <string>

namespace braxo {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 3;
constexpr int kExitFatal = 4;
constexpr long kWholeText = -1;  // a phrase about the whole source: "braxo: NAME: PHRASE"
constexpr long kOwnLine = -2;    // a phrase that names what it is about: "braxo: PHRASE"

// Thrown where a fatal error is met; only main (and tests, and the fuzz target) catch it.
// The message is written to standard error by whoever catches it; it may be empty.
struct Fatal {
  int status;
  std::string message;
  std::string phrase;  // what went wrong while formatting, in a few plain words; empty: not that
  // The input line the phrase is about: 0, the line where the run stood; or kWholeText, kOwnLine.
  long line = 0;
};

[[noreturn]] void fatal(int status, std::string message, std::string phrase = {}, long line = 0);

}  // namespace braxo
