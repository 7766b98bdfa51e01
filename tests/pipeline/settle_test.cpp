/*
 * Drives LineEndTrimmer and FrameRemover on their own, then settle() and format_text() as a whole,
 * and compares exact bytes. The two filters take text through put() in pieces and pass what they
 * keep to a StringSink, whose text is complete only after finish(), so the same cases run at
 * several piece sizes. The settle() tests build a Rig, attach a DosWriter to a string and read
 * that string once settle() has returned or thrown Fatal. Several tests feed a result back in,
 * since a settled text must come out unchanged.
 */
#include "pipeline/settle.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "pipeline/format_text.h"
#include "pipeline/tokens.h"
#include "support/harness.h"

#if defined(__SANITIZE_ADDRESS__)
#define BRAXO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRAXO_TEST_ASAN 1
#endif
#endif

namespace braxo {
namespace {

using test::dos;

struct StringSink final : ByteSink {
  void put(const unsigned char* p, std::size_t n) override {
    text.append(reinterpret_cast<const char*>(p), n);
  }
  std::string text;
};

// The trimmer's output for `in` handed over in pieces of `piece` bytes.
std::string trimmed(const std::string& in, std::size_t piece = SIZE_MAX) {
  StringSink sink;
  LineEndTrimmer trim(sink);
  // With the default SIZE_MAX the first step takes `at` past in.size(), so the whole text goes
  // over in one call. An empty text gets no put() at all, only finish(). A piece of 0 would never
  // advance.
  for (std::size_t at = 0; at < in.size(); at += piece) {
    const std::size_t n = std::min(piece, in.size() - at);
    trim.put(reinterpret_cast<const unsigned char*>(in.data() + at), n);
  }
  // A blank or a CR at the end of a piece cannot be judged until the next byte, or the end, is
  // known, so the text is read only after finish().
  trim.finish();
  return sink.text;
}

// The cases fix how quotes, comments and carets interact. In "x ^   " the caret takes the first of
// three blanks and the other two go. In /"x"/ a literal stands between the slashes, so they start
// no comment, and the single quote after them opens a literal that keeps the two blanks at its
// line end.
TEST(LineEndTrimmer, DropsBlanksAtLineEndsOutsideLiterals) {
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"spaces and tabs before CR-LF", "} \t \r\nelse  \r\n", "}\r\nelse\r\n"},
      {"inside a line they stay", "a  b\t c\r\n", "a  b\t c\r\n"},
      {"a line of blanks only", "\t  \r\n", "\r\n"},
      {"a literal that spans lines keeps them", "s = \"a  \r\nb \" ;  \r\n", "s = \"a  \r\nb \" ;\r\n"},
      {"a single-quoted literal too", "c = 'x \r\n';\r\n", "c = 'x \r\n';\r\n"},
      {"an escaped quote does not end it", "\"a^\" \r\nb\"  \r\n", "\"a^\" \r\nb\"\r\n"},
      {"an escaped caret does", "\"a^^\"  \r\n", "\"a^^\"\r\n"},
      {"a quote in a comment opens nothing", "x; // it's  \r\ny;  \r\n", "x; // it's\r\ny;\r\n"},
      {"a quote after a caret opens nothing", "^\" a  \r\n", "^\" a\r\n"},
      {"a blank after a caret stays", "x ^ \r\n", "x ^ \r\n"},
      {"but only the one it escapes", "x ^   \r\n", "x ^ \r\n"},
      {"a slash after a caret starts no comment", "^//\" a  \r\n\"\r\n", "^//\" a  \r\n\"\r\n"},
      {"a slash before a literal starts no comment", "/\"x\"/ 'y  \r\n'\r\n", "/\"x\"/ 'y  \r\n'\r\n"},
      {"a lone CR is a character", "a \r b \r\n", "a \r b\r\n"},
      {"a CR before the line end", "a \r\r\n", "a \r\r\n"},
      {"a last line without its line end", "a;  ", "a;"},
      {"an LF alone ends a line too", "a  \nb", "a\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Pieces of one byte part every CR-LF, every // and every caret from what it escapes; 2 and 3
    // move the cuts elsewhere.
    for (const std::size_t piece : {SIZE_MAX, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
      EXPECT_EQ(trimmed(c.in, piece), c.out) << "in pieces of " << piece;
    }
  }
}

TEST(LineEndTrimmer, HoldsBlankRunsLongerThanItsBuffer) {
  // A run of 307200 blanks spans about 75 pieces of 4096 bytes. The first run ends at a CR-LF and
  // must go; the second is just as long but ends at c, so it must come out whole and in its place.
  const std::string blanks(300 * 1024, ' ');
  EXPECT_EQ(trimmed("a" + blanks + "\r\nb" + blanks + "c\r\n", 4096), "a\r\nb" + blanks + "c\r\n");
}

TEST(FrameRemover, TakesOffBraxosOwnHeaderAndTrailer) {
  // The header carries its CR-LF and the trailer has none, so each case chooses what follows the
  // trailer.
  const std::string header = "/**+*****) LOGIN.SLT (*******+**/\r\n";
  const std::string trailer = "/*+***********) end of program (************+*/";
  struct Case {
    const char* name;
    std::string in, out;
    // When false, the first line must look like a header to be taken off; when true, it goes
    // whatever it holds.
    bool first_line_is_header = false;
  } cases[] = {
      {"both", header + "x;\r\n" + trailer, "x;\r\n"},
      {"the trailer with a line end after it", header + "x;\r\n" + trailer + "\r\n", "x;\r\n"},
      {"a Ctrl-Z ends the text", header + "x;\r\n" + trailer + "\x1a\r\nmore", "x;\r\n"},
      {"a CR alone after the trailer is a character", "x;\r\n" + trailer + "\r\x1a",
       "x;\r\n" + trailer + "\r"},
      {"a first line that is no header stays, and so does the trailer", "// LOGIN\r\nx;\r\n" + trailer,
       "// LOGIN\r\nx;\r\n" + trailer},
      {"nor one whose name holds code", "/**+*****) A)( (*******+**/\r\nx;\r\n",
       "/**+*****) A)( (*******+**/\r\nx;\r\n"},
      {"a trailer not at the end stays", trailer + "\r\nx;\r\n", trailer + "\r\nx;\r\n"},
      {"and one that ends a line of other text", header + "x; ^" + trailer, "x; ^" + trailer},
      {"a trailer without the header stays", "x;\r\n" + trailer, "x;\r\n" + trailer},
      {"the first line goes when it is known to be the header", "anything\nx;\n", "x;\n", true},
      {"a header alone", "/**+*****) A (*******+**/", ""},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(without_frame(c.in, c.first_line_is_header), c.out);
    // These sizes are all shorter than the header and the trailer, so both have to be recognised
    // across several put() calls.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
      StringSink sink;
      FrameRemover r(c.first_line_is_header, sink);
      for (std::size_t at = 0; at < c.in.size(); at += piece) {
        r.put(reinterpret_cast<const unsigned char*>(c.in.data() + at), std::min(piece, c.in.size() - at));
      }
      r.finish();
      EXPECT_EQ(sink.text, c.out) << "in pieces of " << piece;
    }
  }
}

// The settled form of `input` under `s`, or the failure's status and phrase.
test::Formatted settled(std::string_view input, const Settings& s = Settings{}) {
  test::Rig b(input, s);
  DosWriter dest;
  test::Formatted r;
  std::string out;
  dest.attach_string(&out);
  try {
    // Nothing is flushed here, unlike in Rig::written(), so the tests count on settle() having
    // passed all its bytes to `out` by the time it returns.
    settle(b.f, dest, ScriptBytes{.text = b.text});
  } catch (const Fatal& f) {
    // This keeps the phrase, where classic_run() keeps the full message. `out` is copied after the
    // catch, so bytes written before a failure would show in the result.
    r.status = f.status;
    r.message = f.phrase;
  }
  r.out = out;
  return r;
}

// At 4 columns a level, a statement two levels deep starts after 8 columns, which the expected
// texts write as one tab.
TEST(Settle, LayoutsThatMoveOnASecondPassAreWrittenWhereTheySettle) {
  struct Case {
    const char* name;
    std::string in, out;
    Settings s = Settings{};
  } cases[] = {
      {"} else { on one line", "f()\n{\nif (a) {\nx;\n} else {\ny;\n}\n}\n",
       "f()\n{\n    if (a)\n    {\n\tx;\n    }\n    else\n    {\n\ty;\n    }\n}\n"},
      {"do { with -P0", "f()\n{\ndo {\nx;\n} while (a);\n}\n",
       "f()\n{\n    do\n        {\n\tx;\n    }\n    while (a);\n}\n", Settings{.brace_style = 0}},
      {"an action statement moved by -B0", "f()\n{\nif (a) x;\n}\n", "f()\n{\n    if (a)\n\tx;\n}\n",
       Settings{.action_same_line = 0}},
      {"a C-style initialiser list", "int a[3] = {1,2,3};\n", "int a[3]        = {\n    1,2,3};\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::Formatted r = settled(c.in, c.s);
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.out, dos(c.out));
    // This run also reads CR-LF line ends, where c.in has LF alone.
    EXPECT_EQ(settled(r.out, c.s).out, r.out) << "the settled form settles to itself";
  }
}

// The caller writes the header into dest first; settle() then adds the text and, with
// header_trailer set, the trailer.
TEST(Settle, HeaderAndTrailerStandOnceAroundTheSettledText) {
  test::Rig b("x;  // c\n", Settings{.header_trailer = 1});
  DosWriter dest;
  std::string out;
  dest.attach_string(&out);
  dest.write("/**+*****) A.SLT (*******+**/\n");
  settle(b.f, dest, ScriptBytes{.text = b.text});
  // The comment lands in column 41, counted from 1: "x; " fills 3 columns, the first tab reaches 8
  // and the fifth reaches 40.
  EXPECT_EQ(out, dos("/**+*****) A.SLT (*******+**/\nx; \t\t\t\t\t// c\n/*+***********) end of program "
                     "(************+*/\n"));
}

TEST(Settle, WithHeaderAndTrailerItsOwnAreReplacedNotDoubled) {
  const Settings s = Settings{.header_trailer = 1};
  const auto with_header = [&](std::string_view input) {
    test::Rig b(input, s);
    DosWriter dest;
    std::string out;
    dest.attach_string(&out);
    dest.write("/**+*****) A.SLT (*******+**/\n");
    settle(b.f, dest, ScriptBytes{.text = b.text});
    return out;
  };
  const std::string once = with_header("f()\n{\nx;\n}\n");
  // `once` already has a header and a trailer, and with_header() writes a new header before each
  // run, so the two are equal only if the old pair is taken off.
  EXPECT_EQ(with_header(once), once);
  // A failure names the line of the script, counted with the header line it brought.
  test::Rig b(once + "{\r\n", s);
  DosWriter dest;
  std::string out;
  dest.attach_string(&out);
  try {
    settle(b.f, dest, ScriptBytes{.text = b.text});
    FAIL() << "an open brace at the end must end the run";
  } catch (const Fatal& f) {
    EXPECT_EQ(f.line, 7);
    EXPECT_NE(f.phrase.find("the last open brace is on line 7"), std::string::npos) << f.phrase;
  }
}

TEST(Settle, AFailureOfTheFirstPassIsTheClassicOne) {
  const test::Formatted r = settled("f()\n{\nx;\n");
  EXPECT_EQ(r.status, 4);
  // dest is attached to its string from the start, so an empty result shows that nothing reached
  // it before the failure.
  EXPECT_EQ(r.out, "");
}

// The settled form runs on the stack a small thread has (64 KiB, as a web build's main thread
// may give), as the classic run does: its passes keep their buffers on the heap.
TEST(Settle, RunsOnASmallThreadsStack) {
#ifdef BRAXO_TEST_ASAN
  constexpr std::size_t kStack = 256 * 1024;  // the sanitizer's red zones take their share
#else
  constexpr std::size_t kStack = 64 * 1024;
#endif
  // Carries the input into the thread and the result back, as a pthread start routine takes a
  // single pointer. It lives in this function, so the thread must be joined before the function
  // ends.
  struct Job {
    std::string input;
    test::Formatted result;
  } job{"f()\n{\nif (a) {\nx;\n} else {\ny;  // c\n}\n}\n", {}};
  // std::thread has no way to set a stack size, hence the pthread calls.
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, kStack), 0);
  pthread_t t;
  const auto run = [](void* p) -> void* {
    auto* j = static_cast<Job*>(p);
    // settled() turns a Fatal into a status; an exception that left the thread's function would
    // end the whole process.
    j->result = settled(j->input, Settings{.header_trailer = 1});
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&t, &attr, run, &job), 0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(job.result.status, 0) << job.result.message;
  EXPECT_EQ(job.result.out, settled(job.input, Settings{.header_trailer = 1}).out);
}

