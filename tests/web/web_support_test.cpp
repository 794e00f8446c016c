// The small pieces under the page: HTML escaping, password hashes, the
// e-mail list file and the configuration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <thread>

#include "astro/swiss_ephemeris.h"
#include "model/module_container.h"
#include "model/portfolio.h"
#include "plot/picture_output.h"
#include "web/email_list.h"
#include "web/module_start.h"
#include "web/password_hash.h"
#include "web/server_config.h"
#include "web/html_escape.h"
#include "web_fixture.h"

namespace zora::testing {
namespace {

TEST(WebText, HtmlEscape) {
  // The ampersands that the escapes bring in must not be escaped again: '<' gives "&lt;", not
  // "&amp;lt;".
  EXPECT_EQ(HtmlEscape("<a href='x'>&\"</a>"), "&lt;a href=&#39;x&#39;&gt;&amp;&quot;&lt;/a&gt;");
}

TEST(PasswordHash, NormalisesLikeTheLoginAndVerifies) {
  // Text is handled as Windows-1252 bytes: the é, 0xE9, becomes É, 0xC9, as the ASCII letters
  // become capitals.
  EXPECT_EQ(NormaliseAccessPassword("\t secret w\xE9rd \r\n"), "SECRET W\xC9RD");
  EXPECT_EQ(NormaliseAccessPassword(std::string(300, 'a')), std::string(255, 'A'));
  // The input is 254 letters, two blanks and a b, 257 in all. Cutting to 255 leaves one blank at
  // the end, which trimming removes; trimming first would leave that blank in the result.
  EXPECT_EQ(NormaliseAccessPassword(std::string(254, 'a') + "  b"), std::string(254, 'A'));  // cut, then trimmed
  EXPECT_TRUE(IsAccessPasswordHash(PasswordHash()));
  EXPECT_TRUE(VerifyAccessPassword("SECRET WORD", PasswordHash()));
  // Verifying does not normalise, so a closing blank or small letters fail. A caller must pass the
  // text through NormaliseAccessPassword first.
  EXPECT_FALSE(VerifyAccessPassword("SECRET WORD ", PasswordHash()));
  EXPECT_FALSE(VerifyAccessPassword("secret word", PasswordHash()));
  // A malformed hash gives false, not an exception, and a plain password stored in place of a hash
  // never matches, even when it equals the one typed.
  for (const char* bad : {"", "SECRET WORD", "$argon2id$v=19$m=65536,t=2,p=1$broken"}) {
    EXPECT_FALSE(VerifyAccessPassword("SECRET WORD", bad)) << bad;
    EXPECT_FALSE(IsAccessPasswordHash(bad)) << bad;
  }
}

TEST(EmailList, ConcurrentLoginsOfOneAddressStoreItOnce) {
  TempDir dir;
  const std::string file = (dir.path() / "e_mails.lst").string();
  // The writer must end this line before it appends, or the new address would be joined to the old
  // one.
  std::ofstream(file, std::ios::binary) << "first@example.com";  // last line without its end
  std::vector<std::thread> threads;
  // The loop variable is captured by value because it changes while the threads run; `file` can go
  // by reference since they are joined before it goes out of scope. Eight threads use each
  // spelling.
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&, i] { RecordEmailAddress(file, i % 2 ? "same@example.com" : "SAME@example.com"); });
  for (auto& t : threads) t.join();
  std::ifstream in(file, std::ios::binary);
  std::string content(std::istreambuf_iterator<char>(in), {});
  // Either spelling may win, depending on which thread comes first, but only one line may be
  // added.
  EXPECT_TRUE(content == "first@example.com\r\nsame@example.com\r\n" ||
              content == "first@example.com\r\nSAME@example.com\r\n")
      << content;
  // Case is ignored against lines that were in the file before as well, so the size stays the
  // same.
  RecordEmailAddress(file, "FIRST@EXAMPLE.COM");
  EXPECT_EQ(std::filesystem::file_size(file), content.size());
}

