#include <algorithm>

#include "format/formatter.h"
#include "format/messages.h"

namespace braxo {

namespace {
std::size_t at(int i) { return static_cast<std::size_t>(i); }
}  // namespace

void Formatter::limit_reached(std::string_view what, std::string_view phrase) {
  fatal(kExitFatal, msg::limit_message(what, input_line()), std::string(phrase));
}

// The '(' rule checks for room before it writes the "if" line, so a full stack writes nothing more.
void Formatter::save_if_state() {
  braces[at(brace_depth)].if_saved_indent[at(if_count)] = indent_level;
  braces[at(brace_depth)].if_saved_pending[at(if_count)] = ctl[at(ctl_level)].ctl_pending;
  ++if_count;
  if_fresh = 1;
}

// An "else" with all ten slots held reads a slot that was never written: level 0, no bodies.
void Formatter::restore_if_state() {
  if (if_count < kMaxHeldIfs) {
    indent_level = braces[at(brace_depth)].if_saved_indent[at(if_count)];
    ctl[at(ctl_level)].ctl_pending = braces[at(brace_depth)].if_saved_pending[at(if_count)];
  } else {
    indent_level = 0;
    ctl[at(ctl_level)].ctl_pending = 0;
  }
  if_fresh = 1;
}

void Formatter::indent_body() {
  if (ctl[at(ctl_level)].ctl_pending >= kMaxBodies)
    limit_reached("More than 40 brace-less bodies open at once", "40 brace-less bodies already open");
  ++ctl[at(ctl_level)].ctl_pending;
  ++indent_level;
}

void Formatter::end_bodies() {
  std::int16_t& pending = ctl[at(ctl_level)].ctl_pending;
  if (pending <= 0) return;
  indent_level = static_cast<std::int16_t>(indent_level - pending);
  pending = 0;
}

void Formatter::end_if_statement() {
  if (if_count == 0) return;
  if (if_fresh == 1) {
    --if_count;
    if_fresh = 0;
    return;
  }
  if_count = 0;
}

// Works out, before anything is written, whether this '{' would pass a limit.
void Formatter::check_open_brace_limits() {
  if (brace_depth >= kMaxBraces) limit_reached("More than 10 open braces", "10 braces already open");
  const bool is_else = match_keyword(else_words);
  int pending = ctl[at(ctl_level)].ctl_pending;
  if (is_else) pending = if_count < kMaxHeldIfs ? braces[at(brace_depth)].if_saved_pending[at(if_count)] : 0;
  // Writing a pending "else" first starts the line, so the brace would then take back no level.
  const bool starts_line = (is_else && settings.brace_style != 0) ? false : at_line_start;
  if (starts_line && pending != 0) --pending;
  if (pending > 0 && ctl_level >= kMaxCtlLevels - 1)
    limit_reached("More than 10 control levels", "10 control levels already open");
}

void Formatter::open_brace() {
  check_open_brace_limits();
  if (match_keyword(else_words)) {
    restore_if_state();
    if (settings.brace_style != 0) emit_pending();
  }
  braces[at(brace_depth)].saved_if_count = if_count;
  braces[at(brace_depth)].saved_if_fresh = if_fresh;
  if_fresh = 0;
  if_count = 0;
  braces[at(brace_depth)].brace_line = src.lines;
  ++brace_depth;
  // A brace that begins its line after a header that ended its line stands at the header's level.
  if (at_line_start && ctl[at(ctl_level)].ctl_pending != 0) {
    --ctl[at(ctl_level)].ctl_pending;
    --indent_level;
  }
  if (settings.brace_style != 0 && match_keyword(do_switch_words)) {
    at_line_start = true;
    emit_pending();
  }
  if (!at_line_start) end_line();
  append_char('{');
  emit_pending();
  finish_line();
  ++indent_level;
  // Body levels of enclosing brace-less headers are frozen until the matching '}'.
  if (ctl[at(ctl_level)].ctl_pending > 0) {
    ++ctl_level;
    ctl[at(ctl_level)].ctl_brace_depth = brace_depth;
  }
}

void Formatter::close_brace() {
  if (brace_depth <= 0)
    limit_reached("A closing brace without an open brace", "a closing brace without an open brace");
  --brace_depth;
  if_count = static_cast<std::int16_t>(std::max(braces[at(brace_depth)].saved_if_count - 1, 0));
  if_fresh = braces[at(brace_depth)].saved_if_fresh;
  end_bodies();
  emit_pending();
  --indent_level;
  emit_indent();
  append_char('}');
  if (peek() == ';') {
    append_char(';');
    pushback_char = -1;
  }
  finish_line();
  if (ctl_level > 0 && ctl[at(ctl_level)].ctl_brace_depth > brace_depth) {
    --ctl_level;
    end_bodies();
  }
}

}  // namespace braxo
