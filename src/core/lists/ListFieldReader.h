#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace gobbleroo {

// Splits list-file text into fields. A field ends at a comma or at a line end (CR LF, a bare LF or
// a bare CR). Spaces before a field are skipped. A field that begins with a double quote runs to
// the next double quote or the end of its line, whichever comes first (commas inside stay part of
// it); the quotes are dropped and whatever follows up to the next comma or line end is ignored.
// Spaces at the end of an unquoted field are dropped too, so a hand-edited "a.com  " reads as
// "a.com". Empty fields (blank lines,
// ",,", "") are skipped: an empty entry would end every scan of a table. All other bytes, NUL
// included, are taken as they are.
//
// Text may arrive in pieces of any size; the fields are the same however it is cut.
class ListFieldReader {
 public:
  // Receives each field; returns false to stop reading.
  using FieldSink = std::function<bool(std::string&& field)>;

  explicit ListFieldReader(FieldSink sink) : sink_(std::move(sink)) {}

  // Returns false once the sink asked to stop; further text is then ignored.
  bool Feed(const char* data, std::size_t size);
  // End of the text: delivers a field still open.
  bool Finish();

 private:
  enum class State { kBeforeField, kUnquoted, kQuoted, kAfterQuote };

  bool Emit();

  FieldSink sink_;
  State state_ = State::kBeforeField;
  std::string field_;
  bool stopped_ = false;
};

}  // namespace gobbleroo
