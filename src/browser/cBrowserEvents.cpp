/*
 * Keeps the open windows connected by rebuilding the whole set: a pass drops the subscription and
 * the old connections, subscribes again and connects each listed window. An opening first looks
 * for a window whose handle no connection has, and only then runs a pass and tells the listener. A
 * closing runs a pass directly, until the pass count reaches its limit. Transient failures during
 * the search are retried up to a limit shared by its steps.
 */
#include "cBrowserEvents.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "BrowserFailure.h"
#include "BrowserLocation.h"
#include "core/ReportError.h"

namespace gobbleroo {

namespace {

bool IsAutomationError(const Failure& failure) {
  std::string text = failure.Description();
  // The unsigned char parameter matters: tolower is undefined for negative char values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text == "automation error";
}

// Failures of the window list that pass by themselves (the browser is restarting, a window is
// being set up): worth another try.
bool IsTransientWhileSearching(const Failure& failure) {
  return failure.Number() < 0 || failure.Number() == BrowserFailure::kServerUnavailable ||
         failure.Number() == BrowserFailure::kObjectRequired || IsAutomationError(failure);
}

bool IsTransientWhileRegistering(const Failure& failure) {
  return failure.Number() == BrowserFailure::kUnspecified ||
         failure.Number() == BrowserFailure::kServerUnavailable || IsAutomationError(failure);
}

// Runs steps, each again after a transient failure; the limit-th transient failure of the call
// ends it (false). Other failures are thrown on.
class RetryingSteps {
 public:
  RetryingSteps(bool (*transient)(const Failure&), EventPump* pump)
      : transient_(transient), pump_(pump) {}

  template <typename Step>
  bool Run(Step&& step) {
    for (;;) {
      try {
        step();
        return true;
      } catch (...) {
        if (!transient_(CurrentFailure())) throw;
        // The count runs across all Run calls of one object: after three failures in one step, the
        // second failure in a later step ends that step.
        if (++failures_ >= cBrowserEvents::kRetryLimit) return false;
        if (pump_ != nullptr) pump_->DoEvents();
      }
    }
  }

 private:
  bool (*transient_)(const Failure&);
  EventPump* pump_;
  int failures_ = 0;
};

}  // namespace

cBrowserEvents::cBrowserEvents(WindowList& windows, ErrorReporter& reporter, EventPump& pump,
                               BrowserScreening* screening, Listener* listener)
    : windows_(windows),
      reporter_(reporter),
      pump_(pump),
      screening_(screening),
      listener_(listener) {
  // m_oBrowsers is still null here, so this pass connects windows without listing them in a
  // collection.
  Trap(reporter_, loc::kTrackerCreate, [&] { AttachAll(); });
}

cBrowserEvents::~cBrowserEvents() {
  Trap(reporter_, loc::kTrackerDestroy, [&] { m_colConnections.clear(); });
  m_oShell.reset();
}

void cBrowserEvents::AttachAll() {
  try {
    // The old subscription ends first because both use the same sink; unsubscribing after the new
    // one exists could remove that one.
    m_oShell.reset();
    m_colConnections.clear();
    // WindowListEvents is a private base, so the conversion has to happen inside the class;
    // make_unique could not do it.
    WindowListEvents* sink = this;
    m_oShell = std::make_unique<ShellWindows>(windows_, sink);
    if (m_oBrowsers != nullptr) m_oBrowsers->Clear();
    for (const WebBrowserPtr& w : m_oShell->Items()) {
      if (!w) throw BrowserFailure::Make(BrowserFailure::kObjectRequired);
      auto connection = std::make_shared<cBrowser>(reporter_, pump_, screening_);
      connection->SetBrowser(w);
      const std::string plain = "_" + std::to_string(w->HWND()) + "_";
      std::string key = plain;
      // Keys stay unique even when a handle repeats: handle 42 gives "_42_", then "1_42_", then
      // "2_42_".
      for (int counter = 1; ItemExists(key); ++counter) key = std::to_string(counter) + plain;
      m_colConnections.emplace_back(key, std::move(connection));
      if (m_oBrowsers != nullptr) m_oBrowsers->Add(w);
    }
    // Only a completed pass counts, and the count stops at 32767 instead of overflowing.
    if (m_intPasses < std::numeric_limits<std::int16_t>::max()) ++m_intPasses;
  } catch (...) {
    // A failed pass ends quietly; the next pass attaches what this one missed.
  }
  // Runs after a failed pass too, and outside the try, so a failure here reaches the caller.
  pump_.DoEvents();
}

bool cBrowserEvents::ItemExists(const std::string& key) const {
  return std::any_of(m_colConnections.begin(), m_colConnections.end(),
                     [&](const auto& item) { return item.first == key; });
}

std::vector<std::string> cBrowserEvents::ConnectionKeys() const {
  std::vector<std::string> keys;
  for (const auto& item : m_colConnections) keys.push_back(item.first);
  return keys;
}

// Returns the first listed window whose handle matches no connection, or null when all are known,
// there is no subscription or the retries run out.
WebBrowserPtr cBrowserEvents::FindNewWindow() {
  WebBrowserPtr answer;
  RetryingSteps steps(IsTransientWhileSearching, &pump_);
  Trap(reporter_, loc::kTrackerFindNewWindow, [&] {
    if (!m_oShell) return;
    std::vector<WebBrowserPtr> items;
    if (!steps.Run([&] { items = m_oShell->Items(); })) return;
    for (const WebBrowserPtr& w : items) {
      std::int64_t handle = 0;
      if (!steps.Run([&] {
            if (!w) throw BrowserFailure::Make(BrowserFailure::kObjectRequired);
            handle = w->HWND();
          })) {
        return;
      }
      // A copy: the retries let events run, and a pass may rebuild the connections meanwhile.
      const auto connections = m_colConnections;
      bool known = false;
      for (const auto& item : connections) {
        std::int64_t other = 0;
        if (!steps.Run([&] {
              const WebBrowserPtr& b = item.second->Browser();
              if (!b) throw BrowserFailure::Make(BrowserFailure::kObjectRequired);
              other = b->HWND();
            })) {
          return;
        }
        if (other == handle) {
          known = true;
          break;
        }
      }
      if (!known) {
        answer = w;
        return;
      }
    }
  });
  return answer;
}

void cBrowserEvents::m_oShell_WindowRegistered(long /*lCookie*/) {
  // Without a pump, retries at this level follow at once and let no events run in between.
  RetryingSteps steps(IsTransientWhileRegistering, nullptr);
  Trap(reporter_, loc::kTrackerWindowRegistered, [&] {
    m_intPasses = 0;
    WebBrowserPtr w;
    // The search has to precede AttachAll, which would connect the new window and leave nothing
    // unknown to find.
    if (!steps.Run([&] { w = FindNewWindow(); })) return;
    if (!w) return;
    if (!steps.Run([&] { AttachAll(); })) return;
    steps.Run([&] {
      if (listener_ != nullptr) listener_->BrowserCreated(w);
    });
  });
}

void cBrowserEvents::m_oShell_WindowRevoked(long /*lCookie*/) {
  Trap(reporter_, loc::kTrackerWindowRevoked, [&] {
    // An opening sets the count to 0 and its completed pass makes it 1; four closings then raise
    // it to 5, and further ones are ignored until the next opening.
    if (m_intPasses >= kPassLimit) return;
    AttachAll();
    if (listener_ != nullptr) listener_->BrowserDestroyed();
  });
}

}  // namespace gobbleroo
