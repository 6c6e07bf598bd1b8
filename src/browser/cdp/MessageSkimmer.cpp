/*
 * Copies a protocol message byte by byte through a small state machine whose state lasts from one
 * piece to the next, leaving out the text of body strings.
 */
#include "MessageSkimmer.h"

namespace gobbleroo {

namespace {

// Longer than both body keys, so a long key cut to this length matches neither.
constexpr qsizetype kKeyLength = 16;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

void MessageSkimmer::Feed(const char* data, qsizetype size) {
  for (qsizetype i = 0; i < size; ++i) {
    const char c = data[i];
    if (inString_) {
      if (escaped_) {
        escaped_ = false;
      } else if (c == '\\') {
        escaped_ = true;
      } else if (c == '"') {
        inString_ = false;
        dropping_ = false;
        afterString_ = true;
        out_.append(c);
        continue;
      }
      if (dropping_) continue;
      if (lastString_.size() < kKeyLength) lastString_.append(c);
      out_.append(c);
      continue;
    }
    out_.append(c);
    if (c == '"') {
      inString_ = true;
      // The quotes are still copied: {"postData":"abc"} comes out as {"postData":""}.
      dropping_ = bodyValue_;
      bodyValue_ = false;
      afterString_ = false;
      lastString_.clear();
    } else if (c == ':' && afterString_) {
      bodyValue_ = lastString_ == "postData" || lastString_ == "bytes";
      afterString_ = false;
    } else if (!IsBlank(c)) {
      afterString_ = false;
      // A value that is no string, such as null, ends the wait for a body.
      bodyValue_ = false;
    }
  }
}

QByteArray MessageSkimmer::Take() {
  inString_ = escaped_ = dropping_ = afterString_ = bodyValue_ = false;
  lastString_.clear();
  return std::exchange(out_, {});
}

}  // namespace gobbleroo
