/*
 * Builds a host path from a DOS name one component at a time, asking the disk at each step which
 * spelling really exists. host_path splits the name and extends the result, and entry_for looks up
 * one component in the directory resolved so far, so the walk must run left to right. base_name
 * works on the text alone and never touches the disk.
 */
#include "io/dos_path.h"

#include <cstring>
#include <optional>

#include "io/os.h"

namespace braxo {

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (dos_upper(a[i]) != dos_upper(b[i])) return false;
  }
  return true;
}

std::string entry_for(const std::string& dir, const std::string& component) {
  if (component == "." || component == "..") return component;
  if (os::exists(dir + "/" + component)) return component;
  std::optional<std::string> best;
  for (const std::string& e : os::directory_entries(dir)) {
    if (!same_ignoring_case(e, component)) continue;
    // The smallest name wins, so the order in which the directory is listed does not matter: with
    // README and Readme present, "readme" gives README.
    if (!best || std::strcmp(e.c_str(), best->c_str()) < 0) best = e;
  }
  return best.value_or(component);
}

}  // namespace

std::string host_path(std::string_view dos_name) {
  // Where the file system ignores case itself, the name is used as given.
  if (os::kNamesIgnoreCase) return std::string(dos_name);
  std::string result;
  std::size_t i = 0;
  if (!dos_name.empty() && is_dos_separator(dos_name[0])) result = "/";
  while (i < dos_name.size()) {
    while (i < dos_name.size() && is_dos_separator(dos_name[i])) ++i;
    if (i == dos_name.size()) break;
    std::size_t j = i;
    while (j < dos_name.size() && !is_dos_separator(dos_name[j])) ++j;
    const std::string component(dos_name.substr(i, j - i));
    i = j;
    // An empty result means a relative name, which is searched from "." without putting "." into
    // the path.
    const std::string actual = entry_for(result.empty() ? std::string(".") : result, component);
    if (!result.empty() && result.back() != '/') result += '/';
    result += actual;
  }
  return result;
}

std::string_view base_name(std::string_view dos_name) {
  const std::size_t cut = dos_name.find_last_of("\\/:");
  return cut == std::string_view::npos ? dos_name : dos_name.substr(cut + 1);
}

}  // namespace braxo