// However many passes run at once, the bytes, the status and the message are those of one pass
// after another: for scripts that settle after two passes or more, one that never settles, one a
// later pass refuses, one whose first pass fails, and a long one that fills the passes' buffers.
TEST(Settle, PassesAtOnceGiveWhatOnePassAfterAnotherGives) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(BRAXO_GOLDEN_DIR).parent_path();
  // The order matters: scripts[3] is used below as the script that never settles, so new entries
  // belong after it.
  std::vector<std::pair<std::string, std::string>> scripts = {
      {"} else {", "f()\n{\nif (a) {\nx;  \n} else {\ny;\n}\n}\n"},
      {"a later pass refuses it", "^else "},
      {"the first pass refuses it", "f()\n{\nx;\n"},
      {"never settles", test::read_file((root / "fixtures" / "never-settles.slt").string())},
      {"empty", ""},
  };
  std::string long_one;
  // The directory gives its entries in no fixed order, so long_one can differ between machines.
  // Its results are compared only with those of the same text.
  for (const auto& e : fs::directory_iterator(root / "scripts")) {
    std::string text = test::read_file(e.path().string());
    // A Ctrl-Z ends a script, so one left inside the joined text would have other scripts after
    // it.
    text.erase(std::remove(text.begin(), text.end(), '\x1a'), text.end());
    scripts.emplace_back(e.path().filename().string(), text);
    long_one += text;
  }
  // Each round doubles the text and adds 34 bytes, so it grows even from nothing (0, 34, 102)
  // until it holds at least 2 MiB.
  while (long_one.size() < 2 * 1024 * 1024)
    long_one += long_one + "f()\n{\nif (a) {\nx;\n} else {\ny;\n}\n}\n";
  scripts.emplace_back("2 MB", long_one);
  // Between passes the text goes with LF line ends: a CR alone, a CR before a CR-LF and a CR-LF
  // inside a literal must come out as they would have, wherever the pieces of the text meet.
  std::string crs;
  // The fixed part is 44 bytes and the blanks after it number 0, 2 and 6 in turn, so rounds of 44,
  // 46 and 50 bytes shift the CRs against any fixed piece size.
  while (crs.size() < 300 * 1024)
    crs +=
        "f()\r\n{\r\nx = \"a\r\n  b\"; y\r= 1;\r\r\n// c\r \r\n}\r\n\r\n" + std::string(crs.size() % 7, ' ');
  scripts.emplace_back("CRs", crs);
  const Settings sets[] = {Settings{}, Settings{.action_same_line = 0, .brace_style = 0},
                           Settings{.line_ends = Settings::LineEnds::kLf}};
  for (const auto& [what, script] : scripts) {
    for (const Settings& s : sets) {
      // One pass at a time gives the reference. The number is state held outside format_text(), so
      // it is set before each run.
      set_passes_at_once(1);
      const TextResult one = format_text(script, s, Form::kSettled, "x.slt");
      // 8 is also the number of passes after which a script that never settles is given up.
      for (const int at_once : {2, 3, 5, 8}) {
        SCOPED_TRACE(what + ", " + std::to_string(at_once) + " passes at once, -B" +
                     std::to_string(s.action_same_line));
        set_passes_at_once(at_once);
        const TextResult r = format_text(script, s, Form::kSettled, "x.slt");
        EXPECT_EQ(r.status, one.status);
        // Comparing with true keeps gtest from printing two texts of megabytes when they differ.
        EXPECT_EQ(r.output == one.output, true) << "the outputs differ";
        EXPECT_EQ(r.messages, one.messages);
        EXPECT_EQ(r.line, one.line);
      }
    }
  }
  // Keeps later tests from inheriting the 8 of the last round. The loop uses EXPECT, not ASSERT,
  // so a difference still reaches this line.
  set_passes_at_once(0);
  // The cases above reach what they are meant to.
  EXPECT_EQ(format_text(long_one, Settings{}, Form::kSettled).status, 0);
  // A message that speaks of pass 2 shows that the first pass accepted the text.
  EXPECT_NE(format_text("^else ", Settings{}, Form::kSettled).messages.find("formatted again (pass 2"),
            std::string::npos);
  EXPECT_NE(format_text(scripts[3].second, Settings{}, Form::kSettled).messages.find("after 8 passes"),
            std::string::npos);
}

