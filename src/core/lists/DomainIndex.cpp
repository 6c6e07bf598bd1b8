/*
 * Tells whether a key's host is, or lies below, a domain named by a wildcard entry, without
 * scanning the entries. Slots form a linearly probed table of entry addresses tagged with hash
 * bits, guarded by a bit filter and a record of the label counts in use. Insert updates all three,
 * and Matches consults label counts, filter and table in that order for each suffix of the host.
 * Hash and Matches must feed AddLabel the same labels in the same order, or entries are not found.
 * Entry texts are parsed again on growth, erasure and lookup, so an entry must stay alive and
 * unchanged while it is indexed.
 */
#include "DomainIndex.h"

#include <algorithm>
#include <cstring>

#include "../Failure.h"
#include "CaseFold.h"

namespace gobbleroo {

namespace {

constexpr std::uint64_t kSeeds[] = {0xcbf29ce484222325ULL, 0x84222325cbf29ce4ULL};
constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15ULL;
constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

// The enum value is the index, so kSeeds must follow the order of Scheme. Different seeds keep the
// http and https entries of one domain apart.
std::uint64_t Seed(DomainIndex::Scheme scheme) {
  return kSeeds[static_cast<int>(scheme)];
}

// Up to eight bytes as one word, ASCII letters folded to lower case all at once. The bytes up to
// limit may be read: a whole word is loaded when it fits and the bytes past n are cut off.
std::uint64_t FoldedWord(const char* bytes, std::size_t n, const char* limit) {
  std::uint64_t x = 0;
  if (limit - bytes >= 8) {
    std::memcpy(&x, bytes, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    x = __builtin_bswap64(x);  // the first byte lowest, as below
#endif
    // For n = 3 the mask is 0xffffff. n = 8 is left out because shifting a 64-bit value by 64 is
    // undefined.
    if (n < 8) x &= (std::uint64_t{1} << (8 * n)) - 1;
  } else {
    // Too close to limit for a whole load; this builds the same word, first byte lowest, so a
    // label hashes alike wherever it lies in its buffer.
    for (std::size_t i = 0; i < n; ++i) {
      x |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
  }
  return CaseFold::FoldWord(x);
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
  const __uint128_t product = static_cast<__uint128_t>(h ^ word) * kMultiplier;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// A suffix's hash is its labels', right to left, each label's bytes taken eight at a time: a
// host's suffixes all come out of one pass over it.
std::uint64_t AddLabel(std::uint64_t h, const char* label, std::size_t n, const char* limit) {
  // The length sets apart labels whose zero-padded words would be equal.
  h ^= n;
  // The body runs once even for an empty label, so the empty label in "a..b" still changes the
  // hash.
  do {
    const std::size_t take = n < 8 ? n : 8;
    h = Mix(h, FoldedWord(label, take, limit));
    label += take;
    n -= take;
  } while (n > 0);
  return h;
}

// The start of the label that ends at end (the position after the last "." before end).
std::size_t LabelStart(const char* host, std::size_t end) {
  while (end > 0 && host[end - 1] != '.') --end;
  return end;
}

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         CaseFold::Compare(text.substr(0, prefix.size()), prefix) == 0;
}

bool SchemeOf(std::string_view text, DomainIndex::Scheme& scheme, std::size_t& rest) {
  // Keys are lower case: the exact test answers nearly always.
  if (text.substr(0, kHttp.size()) == kHttp || StartsWithFolded(text, kHttp)) {
    scheme = DomainIndex::Scheme::kHttp;
    rest = kHttp.size();
    return true;
  }
  if (text.substr(0, kHttps.size()) == kHttps || StartsWithFolded(text, kHttps)) {
    scheme = DomainIndex::Scheme::kHttps;
    rest = kHttps.size();
    return true;
  }
  return false;
}

bool EqualFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CaseFold::Compare(a, b) == 0;
}

}  // namespace

bool DomainIndex::Parse(std::string_view entry, Scheme& scheme, std::string_view& domain) {
  std::size_t rest = 0;
  if (!SchemeOf(entry, scheme, rest)) return false;
  // Four more characters are the least possible: "*", ".", one of the domain and "/". This also
  // makes the two index reads valid.
  if (entry.size() < rest + 4 || entry[rest] != '*' || entry[rest + 1] != '.' ||
      entry.back() != '/') {
    return false;
  }
  domain = entry.substr(rest + 2, entry.size() - rest - 3);
  if (domain.empty() || domain.front() == '.' || domain.back() == '.') return false;
  for (char c : domain) {
    // Unsigned, because where char is signed the bytes from 0x80 up would be negative and be
    // refused along with the control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || c == '/' || c == '*' || c == ':' || c == '@' || c == '?' || c == '#' ||
        c == '\\') {
      return false;
    }
  }
  return true;
}

bool DomainIndex::HostOf(std::string_view key, Scheme& scheme, std::string_view& host) {
  std::size_t rest = 0;
  if (!SchemeOf(key, scheme, rest)) return false;
  // The authority runs to the first "/", "?", "#" or "\\"; the host follows its last "@".
  std::size_t begin = rest;
  std::size_t end = rest;
  for (; end < key.size(); ++end) {
    const char c = key[end];
    if (c == '/' || c == '?' || c == '#' || c == '\\') break;
    if (c == '@') begin = end + 1;
  }
  std::string_view authority = key.substr(begin, end - begin);
  // The colons inside a bracketed IPv6 address do not start a port, so the host runs through the
  // "]" and keeps its brackets.
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    host = authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  return !host.empty();
}

// Spreads the hash over the whole word, as slot, filter and tag each use different bits of it. It
// works on a copy, so Matches can carry its running hash on to the next label.
std::size_t DomainIndex::Finish(std::uint64_t h) {
  h ^= h >> 31;
  h *= 0x9e3779b97f4a7c15ULL;
  h ^= h >> 29;
  return static_cast<std::size_t>(h);
}

// For "ads.example.com" the labels are taken from positions 12, 4 and 0; end steps over the dot
// between them each time.
std::size_t DomainIndex::Hash(Scheme scheme, std::string_view domain) {
  std::uint64_t h = Seed(scheme);
  std::size_t end = domain.size();
  for (;;) {
    const std::size_t start = LabelStart(domain.data(), end);
    h = AddLabel(h, domain.data() + start, end - start, domain.data() + domain.size());
    if (start == 0) break;
    end = start - 1;
  }
  return Finish(h);
}

// "example.com" has one dot and goes to bucket 2; 63 labels or more share bucket 63. Matches must
// cap its count the same way.
int DomainIndex::LabelBucket(std::string_view domain) {
  const auto labels = static_cast<int>(std::count(domain.begin(), domain.end(), '.')) + 1;
  return std::min(labels, kLabelBuckets - 1);
}

DomainIndex::Slot DomainIndex::MakeSlot(const UrlEntry* entry, std::size_t hash) {
  const Slot address = reinterpret_cast<Slot>(entry);
  // The bits above the pointer mask hold the tag and zero means an empty slot, so neither a wider
  // address nor null can be stored.
  if ((address & ~kPointerMask) != 0 || address == 0) {
    throw Failure(Failure::kInternalError, "Entry address does not fit the index");
  }
  return address | TagOf(hash);
}

// The presence bit must follow the count exactly: Matches passes over a suffix whose bit is clear
// without probing.
void DomainIndex::Count(std::string_view domain, int change) {
  const int bucket = LabelBucket(domain);
  labelCounts_[bucket] =
      static_cast<std::uint32_t>(static_cast<int>(labelCounts_[bucket]) + change);
  if (labelCounts_[bucket] != 0) {
    labelsPresent_ |= std::uint64_t{1} << bucket;
  } else {
    labelsPresent_ &= ~(std::uint64_t{1} << bucket);
  }
}

// Sizes are powers of two because positions are found with a mask. The ninth entry asks for 19
// slots and gets 32; the table never shrinks.
void DomainIndex::Grow(std::size_t minSlots) {
  std::size_t n = 16;
  while (n < minSlots) n *= 2;
  if (n <= slots_.size()) return;
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(n, 0);
  for (Slot slot : old) {
    Scheme scheme;
    std::string_view domain;
    if (slot != 0 && Parse(EntryOf(slot)->Text(), scheme, domain))
      Place(slot, Hash(scheme, domain));
  }
  Refilter();
}

void DomainIndex::Refilter() {
  // 16 slots get 2 words, which is 8 filter bits per slot. The word count stays a power of two, as
  // FilterWord masks with it.
  filter_.assign(slots_.size() / 8, 0);
  for (Slot slot : slots_) {
    Scheme scheme;
    std::string_view domain;
    if (slot != 0 && Parse(EntryOf(slot)->Text(), scheme, domain)) Mark(Hash(scheme, domain));
  }
  erasedSinceRefilter_ = 0;
}

// The search ends only because some slot is free, so callers grow the table first. Duplicates are
// not looked for and each take a slot.
void DomainIndex::Place(Slot slot, std::size_t hash) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at] != 0) at = (at + 1) & mask;
  slots_[at] = slot;
}

