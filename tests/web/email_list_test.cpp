// The e-mail list file: one line per address, whatever the letter case, under concurrent logins.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "web/email_list.h"
#include "web_fixture.h"

namespace zora::testing {
namespace {

TEST(EmailList, ConcurrentLoginsOfOneAddressStoreItOnce) {
  TempDir dir;
  const std::string file = (dir.path() / "e_mails.lst").string();
  std::ofstream(file, std::ios::binary) << "first@example.com";  // last line without its end
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i)
    threads.emplace_back(
        [&, i] { RecordEmailAddress(file, i % 2 ? "same@example.com" : "SAME@example.com"); });
  for (auto& t : threads) t.join();
  std::ifstream in(file, std::ios::binary);
  std::string content(std::istreambuf_iterator<char>(in), {});
  EXPECT_TRUE(content == "first@example.com\r\nsame@example.com\r\n" ||
              content == "first@example.com\r\nSAME@example.com\r\n")
      << content;
  RecordEmailAddress(file, "FIRST@EXAMPLE.COM");
  EXPECT_EQ(std::filesystem::file_size(file), content.size());
}

}  // namespace
}  // namespace zora::testing
