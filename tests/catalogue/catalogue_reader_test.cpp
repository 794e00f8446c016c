#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/catalogue_reader.h"
#include "catalogue/catalogue_record.h"
#include "fixtures/catalogue_record.h"

namespace zora {
namespace {

namespace fs = std::filesystem;

// The Dow Jones Industrial Average's first publication, New York.
const testing::BirthData kDowJones{.year = 1896,
                                   .month = 5,
                                   .day = 26,
                                   .local_time = 10.0,
                                   .zone = -5.0,
                                   .latitude = 40.4223,
                                   .longitude = -74.0034,
                                   .name = "Dow Jones Industrial Average"};

CatalogueRecord sample(const std::string& display, const std::string& qualifier = "") {
  return testing::catalogue_record(kDowJones, display, qualifier);
}

class CatalogueFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zora_catalogue_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::vector<CatalogueBuffer>& records,
                    std::size_t extra = 0) {
    std::string path = (dir_ / name).string();
    testing::write_catalogue(path, records);
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(extra, 'x');
    return path;
  }

  std::vector<CatalogueBuffer> read_all(const std::string& path) {
    TBDFileLoader loader;
    EXPECT_TRUE(loader.Open(path, TBDFileLoader::kLayout369));
    const int n = loader.Count();
    std::vector<CatalogueBuffer> out(n);
    for (CatalogueBuffer& b : out) EXPECT_EQ(loader.Read(b), 0);
    CatalogueBuffer past;
    EXPECT_EQ(loader.Read(past), 1);
    loader.Close();
    return out;
  }

  fs::path dir_;
};

TEST(CatalogueRecord, LayoutIsLittleEndianWithLengthPrefixedStrings) {
  const CatalogueBuffer b = EncodeCatalogueRecord(sample("DJIA"));
  EXPECT_EQ(b[0], 1896 & 0xFF);
  EXPECT_EQ(b[1], 1896 >> 8);
  EXPECT_EQ(b[2], 5);
  EXPECT_EQ(b[4], 26);
  // -5.0 as a little-endian IEEE double: C0 14 00 .. 00
  EXPECT_EQ(b[14 + 7], 0xC0);
  EXPECT_EQ(b[14 + 6], 0x14);
  EXPECT_EQ(b[22], 28);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[23]), 3), "Dow");
  EXPECT_EQ(b[125], 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[126]), 4), "DJIA");
  EXPECT_EQ(DecodeCatalogueRecord(b), sample("DJIA"));
}

TEST(CatalogueRecord, LongStringsAreCutAndOversizedLengthBytesClamped) {
  CatalogueRecord r = sample(std::string(120, 'd'), std::string(90, 'q'));
  r.Name = std::string(90, 'n');
  CatalogueBuffer b = EncodeCatalogueRecord(r);
  CatalogueRecord back = DecodeCatalogueRecord(b);
  EXPECT_EQ(back.Name, std::string(78, 'n'));
  EXPECT_EQ(back.DisplayName, std::string(100, 'd'));
  EXPECT_EQ(back.Qualifier, std::string(70, 'q'));
  b[22] = 255;  // a damaged length byte is read as the field's maximum
  b[125] = 200;
  EXPECT_EQ(DecodeCatalogueRecord(b).Name.size(), 78u);
  EXPECT_EQ(DisplayNameOf(b).size(), 100u);
}

