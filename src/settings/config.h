// The configuration file: braxo.toml (or .braxo.toml), whose keys are the long names of the
// settings, found in a script's folder or the nearest folder above it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "format/settings.h"

namespace braxo {

// One key of a configuration file, its value as a number (a word or a truth as its setting
// takes it), and the line it stands on.
struct ConfigValue {
  std::string key;
  int value;
  long line;
};

struct Config {
  std::string path;  // the file read
  std::vector<ConfigValue> values;
};

// The configuration file for a script in `folder`: braxo.toml or .braxo.toml there or in the
// nearest folder above that has one (braxo.toml first); empty when none has.
std::string find_config(const std::string& folder);

// Reads a configuration file. A file that cannot be read, bad TOML, an unknown key, a value of
// the wrong type or out of range ends the run with status 3: "braxo: PATH:LINE: what is wrong".
Config read_config(const std::string& path);

// Sets what the configuration says in `s`.
void apply_config(const Config& c, Settings& s);

// The folder whose configuration a script takes: the folder of its path, the current one for a
// name without a folder.
std::string folder_of(const std::string& path);

// Reads each configuration file once.
class ConfigCache {
 public:
  const Config& get(const std::string& path);

 private:
  std::map<std::string, Config> read_;
};

// The settings `s` as a configuration file writes them, one a line, each with where it came
// from: `from[key]`, or "default".
std::string describe_settings(const Settings& s, const std::map<std::string, std::string>& from);

}  // namespace braxo