// The file lies one folder below the temporary directory, so paths resolved against any folder but
// its own would fail the comparisons.
TEST(ServerConfig, ReadsTheFileWithPathsRelativeToIt) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "conf" / "base");
  const auto file = dir.path() / "conf" / "server.ini";
  std::ofstream(file) << "[server]\nlisten = 127.0.0.2\nport = 0\nsession_timeout = 0.5\n"
                         "ephemeris_library = lib/libswe.so\nephemeris_folder = ephe\n"
                         "ephemeris_alt_folder = /srv/ephe\nephemeris_mode = 2\n"
                         "[page]\nbase_directory = base\nemail_list_file = lists/e_mails.lst\n"
                         "access_password_hash = $argon2id$v=19$m=65536,t=2,p=1$abc$def\n";
  TServerConfig c = LoadServerConfig(file.string());
  EXPECT_EQ(c.Listen, "127.0.0.2");
  EXPECT_EQ(c.Port, 0);
  EXPECT_DOUBLE_EQ(c.SessionTimeoutMinutes, 0.5);
  // The closing slash is added on loading; the file has none.
  EXPECT_EQ(c.Page.BaseDirectory, (dir.path() / "conf" / "base").string() + "/");
  EXPECT_EQ(c.Page.EmailListFile, (dir.path() / "conf" / "lists" / "e_mails.lst").string());
  EXPECT_EQ(c.Page.PublicTempURL, "/Temp/");
  EXPECT_EQ(c.Page.HelpDocumentURL, "/help");
  // Only the first '=' of the line separates key from value; the others belong to the hash.
  EXPECT_EQ(c.Page.AccessPasswordHash, "$argon2id$v=19$m=65536,t=2,p=1$abc$def");
  EXPECT_EQ(c.StartFolder, ProgramFolder());
  EXPECT_EQ(c.Swiss.library, (dir.path() / "conf" / "lib" / "libswe.so").string());
  EXPECT_EQ(c.Swiss.ephemeris_folder, (dir.path() / "conf" / "ephe").string());
  EXPECT_EQ(c.Swiss.alt_ephemeris_folder, "/srv/ephe");
  EXPECT_EQ(c.EphemerisMode, 2);
}

// Each text has a single fault, and the message must name its key. 70000 is a number out of range,
// while 80x begins as a number but does not end as one.
TEST(ServerConfig, BadFilesAreClearErrors) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "base");
  const std::string hash = "access_password_hash = x\n";
  struct Case {
    std::string text, key;
  } cases[] = {
      {"[server]\nport = 70000\n[page]\nbase_directory = base\n" + hash, "port"},
      {"[server]\nport = 80x\n[page]\nbase_directory = base\n" + hash, "port"},
      {"[page]\nbase_directory = nowhere\n" + hash, "base_directory"},
      {"[page]\n" + hash, "base_directory"},
      {"[page]\nbase_directory = base\n", "access_password_hash"},
      {"[server]\nephemeris_mode = 3\n[page]\nbase_directory = base\n" + hash, "ephemeris_mode"},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same file; "base" stays in place, so only the case's own fault can
    // stop the load.
    std::ofstream(dir.path() / "z.ini") << c.text;
    try {
      LoadServerConfig((dir.path() / "z.ini").string());
      // Runs only if the faulty file loaded; the loop then goes on with the next case.
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(LoadServerConfig((dir.path() / "missing.ini").string()), std::runtime_error);
}

TEST(ServerConfig, IsoDates) {
  // The inner parentheses are needed: braces don't shield the commas of the initialiser from the
  // macro.
  EXPECT_EQ(ParseIsoDate("2026-12-19"), (TDate{2026, 12, 19}));
  // Both shape and calendar count: 30 February and month 13 are well formed but do not exist, and
  // a letter after valid digits is refused too.
  for (const char* bad : {"2026-02-30", "2026-13-01", "26-12-19", "2026/12/19", "2026-12-1x", ""})
    EXPECT_FALSE(ParseIsoDate(bad)) << bad;
}

}  // namespace
}  // namespace zora::testing

