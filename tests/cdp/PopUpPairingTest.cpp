/*
 * Checks how new windows are matched to the page that opened them, and what is then remembered
 * about each pair. The tests first record askings by a page (a window asked for or a modifier
 * click), then hand over the new window with Pair, and read the result back by target id. The
 * order matters: an asking can only be matched if it was recorded before its window is paired.
 * Pair returns whether such an asking was found. No browser is involved, since windows are built
 * by hand and events are plain calls.
 */
#include <gtest/gtest.h>

#include <memory>

#include "browser/cdp/PopUpPairing.h"

namespace gobbleroo {
namespace {

// Each window gets the same handle, 1, so tests must tell windows apart by their id.
std::shared_ptr<CdpWindow> Window(const char* id, const char* address = "about:blank") {
  auto window = std::make_shared<CdpWindow>(nullptr, id, 1);
  window->SetLocation(address);
  return window;
}

TEST(PopUpPairingTest, EachNewWindowIsPairedWithItsOpener) {
  struct Case {
    const char* name;
    const char* browserOpener;  // the opener the browser names
    const char* clickedBy;      // the page whose modifier click asked for the address
    const char* opener;         // expected
  };
  const Case cases[] = {
      {"named by the browser", "T1", "", "T1"},
      {"clicked into a new tab", "", "T2", "T2"},
      {"the browser's word first", "T1", "T2", "T1"},
      {"no opener", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopUpPairing pairing;
    // An empty string in the table means that nobody clicked, so no asking is recorded for that
    // row.
    if (*c.clickedBy) pairing.ClickAsked(c.clickedBy, "http://site.localhost/new", "");
    const auto popUp = Window("P1", "http://site.localhost/new");
    // The click was for the same address that is given here, which is how the second row finds T2
    // although the browser names no opener.
    pairing.Pair(popUp, "http://site.localhost/new", c.browserOpener, "");
    EXPECT_EQ(pairing.OpenerOf("P1").toStdString(), c.opener);
    // Only a window with an opener awaits a decision; one without is never undecided.
    EXPECT_EQ(pairing.Undecided("P1"), *c.opener != '\0');
  }
}

// Each window is judged by what its opener showed when it asked for it.
TEST(PopUpPairingTest, EachWindowGetsWhatItsOpenerShowedWhenItAsked) {
  struct Case {
    const char* name;
    const char* browserOpener;
    const char* windowAskedBy;  // the page that said it asked for a new window
    const char* clickedBy;      // the page whose modifier click asked for the address
    bool seenAsking;            // expected, and what the opener showed:
    const char* location;
  };
  // A recorded asking counts only if it came from the opener finally chosen. In the fourth to last
  // row T2 asked but the browser names T1, so the location falls back to the one given to Pair,
  // now.localhost. In the last row T1's asking does not make it the opener, and without an opener
  // even that fallback is dropped.
  const Case cases[] = {
      {"asked for a window", "T1", "T1", "", true, "http://then.localhost/"},
      {"clicked into a new tab", "", "", "T1", true, "http://then.localhost/"},
      {"asked by another page", "T1", "T2", "", false, "http://now.localhost/"},
      {"not seen asking", "T1", "", "", false, "http://now.localhost/"},
      {"the browser's opener, though a click asked", "T1", "", "T2", false,
       "http://now.localhost/"},
      {"no opener", "", "T1", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopUpPairing pairing;
    const QString address = "http://popup.localhost/";
    if (*c.windowAskedBy) pairing.WindowAsked(c.windowAskedBy, address, "http://then.localhost/");
    if (*c.clickedBy) pairing.ClickAsked(c.clickedBy, address, "http://then.localhost/");
    EXPECT_EQ(pairing.Pair(Window("P1"), address, c.browserOpener, "http://now.localhost/"),
              c.seenAsking);
    EXPECT_EQ(pairing.OpenerLocation("P1"), c.location);
  }
}

// An opener that leaves its page does not say it asked: by the time the window appears it may show
// its next page. The pop-up's first request names the document that asked.
TEST(PopUpPairingTest, AnUnseenAskingIsJudgedByTheDocumentItsFirstRequestNames) {
  struct Case {
    const char* name;
    bool seenAsking;
    QJsonObject headers;
    const char* location;  // expected
  };
  const Case cases[] = {
      {"named by its Referer",
       false,
       {{"Referer", "http://then.localhost:81/"}},
       "http://then.localhost:81/"},
      {"in any letter case",
       false,
       {{"referer", "http://then.localhost:81/"}},
       "http://then.localhost:81/"},
      {"no Referer", false, {{"Accept", "text/html"}}, "http://now.localhost/"},
      {"an empty Referer", false, {{"Referer", ""}}, "http://now.localhost/"},
      {"seen asking: its asking holds",
       true,
       {{"Referer", "http://other.localhost/"}},
       "http://asked.localhost/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopUpPairing pairing;
    const QString address = "http://popup.localhost/";
    if (c.seenAsking) pairing.WindowAsked("T1", address, "http://asked.localhost/");
    // The last argument is only the fallback location: a non-empty Referer replaces it later, but
    // does not replace the location of a seen asking.
    pairing.Pair(Window("P1"), address, "T1", "http://now.localhost/");
    pairing.FirstRequest("P1", "http://popup.localhost/first", c.headers);
    // P9 was never paired, so its request must leave no entry behind; its address is still empty
    // below.
    pairing.FirstRequest("P9", "http://popup.localhost/first", c.headers);  // no pop-up
    EXPECT_EQ(pairing.OpenerLocation("P1"), c.location);
    // Its first request names the page it opens.
    EXPECT_EQ(pairing.AddressOf("P1"), "http://popup.localhost/first");
    EXPECT_EQ(pairing.AddressOf("P9"), "");
  }
}

// T2's asking lies between the two of T1, so P1 and P2 must skip it and take T1's first and
// second. Pair gets an empty address here, so the opener alone selects the asking.
TEST(PopUpPairingTest, WindowsGoToTheirOpenersAskingInTheOrderAsked) {
  PopUpPairing pairing;
  pairing.WindowAsked("T1", "about:blank", "http://first.localhost/");
  pairing.WindowAsked("T2", "http://other.localhost/", "http://other.localhost/");
  pairing.WindowAsked("T1", "http://popup.localhost/", "http://second.localhost/");
  EXPECT_TRUE(pairing.Pair(Window("P1"), "", "T1", ""));
  EXPECT_TRUE(pairing.Pair(Window("P2"), "", "T1", ""));
  // Both of T1's askings are used up by now, so the third window finds none and keeps the empty
  // location given to Pair.
  EXPECT_FALSE(pairing.Pair(Window("P3"), "", "T1", ""));
  EXPECT_EQ(pairing.OpenerLocation("P1"), "http://first.localhost/");
  EXPECT_EQ(pairing.OpenerLocation("P2"), "http://second.localhost/");
  EXPECT_EQ(pairing.OpenerLocation("P3"), "");
  // Each is known by the address its opener asked for.
  EXPECT_EQ(pairing.AddressOf("P1"), "about:blank");
  EXPECT_EQ(pairing.AddressOf("P2"), "http://popup.localhost/");
  // A window the opener's page asked for and that never came is forgotten with the opener.
  pairing.Forget("T2");
  // Without Forget, T2's asking from the start of the test would still be waiting and this would
  // return true.
  EXPECT_FALSE(pairing.Pair(Window("P4"), "", "T2", ""));
}

TEST(PopUpPairingTest, OneClickPairsOneWindow) {
  PopUpPairing pairing;
  pairing.ClickAsked("T1", "http://site.localhost/clicked", "http://site.localhost/");
  const auto first = Window("N1");
  const auto second = Window("N2");
  EXPECT_TRUE(pairing.Pair(first, "http://site.localhost/clicked", "", ""));
  // The first window used up the click, so the same address no longer leads to T1.
  EXPECT_FALSE(pairing.Pair(second, "http://site.localhost/clicked", "", ""));
  EXPECT_EQ(pairing.OpenerOf("N1"), "T1");
  EXPECT_EQ(pairing.OpenerOf("N2"), "");
}

TEST(PopUpPairingTest, OnlyTheNewestAskedAddressesAreKept) {
  PopUpPairing pairing;
  // The bound is inclusive, so one asking more than the limit is recorded. That pushes out the
  // oldest, number 0, and the first window gets number 1.
  for (std::size_t i = 0; i <= PopUpPairing::kMaxAsked; ++i) {
    pairing.WindowAsked("T1", "about:blank", "http://site.localhost/" + std::to_string(i));
  }
  pairing.Pair(Window("P1"), "", "T1", "");
  EXPECT_EQ(pairing.OpenerLocation("P1"), "http://site.localhost/1");
}

TEST(PopUpPairingTest, AnOpenerAwaitsItsPopUpsUntilTheyAreDecidedOrGone) {
  PopUpPairing pairing;
  const auto first = Window("P1");
  const auto second = Window("P2");
  pairing.Pair(first, "", "T1", "");
  pairing.Pair(second, "", "T1", "");
  EXPECT_TRUE(pairing.AwaitsPopUps("T1"));
  EXPECT_FALSE(pairing.AwaitsPopUps("T2"));
  pairing.MarkDecided("P1");
  EXPECT_FALSE(pairing.Undecided("P1"));
  EXPECT_TRUE(pairing.AwaitsPopUps("T1"));
  // The pairing is not told of this directly: it must look at the window itself. With P1 decided
  // and P2 gone, T1 has nothing left to await.
  second->MarkGone();
  EXPECT_FALSE(pairing.AwaitsPopUps("T1"));
}

TEST(PopUpPairingTest, AnEatenPopUpStaysEatenUntilItIsForgotten) {
  PopUpPairing pairing;
  const auto popUp = Window("P1");
  pairing.Pair(popUp, "", "T1", "");
  EXPECT_FALSE(pairing.IsEaten("P1"));
  pairing.SetEaten("P1", true);
  EXPECT_TRUE(pairing.IsEaten("P1"));
  EXPECT_FALSE(pairing.IsEaten("T1"));
  // A gone window no longer keeps its opener waiting, but its eaten mark must outlast it; only
  // Forget clears the mark, together with the opener.
  popUp->MarkGone();
  EXPECT_TRUE(pairing.IsEaten("P1"));
  pairing.Forget("P1");
  EXPECT_FALSE(pairing.IsEaten("P1"));
  EXPECT_EQ(pairing.OpenerOf("P1"), "");
}

}  // namespace
}  // namespace gobbleroo
