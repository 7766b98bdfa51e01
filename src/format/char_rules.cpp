#include <algorithm>

#include "format/formatter.h"

namespace braxo {

// After "do" was written at its space, text that follows on the same line must not run into it
// ("do x = 1;" must not become "dox = 1;"). A brace or the line end needs no space, nor a "//"
// comment, which pads itself to its column.
void Formatter::space_after_do(std::int16_t cur_char) {
  do_written_ = false;
  if (cur_char == '\n' || cur_char == '{') return;
  // A comment right after text that ends in '/' would make "///" where no padding comes between.
  if (cur_char == '/' && src_.peek() == '/' && line_.last_written() != '/') return;
  line_.append_char(' ');
}

void Formatter::space_rule() {
  const unsigned word = line_.first_word();
  if (word == 0) {
    line_.append_blank();
    return;
  }
  if (settings.action_same_line == 0)
    action_header_ = static_cast<std::int16_t>(action_header_ + (in_list(word, control_words) ? 1 : 0));
  const bool r = in_list(word, do_else_words);
  if (r && in_list(word, do_switch_words)) {
    // "do" goes out at once so that a '{' after it starts a line of its own.
    line_.emit_pending();
    do_written_ = true;
    return;
  }
  if (r) nest_.restore_if_state();
  if (!r && nest_.paren_depth() == 0 && in_list(word, type_words)) decl_statement_ = true;
  line_.append_blank();
  if (r) line_.emit_pending();
}

void Formatter::newline_rule() {
  const unsigned word = line_.first_word();
  const bool else_line = in_list(word, else_words);
  if (else_line) nest_.restore_if_state();
  // The line after a "do" or "switch" is no continuation line.
  const bool continues = src_.nonblank_before_line_end() == last_plain_ &&
                         !(settings.brace_style != 0 && in_list(word, do_switch_words));
  flush_and_end_line();
  if (else_line) {
    indent_body();
    return;
  }
  // The line ended right after an identifier, number, operator or literal: the statement goes on.
  if (continues) line_.continue_line();
}

void Formatter::bang_rule() {
  line_.drop_trailing_spaces();
  line_.append_char(' ');
  line_.append_char('!');
}

void Formatter::open_paren_rule() {
  line_.append_char('(');
  nest_.open_paren(src_.input_line());
  const unsigned word = line_.first_word();
  if (settings.action_same_line == 0)
    action_header_ = static_cast<std::int16_t>(action_header_ + (in_list(word, control_words) ? 1 : 0));
  if (in_list(word, for_words)) {
    copy_for();
    return;
  }
  if (in_list(word, if_words)) {
    if (nest_.if_count() >= kMaxHeldIfs)
      limit_reached("More than 10 held \"if\" statements at one brace depth",
                    "10 held if statements already at this brace depth");
    line_.emit_pending();
    nest_.save_if_state();
  }
}

// A "for" header is copied raw up to its closing ')': its ';' end no statement and its
// parentheses do not count in nest_.paren_depth().
void Formatter::copy_for() {
  src_.read_inside("the for header that begins here is not closed");
  while (copy_for_header() != ';') {
  }
  int for_paren_nest = 0;  // parentheses open in the header after its first ';'
  for (;;) {
    const std::int16_t c = copy_for_header();
    if (c == '(') {
      ++for_paren_nest;
    } else if (c == ')') {
      if (for_paren_nest == 0) break;
      --for_paren_nest;
    }
  }
  src_.read_inside_done();
  nest_.close_paren();
  line_.emit_pending();
  if (line_end_lookahead() != 0) {
    src_.hold('\n');
    indent_body();
  }
}

void Formatter::close_paren_rule() {
  nest_.close_paren();
  line_.append_char(')');
  line_.emit_pending();
  if (line_end_lookahead() != 0) {
    src_.hold('\n');
    if (nest_.paren_depth() != 0) {
      line_.continue_line();  // the line broke inside parentheses
    } else if (nest_.indent_level() > 0) {
      indent_body();
    }
  }
  if (action_header_ == 0 || nest_.paren_depth() != 0) return;
  // With -B0 an action statement after its header's ')' moves to the next line.
  if (src_.peek() == ' ') line_.append_char(' ');
  std::int16_t c = src_.peek();
  while (c == ' ') {
    src_.consume();
    c = src_.peek();
  }
  if (!is_ascii_letter(c) && c != '_') return;
  if (line_.last_pending_is(' ')) line_.drop_last();
  line_.continue_line();
  finish_line();
}

void Formatter::comma_rule() {
  line_.append_char(',');
  line_.emit_pending();
  if (line_end_lookahead() != 0) src_.hold('\n');
}

void Formatter::colon_rule() {
  line_.append_char(':');
  if (ternary_pending_) {
    ternary_pending_ = false;
    return;
  }
  if (line_.match_keyword(label_words)) {
    // "case" and "default" stand one level out.
    nest_.outdent();
    line_.emit_pending();
    nest_.indent();
  } else {
    // Any other label stands in column 0.
    line_.line_started();
    line_.emit_pending();
  }
  if (src_.peek() == ';') {
    line_.append_char(';');
    src_.consume();
  }
  finish_line();
}

void Formatter::semicolon_rule() {
  decl_statement_ = false;
  line_.append_char(';');
  line_.emit_pending();
  nest_.end_bodies();
  finish_line();
  nest_.end_if_statement();
}

void Formatter::question_rule() {
  ternary_pending_ = true;
  line_.append_char('?');
}

// The character after a caret is copied whatever it is; no rule runs for it.
void Formatter::caret_rule() {
  line_.append_char('^');
  line_.append_char(src_.next_char() & 0xFF);
}

void Formatter::default_rule(std::int16_t cur_char) {
  line_.append_char(cur_char);
  last_plain_ = static_cast<unsigned char>(cur_char);
}

}  // namespace braxo