namespace zora::testing {
namespace {

// Binary mode keeps line ends as they are. A file that can't be opened gives an empty string,
// which then fails the caller's comparison.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ModuleLifetime, WritesThePictureNameFileAtShutdown) {
  TempDir dir;
  const std::string folder = dir.path().string() + "/";
  { TModuleLifetime module(folder); }
  // The file is read after the module's block has closed, because the destructor writes it.
  std::ifstream in(dir.path() / "PictureName.ini");
  std::string line;
  std::getline(in, line);
  // With no file to start from, the default name is written. getline removes only the '\n', so a
  // '\r' before it would fail here.
  EXPECT_EQ(line, "Picture.bmp");
}

// The picture name is read at start and written back at shutdown; an
// ephemeris library that is not a library leaves the module starting normally.
TEST(ModuleLifetime, PictureNameSurvivesARunAndABrokenLibraryIsNoObstacle) {
  TempDir dir;
  const std::string folder = dir.path().string() + "/";
  std::ofstream(dir.path() / "PictureName.ini", std::ios::binary) << "Chart.bmp\r\n";
  // This is the library's default name, placed in the module's own folder, where it is looked for;
  // loading it must fail quietly.
  std::ofstream(dir.path() / "libswe.so.2.0", std::ios::binary) << "not a shared library";
  {
    TModuleLifetime module(folder);
    EXPECT_EQ(PictureName(), "Chart.bmp");
    EXPECT_FALSE(swiss_ephemeris().loaded());
    // Removed while the module runs, so the text found afterwards can only have been written at
    // shutdown.
    std::filesystem::remove(dir.path() / "PictureName.ini");
  }
  // Only the nine characters of the name are compared; the line end is left open.
  EXPECT_EQ(FileText(dir.path() / "PictureName.ini").substr(0, 9), "Chart.bmp");
}

// With no library beside the program the default name is found on the
// system's library path (Debian's libswe2.0); the configured ephemeris mode is
// the process's for the run, and both are undone at the end.
TEST(ModuleLifetime, FindsTheSystemLibraryAndSetsTheEphemerisMode) {
  TempDir dir;
  const std::string folder = dir.path().string() + "/";
  ChartSettings mode2;
  mode2.EphemerisMode = 2;
  {
    // Default library settings name no file, and the fresh folder holds none, which leaves the
    // system's library path.
    TModuleLifetime module(folder, SwissSettings{}, mode2);
    EXPECT_EQ(process_chart_settings().EphemerisMode, 2);
    bool installed = false;
    // This `dir` hides the TempDir of the same name inside the loop.
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/", "/usr/lib/aarch64-linux-gnu/", "/usr/lib/"})
      installed = installed || std::filesystem::exists(std::string(dir) + "libswe.so.2.0");
    // Skipping returns from the test, so the checks after the block don't run either; the module's
    // destructor still does.
    if (!installed) GTEST_SKIP() << "libswe2.0 is not installed (scripts/setup.sh)";
    EXPECT_TRUE(swiss_ephemeris().loaded());
    EXPECT_NE(swiss_ephemeris().library_path().find("libswe.so.2.0"), std::string::npos);
  }
  // The block has ended, so the destructor must have unloaded the library and put the built-in
  // mode back.
  EXPECT_FALSE(swiss_ephemeris().loaded());
  EXPECT_EQ(process_chart_settings().EphemerisMode, kChartSettings.EphemerisMode);
}

TEST(ModuleLifetime, KeepsThePortfolioAndTheModelContainer) {
  TempDir dir;
  const std::string folder = dir.path().string() + "/";
  {
    TModuleLifetime module(folder);
    EXPECT_TRUE(ModuleContainerStarted());
  }
  EXPECT_FALSE(ModuleContainerStarted());
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "Portfolio.pdl"));  // created when absent

  // The second run starts from a portfolio with content, replacing the file that the first run
  // created.
  std::ofstream(dir.path() / "Portfolio.pdl", std::ios::binary) << "IBM\r\nGold\r\n";
  {
    TModuleLifetime module(folder);
    // The lines come back without their line ends.
    EXPECT_EQ(PortfolioLines(), (std::vector<std::string>{"IBM", "Gold"}));
  }
  std::ifstream in(dir.path() / "Portfolio.pdl", std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration. Binary reading
  // lets the comparison prove that the round trip keeps each byte.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "IBM\r\nGold\r\n");
}

}  // namespace
}  // namespace zora::testing
