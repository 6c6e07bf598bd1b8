#include "RefusalRules.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string_view>
#include <tuple>

#include "../lists/CaseFold.h"
#include "../lists/DomainIndex.h"
#include "../lists/HashIndex.h"
#include "HostSpelling.h"

namespace gobbleroo {

namespace {

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb3fe1a85ec53ULL;
  return h ^ (h >> 33);
}

// A host the browser's host lists take as written: lower-case letters, digits, "-" and "_",
// labels joined by single dots. Counts its labels.
bool PlainHost(std::string_view host, int& labels) {
  if (host.empty() || host.front() == '.' || host.back() == '.') return false;
  labels = 1;
  char last = 0;
  for (char c : host) {
    if (c == '.') {
      if (last == '.') return false;
      ++labels;
    } else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) {
      return false;
    }
    last = c;
  }
  return true;
}

// An IPv6 address in brackets, as the browser writes it in an address ("[2001:db8::1]").
bool Ipv6Host(std::string_view host) {
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  return std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == ':';
  });
}

struct Group {
  RefusalRule::Action action;
  std::string name;
  std::string prefix;
  std::string pattern;
  // Into the lists' own entries, or into made_.
  std::vector<std::string_view> hosts;
};

class Builder {
 public:
  // A key ("scheme://host[:port]/") equals an exact entry, or equals it once the entry's last
  // character is dropped; other entries never match a key.
  void Exact(RefusalRule::Action action, const char* scheme, std::string_view rest) {
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || rest.size() - slash > 2) return;
    rest = rest.substr(0, slash);
    const std::size_t colon =
        rest.find(':', !rest.empty() && rest.front() == '[' ? rest.find(']') : 0);
    const std::string_view host = rest.substr(0, colon);
    std::string_view port;
    if (colon != std::string_view::npos) {
      port = rest.substr(colon + 1);
      if (port.empty() || port.size() > 5) return;
      for (char c : port) {
        if (c < '0' || c > '9') return;
      }
    }
    int labels = 0;
    if (Ipv6Host(host)) {
      Add({action, scheme, std::string(port), kMapped}, host);
      return;
    }
    if (!PlainHost(host, labels)) return;
    Add({action, scheme, std::string(port), labels}, host);
    // The browser takes "[::ffff:127.0.0.1]" to the same host, and writes it "[::ffff:7f00:1]".
    if (labels == 4) {
      std::string mapped = HostSpelling::MappedSpelling(host);
      if (!mapped.empty()) {
        Add({action, scheme, std::string(port), kMapped}, made_.emplace_back(std::move(mapped)));
      }
    }
  }

  // text in lower case, lasting as long as the builder (text itself: from an entry that outlives
  // it). Entries match in any letter case; the browser's host lists take lower case.
  std::string_view Lowered(std::string_view text) {
    if (std::none_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
      return text;
    }
    std::string lowered(text);
    for (char& c : lowered) c = CaseFold::Fold(c);
    return made_.emplace_back(std::move(lowered));
  }

  // domain: from Lowered.
  void Domain(RefusalRule::Action action, const char* scheme, std::string_view domain) {
    int labels = 0;
    if (!PlainHost(domain, labels)) return;
    Add({action, scheme, {}, 0}, domain);
    // An IPv4 address has no names under it: the domain is that address, on any port.
    if (labels == 4) {
      std::string mapped = HostSpelling::MappedSpelling(domain);
      if (!mapped.empty()) {
        Add({action, scheme, {}, kMappedAnyPort}, made_.emplace_back(std::move(mapped)));
      }
    }
  }

  std::vector<RefusalRule> Rules() {
    std::vector<RefusalRule> rules;
    for (auto& [key, group] : groups_) {
      const std::string& name = group.name;
      std::size_t shares = 1;
      while (shares * RefusalRules::kShare < group.hosts.size()) shares *= 2;
      const std::size_t first = rules.size();
      for (std::size_t i = 0; i < shares; ++i) {
        RefusalRule rule;
        rule.name = name + "|" + std::to_string(i) + "/" + std::to_string(shares);
        rule.action = group.action;
        rule.urlPrefix = group.prefix;
        rule.pattern = group.pattern;
        rule.digest = HashIndex::Hash(group.prefix + "\n" + group.pattern);
        rules.push_back(std::move(rule));
      }
      for (const std::string_view host : group.hosts) {
        const std::uint64_t h = HashIndex::Hash(host);
        RefusalRule& rule = rules[first + (h & (shares - 1))];
        // Summed, so that the order the hosts come in does not matter.
        rule.digest += Mix(h);
        rule.hosts.append(host).push_back('\n');
        ++rule.hostCount;
      }
    }
    // A share no host fell into would match every host.
    std::vector<RefusalRule> kept;
    kept.reserve(rules.size());
    for (RefusalRule& rule : rules) {
      if (rule.hostCount > 0) kept.push_back(std::move(rule));
    }
    return kept;
  }

 private:
  // What puts a host in a group: the action, the scheme, and for an exact entry its port and
  // number of labels (labels 0: a domain entry; kMapped: an IPv6 address, or an IPv4 address in its
  // IPv6 spelling; kMappedAnyPort: the latter for a domain entry).
  using Key = std::tuple<RefusalRule::Action, std::string, std::string, int>;
  static constexpr int kMapped = -1;
  static constexpr int kMappedAnyPort = -2;

  void Add(Key key, std::string_view host) {
    auto found = groups_.find(key);
    if (found == groups_.end()) {
      const auto& [action, scheme, port, labels] = key;
      std::string prefix;
      std::string pattern;
      if (labels == 0 && scheme.front() != '(') {
        prefix = scheme + "://";
      } else if (labels == 0) {
        pattern = "^" + scheme + "://";
      } else if (labels == kMapped) {
        pattern = "^" + scheme + "://\\[[0-9a-f:]+\\]" + (port.empty() ? "" : ":" + port) + "/";
      } else if (labels == kMappedAnyPort) {
        pattern = "^" + scheme + "://\\[[0-9a-f:]+\\](?::[0-9]+)?/";
      } else {
        // Exactly that many labels: the host list would also take in every host under it. The
        // browser keeps a trailing dot in a host it is given, and it is the same host.
        pattern = "^" + scheme + "://";
        for (int i = 1; i < labels; ++i) pattern += "[^./:]+\\.";
        pattern += "[^./:]+\\.?";
        if (!port.empty()) pattern += ":" + port;
        pattern += "/";
      }
      const std::string name = std::to_string(static_cast<int>(action)) + "|" + prefix + pattern;
      found = groups_.emplace(std::move(key), Group{action, name, prefix, pattern, {}}).first;
    }
    found->second.hosts.emplace_back(host);
  }

  std::map<Key, Group> groups_;
  std::deque<std::string> made_;  // hosts written here, not taken from an entry
};

