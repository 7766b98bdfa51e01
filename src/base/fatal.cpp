#include "base/fatal.h"

#include <utility>

namespace braxo {

void fatal(int status, std::string message) { throw Fatal{status, std::move(message)}; }

}  // namespace braxo
