#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ListFieldReader.h"

namespace gobbleroo {

// One list or keyword file: entries as lines ended by CR LF. Every access opens, does its whole
// work and closes before returning. Failures are thrown as Failure.
class ListFile {
 public:
  explicit ListFile(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // Creates the file empty when no file of that name exists.
  void CreateIfMissing() const;
  // Opens the file for reading (a failure there changes nothing), calls opened with the file's
  // size, then hands each field to the sink until the sink says stop or the file ends. The file
  // is not changed.
  void ReadFields(const std::function<void(std::size_t size)>& opened,
                  const ListFieldReader::FieldSink& sink) const;
  // Appends the entries in their order, one line each, as one write, creating the file when
  // missing. All lines are written or none: after a failure the file is cut back to its old
  // length. A file whose last line has no line end (edited by hand) gets one first, so each entry
  // stays a line of its own.
  void AppendLines(const std::vector<std::string_view>& entries) const;
  void AppendLine(std::string_view entry) const { AppendLines({entry}); }
  // Replaces the content with these entries, one line each. Atomic: a temporary file in the same
  // folder is written, flushed and renamed over the old one, so a failure leaves the old file.
  void Rewrite(const std::vector<std::string_view>& entries) const;
  // Replaces the content with exactly these bytes, atomically as Rewrite does.
  void Replace(std::string_view content) const;

 private:
  // Writes a temporary file in the same folder through write, flushes it and renames it over the
  // file; the file keeps its mode. A failure removes the temporary file and leaves the old one.
  void ReplaceAtomically(const std::function<void(int fd)>& write) const;

  std::string path_;
};

}  // namespace gobbleroo
