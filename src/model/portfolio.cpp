#include "model/portfolio.h"

#include <fstream>
#include <memory>

#include "base/module_store.h"

namespace zora {

namespace {

// The configuration is the file's name.
TModuleStore<TPortfolio, std::string>& store() {
  static TModuleStore<TPortfolio, std::string> s;
  return s;
}

}  // namespace

void StartPortfolio(const std::string& start_folder) {
  store().Locked([&](std::string& file_name, std::unique_ptr<TPortfolio>& portfolio) {
    portfolio = std::make_unique<TPortfolio>();
    file_name = start_folder;
    if (!file_name.empty() && file_name.back() != '/') file_name += '/';
    file_name += kPortfolioFileName;
    std::ifstream in(file_name, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      portfolio->Lines.push_back(line);
    }
  });
}

void StopPortfolio() {
  store().Locked([](const std::string& file_name, std::unique_ptr<TPortfolio>& portfolio) {
    if (!portfolio) return;
    std::ofstream out(file_name, std::ios::binary | std::ios::trunc);
    for (const std::string& line : portfolio->Lines) out << line << "\r\n";
    portfolio.reset();
  });
}

std::vector<std::string> PortfolioLines() {
  return store().Locked([](const std::string&, const std::unique_ptr<TPortfolio>& portfolio) {
    return portfolio ? portfolio->Lines : std::vector<std::string>{};
  });
}

}  // namespace zora
