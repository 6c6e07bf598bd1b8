#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/HandOverRequest.h"

namespace gobbleroo {
namespace {

using Kind = HandOverRequest::Kind;

// Each request whole, and again one byte at a time: a client's bytes arrive in any pieces.
TEST(HandOverRequestTest, WhatEachRequestAsksFor) {
  // One byte over the limit. The rows with no line end show that such a line is refused at once,
  // without waiting for the rest.
  const std::string longLine(HandOverRequest::kMaxLineBytes + 1, 'a');
  // An import is complete when its announced number of lines has arrived: "import-blocked 2" with
  // one line stays kIncomplete, and bytes after the last line are ignored. The count is digits
  // only, up to 8000000; one more is refused before any key is read. A carriage return stays part
  // of the key.
  const struct {
    std::string bytes;
    bool importsTaken;
    Kind kind;
    std::string address;
    std::vector<std::string> keys;
  } rows[] = {
      {"open http://a.example/x y\n", true, Kind::kOpen, "http://a.example/x y", {}},
      {"open \n", true, Kind::kOpen, "", {}},
      {"open http://a.example/\nimport-blocked 1\nx\n", true, Kind::kOpen, "http://a.example/", {}},
      {"open http://a.example/", true, Kind::kIncomplete, "", {}},
      {"show\n", true, Kind::kShow, "", {}},
      {"show\n", false, Kind::kShow, "", {}},
      {"show", true, Kind::kIncomplete, "", {}},
      {"show \n", true, Kind::kRefused, "", {}},
      {"Show\n", true, Kind::kRefused, "", {}},
      {"import-blocked 2\nhttp://a.example/\r\nhttps://*.b.example/\n",
       true,
       Kind::kImport,
       "",
       {"http://a.example/\r", "https://*.b.example/"}},
      {"import-blocked 0\n", true, Kind::kImport, "", {}},
      {"import-blocked 2\nhttp://a.example/\n", true, Kind::kIncomplete, "", {}},
      {"import-blocked 1\nhttp://a.example/\nmore\n",
       true,
       Kind::kImport,
       "",
       {"http://a.example/"}},
      {"import-blocked 1\n\n", true, Kind::kImport, "", {""}},
      {"import-blocked 1\nx\n", false, Kind::kRefused, "", {}},
      {"import-blocked 8000000\n", true, Kind::kIncomplete, "", {}},
      {"import-blocked 8000001\n", true, Kind::kRefused, "", {}},
      {"import-blocked 99999999999999999999\n", true, Kind::kRefused, "", {}},
      {"import-blocked -1\n", true, Kind::kRefused, "", {}},
      {"import-blocked +1\n", true, Kind::kRefused, "", {}},
      {"import-blocked 1 \n", true, Kind::kRefused, "", {}},
      {"import-blocked \n", true, Kind::kRefused, "", {}},
      {"Open http://a.example/\n", true, Kind::kRefused, "", {}},
      {"\n", true, Kind::kRefused, "", {}},
      {longLine + "\n", true, Kind::kRefused, "", {}},
      {longLine, true, Kind::kRefused, "", {}},
      {"import-blocked 1\n" + longLine, true, Kind::kRefused, "", {}},
  };
  for (const auto& row : rows) {
    for (const bool bytewise : {false, true}) {
      // The object gathers what it is fed, so each pass needs a new one.
      HandOverRequest request(row.importsTaken);
      if (bytewise) {
        // The view points at the loop variable and is good for this one call, so the request must
        // copy what it wants to keep.
        for (char c : row.bytes) request.Feed(std::string_view(&c, 1));
      } else {
        request.Feed(row.bytes);
      }
      // Cut to 60 bytes so that the overlong lines don't flood a failure message.
      const std::string shown = row.bytes.substr(0, 60) + (bytewise ? " (bytewise)" : "");
      EXPECT_EQ(request.Current(), row.kind) << shown;
      // The address and keys are compared only for the kind they belong to; for other kinds the
      // row's empty values state nothing.
      if (row.kind == Kind::kOpen) {
        EXPECT_EQ(request.Address(), row.address) << shown;
      }
      if (row.kind == Kind::kImport) {
        EXPECT_EQ(request.Keys(), row.keys) << shown;
      }
    }
  }
}

// The id a sender keeps across its retries, so that the program opens the address once; and the
// browser a desktop entry of one browser names.
TEST(HandOverRequestTest, AnOpenOnceCarriesItsSendersIdAndBrowser) {
  const struct {
    std::string bytes;
    Kind kind;
    std::string id;
    std::string address;
    std::string browser;
  } rows[] = {
      {"open-once 0123abcdEF http://a.example/x y\n", Kind::kOpen, "0123abcdEF",
       "http://a.example/x y", ""},
      {"open-once 01234567 \n", Kind::kOpen, "01234567", "", ""},
      {"open http://a.example/\n", Kind::kOpen, "", "http://a.example/", ""},
      {"open-once 0123456 http://a.example/\n", Kind::kRefused, "", "", ""},
      {"open-once " + std::string(65, 'a') + " http://a.example/\n", Kind::kRefused, "", "", ""},
      {"open-once 01234567-9 http://a.example/\n", Kind::kRefused, "", "", ""},
      {"open-once 0123456789\n", Kind::kRefused, "", "", ""},
      {"open-in firefox 0123abcdEF http://a.example/x y\n", Kind::kOpen, "0123abcdEF",
       "http://a.example/x y", "firefox"},
      {"open-in chromium 01234567 \n", Kind::kOpen, "01234567", "", "chromium"},
      {"open-in opera 01234567 http://a.example/\n", Kind::kRefused, "", "", ""},
      {"open-in Firefox 01234567 http://a.example/\n", Kind::kRefused, "", "", ""},
      {"open-in firefox\n", Kind::kRefused, "", "", ""},
      {"open-in firefox 0123 http://a.example/\n", Kind::kRefused, "", "", ""},
  };
  for (const auto& row : rows) {
    HandOverRequest request(true);
    EXPECT_EQ(request.Feed(row.bytes), row.kind) << row.bytes;
    EXPECT_EQ(request.RequestId(), row.id) << row.bytes;
    if (row.kind == Kind::kOpen) {
      EXPECT_EQ(request.Address(), row.address) << row.bytes;
      EXPECT_EQ(request.Browser(), row.browser) << row.bytes;
    }
  }
}

}  // namespace
}  // namespace gobbleroo