// The scripts and examples under the option sets the tests use: the settled form keeps the
// tokens, and formatting it again to its settled form changes nothing.
TEST(Settle, RealisticScriptsSettleToThemselves) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(BRAXO_GOLDEN_DIR).parent_path();
  const Settings sets[] = {
      Settings{},
      Settings{.action_same_line = 0},
      Settings{.brace_style = 0},
      Settings{.comment_column = 33, .indent_size = 2},
      Settings{.comment_column = 0, .indent_size = 8},
      Settings{.action_same_line = 0, .indent_size = 3, .brace_style = 0},
  };
  int checked = 0;
  for (const fs::path& dir : {root / "scripts", root.parent_path() / "examples"}) {
    for (const auto& e : fs::directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      const std::string input = test::read_file(e.path().string());
      for (const Settings& s : sets) {
        SCOPED_TRACE(e.path().filename().string() + " -B" + std::to_string(s.action_same_line) + " -P" +
                     std::to_string(s.brace_style) + " -I" + std::to_string(s.indent_size));
        const test::Formatted once = settled(input, s);
        ASSERT_EQ(once.status, 0) << once.message;
        // No option set here turns on header_trailer, so the output's tokens can be compared with
        // the input's directly.
        EXPECT_EQ(tokens(once.out), tokens(input));
        EXPECT_EQ(settled(once.out, s).out, once.out);
        ++checked;
      }
    }
  }
  // Counts pairs of file and option set: 6 sets over at least 8 files make 48. Without this, empty
  // directories would pass.
  EXPECT_GE(checked, 6 * 8);
}

}  // namespace
}  // namespace braxo
