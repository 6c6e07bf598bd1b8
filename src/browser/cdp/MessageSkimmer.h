#pragma once

#include <QByteArray>

namespace gobbleroo {

// Reads a protocol message too large to keep whole, keeping all of it but the request bodies: the
// text values of "postData" and "bytes" become empty. A paused request with a body of many
// megabytes can so still be read, screened and answered. Fed in pieces as the message arrives.
class MessageSkimmer {
 public:
  // Messages up to this size are taken whole.
  static constexpr qsizetype kFrom = 1024 * 1024;

  void Feed(const char* data, qsizetype size);
  void Feed(const QByteArray& bytes) { Feed(bytes.constData(), bytes.size()); }
  // Bytes kept so far.
  qsizetype Size() const { return out_.size(); }
  // The skimmed message; the skimmer is ready for the next one.
  QByteArray Take();

 private:
  QByteArray out_;
  bool inString_ = false;
  bool escaped_ = false;
  bool dropping_ = false;
  // The last thing outside a string was a string: a ":" now makes it a key.
  bool afterString_ = false;
  // The next string is the value of a body key.
  bool bodyValue_ = false;
  // The start of the last string, enough to tell a body key.
  QByteArray lastString_;
};

}  // namespace gobbleroo
