/*
 * Keeps the counts of braces, parentheses, held "if" states and brace-less bodies that set the
 * indentation, and writes the '{' and '}' lines from them. Both brace rules test the limits before
 * they change or write anything. Each then updates nest_ in two halves around the written line:
 * open_brace before and enter_block after, close_brace before and leave_block after. Held "if"
 * states are indexed by brace depth and body counts by control level, and the two indexes move
 * separately.
 */
#include "format/nesting.h"

#include <algorithm>

#include "format/formatter.h"
#include "format/messages.h"

namespace braxo {

std::string Nesting::unbalanced_phrase() const {
  if (brace_depth_ > 0) {
    return "unbalanced braces or parentheses at the end (the last open brace is on line " +
           std::to_string(braces_[at(brace_depth_ - 1)].brace_line) + ")";
  }
  if (paren_depth_ > 0) {
    // With 20 open this reads row 15, which holds the line of the latest one opened at depth 16 or
    // deeper.
    const auto last = at(std::min<int>(paren_depth_, kParenRows) - 1);
    return "unbalanced parentheses at the end (the last open parenthesis is on line " +
           std::to_string(paren_line_[last]) + ")";
  }
  if (paren_depth_ != 0) return "unbalanced parentheses at the end";
  // finish_run asks only when something is unbalanced, so with both depths at zero it is the
  // indent level that is left over.
  return "a statement that an if, else, for, while or do opened is missing at the end";
}

void Nesting::open_paren(long line) {
  // A surplus ')' can take the depth below zero; such a '(' has no row but is still counted.
  if (paren_depth_ >= 0) paren_line_[at(std::min<int>(paren_depth_, kParenRows - 1))] = line;
  ++paren_depth_;
}

void Nesting::end_bodies() {
  std::int16_t& pending = ctl_[at(ctl_level_)].ctl_pending;
  if (pending <= 0) return;
  // All bodies end together: at level 4 with 3 pending, the level returns to 1.
  indent_level_ = static_cast<std::int16_t>(indent_level_ - pending);
  pending = 0;
}

// The '(' rule checks for room before it writes the "if" line, so a full stack writes nothing more.
void Nesting::save_if_state() {
  braces_[at(brace_depth_)].if_saved_indent[at(if_count_)] = indent_level_;
  braces_[at(brace_depth_)].if_saved_pending[at(if_count_)] = ctl_[at(ctl_level_)].ctl_pending;
  ++if_count_;
  if_fresh_ = 1;
}

// An "else" with all ten slots held reads a slot that was never written: level 0, no bodies.
void Nesting::restore_if_state() {
  if (if_count_ < kMaxHeldIfs) {
    // The slot read is the one just past the held count: when end_if_statement lowers the count
    // from 1 to 0, slot 0 keeps its values for the "else".
    indent_level_ = braces_[at(brace_depth_)].if_saved_indent[at(if_count_)];
    ctl_[at(ctl_level_)].ctl_pending = braces_[at(brace_depth_)].if_saved_pending[at(if_count_)];
  } else {
    indent_level_ = 0;
    ctl_[at(ctl_level_)].ctl_pending = 0;
  }
  if_fresh_ = 1;
}

void Nesting::end_if_statement() {
  if (if_count_ == 0) return;
  if (if_fresh_ == 1) {
    --if_count_;
    if_fresh_ = 0;
    return;
  }
  // The statement was no direct body, so every held state goes at once and a later "else" reads
  // slot 0.
  if_count_ = 0;
}

bool Nesting::control_levels_full(bool is_else, bool starts_line) const {
  int pending = ctl_[at(ctl_level_)].ctl_pending;
  if (is_else)
    pending = if_count_ < kMaxHeldIfs ? braces_[at(brace_depth_)].if_saved_pending[at(if_count_)] : 0;
  // Forecasts take_back_body without changing anything: at the last control level, 1 pending
  // becomes 0 and passes, while 2 leaves 1 and is refused.
  if (starts_line && pending != 0) --pending;
  return pending > 0 && ctl_level_ >= kMaxCtlLevels - 1;
}

void Nesting::open_brace(long line) {
  braces_[at(brace_depth_)].saved_if_count = if_count_;
  braces_[at(brace_depth_)].saved_if_fresh = if_fresh_;
  if_fresh_ = 0;
  if_count_ = 0;
  braces_[at(brace_depth_)].brace_line = line;
  ++brace_depth_;
}

void Nesting::take_back_body() {
  if (ctl_[at(ctl_level_)].ctl_pending == 0) return;
  --ctl_[at(ctl_level_)].ctl_pending;
  --indent_level_;
}

void Nesting::enter_block() {
  ++indent_level_;
  // A plain block, with no body pending, shares the current control level.
  if (ctl_[at(ctl_level_)].ctl_pending > 0) {
    ++ctl_level_;
    ctl_[at(ctl_level_)].ctl_brace_depth = brace_depth_;
  }
}

void Nesting::close_brace() {
  --brace_depth_;
  // The block completes a statement, so one state is released: a saved count of 2 becomes 1, and a
  // following "else" reads slot 1.
  if_count_ = static_cast<std::int16_t>(std::max(braces_[at(brace_depth_)].saved_if_count - 1, 0));
  if_fresh_ = braces_[at(brace_depth_)].saved_if_fresh;
  end_bodies();
}

void Nesting::leave_block() {
  // The depth is already lowered here: a level begun at depth 3 ends when 2 remain, but one begun
  // at depth 2 stays.
  if (ctl_level_ > 0 && ctl_[at(ctl_level_)].ctl_brace_depth > brace_depth_) {
    --ctl_level_;
    end_bodies();
  }
}

void Formatter::limit_reached(std::string_view what, std::string_view phrase) {
  fatal(kExitFatal, msg::limit_message(what, src_.input_line()), std::string(phrase));
}

void Formatter::indent_body() {
  if (nest_.bodies_full())
    limit_reached("More than 40 brace-less bodies open at once", "40 brace-less bodies already open");
  nest_.indent_body();
}

// Works out, before anything is written, whether this '{' would pass a limit.
void Formatter::check_open_brace_limits() {
  if (nest_.brace_depth() >= kMaxBraces) limit_reached("More than 10 open braces", "10 braces already open");
  const bool is_else = line_.match_keyword(else_words);
  // Writing a pending "else" first starts the line, so the brace would then take back no level.
  const bool starts_line = (is_else && settings.brace_style != 0) ? false : line_.at_line_start();
  if (nest_.control_levels_full(is_else, starts_line))
    limit_reached("More than 10 control levels", "10 control levels already open");
}

void Formatter::open_brace() {
  check_open_brace_limits();
  if (line_.match_keyword(else_words)) {
    // Restoring comes before any writing, so the "else" gets the level of its "if".
    nest_.restore_if_state();
    if (settings.brace_style != 0) line_.emit_pending();
  }
  nest_.open_brace(src_.input_line());
  if (line_.at_line_start()) nest_.take_back_body();
  if (settings.brace_style != 0 && line_.match_keyword(do_switch_words)) {
    line_.restart_line();
    line_.emit_pending();
  }
  if (!line_.at_line_start()) end_line();
  line_.append_char('{');
  line_.emit_pending();
  finish_line();
  nest_.enter_block();
}

void Formatter::close_brace() {
  if (nest_.brace_depth() <= 0)
    limit_reached("A closing brace without an open brace", "a closing brace without an open brace");
  nest_.close_brace();
  line_.emit_pending();
  // Undoes the step enter_block added, before the indent is written, so the '}' stands one level
  // left of its block.
  nest_.outdent();
  line_.emit_indent();
  line_.append_char('}');
  if (src_.peek() == ';') {
    line_.append_char(';');
    src_.consume();
  }
  finish_line();
  nest_.leave_block();
}

}  // namespace braxo
