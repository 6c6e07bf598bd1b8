#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "core/policy/RefusalRule.h"

namespace gobbleroo {

// The extension of ours that the protected browser loads: its files (the manifest, the worker
// and the rulesets it starts with) and the form of its rules. What it holds while the browser runs
// is the RefusalGuard's.
class GuardExtension {
 public:
  // Where the extension is kept in a profile folder.
  static QString FolderIn(const QString& profileDir);
  // The extension's rulesets: a change of the rules turns off the ones it touches.
  static constexpr int kRulesets = 32;
  // Writes the extension into folder, with the rulesets it starts with (a JSON array of rules
  // each, kRulesets of them) and the tag that names them. Its files are the user's alone; each is
  // replaced whole or not at all. Failures are thrown as Failure, named for what they are (a full
  // disk: "Disk full").
  static void Write(const QString& folder, const std::vector<QByteArray>& rulesets,
                    const QString& tag);
  // Appends rule as a declarativeNetRequest rule numbered number (the same form for every browser
  // that takes such rules). pages: a refusing rule refuses pages (top-level documents) too; else
  // they are left to the program. holdPage: the holding page's address, where kHold rules send
  // what they hold (its "#" followed by the address).
  static void AppendRule(QByteArray& json, const RefusalRule& rule, int number, bool pages = false,
                         const QString& holdPage = {});
  // The holding page of the extension loaded from folder.
  static QString HoldPage(const QString& folder);
  // The browser's name for the extension loaded from folder (a hash of its full path).
  static QString Id(const QString& folder);
};

}  // namespace gobbleroo
