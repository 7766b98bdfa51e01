/*
 * Answers an editor's JSON-RPC messages by running the formatter on the texts the editor has open.
 * serve() reads bodies from standard input and gives each to handle(), which parses and checks it
 * before dispatch() picks the method according to whether the server is initialized or shut down.
 * didOpen and didChange store the whole text in documents_ and look for problems in it; the
 * formatting requests work on that stored text, so they depend on those notifications having come
 * first. Answers, diagnostics and messages leave through send_, while log_ takes what the client
 * is not told.
 */
#include "lsp/server.h"

#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <vector>

#include "base/fatal.h"
#include "io/os.h"
#include "lsp/framing.h"
#include "pipeline/failure.h"
#include "pipeline/format_text.h"
#include "pipeline/lines.h"
#include "settings/config.h"
#include "settings/table.h"

namespace braxo::lsp {

using json = nlohmann::json;

namespace {

// JSON-RPC's and the protocol's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kNotInitialized = -32002;
constexpr int kRequestFailed = -32803;

// How deep a message's JSON may nest.
constexpr int kMaxDepth = 64;

// A missing key, or a parent that is no object, gives a shared null, so lookups can be nested
// without a check at each step and end in null. The result refers into j, which must outlive it.
const json& member(const json& j, const char* key) {
  static const json none;
  if (!j.is_object()) return none;
  const auto found = j.find(key);
  return found == j.end() ? none : *found;
}

std::string text_of(const json& j) { return j.is_string() ? j.get<std::string>() : std::string(); }

// Gives -1 for anything but an integer. Others are held between 0 and 2^30, which fits a 32-bit
// long: -5 becomes 0 and 4294967295 becomes 1073741824. Unsigned values are tested first, as a
// huge one read as signed would turn negative and end up as 0.
long number_of(const json& j) {
  if (j.is_number_unsigned())
    return static_cast<long>(std::min<std::uint64_t>(j.get<std::uint64_t>(), 1u << 30));
  if (j.is_number_integer())
    return static_cast<long>(std::clamp<std::int64_t>(j.get<std::int64_t>(), 0, 1 << 30));
  return -1;
}

// Never throws on text that is not UTF-8: such bytes are replaced.
std::string dumped(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string result_message(const json& id, const json& result) {
  return dumped({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
}
std::string error_message(const json& id, int code, const std::string& what) {
  return dumped({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", what}}}});
}
std::string notification(const char* method, const json& params) {
  return dumped({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// What a failure met outside any document says, in a few words.
std::string failure_words(const Fatal& f) { return f.phrase.empty() ? trimmed(f.message) : f.phrase; }

// The name braxo gives a document in its messages and its header: the last part of its path.
std::string name_of(std::string_view uri) {
  const std::string path = path_of_uri(uri);
  std::string_view p = path.empty() ? uri : std::string_view(path);
  // Windows paths are also cut at a backslash or a colon. A URI that is no file path is cut in the
  // same way: "untitled:Untitled-1" gives "Untitled-1" there, while a host with slash paths keeps
  // it whole.
  const std::size_t cut = p.find_last_of(os::kSlashPathsAreHostPaths ? "/" : "/\\:");
  return std::string(cut == std::string_view::npos ? p : p.substr(cut + 1));
}

// What a failure says on the line it names: its phrase, or all it wrote when it has none.
std::string what_of(const TextResult& t) { return t.what.empty() ? trimmed(t.messages) : t.what; }

// Sets a client's options (the long names, as a configuration file has them) in `s`; says on
// `log` what it cannot take, when given one.
void apply_options(const json& options, Settings& s, const Server::Log* log) {
  // Null means the client sent no options and passes without a word; any other value that is not
  // an object is reported.
  if (!options.is_object()) {
    if (log != nullptr && !options.is_null())
      (*log)("braxo: initializationOptions is no object; it is ignored");
    return;
  }
  for (const auto& item : options.items()) {
    const std::string& key = item.key();
    const json& value = item.value();
    const auto refuse = [&](const std::string& why) {
      if (log != nullptr) (*log)("braxo: initializationOptions: " + key + ": " + why + "; it is ignored");
    };
    const LongSetting* l = find_long_setting(key);
    if (l == nullptr) {
      refuse("no setting of braxo's");
      continue;
    }
    // Stays -1 when the value has the wrong type or is out of range, and a negative v is refused
    // below. A setting can therefore not be given a negative value this way.
    int v = -1;
    if (l->flag) {
      if (value.is_boolean()) v = value.get<bool>() ? 1 : 0;
    } else if (!l->words[0].empty()) {
      if (value.is_string()) v = word_value(*l, value.get<std::string>());
    } else if (value.is_number_integer()) {
      // Compared as 64 bits before it is narrowed: 4294967297 cut to an int first would become 1
      // and could pass the range check.
      const std::int64_t n = value.get<std::int64_t>();
      if (n >= l->low && n <= l->high) v = static_cast<int>(n);
    }
    if (v < 0) {
      // A refused option is skipped alone; the others still take effect.
      refuse(l->flag ? std::string("true or false") : std::string(l->range));
      continue;
    }
    l->set(s, v);
  }
}

json position_json(std::string_view text, std::size_t offset, Encoding e) {
  const Position p = position_at(text, offset, e);
  return {{"line", p.line}, {"character", p.character}};
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string path_of_uri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size() || uri.substr(0, kScheme.size()) != kScheme) return std::string();
  std::string_view rest = uri.substr(kScheme.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::string();
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::string();  // a file on another machine
  rest.remove_prefix(slash);
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // An escape needs two hex digits after the percent sign; "%3A" gives 3 * 16 + 10 = 58, a
    // colon. A broken one such as "%zz" is kept as it is written.
    const int hi = rest[i] == '%' && i + 2 < rest.size() ? hex_digit(rest[i + 1]) : -1;
    const int lo = hi >= 0 ? hex_digit(rest[i + 2]) : -1;
    // Decoding comes before the test for a query or fragment, so "%3F" puts a question mark in the
    // name while a bare one ends the path.
    if (lo >= 0) {
      path.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (rest[i] == '?' || rest[i] == '#') {
      break;
    } else {
      path.push_back(rest[i]);
    }
  }
  // An escaped "%00" would end the name early in any call that takes a C string, so that another
  // file than the one named could be meant.
  if (path.find('\0') != std::string::npos) return std::string();
  // "/C:/x" is the Windows path "C:/x".
  if (!os::kSlashPathsAreHostPaths && path.size() >= 3 && path[0] == '/' && path[2] == ':') path.erase(0, 1);
  return path;
}

// Lives in the outer handle(), outside the parsed message, and holds its own copy of the id. When
// the inner handle() throws, its JSON is gone, but the request can still be answered.
struct Server::Asker {
  json id = nullptr;
  bool is_request = false;
};

// Refers into the JSON parsed by handle(), so it is valid only while that call runs; nothing may
// keep it for later.
struct Server::Request {
  const json& id;  // null for a notification
  bool is_request;
  const json& params;
  std::string method;
};

// The outer of two nets. Failures inside a method are caught in the inner handle(), which can name
// the document; this one takes what is thrown while parsing, checking or building that answer.
void Server::handle(std::string_view body) {
  // Whatever a message meets (memory above all) is answered as an error of that message, and
  // the server goes on with the next.
  Asker asker;
  try {
    handle(body, asker);
  } catch (...) {
    try {
      const std::string what = failure_words(as_fatal(std::current_exception()));
      log_("braxo: a message could not be handled: " + what);
      if (asker.is_request) send_(error_message(asker.id, kInternalError, what));
    } catch (...) {
      // Not even the answer could be made: the client's request times out instead.
    }
  }
}

void Server::handle(std::string_view body, Asker& asker) {
  // Deeper than any message of the protocol: deeper ones are refused, so that nothing the
  // server does with a message (copies, answers) runs out of stack on it.
  bool too_deep = false;
  // The callback drops values nested too deep, but parsing goes on, so an id beside them can still
  // be used in the refusal. The last argument turns off exceptions: broken JSON comes back as a
  // discarded value.
  const json message = json::parse(
      body,
      [&](int depth, json::parse_event_t, json&) {
        if (depth > kMaxDepth) too_deep = true;
        return depth <= kMaxDepth;
      },
      false);
  const auto answer_error = [&](const json& id, int code, const std::string& what) {
    send_(error_message(id, code, what));
  };
  if (message.is_discarded()) {
    answer_error(nullptr, kParseError, "braxo: the message is not JSON");
    return;
  }
  const json& method = member(message, "method");
  const json& id = member(message, "id");
  // Asked apart from the value, because member() gives null both for a missing id and for one that
  // is null. The first makes a notification, the second a malformed request.
  const bool has_id = message.is_object() && message.contains("id");
  const bool good_id = id.is_string() || id.is_number_integer() || id.is_number_unsigned();
  if (good_id) asker.id = id;
  // Filled in before anything further is checked, so that a failure from here on is answered under
  // the right id.
  asker.is_request = has_id && good_id;
  if (too_deep) {
    answer_error(good_id ? id : json(nullptr), kInvalidRequest,
                 "braxo: the message is nested more than " + std::to_string(kMaxDepth) + " deep");
    return;
  }
  if (!method.is_string() || (has_id && !good_id)) {
    // An answer to a request of the server's: it sends none, so there is nothing to match.
    if (has_id && (message.contains("result") || message.contains("error"))) return;
    answer_error(good_id ? id : json(nullptr), kInvalidRequest,
                 "braxo: the message is no request or notification");
    return;
  }
  // A message with an unusable id has been turned away above, so having an id is now enough to
  // make this a request.
  Request r{id, has_id, member(message, "params"), method.get<std::string>()};
  try {
    dispatch(r);
  } catch (...) {
    const Fatal f = as_fatal(std::current_exception());
    const std::string what =
        trimmed(failure_text(f, name_of(text_of(member(member(r.params, "textDocument"), "uri")))));
    log_("braxo: " + r.method + ": " + what);
    if (r.is_request) answer_error(r.id, kInternalError, what);
  }
}

void Server::dispatch(Request& r) {
  const auto answer = [&](const json& result) { send_(result_message(r.id, result)); };
  const auto answer_error = [&](int code, const std::string& what) {
    send_(error_message(r.id, code, what));
  };
  // A notification gets no answer, not even an error. "exit" is obeyed in every state, before
  // initialize and after shutdown as well.
  if (!r.is_request) {
    if (r.method == "exit") {
      exited_ = true;
    } else if (!initialized_ || shut_down_) {
      // dropped, as the protocol asks
    } else if (r.method == "textDocument/didOpen") {
      opened(r);
    } else if (r.method == "textDocument/didChange") {
      changed(r);
    } else if (r.method == "textDocument/didClose") {
      closed(r);
    }
    // initialized, didSave, $/cancelRequest and any other: nothing to do
    return;
  }
  if (r.method == "initialize") {
    if (initialized_) return answer_error(kInvalidRequest, "braxo: the server is initialized already");
    return initialize(r);
  }
  if (!initialized_) return answer_error(kNotInitialized, "braxo: the server is not initialized");
  if (shut_down_) return answer_error(kInvalidRequest, "braxo: the server is shut down");
  if (r.method == "shutdown") {
    // From now on further requests are refused and notifications other than exit are dropped; the
    // process keeps running until exit comes.
    shut_down_ = true;
    return answer(nullptr);
  }
  if (r.method == "textDocument/formatting") return format(r, false);
  if (r.method == "textDocument/rangeFormatting") return format(r, true);
  answer_error(kMethodNotFound, "braxo: " + r.method + " is not served");
}

void Server::initialize(Request& r) {
  // Set before the parameters are looked at, so a second initialize is refused even if this one
  // fails midway.
  initialized_ = true;
  const json& offered = member(member(member(r.params, "capabilities"), "general"), "positionEncodings");
  if (offered.is_array()) {
    for (const json& e : offered) {
      // UTF-8 is taken wherever it stands in the client's list. The answer below names the
      // encoding in use, and all positions sent later are counted in it.
      if (e.is_string() && e.get<std::string>() == "utf-8") encoding_ = Encoding::kUtf8;
    }
  }
  const json& options = member(r.params, "initializationOptions");
  if (!options.is_null()) {
    // A trial run on settings that are thrown away, so that each refused option is logged once
    // here. settings_for() applies the kept options again for each document, without a log.
    Settings check;
    apply_options(options, check, &log_);
    options_ = dumped(options);
  }
  const json result = {{"capabilities",
                        {{"positionEncoding", encoding_ == Encoding::kUtf8 ? "utf-8" : "utf-16"},
                         {"textDocumentSync", {{"openClose", true}, {"change", 1}}},
                         {"documentFormattingProvider", true},
                         {"documentRangeFormattingProvider", true}}},
                       {"serverInfo", {{"name", "braxo"}, {"version", BRAXO_VERSION}}}};
  send_(result_message(r.id, result));
}

// Builds the settings from the defaults, then the configuration file found from the document's
// folder, then the client's options, so the later source wins. The file is read on each call, so a
// change to it takes effect without a restart. Reading it may throw, and both callers catch that.
Settings Server::settings_for(const std::string& uri, AskedLineEnds* asked) const {
  Settings s;
  std::string from;
  const std::string path = path_of_uri(uri);
  if (!path.empty()) {
    const std::string config = find_config(folder_of(path));
    if (!config.empty()) {
      const Config c = read_config(config);
      apply_config(c, s);
      for (const ConfigValue& v : c.values)
        if (v.key == "line-ends") from = config;
    }
  }
  if (!options_.empty()) {
    const json options = json::parse(options_, nullptr, false);
    apply_options(options, s, nullptr);
    if (options.is_object() && options.contains("line-ends")) from = "the editor's initializationOptions";
  }
  // What was asked for is noted before line_ends is overwritten, or tell_line_ends could not see
  // that the settings and the editor differ.
  if (asked != nullptr) *asked = AskedLineEnds{s.line_ends, from};
  s.line_ends = Settings::LineEnds::kKeep;  // the editor's own line ends come back
  return s;
}

// Warns once per open document when the settings ask for other line ends than the text has. Only
// the first line end is judged: a text starting "nop\r\n" under line-ends = "lf" is reported as
// CR-LF, with the advice to set fileformat=unix. Closing the document forgets that it was told.
void Server::tell_line_ends(const std::string& uri, Document& d, const AskedLineEnds& asked) {
  if (d.line_ends_told || asked.from.empty() || asked.line_ends == Settings::LineEnds::kKeep) return;
  const std::size_t end = d.text.find_first_of("\r\n");
  if (end == std::string::npos) return;  // no line end yet
  // With a single character left, compare() looks at that one alone and finds no match, so a CR at
  // the very end of the text is handled.
  const bool crlf = d.text.compare(end, 2, "\r\n") == 0;
  if (!crlf && d.text[end] == '\r') return;  // a lone CR is neither
  const bool want_crlf = asked.line_ends == Settings::LineEnds::kCrLf;
  if (crlf == want_crlf) return;
  // Set only when a message is really due, so a text without line ends, or with matching ones, can
  // still be warned about after a later change.
  d.line_ends_told = true;
  const std::string words = want_crlf ? "\"crlf\"" : "\"lf\"";
  const std::string message =
      "braxo: " + name_of(uri) + " has " + (crlf ? "CR-LF" : "LF") + " line ends where line-ends = " + words +
      " (" + asked.from + "): braxo keeps the editor's, and braxo --check will find the saved file not " +
      "formatted. Save it with " + (want_crlf ? "CR-LF" : "LF") +
      " line ends (Vim and Neovim: set fileformat=" + (want_crlf ? "dos" : "unix") + "; Emacs: C-x RET f " +
      (want_crlf ? "dos" : "unix") + ") or set line-ends = \"keep\".";
  send_(notification("window/showMessage", {{"type", 2}, {"message", message}}));
}

// Settings that cannot be read make the request fail with an error. A text that cannot be
// formatted does not: the client gets a null result, which changes nothing, and the reason goes
// out as a diagnostic or a message.
void Server::format(Request& r, bool range) {
  const auto answer = [&](const json& result) { send_(result_message(r.id, result)); };
  const auto answer_error = [&](int code, const std::string& what) {
    send_(error_message(r.id, code, what));
  };
  const std::string uri = text_of(member(member(r.params, "textDocument"), "uri"));
  const auto found = documents_.find(uri);
  if (found == documents_.end()) return answer_error(kInvalidParams, "braxo: " + uri + " is not open");
  Document& doc = found->second;
  Settings s;
  try {
    s = settings_for(uri);
  } catch (...) {
    return answer_error(kRequestFailed,
                        trimmed(failure_text(as_fatal(std::current_exception()), name_of(uri))));
  }
  // The formatter works on the converted bytes. dos.others must be kept until from_dos() below,
  // which needs it to turn the output back into the editor's text.
  const DosText dos = to_dos(doc.text);
  TextResult t;
  if (range) {
    const json& span = member(r.params, "range");
    const long first = number_of(member(member(span, "start"), "line"));
    long last = number_of(member(member(span, "end"), "line"));
    if (first < 0 || last < first) return answer_error(kInvalidParams, "braxo: the range is no range");
    // A range that ends at a line's start takes that line no more.
    if (last > first && number_of(member(member(span, "end"), "character")) == 0) --last;
    // The client's lines end at a lone CR too; braxo's at an LF only.
    t = format_text_lines(
        dos.bytes, s, {LineRange{dos_line_of(doc.text, first), dos_line_of(doc.text, last)}}, name_of(uri));
  } else {
    t = format_text(dos.bytes, s, Form::kSettled, name_of(uri));
  }
  if (t.status != 0) {
    // With a line the problem is marked in the text; without one there is no place for a mark, so
    // the client shows a message instead.
    if (t.line > 0) {
      publish(uri, doc, t.line, what_of(t));
    } else {
      send_(notification("window/showMessage", {{"type", 2}, {"message", trimmed(t.messages)}}));
    }
    return answer(nullptr);
  }
  // The text could be formatted, so a mark left by an earlier failure is taken away.
  publish(uri, doc, 0, std::string());
  std::string text;
  if (!from_dos(t.output, dos.others, text)) {
    log_("braxo: " + uri + ": the formatted text lost a character; nothing was changed");
    return answer(nullptr);
  }
  Edit e;
  // No difference gives an empty list of edits, so the editor does not count the document as
  // changed.
  if (!line_edit(doc.text, text, e)) return answer(json::array());
  // Both ends are measured in the text before formatting, since that is what the client still
  // holds, and in the encoding agreed at initialize.
  json edit = {{"range",
                {{"start", position_json(doc.text, e.from, encoding_)},
                 {"end", position_json(doc.text, e.to, encoding_)}}},
               {"newText", e.text}};
  answer(json::array({edit}));
}

void Server::opened(Request& r) {
  const json& doc = member(r.params, "textDocument");
  const std::string uri = text_of(member(doc, "uri"));
  if (uri.empty() || !member(doc, "text").is_string()) {
    log_("braxo: didOpen without a document's uri and text; it is ignored");
    return;
  }
  // Opening a URI that is already open reuses its entry: the text is replaced, but what was last
  // published stays known, so the same diagnostic is not sent twice.
  Document& d = documents_[uri];
  d.text = member(doc, "text").get<std::string>();
  diagnose(uri, d);
}

void Server::changed(Request& r) {
  const std::string uri = text_of(member(member(r.params, "textDocument"), "uri"));
  const auto found = documents_.find(uri);
  const json& changes = member(r.params, "contentChanges");
  if (found == documents_.end()) {
    log_("braxo: didChange for " + uri + ", which is not open; it is ignored");
    return;
  }
  if (!changes.is_array() || changes.empty()) return;
  // The server asked for whole texts (change is 1), so each entry replaces the full document and
  // only the last one counts. An entry with a range is a partial edit and would wipe out the rest
  // if stored.
  const json& last = changes.back();
  if (!member(last, "text").is_string() || last.contains("range")) {
    log_("braxo: didChange for " + uri + " without the whole text; it is ignored");
    return;
  }
  found->second.text = last["text"].get<std::string>();
  diagnose(uri, found->second);
}

void Server::closed(Request& r) {
  const std::string uri = text_of(member(member(r.params, "textDocument"), "uri"));
  const auto found = documents_.find(uri);
  if (found == documents_.end()) return;
  // The client's mark is cleared first, because publish() compares against the document's state,
  // which the erase destroys.
  publish(uri, found->second, 0, std::string());
  documents_.erase(found);
}

// Runs the formatter for its verdict alone and discards the output. It is called after each stored
// text, so the marks follow the editing.
void Server::diagnose(const std::string& uri, Document& d) {
  Settings s;
  AskedLineEnds asked;
  try {
    s = settings_for(uri, &asked);
  } catch (...) {
    return;  // a configuration file braxo cannot read: the formatting request says so
  }
  tell_line_ends(uri, d, asked);
  const TextResult t = format_text(to_dos(d.text).bytes, s, Form::kSettled, name_of(uri));
  if (t.status != 0) {
    publish(uri, d, t.line > 0 ? t.line : 1, what_of(t));
  } else {
    publish(uri, d, 0, std::string());
  }
}

void Server::publish(const std::string& uri, Document& d, long line, const std::string& what) {
  const Span span = line > 0 ? dos_line_span(d.text, line, encoding_) : Span{};
  // The same words over the same span are on the client's screen already.
  const std::string shown = line > 0
                                ? what + '\n' + std::to_string(span.start.line) + ':' +
                                      std::to_string(span.end.line) + ':' + std::to_string(span.end.character)
                                : std::string();
  if (line == d.problem_line && shown == d.problem) return;
  json list = json::array();
  if (line > 0) {
    const json range = {{"start", {{"line", span.start.line}, {"character", span.start.character}}},
                        {"end", {{"line", span.end.line}, {"character", span.end.character}}}};
    list.push_back({{"range", range}, {"severity", 1}, {"source", "braxo"}, {"message", what}});
  }
  d.problem_line = line;
  d.problem = shown;
  send_(notification("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", list}}));
}

// Runs until exit, the end of the input, or a failed write. A failure outside a single message
// returns 1; otherwise the server's own status decides.
int serve() {
  const os::File in = os::standard_input();
  const os::File out = os::standard_output();
  // Standard output carries the protocol, where a stray line would break the framing, so the log
  // goes to standard error and is flushed line by line.
  const Server::Log log = [](const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
  };
  // Set by the first write that fails. Later sends do nothing, so the failure is logged once, and
  // the loop ends before it reads another message.
  bool gone = false;
  Server server(
      [&](const std::string& body) {
        const std::string framed = frame(body);
        if (!gone &&
            !os::write_all(out, reinterpret_cast<const unsigned char*>(framed.data()), framed.size())) {
          gone = true;
          log("braxo: the client's output cannot be written (" + os::last_error() + "); the server stops");
        }
      },
      log);
  MessageReader reader(
      [&](char* buf, std::size_t n) { return os::read(in, reinterpret_cast<unsigned char*>(buf), n); }, log);
  std::string body;
  // The loop tests exited() and gone before it asks for the next message, so after exit it does
  // not wait for input that may never come.
  try {
    while (!server.exited() && !gone && reader.next(body)) server.handle(body);
  } catch (...) {
    // Reading or answering, outside any one message: the server itself cannot go on.
    log("braxo: the server stops: " + failure_words(as_fatal(std::current_exception())));
    return 1;
  }
  // Said only when the input ran out by itself; after exit or a failed write the reason is already
  // known.
  if (!server.exited() && !gone) log("braxo: the client's input ended before exit");
  return server.status();
}

}  // namespace braxo::lsp
