// Test fixtures for the page: a temporary base directory with hand-made
// catalogues and page settings with a known access password.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fixtures/catalogue_record.h"
#include "web/main_page.h"
#include "web/password_hash.h"
#include "web/server_config.h"

namespace zora::testing {

inline constexpr const char* kPassword = "Secret Word";

// The hash is slow on purpose: make it once per test program.
inline const std::string& PasswordHash() {
  static const std::string hash = HashAccessPassword(NormaliseAccessPassword(kPassword));
  return hash;
}

// A catalogue of plain records of one birth (1990-05-17), each listed under one of the names,
// which is also its chart name.
inline void WriteCatalogue(const std::filesystem::path& path, const std::vector<std::string>& names) {
  std::vector<CatalogueBuffer> records;
  for (const auto& n : names)
    records.push_back(EncodeCatalogueRecord(catalogue_record(BirthData{.name = n})));
  write_catalogue(path, records);
}

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("zora_web_test_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A base directory with both catalogues and a Temp folder.
class PageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "base" / "Temp");
    WriteCatalogue(dir.path() / "base" / "First_Trade.MIL", first_names);
    WriteCatalogue(dir.path() / "base" / "Stock_Index.MIL", {"DAX", "CAC 40"});
  }

  std::shared_ptr<TPageSettings> Settings() const {
    auto s = std::make_shared<TPageSettings>();
    s->BaseDirectory = (dir.path() / "base").string() + "/";
    s->EmailListFile = (dir.path() / "e_mails.lst").string();
    s->PublicTempURL = "/Temp/";
    s->HelpDocumentURL = "/help";
    s->AccessPasswordHash = PasswordHash();
    return s;
  }

  // A page as a new session gets it: built, then its creation event.
  std::unique_ptr<TformMain> NewPage() const {
    auto page = std::make_unique<TformMain>(Settings());
    page->IWAppFormCreate();
    return page;
  }

  static void LogIn(TformMain& page, const std::string& email = "visitor@example.com") {
    page.IWEdit2.Text = email;
    page.IWEdit3.Text = kPassword;
    page.IWButton10Click();
  }

  std::string EmailList() const {
    std::ifstream in(dir.path() / "e_mails.lst", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempDir dir;
  std::vector<std::string> first_names = {"ABC Index", "Dow Jones  Industrial", "abc corp", "Index ab",
                                          "NoSpace"};
};

}  // namespace zora::testing
