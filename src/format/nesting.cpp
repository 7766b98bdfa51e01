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
  if_saved_indent[at(brace_depth)][at(if_count)] = indent_level;
  if_saved_pending[at(brace_depth)][at(if_count)] = ctl_pending[at(ctl_level)];
  ++if_count;
  if_fresh = 1;
}

// An "else" with all ten slots held reads a slot that was never written: level 0, no bodies.
void Formatter::restore_if_state() {
  if (if_count < kMaxHeldIfs) {
    indent_level = if_saved_indent[at(brace_depth)][at(if_count)];
    ctl_pending[at(ctl_level)] = if_saved_pending[at(brace_depth)][at(if_count)];
  } else {
    indent_level = 0;
    ctl_pending[at(ctl_level)] = 0;
  }
  if_fresh = 1;
}

void Formatter::indent_body() {
  if (ctl_pending[at(ctl_level)] >= kMaxBodies)
    limit_reached("More than 40 brace-less bodies open at once", "40 brace-less bodies already open");
  ++ctl_pending[at(ctl_level)];
  ++indent_level;
}

void Formatter::end_bodies() {
  std::int16_t& pending = ctl_pending[at(ctl_level)];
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
  const bool is_else = match_keyword(else_words) == 1;
  int pending = ctl_pending[at(ctl_level)];
  if (is_else) pending = if_count < kMaxHeldIfs ? if_saved_pending[at(brace_depth)][at(if_count)] : 0;
  // Writing a pending "else" first starts the line, so the brace would then take back no level.
  const bool starts_line = (is_else && settings.brace_style != 0) ? false : at_line_start != 0;
  if (starts_line && pending != 0) --pending;
  if (pending > 0 && ctl_level >= kMaxCtlLevels - 1)
    limit_reached("More than 10 control levels", "10 control levels already open");
}

void Formatter::open_brace() {
  check_open_brace_limits();
  if (match_keyword(else_words) == 1) {
    restore_if_state();
    if (settings.brace_style != 0) emit_pending();
  }
  saved_if_count[at(brace_depth)] = if_count;
  saved_if_fresh[at(brace_depth)] = if_fresh;
  if_fresh = 0;
  if_count = 0;
  brace_at[at(brace_depth)] = src.pos;
  ++brace_depth;
  // A brace that begins its line after a header that ended its line stands at the header's level.
  if (at_line_start == 1 && ctl_pending[at(ctl_level)] != 0) {
    --ctl_pending[at(ctl_level)];
    --indent_level;
  }
  if (settings.brace_style != 0 && match_keyword(do_switch_words) == 1) {
    at_line_start = 1;
    emit_pending();
  }
  if (at_line_start == 0) end_line();
  append_char('{');
  emit_pending();
  finish_line();
  ++indent_level;
  // Body levels of enclosing brace-less headers are frozen until the matching '}'.
  if (ctl_pending[at(ctl_level)] > 0) {
    ++ctl_level;
    ctl_brace_depth[at(ctl_level)] = brace_depth;
  }
}

void Formatter::close_brace() {
  if (brace_depth <= 0)
    limit_reached("A closing brace without an open brace", "a closing brace without an open brace");
  --brace_depth;
  if_count = static_cast<std::int16_t>(std::max(saved_if_count[at(brace_depth)] - 1, 0));
  if_fresh = saved_if_fresh[at(brace_depth)];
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
  if (ctl_level > 0 && ctl_brace_depth[at(ctl_level)] > brace_depth) {
    --ctl_level;
    end_bodies();
  }
}

}  // namespace braxo
