// zora: command-line access to the catalogues, charts, models and forecasts.
#include <cstdio>
#include <cstring>
#include <exception>

#include "commands.h"

namespace {

struct Command {
  const char* name;
  int (*run)(const zora::tool::Args&);
  const char* summary;
};

const Command kCommands[] = {
    {"catalogue", zora::tool::cmd_catalogue, "build CSV -o FILE | list FILE"},
    {"chart", zora::tool::cmd_chart,
     "--date YYYY-MM-DD --time HH:MM[:SS] --zone H.MMSS --lat D.MMSS --lon D.MMSS ..."},
    {"model", zora::tool::cmd_model,
     "dump FILE | check FILE... | kinds | kind N | template N | reference | protect IN OUT"},
    {"forecast", zora::tool::cmd_forecast,
     "--catalogue FILE --index N --model FILE [--today YYYY-MM-DD] ..."},
    {"backtest", zora::tool::cmd_backtest,
     "--catalogue FILE --index N --model FILE --prices CSV [--split DATE] ..."},
    {"axis", zora::tool::cmd_axis, "draw a time axis and a curve into a GIF"},
    {"series", zora::tool::cmd_series, "write OUT --record F,A,B VALUES ... | list FILE (Metrics_ts_v7.dat)"},
    {"fundamentals", zora::tool::cmd_fundamentals, "convert IN.csv OUT.fnd"},
    {"api-key", zora::tool::cmd_api_key, "new: a new API key and its key_hash line for [api]"},
    {"hash-password", zora::tool::cmd_hash_password, "read a password on standard input, print its hash"},
};

void usage() {
  std::fprintf(stderr, "usage: zora COMMAND [ARGS...]\n\ncommands:\n");
  for (const Command& c : kCommands) std::fprintf(stderr, "  %-14s %s\n", c.name, c.summary);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    usage();
    return argc < 2 ? 2 : 0;
  }
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) != 0) continue;
    zora::tool::Args args(argv + 2, argv + argc);
    try {
      return c.run(args);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "zora %s: %s\n", c.name, e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "zora: unknown command '%s'\n", argv[1]);
  usage();
  return 2;
}
