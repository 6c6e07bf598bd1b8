/*
 * Runs a state machine over the text: Feed consumes it and Emit hands each finished field to the
 * sink. State and partial field survive between calls, so a field cut between two pieces goes on
 * where it stopped. Finish must follow the last piece, or a field with no delimiter behind it is
 * lost.
 */
#include "ListFieldReader.h"

namespace gobbleroo {

namespace {
bool IsDelimiter(char c) {
  return c == ',' || c == '\r' || c == '\n';
}
}  // namespace

bool ListFieldReader::Emit() {
  // Spaces inside quotes are kept, so this test has to come before the state is reset.
  if (state_ == State::kUnquoted) {
    std::size_t end = field_.size();
    while (end > 0 && field_[end - 1] == ' ') --end;
    field_.resize(end);
  }
  state_ = State::kBeforeField;
  if (field_.empty()) return true;
  std::string field;
  // The swap leaves field_ empty for the next field.
  field.swap(field_);
  if (!sink_(std::move(field))) stopped_ = true;
  return !stopped_;
}

bool ListFieldReader::Feed(const char* data, std::size_t size) {
  std::size_t i = 0;
  while (i < size && !stopped_) {
    switch (state_) {
      case State::kBeforeField: {
        const char c = data[i++];
        if (c == ' ' || IsDelimiter(c)) break;
        if (c == '"') {
          state_ = State::kQuoted;
        } else {
          state_ = State::kUnquoted;
          field_.push_back(c);
        }
        break;
      }
      case State::kUnquoted: {
        std::size_t j = i;
        while (j < size && !IsDelimiter(data[j])) ++j;
        field_.append(data + i, j - i);
        i = j;
        // With no delimiter in this piece the field stays open, and the next Feed appends to it.
        if (i < size) {
          ++i;
          Emit();
        }
        break;
      }
      case State::kQuoted: {
        // A quote left open (a hand edit, a half-written line) ends with its line, so it cannot
        // swallow the entries after it.
        std::size_t j = i;
        while (j < size && data[j] != '"' && data[j] != '\r' && data[j] != '\n') ++j;
        field_.append(data + i, j - i);
        i = j;
        if (i < size) {
          if (data[i++] == '"') {
            state_ = State::kAfterQuote;
          } else {
            Emit();
          }
        }
        break;
      }
      // The field is delivered only at the delimiter: "a,b"x,c gives a,b at the second comma, then
      // c.
      case State::kAfterQuote: {
        while (i < size && !IsDelimiter(data[i])) ++i;
        if (i < size) {
          ++i;
          Emit();
        }
        break;
      }
    }
  }
  return !stopped_;
}

bool ListFieldReader::Finish() {
  if (stopped_) return false;
  if (state_ != State::kBeforeField) Emit();
  return !stopped_;
}

}  // namespace gobbleroo
