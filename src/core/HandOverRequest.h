#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gobbleroo {

// Reads the one request a client of the hand-over socket sends, from bytes in pieces of any size.
// Lines end with LF. The first line says what is asked: "open ADDRESS" (the rest of the line is
// the address), "open-once ID ADDRESS" (the same, carried out once however often the sender
// retries with that ID: 8 to 64 letters and digits), "open-in BROWSER ID ADDRESS" (an open-once in
// that browser, "chromium" or "firefox", whichever the settings chose), "show" (bring the main
// window to the front: the program was started again), or "import-blocked N" (N in decimal digits)
// followed by N lines, each a key for the blocked list. Anything else, a line longer than
// kMaxLineBytes or more than kMaxImportKeys keys is refused. Bytes after a whole request are
// ignored.
class HandOverRequest {
 public:
  static constexpr std::size_t kMaxLineBytes = 64 * 1024;
  // Far beyond any list's capacity.
  static constexpr std::size_t kMaxImportKeys = 8000000;
  static constexpr std::size_t kMaxIdBytes = 64;

  enum class Kind { kIncomplete, kOpen, kShow, kImport, kRefused };

  // importsTaken: false where nobody takes imports, so that request is refused.
  explicit HandOverRequest(bool importsTaken) : importsTaken_(importsTaken) {}

  // Takes the next bytes; returns what the request is once it is whole (or refused).
  Kind Feed(std::string_view bytes);
  Kind Current() const { return kind_; }

  const std::string& Address() const { return address_; }
  // The sender's request id of an "open-once"; empty for a plain "open".
  const std::string& RequestId() const { return id_; }
  // The browser an "open-in" names; empty for the one chosen.
  const std::string& Browser() const { return browser_; }
  std::vector<std::string>& Keys() { return keys_; }

 private:
  void Line(std::string_view line);
  // "ID ADDRESS" of an open-once.
  void OpenOnce(std::string_view line);

  bool importsTaken_;
  Kind kind_ = Kind::kIncomplete;
  std::string partial_;
  std::string address_;
  std::string id_;
  std::string browser_;
  std::vector<std::string> keys_;
  // Keys still to come; none while the first line is awaited.
  std::size_t expected_ = 0;
  bool firstLine_ = true;
};

}  // namespace gobbleroo
