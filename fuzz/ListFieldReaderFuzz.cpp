// Feeds arbitrary bytes to the list-file reader, whole and cut in two at a point taken from the
// input, and checks both ways give the same fields and that no field is empty. Each field written
// back as a list file writes it reads back as that one field (a quote in a quoted one as %22, line
// ends as %0D and %0A).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/lists/ListFieldReader.h"
#include "core/lists/ListFile.h"

namespace {

std::vector<std::string> Read(const char* data, std::size_t size, std::size_t cut) {
  std::vector<std::string> fields;
  gobbleroo::ListFieldReader reader([&](std::string&& field) {
    fields.push_back(std::move(field));
    return true;
  });
  reader.Feed(data, cut);
  reader.Feed(data + cut, size - cut);
  reader.Finish();
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const char* data = reinterpret_cast<const char*>(bytes);
  const std::size_t cut = size == 0 ? 0 : bytes[0] % (size + 1);
  const std::vector<std::string> whole = Read(data, size, size);
  const std::vector<std::string> split = Read(data, size, cut);
  if (whole != split) std::abort();
  for (const std::string& field : whole) {
    if (field.empty()) std::abort();
    std::string line;
    gobbleroo::ListFile::AppendEntry(line, field);
    const std::vector<std::string> back = Read(line.data(), line.size(), line.size());
    if (back.size() != 1) std::abort();
    const bool quoted = line.front() == '"';
    std::string expected;
    for (char c : field) {
      if (c == '\r') {
        expected += "%0D";
      } else if (c == '\n') {
        expected += "%0A";
      } else if (c == '"' && quoted) {
        expected += "%22";
      } else {
        expected += c;
      }
    }
    if (back[0] != expected) std::abort();
  }
  return 0;
}