TEST(CatalogueRecord, UnscramblesWithTheDocumentedConstants) {
  // Key bytes 1 and 2: key = (7 * 1 + 13 * 2) mod 251 = 33.
  CatalogueBuffer b = EncodeCatalogueRecord(sample("AB", "X"));
  b[299] = 0xC7, b[300] = 0x5A, b[301] = 0x0E, b[302] = 0xB3, b[303] = 0x69;
  b[304] = 1, b[305] = 2, b[368] = 0xEE;
  b[126] ^= 33, b[127] ^= 33;
  b[0] ^= 33, b[2] ^= 33, b[4] ^= 33;
  CatalogueRecord stored = DecodeCatalogueRecord(b);
  stored.LocalTime -= 33 * 3;
  stored.Latitude -= 33 * 5;
  stored.Longitude -= 33 * 7;
  CatalogueBuffer shifted = EncodeCatalogueRecord(stored);
  std::copy(shifted.begin() + 6, shifted.begin() + 14, b.begin() + 6);
  std::copy(shifted.begin() + 101, shifted.begin() + 117, b.begin() + 101);

  ASSERT_TRUE(IsScrambled(b));
  EXPECT_EQ(ScrambleKey(b), 33);
  UnscrambleRecord(b);
  const CatalogueRecord r = DecodeCatalogueRecord(b);
  EXPECT_EQ(r.DisplayName, "AB@X");
  EXPECT_EQ(r.Year, 1896);
  EXPECT_EQ(r.Month, 5);
  EXPECT_EQ(r.Day, 26);
  EXPECT_NEAR(r.LocalTime, 10.0, 1e-12);
  EXPECT_NEAR(r.Latitude, 40.4223, 1e-12);
  EXPECT_NEAR(r.Longitude, -74.0034, 1e-12);
  EXPECT_EQ(r.Zone, -5.0);
  EXPECT_EQ(r.Name, "Dow Jones Industrial Average");
  for (std::size_t i = 299; i < kCatalogueRecordSize; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_FALSE(IsScrambled(b));
}

TEST_F(CatalogueFile, PlainAndScrambledRecordsRoundTrip) {
  const CatalogueRecord plain = sample("Dow Jones", "hidden unless scrambled");
  const CatalogueRecord secret = sample("Nikkei", "JP");
  const CatalogueRecord full = sample(std::string(100, 'F'), "lost");
  std::vector<CatalogueBuffer> records = {EncodeCatalogueRecord(plain), EncodeCatalogueRecord(secret),
                                          EncodeCatalogueRecord(full), EncodeCatalogueRecord(plain)};
  ScrambleRecord(records[1], 1);
  ScrambleRecord(records[2], 2);
  EXPECT_NE(DecodeCatalogueRecord(records[1]).DisplayName, "Nikkei");

  const std::vector<CatalogueBuffer> back = read_all(write("mixed.MIL", records));
  ASSERT_EQ(back.size(), 4u);
  // A plain record comes back byte for byte and is listed under its display name alone.
  EXPECT_EQ(back[0], records[0]);
  EXPECT_EQ(DecodeCatalogueRecord(back[0]).DisplayName, "Dow Jones");
  const CatalogueRecord r1 = DecodeCatalogueRecord(back[1]);
  EXPECT_EQ(r1.DisplayName, "Nikkei@JP");
  EXPECT_EQ(r1.Year, secret.Year);
  EXPECT_EQ(r1.Month, secret.Month);
  EXPECT_EQ(r1.Day, secret.Day);
  EXPECT_NEAR(r1.LocalTime, secret.LocalTime, 1e-9);
  EXPECT_NEAR(r1.Latitude, secret.Latitude, 1e-9);
  EXPECT_NEAR(r1.Longitude, secret.Longitude, 1e-9);
  // A 100-character display name keeps its first 100 characters: "@" and the qualifier are lost.
  EXPECT_EQ(DecodeCatalogueRecord(back[2]).DisplayName, std::string(100, 'F'));
  // Two records with the same display name both come back, in file order.
  EXPECT_EQ(back[3], records[0]);
}

TEST_F(CatalogueFile, CountsWholeRecordsOnly) {
  struct Case {
    int records;
    std::size_t extra;
  } cases[] = {{0, 0}, {0, 368}, {1, 1}, {2, 0}, {2, 200}};
  int k = 0;
  for (const Case& c : cases) {
    const std::string path = write(
        "f" + std::to_string(k++) + ".MIL",
        std::vector<CatalogueBuffer>(c.records, EncodeCatalogueRecord(sample("x"))), c.extra);
    TBDFileLoader loader;
    ASSERT_TRUE(loader.Open(path));
    EXPECT_EQ(loader.Count(), c.records) << c.records << " + " << c.extra;
    CatalogueBuffer b;
    for (int i = 0; i < c.records; ++i) EXPECT_EQ(loader.Read(b), 0);
    // The partial last record is not a record.
    b.fill(0xAB);
    EXPECT_EQ(loader.Read(b), 1);
    if (c.extra > 0) {
      EXPECT_EQ(b[0], 'x');  // whatever was read
    }
    // Count goes back to the first record.
    EXPECT_EQ(loader.Count(), c.records);
    if (c.records > 0) {
      EXPECT_EQ(loader.Read(b), 0);
    }
    loader.Close();
  }
}

TEST_F(CatalogueFile, OpenFailsCleanlyAndCountOnAClosedReaderThrows) {
  TBDFileLoader loader;
  EXPECT_FALSE(loader.Open((dir_ / "missing.MIL").string()));
  EXPECT_FALSE(loader.is_open());
  EXPECT_EQ(loader.file_name(), (dir_ / "missing.MIL").string());
  EXPECT_THROW(loader.Count(), CatalogueIoError);
  CatalogueBuffer b;
  EXPECT_EQ(loader.Read(b), 1);

  EXPECT_FALSE(loader.Open(dir_.string()));  // a folder
  const std::string pipe = (dir_ / "pipe.MIL").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(loader.Open(pipe));  // a named pipe with no writer: refused, not waited on
  const std::string path = write("one.MIL", {EncodeCatalogueRecord(sample("x"))});
  EXPECT_FALSE(loader.Open(path, 1));  // older layouts are not read
  ASSERT_TRUE(loader.Open(path));
  EXPECT_EQ(loader.Count(), 1);
  loader.Close();
  EXPECT_THROW(loader.Count(), CatalogueIoError);
  loader.Close();  // closing twice is harmless
  if (::geteuid() != 0) {
    fs::permissions(path, fs::perms::none);
    EXPECT_FALSE(loader.Open(path));
  }
}

}  // namespace
}  // namespace zora
