// braxo's own header line and trailer (-H1), the frame the settled form puts once around a
// script: taken off a text as it streams, or off a whole one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "io/dos_stream.h"

namespace braxo {

// Takes braxo's own header line and trailer off a text handed over in pieces: the first line
// goes when it is a header line (always, with `first_line_is_header`), and the trailer at the
// very end (a Ctrl-Z ends the text) on a line of its own, with a line end after it or not. What passes goes
// to `next`, in order.
class FrameRemover {
 public:
  // `decoded`: the text comes as a DosReader delivers it, where a CR is a character of its own
  // and only an LF ends a line; else as a file holds it, where CR-LF ends one too.
  FrameRemover(bool first_line_is_header, ByteSink& next, bool decoded = false)
      : always_(first_line_is_header), decoded_(decoded), next_(next) {}
  void put(const unsigned char* p, std::size_t n);
  void finish();
  bool header_removed() const { return header_removed_; }

 private:
  void pass(const unsigned char* p, std::size_t n);
  bool always_;
  bool decoded_;
  ByteSink& next_;
  bool in_first_line_ = true;
  bool header_removed_ = false;
  bool ended_ = false;  // a Ctrl-Z was met
  std::string first_;   // the first line while it is read
  std::string held_;    // the last bytes, which may be the trailer
  bool passed_any_ = false;
  unsigned char last_passed_ = 0;  // the last byte handed on
};

// The same for a whole text.
std::string without_frame(std::string_view text, bool first_line_is_header);

// The text between the header line and the trailer of a framed text as braxo writes it: all but
// its first line, and its last line when that is the trailer; each line keeps its line end.
std::string_view frame_body(std::string_view framed);

}  // namespace braxo
