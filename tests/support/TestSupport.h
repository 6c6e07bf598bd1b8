#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/ports/ErrorReporter.h"
#include "core/ports/ListViewSink.h"
#include "core/ports/SettingsStore.h"

namespace gobbleroo::test {

// Remembers every report, and the order in which the fields were filled.
class RecordingReporter : public ErrorReporter {
 public:
  struct Report {
    int number = 0;
    int location = 0;
    std::string description;
  };

  void SetErrorNumber(int number) override {
    calls.push_back("number");
    pending.number = number;
  }
  void SetErrorLocation(int location) override {
    calls.push_back("location");
    pending.location = location;
  }
  void SetErrorDescription(const std::string& description) override {
    calls.push_back("description");
    pending.description = description;
  }
  void Show() override {
    calls.push_back("show");
    reports.push_back(pending);
  }

  std::vector<int> Locations() const {
    std::vector<int> out;
    for (const Report& r : reports) out.push_back(r.location);
    return out;
  }

  std::vector<Report> reports;
  std::vector<std::string> calls;

 private:
  Report pending;
};

// A settings store in memory.
class MemorySettingsStore : public SettingsStore {
 public:
  std::string GetSetting(const std::string& key, const std::string& defaultText) override {
    const auto it = values.find(key);
    return it == values.end() ? defaultText : it->second;
  }
  void SaveSetting(const std::string& key, const std::string& value) override {
    values[key] = value;
  }
  std::map<std::string, std::string> values;
};

// Remembers what the list view was last filled with, and the table's version then.
class RecordingListView : public ListViewSink {
 public:
  void Refill(const UrlTable& rows, RowTicks& ticks) override;
  // Shows what the table holds now (no change since the last refill).
  bool Current() const;
  std::vector<std::string> items;
  std::vector<bool> ticked;
  int refills = 0;
  bool fail = false;
  const UrlTable* table = nullptr;
  RowTicks* marks = nullptr;
  std::uint64_t version = 0;
};

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);
// The lines of a list file (CR LF ends each), sorted: what it holds, whatever order it was written
// in.
std::vector<std::string> SortedLines(const std::string& file);

// Runs body in a child process without the power to override file permissions (root in a
// container can write anywhere), and returns what body returned.
std::string RunUnprivileged(const std::function<std::string()>& body);

// Runs body once under each comma-decimal locale the machine has (a UTF-8 one and a single-byte
// one), as the program runs for a German user; the locale is restored after each run. False when
// no such locale exists.
bool UnderCommaDecimalLocales(const std::function<void(const std::string& name)>& body);

// Runs body with the file-size limit set to maxBytes, so writes beyond it fail as on a full disk.
void WithFileSizeLimit(long maxBytes, const std::function<void()>& body);

}  // namespace gobbleroo::test