void DomainIndex::Insert(const UrlEntry* entry) {
  Scheme scheme;
  std::string_view domain;
  if (!Parse(entry->Text(), scheme, domain)) return;
  // Load factor at most one half.
  if ((size_ + 1) * 2 > slots_.size()) Grow((size_ + 1) * 2 + 1);
  const std::size_t hash = Hash(scheme, domain);
  Place(MakeSlot(entry, hash), hash);
  Mark(hash);
  Count(domain, 1);
  ++size_;
}

void DomainIndex::InsertMany(const std::vector<const UrlEntry*>& entries) {
  std::vector<const UrlEntry*> domains;
  for (const UrlEntry* entry : entries) {
    Scheme scheme;
    std::string_view domain;
    if (Parse(entry->Text(), scheme, domain)) domains.push_back(entry);
  }
  // Returning before Grow leaves the table unallocated for a list without domain entries.
  if (domains.empty()) return;
  // Growing once for the total spares the Insert calls below any rehash.
  Grow((size_ + domains.size()) * 2 + 1);
  for (const UrlEntry* entry : domains) Insert(entry);
}

void DomainIndex::Erase(const UrlEntry* entry) {
  Scheme scheme;
  std::string_view domain;
  // An index that never grew has no slots, and the mask below would be meaningless.
  if (size_ == 0 || !Parse(entry->Text(), scheme, domain)) return;
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = Hash(scheme, domain) & mask;
  while (slots_[i] == 0 || EntryOf(slots_[i]) != entry) {
    if (slots_[i] == 0) return;
    i = (i + 1) & mask;
  }
  // Backward-shift deletion keeps every probe chain unbroken without tombstones.
  std::size_t hole = i;
  for (std::size_t j = (i + 1) & mask; slots_[j] != 0; j = (j + 1) & mask) {
    Scheme s;
    std::string_view d;
    Parse(EntryOf(slots_[j])->Text(), s, d);
    const std::size_t home = Hash(s, d) & mask;
    // An entry may move back only if its home does not lie after the hole and up to j, counting
    // round the end. With hole 3 and j 5, home 3 moves and home 4 stays; with hole 15 and j 1 in
    // 16 slots, home 14 moves and home 0 stays.
    const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
    if (movable) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = 0;
  Count(domain, -1);
  --size_;
  // Entries may share filter bits, so erasing cannot clear them; stale bits only cost needless
  // probes. Rebuilding once erasures outnumber the remaining entries spreads its cost over them.
  if (++erasedSinceRefilter_ > size_) Refilter();
}

void DomainIndex::Clear() {
  std::fill(slots_.begin(), slots_.end(), 0);
  std::fill(filter_.begin(), filter_.end(), 0);
  erasedSinceRefilter_ = 0;
  size_ = 0;
  labelCounts_.fill(0);
  labelsPresent_ = 0;
}

bool DomainIndex::Probe(Scheme scheme, std::string_view domain, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const Slot tag = TagOf(hash);
  for (std::size_t at = hash & mask; slots_[at] != 0; at = (at + 1) & mask) {
    const Slot slot = slots_[at];
    // The tag is compared first, so most foreign entries are passed without reading their text; an
    // equal tag proves nothing, hence the full comparison below.
    if ((slot & ~kPointerMask) != tag) continue;
    Scheme s;
    std::string_view d;
    if (Parse(EntryOf(slot)->Text(), s, d) && s == scheme && EqualFolded(d, domain)) return true;
  }
  return false;
}

bool DomainIndex::Matches(std::string_view key) const {
  Scheme scheme;
  std::string_view host;
  // The size test also keeps the filter and slot masks from being computed on empty vectors.
  if (size_ == 0 || !HostOf(key, scheme, host)) return false;
  std::uint64_t h = Seed(scheme);
  int labels = 0;
  // One pass over the labels from the right; each suffix's hash is a step of it.
  for (std::size_t end = host.size();;) {
    const std::size_t start = LabelStart(host.data(), end);
    // The limit is the end of the key, not of the host, so short labels can often be loaded as a
    // whole word.
    h = AddLabel(h, host.data() + start, end - start, key.data() + key.size());
    ++labels;
    if ((labelsPresent_ >> std::min(labels, kLabelBuckets - 1) & 1) != 0) {
      const std::size_t hash = Finish(h);
      // "a.b.example.com" is tried as "com", "example.com", "b.example.com" and then whole,
      // stopping at the first match.
      if (MayHold(hash) && Probe(scheme, host.substr(start), hash)) return true;
    }
    if (start == 0) return false;
    end = start - 1;
  }
}

}  // namespace gobbleroo
