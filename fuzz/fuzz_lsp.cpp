// The language server on any bytes a client might send: framing, JSON, dispatch and formatting.
// Every answer must be one JSON text of valid UTF-8, the server must never crash or hang, and
// its memory stays bounded by the documents open.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "lsp/framing.h"
#include "lsp/server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  braxo::lsp::MessageReader reader(
      [&](char* buf, std::size_t n) {
        // Handed over in small pieces, as a pipe may.
        const std::size_t take = std::min({n, size - at, std::size_t{13}});
        std::memcpy(buf, data + at, take);
        at += take;
        return static_cast<long>(take);
      },
      [](const std::string&) {});
  braxo::lsp::Server server(
      [](const std::string& body) {
        const auto j = nlohmann::json::parse(body, nullptr, false);
        if (j.is_discarded() || !j.is_object() || j.value("jsonrpc", "") != "2.0") std::abort();
      },
      [](const std::string&) {});
  std::string body;
  while (!server.exited() && reader.next(body)) server.handle(body);
  return 0;
}
