/*
 * Feeds list text to the field reader and compares the fields its callback receives with the
 * expected ones. ReadInPieces cuts a text into chunks, passes them to one reader in order, then
 * calls Finish to bring out a last field that no line end closed. Most texts run at three chunk
 * sizes, so state carried from one Feed to the next is tested along with the splitting. Two
 * further tests cover a callback that stops the reader and a line far longer than one chunk.
 */
#include <gtest/gtest.h>

#include "core/lists/ListFieldReader.h"

namespace gobbleroo {
namespace {

using Fields = std::vector<std::string>;

// piece has to be above zero, or the loop would never get past the start of a text.
Fields ReadInPieces(const std::string& text, std::size_t piece) {
  Fields fields;
  ListFieldReader reader([&](std::string&& f) {
    fields.push_back(std::move(f));
    return true;
  });
  for (std::size_t i = 0; i < text.size(); i += piece) {
    // The last chunk may be short: 5 bytes in pieces of 2 go in as 2, 2 and 1.
    reader.Feed(text.data() + i, std::min(piece, text.size() - i));
  }
  reader.Finish();
  return fields;
}

TEST(ListFieldReaderTest, SplitsFieldsAsTheListFilesAreWritten) {
  struct Case {
    const char* name;
    std::string text;
    Fields fields;
  } cases[] = {
      {"crlf lines", "http://a.com/\r\nhttp://b.com/\r\n", {"http://a.com/", "http://b.com/"}},
      {"no final line end", "a\r\nb", {"a", "b"}},
      {"bare lf", "a\nb\n", {"a", "b"}},
      {"cr only", "a\rb\rc", {"a", "b", "c"}},
      {"comma splits", "a.com,b.com\r\n", {"a.com", "b.com"}},
      {"leading spaces skipped", "   a.com\r\n", {"a.com"}},
      {"trailing spaces dropped", "a.com   \r\n", {"a.com"}},
      {"inner spaces kept", "a b\r\n", {"a b"}},
      {"tab is not a space", "\ta\t\r\n", {"\ta\t"}},
      {"quotes dropped", "\"http://q.com/\"\r\n", {"http://q.com/"}},
      {"comma inside quotes", "\"a,b\",c\r\n", {"a,b", "c"}},
      {"spaces inside quotes kept", "\"  a  \"\r\n", {"  a  "}},
      {"text after closing quote ignored", "\"a\"junk,b\r\n", {"a", "b"}},
      {"a quote left open ends at its line end", "\"a,b\r\nc\r\n", {"a,b", "c"}},
      {"a stray quote cannot swallow later lines", "\"a\nb\rc\"\r\nd", {"a", "b", "c\"", "d"}},
      {"unterminated quote at the end", "x\r\n\"a b ", {"x", "a b "}},
      {"quote inside a field stays", "a\"b\r\n", {"a\"b"}},
      {"blank and empty lines skipped", "\r\n\r\n   \r\na\r\n\r\n", {"a"}},
      {"empty fields skipped", ",,a,,\"\",b", {"a", "b"}},
      {"nul bytes kept", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
      {"high bytes kept", "\xff\xfe\r\n", {"\xff\xfe"}},
      {"empty text", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Size plus one gives the whole text to a single Feed and stays above zero for the empty text,
    // which gets Finish alone.
    EXPECT_EQ(ReadInPieces(c.text, c.text.size() + 1), c.fields);
    // However the text is cut into reads, the fields are the same.
    EXPECT_EQ(ReadInPieces(c.text, 1), c.fields);
    // Pieces of 2 can part a line end: "a\r\nb" arrives as "a\r" and "\nb".
    EXPECT_EQ(ReadInPieces(c.text, 2), c.fields);
  }
}

TEST(ListFieldReaderTest, StopsWhenTheSinkSaysSo) {
  Fields fields;
  ListFieldReader reader([&](std::string&& f) {
    fields.push_back(std::move(f));
    // True for "a" and false for "b", so "c" must not arrive, neither from Feed nor from Finish.
    return fields.size() < 2;
  });
  const std::string text = "a\r\nb\r\nc\r\n";
  EXPECT_FALSE(reader.Feed(text.data(), text.size()));
  EXPECT_FALSE(reader.Finish());
  EXPECT_EQ(fields, (Fields{"a", "b"}));
}

TEST(ListFieldReaderTest, AOneMebibyteLineIsOneField) {
  const std::string big(1 << 20, 'x');
  // The long line fills 16 chunks exactly, and its line end opens the 17th.
  const Fields fields = ReadInPieces(big + "\r\nshort\r\n", 65536);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0], big);
  EXPECT_EQ(fields[1], "short");
}

}  // namespace
}  // namespace gobbleroo
