/*
 * Both overloads move their strings into a Fatal and throw it, so neither returns.
 */
#include "base/fatal.h"

#include <utility>

namespace braxo {

// `about` keeps its default, About::kLine.
void fatal(int status, std::string message, std::string phrase, long line) {
  throw Fatal{status, std::move(message), std::move(phrase), line};
}

void fatal(int status, std::string message, std::string phrase, About about) {
  throw Fatal{status, std::move(message), std::move(phrase), 0, about};
}

}  // namespace braxo
