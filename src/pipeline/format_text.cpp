#include "pipeline/format_text.h"

#include <exception>
#include <memory>

#include "base/fatal.h"
#include "format/formatter.h"
#include "format/messages.h"
#include "pipeline/failure.h"
#include "pipeline/settle.h"

namespace braxo {

namespace {

void classic(std::string_view script, Formatter& f, std::string& output, std::string_view header_name) {
  f.in.attach_memory(script.data(), script.size());
  f.out.attach_string(&output);
  write_header(f.out, f.settings, header_name);
  f.run();
  f.out.flush();
}

// Nothing reaches `output` unless the whole settled text has the script's tokens.
// A refusal names `name` as unchanged; without one, nothing was written.
void settled(std::string_view script, Formatter& f, std::string& output, std::string_view header_name,
             std::string_view name) {
  f.in.attach_memory(script.data(), script.size());
  f.in.refuse_text_after_end();
  std::string text;
  DosWriter dest;
  dest.attach_string(&text);
  settle(f, dest, ScriptBytes{.text = script}, settled_header_name(header_name), name);
  dest.flush();
  output = std::move(text);
}

}  // namespace

TextResult format_text(std::string_view script, const Settings& s, Form form, std::string_view name) {
  TextResult r;
  const std::string_view header_name = name.empty() ? msg::kConsoleInput : name;
  const std::string_view label = name.empty() ? std::string_view("<stdin>") : name;
  try {
    // On the heap: the engine's blocks are large and a caller's thread may be small.
    const auto f = std::make_unique<Formatter>(s);
    if (form == Form::kClassic) {
      classic(script, *f, r.output, header_name);
    } else {
      settled(script, *f, r.output, header_name, name);
    }
  } catch (...) {
    const Fatal f = as_fatal(std::current_exception());
    if (form == Form::kSettled) r.output.clear();
    r.status = f.status;
    r.messages = failure_text(f, label);
    if (!f.phrase.empty() && f.line > 0) r.line = f.line;
    r.what = f.phrase;
  }
  return r;
}

}  // namespace braxo
