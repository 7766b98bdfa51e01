/*
 * Turns a caught exception into a Fatal and a Fatal into the text to print. The path runs from
 * as_fatal, which sorts the exception by type, to failure_text, which puts the classic message
 * before a "braxo: " line built by the msg helpers. braxo_lines_only later picks those lines out
 * again by that prefix, so the helpers and the filter must agree on it.
 */
#include "pipeline/failure.h"

#include <new>

namespace braxo {

namespace msg {

std::string where_message(std::string_view name, long line, std::string_view what) {
  std::string m("braxo: ");
  m.append(name).append(":").append(std::to_string(line)).append(": ").append(what).append("\n");
  return m;
}

std::string whole_file_message(std::string_view name, std::string_view what) {
  std::string m("braxo: ");
  m.append(name).append(": ").append(what).append("\n");
  return m;
}

std::string own_line_message(std::string_view what) {
  std::string m("braxo: ");
  m.append(what).append("\n");
  return m;
}

// Gives a bare phrase without prefix or line end, since the message builders add both.
std::string not_same_script_phrase(std::string_view out_name) {
  std::string m("the formatted text would not be the same script from here on; ");
  if (out_name.empty()) return m.append("nothing was written");
  m.append(out_name).append(" is unchanged");
  return m;
}

}  // namespace msg

// Rethrows `e` to sort it by type, so `e` must not be null. The bad_alloc handler has to stand
// before std::exception, its base, which would otherwise catch it.
Fatal as_fatal(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const Fatal& f) {
    return f;
  } catch (const std::bad_alloc&) {
    return Fatal{kExitFatal, std::string(msg::kNoMemory), "there is not enough memory to go on", 0,
                 kWholeText};
  } catch (const std::exception& x) {
    return Fatal{kExitFatal, std::string(), std::string("an internal error stopped the run: ") + x.what(), 0,
                 kWholeText};
  } catch (...) {
    return Fatal{kExitFatal, std::string(), "an internal error stopped the run", 0, kWholeText};
  }
}

std::string failure_text(const Fatal& f, std::string_view label, std::string_view after) {
  std::string added;
  // Tested before the line number, so a phrase of this kind drops both label and line.
  if (!f.phrase.empty() && f.about == kOwnLine) {
    added = msg::own_line_message(f.phrase);
  } else if (!f.phrase.empty() && f.line > 0) {
    added = msg::where_message(label, f.line, f.phrase);
  } else if (!f.phrase.empty()) {
    added = msg::whole_file_message(label, f.phrase);  // the whole text, or met outside a run
  }
  added.append(after);
  std::string text = f.message;
  // An added line starts on a line of its own, also after a classic message without a line end.
  if (!added.empty() && !text.empty() && text.back() != '\n') text += '\n';
  return text.append(added);
}

std::string braxo_lines_only(std::string_view text) {
  std::string own;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    // A last line without a line end is kept as it stands.
    if (text.substr(at).starts_with("braxo: ")) own.append(text.substr(at, end - at));
    at = end;
  }
  return own.empty() ? std::string(text) : own;
}

}  // namespace braxo
