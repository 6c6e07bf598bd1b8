// Feeds arbitrary bytes to the list-file reader, whole and cut in two at a point taken from the
// input, and checks both ways give the same fields and that no field is empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/lists/ListFieldReader.h"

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
  }
  return 0;
}
