// The language server: the Language Server Protocol's messages in, braxo's answers out. Formatting
// gives the settled form of an open document; a script braxo refuses is shown as a diagnostic on
// the line braxo names, while the user types.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "format/settings.h"
#include "lsp/text.h"

namespace braxo::lsp {

class Server {
 public:
  using Send = std::function<void(const std::string& body)>;  // one message's JSON to the client
  using Log = std::function<void(const std::string& line)>;   // a line for the server's log

  Server(Send send, Log log) : send_(std::move(send)), log_(std::move(log)) {}

  // Handles one message's body, answering through `send`.
  void handle(std::string_view body);

  bool exited() const { return exited_; }
  // The status the server ends with: 0 when the client asked for shutdown first.
  int status() const { return shut_down_ ? 0 : 1; }

 private:
  struct Document {
    std::string text;             // as the client sent it (UTF-8)
    long problem_line = 0;        // the line of the diagnostic of braxo's that stands on it; 0: none
    std::string problem;          // what that diagnostic says, and where its span ends
    bool line_ends_told = false;  // the user was told that its line ends are not the setting's
  };
  // The line ends the settings ask for, and where that was asked; empty: not asked (the default).
  struct AskedLineEnds {
    Settings::LineEnds line_ends = Settings::LineEnds::kCrLf;
    std::string from;
  };
  struct Request;
  struct Asker;  // who asked, as far as the message was read

  void handle(std::string_view body, Asker& asker);
  void dispatch(Request& r);
  void initialize(Request& r);
  void format(Request& r, bool range);
  void opened(Request& r);
  void changed(Request& r);
  void closed(Request& r);
  // Formats the document and publishes what braxo says about it (nothing when it formats).
  void diagnose(const std::string& uri, Document& d);
  // Publishes braxo's diagnostic on `line` (0: none) when it is not the one the client shows.
  void publish(const std::string& uri, Document& d, long line, const std::string& what);
  // The settings for a document: its folder's configuration file, then the client's options;
  // the line ends are always the document's own, and `asked` gets those the settings name.
  Settings settings_for(const std::string& uri, AskedLineEnds* asked = nullptr) const;
  // Says once for a document when its line ends are not those its settings name, since a check
  // of the saved file then fails.
  void tell_line_ends(const std::string& uri, Document& d, const AskedLineEnds& asked);

  Send send_;
  Log log_;
  std::map<std::string, Document> documents_;
  std::string options_;  // the client's initializationOptions, as JSON; empty: none
  Encoding encoding_ = Encoding::kUtf16;
  bool initialized_ = false;
  bool shut_down_ = false;
  bool exited_ = false;
};

// A document's path for a file: URI ("file:///home/a/x.slt" is "/home/a/x.slt"); empty for any
// other URI.
std::string path_of_uri(std::string_view uri);

// Serves on standard input and output, the log on standard error; the status the server ends with.
int serve();

}  // namespace braxo::lsp
