#include <algorithm>

#include "format/formatter.h"

namespace braxo {

// After "do" was written at its space, text that follows on the same line must not run into it
// ("do x = 1;" must not become "dox = 1;"). A brace or the line end needs no space, nor a "//"
// comment, which pads itself to its column.
void Formatter::space_after_do(std::int16_t cur_char) {
  do_written = false;
  if (cur_char == '\n' || cur_char == '{') return;
  // A comment right after text that ends in '/' would make "///" where no padding comes between.
  if (cur_char == '/' && peek() == '/' && last_written != '/') return;
  append_char(' ');
}

void Formatter::space_rule() {
  const unsigned word = first_word();
  if (word == 0) {
    append_blank();
    return;
  }
  if (settings.action_same_line == 0)
    action_header = static_cast<std::int16_t>(action_header + (in_list(word, control_words) ? 1 : 0));
  const bool r = in_list(word, do_else_words);
  if (r && in_list(word, do_switch_words)) {
    // "do" goes out at once so that a '{' after it starts a line of its own.
    emit_pending();
    do_written = true;
    return;
  }
  if (r) restore_if_state();
  if (!r && paren_depth == 0 && in_list(word, type_words)) decl_statement = true;
  append_blank();
  if (r) emit_pending();
}

void Formatter::newline_rule() {
  const unsigned word = first_word();
  const bool else_line = in_list(word, else_words);
  if (else_line) restore_if_state();
  // The line after a "do" or "switch" is no continuation line.
  const bool continues = nonblank_before_line_end() == last_plain &&
                         !(settings.brace_style != 0 && in_list(word, do_switch_words));
  flush_and_end_line();
  if (else_line) {
    indent_body();
    return;
  }
  // The line ended right after an identifier, number, operator or literal: the statement goes on.
  if (continues) continuation_pending = true;
}

void Formatter::bang_rule() {
  drop_trailing_spaces();
  append_char(' ');
  append_char('!');
}

void Formatter::open_paren_rule() {
  append_char('(');
  if (paren_depth >= 0)
    paren_line[static_cast<std::size_t>(std::min<int>(paren_depth, kParenRows - 1))] = src.lines;
  ++paren_depth;
  const unsigned word = first_word();
  if (settings.action_same_line == 0)
    action_header = static_cast<std::int16_t>(action_header + (in_list(word, control_words) ? 1 : 0));
  if (in_list(word, for_words)) {
    copy_for();
    return;
  }
  if (in_list(word, if_words)) {
    if (if_count >= kMaxHeldIfs)
      limit_reached("More than 10 held \"if\" statements at one brace depth",
                    "10 held if statements already at this brace depth");
    emit_pending();
    save_if_state();
  }
}

// A "for" header is copied raw up to its closing ')': its ';' end no statement and its
// parentheses do not count in paren_depth.
void Formatter::copy_for() {
  reading_inside = "the for header that begins here is not closed";
  reading_since = src.lines;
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
  reading_inside = nullptr;
  --paren_depth;
  emit_pending();
  if (line_end_lookahead() != 0) {
    pushback_char = '\n';
    indent_body();
  }
}

void Formatter::close_paren_rule() {
  --paren_depth;
  append_char(')');
  emit_pending();
  if (line_end_lookahead() != 0) {
    pushback_char = '\n';
    if (paren_depth != 0) {
      continuation_pending = true;  // the line broke inside parentheses
    } else if (indent_level > 0) {
      indent_body();
    }
  }
  if (action_header == 0 || paren_depth != 0) return;
  // With -B0 an action statement after its header's ')' moves to the next line.
  if (peek() == ' ') append_char(' ');
  std::int16_t c = peek();
  while (c == ' ') {
    pushback_char = -1;
    c = peek();
  }
  if (!is_ascii_letter(c) && c != '_') return;
  if (last_pending_is(' ')) --line_len;
  continuation_pending = true;
  finish_line();
}

void Formatter::comma_rule() {
  append_char(',');
  emit_pending();
  if (line_end_lookahead() != 0) pushback_char = '\n';
}

void Formatter::colon_rule() {
  append_char(':');
  if (ternary_pending) {
    ternary_pending = false;
    return;
  }
  if (match_keyword(label_words)) {
    // "case" and "default" stand one level out.
    --indent_level;
    emit_pending();
    ++indent_level;
  } else {
    // Any other label stands in column 0.
    at_line_start = false;
    emit_pending();
  }
  if (peek() == ';') {
    append_char(';');
    pushback_char = -1;
  }
  finish_line();
}

void Formatter::semicolon_rule() {
  decl_statement = false;
  append_char(';');
  emit_pending();
  end_bodies();
  finish_line();
  end_if_statement();
}

void Formatter::question_rule() {
  ternary_pending = true;
  append_char('?');
}

// The character after a caret is copied whatever it is; no rule runs for it.
void Formatter::caret_rule() {
  append_char('^');
  append_char(next_char() & 0xFF);
}

void Formatter::default_rule(std::int16_t cur_char) {
  append_char(cur_char);
  plain_appended(static_cast<unsigned char>(cur_char));
}

}  // namespace braxo
