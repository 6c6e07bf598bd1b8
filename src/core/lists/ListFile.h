#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../Failure.h"
#include "ListFieldReader.h"

namespace gobbleroo {

// One list or keyword file: entries as lines ended by CR LF. Every access opens, does its whole
// work and closes before returning. Failures are thrown as Failure.
class ListFile {
 public:
  explicit ListFile(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // Creates the file empty (0600) when no file of that name exists; a file of the user's that
  // others may read is closed to them.
  void CreateIfMissing() const;
  // Opens the file for reading (a failure there changes nothing), calls opened with the file's
  // size, then hands each field to the sink until the sink says stop or the file ends. The file
  // is not changed; the torn tail of an append that a kill cut short is left out, and so is a
  // UTF-8 byte-order mark at its start (an editor's; the program writes none).
  void ReadFields(const std::function<void(std::size_t size)>& opened,
                  const ListFieldReader::FieldSink& sink) const;
  // Appends the entries in their order, one line each, as one write, creating the file when
  // missing. All lines are written or none: after a failure the file is cut back to its old
  // length. A file whose last line has no line end (edited by hand) gets one first, so each entry
  // stays a line of its own. A mark beside the file (the file's name and ".append") announces the
  // append while it runs, so that a kill in mid-write leaves a tail the next read skips and the
  // next write cuts off, while a last line without its line end that a person wrote stays an
  // entry.
  void AppendLines(const std::vector<std::string_view>& entries) const;
  void AppendLine(std::string_view entry) const { AppendLines({entry}); }
  // Replaces the content with these entries, one line each. Atomic: a temporary file in the same
  // folder is written, flushed and renamed over the old one, so a failure leaves the old file.
  //
  // When the folder takes no temporary file and dropped is given (the entries the rewrite
  // leaves out), the file itself is changed instead: each line of a dropped entry is overwritten
  // with spaces, one write per line, which the reader skips. A kill at any moment leaves whole
  // lines, each blanked or as it was. A dropped entry on a line of several fields cannot be
  // blanked alone: then nothing changes and the failure is thrown.
  //
  // tail: more entries as list-file text (the ones a full table could not take), written after
  // entries, each that dropped picks left out.
  void Rewrite(const std::vector<std::string_view>& entries,
               const std::function<bool(std::string_view entry)>& dropped = {},
               std::string_view tail = {}) const;
  // Replaces the content with exactly these bytes, atomically as Rewrite does.
  void Replace(std::string_view content) const;

  // Adds entry and its line end to out, written so that the reader gives it back whole: an entry
  // with a comma, or a space or quote at an end is quoted (a quote inside becomes %22, which a
  // quoted field cannot hold); a line end inside becomes %0D or %0A.
  static void AppendEntry(std::string& out, std::string_view entry);

 private:
  // Writes a temporary file in the same folder through write, flushes it and renames it over the
  // file; the file keeps its owner's access and gives others none (new files: 0600). A failure
  // removes the temporary file and leaves the old one. A symbolic link is followed: the file it
  // points at is replaced and the link stays. The temporary files that killed rewrites of the file
  // left behind are removed first. With inPlace given, a folder that refuses the temporary file
  // calls it with the failure.
  void ReplaceAtomically(const std::function<void(int fd)>& write,
                         const std::function<void(const Failure&)>& inPlace = {}) const;
  // Cuts off the torn tail of an append that a kill cut short, and drops the append's mark.
  void SettleTornAppend() const;
  void BlankInPlace(const std::function<bool(std::string_view entry)>& dropped,
                    const Failure& failure) const;

  std::string path_;
};

}  // namespace gobbleroo
