/*
 * Assembles request lines from byte pieces and turns them into a request kind with its fields.
 * Feed cuts at LF and hands each line to Line, which reads the first as the command and later ones
 * as import keys. Once kind_ leaves kIncomplete the loop ends, so the fields are complete only
 * from then on.
 */
#include "HandOverRequest.h"

#include <algorithm>
#include <cctype>

namespace gobbleroo {

namespace {

constexpr std::string_view kOpen = "open ";
constexpr std::string_view kOpenOnce = "open-once ";
constexpr std::string_view kOpenIn = "open-in ";
constexpr std::string_view kShow = "show";
constexpr std::string_view kImport = "import-blocked ";

// Decimal digits only, at most limit; false for anything else.
bool Count(std::string_view text, std::size_t limit, std::size_t& count) {
  // Ten digits keep the sum within a 64-bit size_t, so limit can wait until the end.
  if (text.empty() || text.size() > 10) return false;
  count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    count = count * 10 + static_cast<std::size_t>(c - '0');
  }
  return count <= limit;
}

}  // namespace

HandOverRequest::Kind HandOverRequest::Feed(std::string_view bytes) {
  while (kind_ == Kind::kIncomplete && !bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::size_t take = end == std::string_view::npos ? bytes.size() : end;
    // Checked before copying, so an endless line cannot grow partial_ past the limit; exactly
    // 65536 bytes without the LF still pass.
    if (partial_.size() + take > kMaxLineBytes) {
      kind_ = Kind::kRefused;
      break;
    }
    if (end == std::string_view::npos) {
      partial_.append(bytes);
      break;
    }
    if (partial_.empty()) {
      Line(bytes.substr(0, end));
    } else {
      partial_.append(bytes.substr(0, end));
      Line(partial_);
      // Line copies what it keeps, so clearing the buffer behind its view loses nothing.
      partial_.clear();
    }
    bytes.remove_prefix(end + 1);
  }
  return kind_;
}

void HandOverRequest::Line(std::string_view line) {
  if (!firstLine_) {
    keys_.emplace_back(line);
    // After "import-blocked 2" the first key leaves 1 and the second 0, which completes the
    // request.
    if (--expected_ == 0) kind_ = Kind::kImport;
    return;
  }
  firstLine_ = false;
  if (line.substr(0, kOpenIn.size()) == kOpenIn) {
    line.remove_prefix(kOpenIn.size());
    const std::size_t space = line.find(' ');
    const std::string_view browser = line.substr(0, space);
    if (space == std::string_view::npos || (browser != "chromium" && browser != "firefox")) {
      kind_ = Kind::kRefused;
      return;
    }
    browser_ = browser;
    OpenOnce(line.substr(space + 1));
    return;
  }
  if (line.substr(0, kOpenOnce.size()) == kOpenOnce) {
    OpenOnce(line.substr(kOpenOnce.size()));
    return;
  }
  if (line.substr(0, kOpen.size()) == kOpen) {
    address_ = line.substr(kOpen.size());
    kind_ = Kind::kOpen;
    return;
  }
  if (line == kShow) {
    kind_ = Kind::kShow;
    return;
  }
  if (!importsTaken_ || line.substr(0, kImport.size()) != kImport ||
      !Count(line.substr(kImport.size()), kMaxImportKeys, expected_)) {
    kind_ = Kind::kRefused;
    return;
  }
  // No key line will follow, and waiting for one would wrap the count below zero.
  if (expected_ == 0) kind_ = Kind::kImport;
}

void HandOverRequest::OpenOnce(std::string_view line) {
  const std::size_t space = line.find(' ');
  const std::string_view id = line.substr(0, space);
  const bool wellFormed = space != std::string_view::npos && id.size() >= 8 &&
                          id.size() <= kMaxIdBytes && std::all_of(id.begin(), id.end(), [](char c) {
                            return std::isalnum(static_cast<unsigned char>(c)) != 0;
                          });
  if (!wellFormed) {
    kind_ = Kind::kRefused;
    return;
  }
  id_ = id;
  // Only the first space splits, so the address may hold spaces or be empty.
  address_ = line.substr(space + 1);
  kind_ = Kind::kOpen;
}

}  // namespace gobbleroo
