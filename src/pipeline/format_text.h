// One script held in memory, formatted in one call: the bytes, the status and the messages the
// command line would give for it, with no file, stream or global of its own. Each call has its
// own engine, so calls may run at once on several threads.
#pragma once

#include <string>
#include <string_view>

#include "format/settings.h"

namespace braxo {

enum class Form {
  kClassic,  // the classic bytes, as "braxo <script" writes them
  kSettled,  // the settled form, compared token for token with the script
};

struct TextResult {
  std::string output;    // the formatted text; on a failure the classic form keeps what was written
  int status = 0;        // 0, or the status the command line would end with
  std::string messages;  // the lines the command line would write to standard error for the failure
  long line = 0;         // the script's line a failure names; 0 when it names none
  std::string what;      // what went wrong, in a few plain words; empty when nothing did
};

// Formats `script` (the bytes of a DOS text, as a file holds them) under `s`. `name` is the
// script's name in the header and the messages; empty: standard input's, as "braxo <script"
// names it ("Console Input" in the header, "<stdin>" in the messages). A settled result is given only when it
// has the script's tokens.
TextResult format_text(std::string_view script, const Settings& s, Form form, std::string_view name = {});

}  // namespace braxo
