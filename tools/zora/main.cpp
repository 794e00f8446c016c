// zora: command-line access to the catalogues, charts, models and forecasts.
//   zora --help | help [COMMAND] | COMMAND --help   the usage, on standard output
//   zora --version
// A usage error prints its message and the command's usage on standard error and exits 2.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "commands.h"
#include "options.h"

#ifndef ZORA_VERSION
// Looks up the command named by the first argument in one table and runs it with the arguments
// that follow. main answers --help, -h, --version and help itself; the same table supplies the
// command list and the usage texts, so an entry there is what makes a command known. The command's
// return value becomes the exit status. Exceptions end in main: a UsageError gives the usage and
// status 2, any other std::exception a message and status 1.
#define ZORA_VERSION "unknown"
#endif

namespace {

using zora::tool::Args;

struct Command {
  const char* name;
  int (*run)(const Args&);
  const char* summary;
  const char* usage;
};

// The order here is the order in which the overview lists the commands.
const Command kCommands[] = {
    {"catalogue", zora::tool::cmd_catalogue, "build a catalogue from a CSV source, or list one",
     zora::tool::kCatalogueUsage},
    {"chart", zora::tool::cmd_chart, "the chart of one moment and place, as JSON or a table",
     zora::tool::kChartUsage},
    {"model", zora::tool::cmd_model, "dump, check or protect a model; the model language's reference",
     zora::tool::kModelUsage},
    {"forecast", zora::tool::cmd_forecast, "a model's forecast values (and picture) for a catalogue record",
     zora::tool::kForecastUsage},
    {"backtest", zora::tool::cmd_backtest, "score a model's forecast curve against daily prices",
     zora::tool::kBacktestUsage},
    {"axis", zora::tool::cmd_axis, "draw a time axis and a curve into a GIF", zora::tool::kAxisUsage},
    {"series", zora::tool::cmd_series, "write or list a planetary time series file (Metrics_ts_v7.dat)",
     zora::tool::kSeriesUsage},
    {"fundamentals", zora::tool::cmd_fundamentals, "convert a CSV of dated values to a .fnd series",
     zora::tool::kFundamentalsUsage},
    {"api-key", zora::tool::cmd_api_key, "a new API key and its key_hash line for [api]",
     zora::tool::kApiKeyUsage},
    {"hash-password", zora::tool::cmd_hash_password, "the hash line of the access password",
     zora::tool::kHashPasswordUsage},
};

void Overview(std::FILE* to) {
  std::fprintf(to,
               "usage: zora COMMAND [OPTIONS...]\n"
               "       zora help [COMMAND] | zora COMMAND --help | zora --version\n\ncommands:\n");
  // The name column is 14 wide; a longer name would push its summary out of line.
  for (const Command& c : kCommands) std::fprintf(to, "  %-14s %s\n", c.name, c.summary);
  std::fprintf(to,
               "\nOptions take their value as '--name value' or '--name=value'. Exit status: 0 done,\n"
               "1 failed, 2 a usage error.\n");
}

// Names must match exactly. The pointer leads into the constant table, so it stays valid for the
// whole run; nullptr means no such command.
const Command* Find(const std::string& name) {
  for (const Command& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

int Unknown(const std::string& name) {
  std::fprintf(stderr, "zora: unknown command '%s'\n", name.c_str());
  Overview(stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A call without arguments is a usage error, so the same text goes to standard error with status
  // 2, while --help prints it on standard output with status 0.
  if (argc < 2) {
    Overview(stderr);
    return 2;
  }
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    Overview(stdout);
    return 0;
  }
  if (first == "--version") {
    std::printf("zora %s\n", ZORA_VERSION);
    return 0;
  }
  if (first == "help") {
    if (argc == 2) {
      Overview(stdout);
      return 0;
    }
    const Command* c = Find(argv[2]);
    // When too many words follow help, the first surplus one is named: "help chart x" complains
    // about x.
    if (!c || argc > 3) return Unknown(argc > 3 ? std::string(argv[3]) : std::string(argv[2]));
    std::fputs(c->usage, stdout);
    return 0;
  }
  const Command* c = Find(first);
  if (!c) return Unknown(first);
  // argc is at least 2 here, so the range is valid; it is empty when only the command was given.
  const Args args(argv + 2, argv + argc);
  // Asked before the command runs, so a call for help does none of the command's work.
  if (zora::tool::AsksForHelp(args)) {
    std::fputs(c->usage, stdout);
    return 0;
  }
  // Handlers are tried in order, so the one for UsageError stands before the general one.
  try {
    return c->run(args);
  } catch (const zora::tool::UsageError& e) {
    std::fprintf(stderr, "zora %s: %s\n%s", c->name, e.what(), c->usage);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zora %s: %s\n", c->name, e.what());
    return 1;
  }
}
