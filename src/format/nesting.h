// The nesting state of a run: braces, parentheses, "if" states held for their "else", the
// brace-less bodies that headers open, and the indentation they give.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace braxo {

constexpr int kMaxBraces = 10;     // braces open at once
constexpr int kMaxHeldIfs = 10;    // "if" states held at one brace depth
constexpr int kMaxCtlLevels = 10;  // control levels
// Brace-less bodies open at once at one control level ("if (a) while (b) for (;;) x;" opens
// three). Real scripts nest a handful; without a limit the indentation grows without bound.
constexpr int kMaxBodies = 40;

class Nesting {
 public:
  // Indentation.
  int indent_level() const { return indent_level_; }
  // The indentation in steps for a line written now; a level below zero counts as, and
  // becomes, zero.
  int indent_steps() {
    if (indent_level_ < 0) indent_level_ = 0;
    return indent_level_;
  }
  void indent() { ++indent_level_; }
  void outdent() { --indent_level_; }
  // Nothing is open at the end of the script.
  bool balanced() const { return indent_level_ == 0 && paren_depth_ == 0 && brace_depth_ == 0; }
  // What is left open at the end, in plain words.
  std::string unbalanced_phrase() const;

  // Parentheses outside "for" headers, with the input line of each for messages.
  int paren_depth() const { return paren_depth_; }
  void open_paren(long line);
  void close_paren() { --paren_depth_; }

  // Brace-less bodies at the current control level.
  bool bodies_full() const { return ctl_[at(ctl_level_)].ctl_pending >= kMaxBodies; }
  void indent_body() {
    ++ctl_[at(ctl_level_)].ctl_pending;
    ++indent_level_;
  }
  void end_bodies();

  // "if" states: held at an "if (", given back at its "else", dropped when its statement ends.
  int if_count() const { return if_count_; }
  void save_if_state();
  void restore_if_state();
  void end_if_statement();

  // Braces.
  int brace_depth() const { return brace_depth_; }
  // Whether a '{' would open one control level too many: after an "else" (`is_else`) its
  // held bodies count, and a brace that starts its line (`starts_line`) takes one back.
  bool control_levels_full(bool is_else, bool starts_line) const;
  // A '{' on input line `line`: its block keeps the "if" states of the one around it.
  void open_brace(long line);
  // A brace that begins its line after a header that ended its line stands at the header's
  // level: it takes back one body level of the header.
  void take_back_body();
  // The '{' is written: its block is one level in, and the body levels of the brace-less
  // headers around it are frozen until its '}'.
  void enter_block();
  // A '}' (brace_depth() > 0): the "if" states and bodies of its block end.
  void close_brace();
  // The '}' is written: a control level its '{' began ends with it.
  void leave_block();

 private:
  // What a '{' keeps for its block, and the "if" states held at its depth.
  struct BraceFrame {
    std::int16_t saved_if_count = 0;                           // if_count of the enclosing block
    std::int16_t saved_if_fresh = 0;                           // if_fresh of the enclosing block
    long brace_line = 0;                                       // input line of the brace, for messages
    std::array<std::int16_t, kMaxHeldIfs> if_saved_indent{};   // level at "if ("
    std::array<std::int16_t, kMaxHeldIfs> if_saved_pending{};  // body levels then
  };
  // A control level: brace-less bodies open at it, and the brace depth that began it.
  struct CtlLevel {
    std::int16_t ctl_pending = 0;      // open brace-less body levels
    std::int16_t ctl_brace_depth = 0;  // depth inside the brace that began it
  };
  static std::size_t at(int i) { return static_cast<std::size_t>(i); }

  std::int16_t indent_level_ = 0;  // indentation in steps
  std::int16_t brace_depth_ = 0;   // open braces
  std::int16_t paren_depth_ = 0;   // open parentheses outside "for" headers
  std::int16_t if_count_ = 0;      // "if" states held at this brace depth
  std::int16_t if_fresh_ = -1;     // 1: the statement in progress is the direct body of an if/else
  std::int16_t ctl_level_ = 0;     // current control level
  // By brace depth: what a '{' saved, and the "if" states held inside it (held at depths 0 to
  // kMaxBraces, so the last row's brace fields are never used).
  std::array<BraceFrame, kMaxBraces + 1> braces_{};
  std::array<CtlLevel, kMaxCtlLevels> ctl_{};  // by control level
  // The input line of each open parenthesis, for messages, by depth (the deepest ones share the
  // last row).
  static constexpr int kParenRows = 16;
  std::array<long, kParenRows> paren_line_{};
};

}  // namespace braxo
