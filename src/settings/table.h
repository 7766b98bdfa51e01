// The settings of the modern modes, each once: its long name (also its braxo.toml key and the
// language server's option name), the classic letter it stands beside, its values and what a
// refusal says of them. The command line, the configuration file, --print-config and the
// server read them from here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "format/settings.h"

namespace braxo {

// A setting takes a number, a word (each naming what its value does) or nothing (a flag that
// sets 1).
struct LongSetting {
  std::string_view name;        // "indent" for --indent
  char letter;                  // the classic letter it stands beside; 0: none
  int (*get)(const Settings&);  // its value in a run's settings
  void (*set)(Settings&, int);  // sets it
  int low, high;                // the values it takes
  std::string_view range;       // what a refusal says the values are
  std::string_view words[3];    // for a word: the words for 0, 1, 2; empty: a number
  bool flag;                    // takes no value: its name alone sets 1
  std::string_view help;        // what --help says of it, its lines parted by '\n'
};
// Every long setting, in the order --help and --print-config show them.
std::span<const LongSetting> long_settings();
// The entry for a long setting's name; null when it is none.
const LongSetting* find_long_setting(std::string_view name);
// The value a word names for a setting that takes words; -1 when it names none.
int word_value(const LongSetting& l, std::string_view word);
// The name nearest to `name` among the settings' and `others`, for a "did you mean"; empty when
// none is near.
std::string_view nearest_name(std::string_view name, std::span<const std::string_view> others = {});

}  // namespace braxo
