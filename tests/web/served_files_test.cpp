// The Temp folder and the help document as the server serves them.
#include "web/served_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>

#include "http_fixture.h"

namespace zora::testing {
namespace {

TEST_F(HttpFixture, TempFolderIsServedReadOnlyWithoutTraversalOrListing) {
  auto pic = client->Get("/Temp/12_19_trade_1_7.gif");
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->status, 200);
  EXPECT_EQ(pic->body, "GIF89a-picture");
  EXPECT_EQ(pic->get_header_value("Content-Type"), "image/gif");
  for (const char* path :
       {"/Temp/", "/Temp", "/Temp/..%2Fsecret.txt", "/Temp/../secret.txt", "/Temp/%2e%2e/secret.txt",
        "/Temp/link.gif", "/Temp/missing.gif", "/Temp/.hidden", "/Temp//12_19_trade_1_7.gif"}) {
    auto res = client->Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    EXPECT_FALSE(Has(res->body, "not for visitors")) << path;
  }
  EXPECT_EQ(client->Post("/Temp/12_19_trade_1_7.gif", "x", "text/plain")->status, 404);
}

// Only a visitor shown a picture can fetch it: its name carries a secret, and neither the plain
// name of the day's number nor a near miss of the secret is served.
TEST_F(HttpFixture, APictureIsServedUnderTheNameShownAndNoGuessedOne) {
  StopServer();
  config.SessionIdPrefix = "a1";
  StartServer();
  const std::vector<std::string> shown = ShownPictures(Calculate(LoggedInSession()));
  ASSERT_EQ(shown.size(), 2u);
  const std::regex form("/Temp/a1-([0-9]+_[0-9]+_trade_1_[0-9]+)-([0-9a-f]{32})\\.gif");
  for (const std::string& url : shown) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(url, m, form)) << url;
    auto pic = client->Get(url);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->status, 200);
    EXPECT_EQ(pic->body.substr(0, 6), "GIF87a");
    std::string near = m[2].str();
    near.back() = near.back() == '0' ? '1' : '0';
    for (const std::string& guess :
         {"/Temp/" + m[1].str() + ".gif", "/Temp/a1-" + m[1].str() + ".gif",
          "/Temp/" + m[1].str() + "-" + m[2].str() + ".gif", "/Temp/a1-" + m[1].str() + "-" + near + ".gif"})
      EXPECT_EQ(client->Get(guess)->status, 404) << guess;
  }
}

TEST_F(HttpFixture, HelpDocumentAndPageScript) {
  StopServer();  // the controller's settings are not changed under a running server
  controller.SessionTimeout = 2.5;
  StartServer();
  auto help = client->Get("/help");
  ASSERT_TRUE(help);
  EXPECT_EQ(help->status, 200);
  EXPECT_TRUE(Has(help->body, "<title>First Trade forecasts: help</title>"));
  // The session length it states is the one the sessions keep.
  EXPECT_TRUE(Has(help->body, "<span id=\"session-length\">2 minutes 30 seconds</span> without activity"))
      << help->body;
  auto script = client->Get("/zora_page.js");
  ASSERT_TRUE(script);
  EXPECT_TRUE(Has(script->body, "alert(message.textContent)"));
}

// A named pipe under a picture's name is not opened for reading (which would
// wait for a writer for ever): it is no picture.
TEST_F(HttpFixture, AFifoInTheTempFolderIsNotServed) {
  ASSERT_EQ(::mkfifo((dir.path() / "base" / "Temp" / "x.gif").c_str(), 0644), 0);
  client->set_timeout(std::chrono::seconds(3));
  auto res = client->Get("/Temp/x.gif");
  ASSERT_TRUE(res) << "no answer";
  EXPECT_EQ(res->status, 404);
  EXPECT_TRUE(StopServer(std::chrono::seconds(5)));
}

TEST(IsServableTempName, AcceptsPlainFileNamesOnly) {
  for (const char* ok : {"12_19_trade_1_4711.gif", "a", "Picture.bmp"})
    EXPECT_TRUE(IsServableTempName(ok)) << ok;
  for (const char* bad : {"", ".", "..", ".x.gif", "a/b.gif", "..\\x", "a b.gif", "a%2f.gif"})
    EXPECT_FALSE(IsServableTempName(bad)) << bad;
  EXPECT_FALSE(IsServableTempName(std::string(256, 'a')));
}

}  // namespace
}  // namespace zora::testing
