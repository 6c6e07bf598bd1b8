#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include "app/BrowserAddress.h"
#include "support/TestSupport.h"

namespace gobbleroo::test {
namespace {

// What a default browser's desktop entry is handed (%u) and what people type.
TEST(BrowserAddressTest, AddressesPathsAndTypedWordsBecomeAddresses) {
  TempDir here;
  QDir().mkpath(QString::fromStdString(here / "sub dir"));
  WriteFile(here / "page.html", "<p>");
  WriteFile(here / "sub dir/x.html", "<p>");
  const std::string folder = "file://" + here.Path();
  const struct {
    std::string word;
    std::string address;
  } rows[] = {
      {"http://a.example/x?y=1#z", "http://a.example/x?y=1#z"},
      {"https://a.example/", "https://a.example/"},
      {"file:///usr/share/gobbleroo/help/page7.html",
       "file:///usr/share/gobbleroo/help/page7.html"},
      {"/usr/share/gobbleroo/help/page7.html", "file:///usr/share/gobbleroo/help/page7.html"},
      {here / "sub dir/x.html", folder + "/sub%20dir/x.html"},
      // A relative path is the caller's: taken in its working folder.
      {"page.html", folder + "/page.html"},
      {"sub dir/x.html", folder + "/sub%20dir/x.html"},
      {"./page.html", folder + "/page.html"},
      // Typed words.
      {"example.com", "http://example.com"},
      {"example.com/a b", "http://example.com/a%20b"},
      {"www.example.com:8080/x", "http://www.example.com:8080/x"},
      {"", ""},
      {"  ", ""},
      // One line on the hand-over socket, whatever the word holds.
      {"http://a.example/\nopen http://b.example/", "http://a.example/%0Aopen%20http://b.example/"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(BrowserAddress::FromWord(QString::fromStdString(row.word),
                                       QString::fromStdString(here.Path()))
                  .toStdString(),
              row.address)
        << row.word;
  }
}

}  // namespace
}  // namespace gobbleroo::test