// The schemes of a request whose key has that web scheme: a web socket's key is its web scheme's.
const char* RequestSchemes(DomainIndex::Scheme scheme) {
  return scheme == DomainIndex::Scheme::kHttps ? "(?:https|wss)" : "(?:http|ws)";
}
const char* WebScheme(DomainIndex::Scheme scheme) {
  return scheme == DomainIndex::Scheme::kHttps ? "https" : "http";
}

// onlyOver: when given, exact entries are left out unless it matches their key (an allowed address
// needs a rule only where a refusing one would take it). except: when given, exact entries it
// matches are left out.
void AddList(Builder& builder, const UrlTable& table, RefusalRule::Action action, bool page,
             const UrlTable* onlyOver = nullptr, const UrlTable* except = nullptr) {
  for (std::size_t i = 0; i < table.Count(); ++i) {
    const std::string_view entry = table.At(i);
    DomainIndex::Scheme scheme{};
    std::string_view domain;
    if (table.DomainEntries() && DomainIndex::Parse(entry, scheme, domain)) {
      builder.Domain(action, page ? WebScheme(scheme) : RequestSchemes(scheme),
                     builder.Lowered(domain));
      continue;
    }
    const std::string_view key(entry.data(), entry.size() - (entry.back() == '/' ? 0 : 1));
    if (onlyOver != nullptr && !onlyOver->Matches(key)) continue;
    if (except != nullptr && except->Matches(key)) continue;
    // Keys are lower case, and an exact entry matches them in any letter case.
    const std::string_view lowered = builder.Lowered(entry);
    for (const DomainIndex::Scheme s : {DomainIndex::Scheme::kHttp, DomainIndex::Scheme::kHttps}) {
      const std::string prefix = std::string(WebScheme(s)) + "://";
      if (lowered.compare(0, prefix.size(), prefix) == 0) {
        builder.Exact(action, page ? WebScheme(s) : RequestSchemes(s),
                      lowered.substr(prefix.size()));
      }
    }
  }
}

