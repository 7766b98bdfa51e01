// What both fuzz targets take off a -H1 result before its tokens are read.
#pragma once

#include <string>

#include "format/messages.h"

// The text without the header line and trailer of -H1.
inline std::string body_of(const std::string& out, bool header) {
  if (!header) return out;
  const std::size_t header_end = out.find('\n');
  std::string body = header_end == std::string::npos ? std::string() : out.substr(header_end + 1);
  if (body.ends_with("\r\n")) body.erase(body.size() - 2);  // the settled form's last line end
  if (body.ends_with(braxo::msg::kTrailer)) body.erase(body.size() - braxo::msg::kTrailer.size());
  return body;
}
