#include "SocketRules.h"

#include <map>
#include <string_view>

#include "../lists/DomainIndex.h"

namespace gobbleroo {

namespace {

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb3fe1a85ec53ULL;
  return h ^ (h >> 33);
}

std::uint64_t HashOf(std::string_view text) {
  std::uint64_t h = 1469598103934665603ULL;
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return Mix(h);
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

struct Group {
  SocketRule::Action action;
  std::string prefix;
  std::string pattern;
  std::vector<std::string> hosts;
};

class Builder {
 public:
  // A key ("scheme://host[:port]/") equals an exact entry, or equals it once the entry's last
  // character is dropped; other entries never match a key.
  void Exact(SocketRule::Action action, std::string_view scheme, std::string_view rest) {
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || rest.size() - slash > 2) return;
    rest = rest.substr(0, slash);
    const std::size_t colon = rest.find(':');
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
    if (!PlainHost(host, labels)) return;
    // Exactly that many labels: the host list would also take in every host under it. The
    // browser keeps a trailing dot in a host it is given, and it is the same host.
    std::string pattern = "^" + std::string(scheme) + "://";
    for (int i = 1; i < labels; ++i) pattern += "[^./:]+\\.";
    pattern += "[^./:]+\\.?";
    if (!port.empty()) pattern += ":" + std::string(port);
    pattern += "/";
    Add(action, {}, std::move(pattern), host);
  }

  void Domain(SocketRule::Action action, std::string_view scheme, std::string domain) {
    for (char& c : domain) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    int labels = 0;
    if (!PlainHost(domain, labels)) return;
    Add(action, std::string(scheme) + "://", {}, domain);
  }

  std::vector<SocketRule> Rules() {
    std::vector<SocketRule> rules;
    for (auto& [name, group] : groups_) {
      std::size_t shares = 1;
      while (shares * SocketRules::kShare < group.hosts.size()) shares *= 2;
      const std::size_t first = rules.size();
      for (std::size_t i = 0; i < shares; ++i) {
        SocketRule rule;
        rule.name = name + "|" + std::to_string(i) + "/" + std::to_string(shares);
        rule.action = group.action;
        rule.urlPrefix = group.prefix;
        rule.pattern = group.pattern;
        rule.digest = HashOf(group.prefix + "\n" + group.pattern);
        rules.push_back(std::move(rule));
      }
      for (std::string& host : group.hosts) {
        const std::uint64_t h = HashOf(host);
        SocketRule& rule = rules[first + (h & (shares - 1))];
        // Summed, so that the order the hosts come in does not matter.
        rule.digest += Mix(h);
        rule.hosts.push_back(std::move(host));
      }
    }
    // A share no host fell into would match every host.
    std::vector<SocketRule> kept;
    kept.reserve(rules.size());
    for (SocketRule& rule : rules) {
      if (!rule.hosts.empty()) kept.push_back(std::move(rule));
    }
    return kept;
  }

 private:
  void Add(SocketRule::Action action, std::string prefix, std::string pattern,
           std::string_view host) {
    const std::string name = std::to_string(static_cast<int>(action)) + "|" + prefix + pattern;
    auto found = groups_.find(name);
    if (found == groups_.end()) {
      found = groups_.emplace(name, Group{action, std::move(prefix), std::move(pattern), {}}).first;
    }
    found->second.hosts.emplace_back(host);
  }

  std::map<std::string, Group> groups_;
};

// The socket scheme of a web scheme.
const char* SocketScheme(DomainIndex::Scheme scheme) {
  return scheme == DomainIndex::Scheme::kHttps ? "wss" : "ws";
}
const char* WebScheme(DomainIndex::Scheme scheme) {
  return scheme == DomainIndex::Scheme::kHttps ? "https" : "http";
}

// onlyOver: when given, exact entries are left out unless it matches their key (an allowed address
// needs a rule only where a refusing one would take it).
void AddList(Builder& builder, const UrlTable& table, SocketRule::Action action, bool page,
             const UrlTable* onlyOver = nullptr) {
  for (std::size_t i = 0; i < table.Count(); ++i) {
    const std::string& entry = table.At(i);
    DomainIndex::Scheme scheme{};
    std::string_view domain;
    if (table.DomainEntries() && DomainIndex::Parse(entry, scheme, domain)) {
      builder.Domain(action, page ? WebScheme(scheme) : SocketScheme(scheme), std::string(domain));
      continue;
    }
    if (onlyOver != nullptr) {
      const std::string_view key(entry.data(), entry.size() - (entry.back() == '/' ? 0 : 1));
      if (!onlyOver->Matches(key)) continue;
    }
    // Keys are lower-case, and exact entries are compared as written.
    for (const DomainIndex::Scheme s : {DomainIndex::Scheme::kHttp, DomainIndex::Scheme::kHttps}) {
      const std::string prefix = std::string(WebScheme(s)) + "://";
      if (entry.compare(0, prefix.size(), prefix) == 0) {
        builder.Exact(action, page ? WebScheme(s) : SocketScheme(s),
                      std::string_view(entry).substr(prefix.size()));
      }
    }
  }
}

}  // namespace

std::uint64_t SocketRules::Version(const ProgramState& state) {
  const UrlListStore& lists = state.lists;
  return Mix(Mix(lists.Table(ListCategory::kBlocked).Version() * 31 +
                 lists.Table(ListCategory::kAllowed).Version()) +
             static_cast<std::uint64_t>(state.options.AdMode));
}

std::vector<SocketRule> SocketRules::Build(const ProgramState& state) {
  if (state.options.Ads() != AdBlocking::kAllExceptAllowed) return {};
  const UrlListStore& lists = state.lists;
  Builder builder;
  AddList(builder, lists.Table(ListCategory::kBlocked), SocketRule::Action::kRefuse, false);
  const UrlTable& allowed = lists.Table(ListCategory::kAllowed);
  AddList(builder, allowed, SocketRule::Action::kLetThrough, false,
          &lists.Table(ListCategory::kBlocked));
  AddList(builder, allowed, SocketRule::Action::kAllowPage, true);
  return builder.Rules();
}

}  // namespace gobbleroo