// A keyword as a plain substring filter of the browser's: ASCII, and none of its anchors at either
// end. A "*" or "^" inside matches more than the keyword, which the program then lets go.
bool PlainFilter(const std::string& word) {
  if (word.empty() || word.front() == '|' || word.back() == '|') return false;
  return std::all_of(word.begin(), word.end(),
                     [](char c) { return c > ' ' && static_cast<unsigned char>(c) < 0x7f; });
}

void AddKeywords(std::vector<RefusalRule>& rules, const KeywordTable& table) {
  for (const std::string& word : table.Words()) {
    if (!PlainFilter(word)) continue;
    std::string lowered = word;
    for (char& c : lowered) c = CaseFold::Fold(c);
    RefusalRule rule;
    rule.name = "keyword|" + lowered;
    rule.action = RefusalRule::Action::kHold;
    rule.digest = HashIndex::Hash(rule.name);
    rule.keyword = std::move(lowered);
    rules.push_back(std::move(rule));
  }
}

}  // namespace

std::uint64_t RefusalRules::HoldsVersion(const ProgramState& state) {
  const UrlListStore& lists = state.lists;
  const OptionValues& o = state.options;
  std::uint64_t v = static_cast<std::uint64_t>(o.AdMode);
  for (const std::uint64_t part :
       {lists.Table(ListCategory::kNotify).Version(),
        lists.Table(ListCategory::kOverride).Version(),
        o.DisableLearn == 0 ? state.keywords.Learn().Version() + 1 : 0,
        o.DisableQuestionable == 0 ? state.keywords.Naughty().Version() + 1 : 0}) {
    v = Mix(v * 31 + part);
  }
  return v;
}

std::vector<RefusalRule> RefusalRules::BuildHolds(const ProgramState& state) {
  if (state.options.Ads() != AdBlocking::kAllExceptAllowed) return {};
  const UrlListStore& lists = state.lists;
  Builder builder;
  AddList(builder, lists.Table(ListCategory::kNotify), RefusalRule::Action::kHold, true, nullptr,
          &lists.Table(ListCategory::kOverride));
  std::vector<RefusalRule> rules = builder.Rules();
  // A set of words can hold the same one twice; the browser takes each rule once.
  std::vector<RefusalRule> words;
  if (state.options.DisableQuestionable == 0) AddKeywords(words, state.keywords.Naughty());
  if (state.options.DisableLearn == 0) AddKeywords(words, state.keywords.Learn());
  std::sort(words.begin(), words.end(),
            [](const RefusalRule& a, const RefusalRule& b) { return a.name < b.name; });
  words.erase(
      std::unique(words.begin(), words.end(),
                  [](const RefusalRule& a, const RefusalRule& b) { return a.name == b.name; }),
      words.end());
  for (RefusalRule& word : words) rules.push_back(std::move(word));
  // Each with its twin for posted forms, under a name of its own.
  const std::size_t held = rules.size();
  for (std::size_t i = 0; i < held; ++i) {
    RefusalRule post = rules[i];
    post.name = "post|" + post.name;
    post.action = RefusalRule::Action::kRefusePost;
    rules.push_back(std::move(post));
  }
  return rules;
}

std::uint64_t RefusalRules::Version(const ProgramState& state) {
  const UrlListStore& lists = state.lists;
  return Mix(Mix(lists.Table(ListCategory::kBlocked).Version() * 31 +
                 lists.Table(ListCategory::kAllowed).Version()) +
             static_cast<std::uint64_t>(state.options.AdMode));
}

std::vector<RefusalRule> RefusalRules::Build(const ProgramState& state) {
  if (state.options.Ads() != AdBlocking::kAllExceptAllowed) return {};
  const UrlListStore& lists = state.lists;
  Builder builder;
  AddList(builder, lists.Table(ListCategory::kBlocked), RefusalRule::Action::kRefuse, false);
  const UrlTable& allowed = lists.Table(ListCategory::kAllowed);
  AddList(builder, allowed, RefusalRule::Action::kLetThrough, false,
          &lists.Table(ListCategory::kBlocked));
  AddList(builder, allowed, RefusalRule::Action::kAllowPage, true);
  return builder.Rules();
}

}  // namespace gobbleroo
