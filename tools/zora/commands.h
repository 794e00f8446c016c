// The zora tool's command families. Each family lives in its own cmd_*.cpp, receives the
// arguments after its name (args[0] is the first of them) and reads its options with the
// shared reader (options.h); its usage text is printed by main() for --help, "zora help NAME"
// and, on standard error, for a usage error.
#pragma once

#include <string>
#include <vector>

namespace zora::tool {

using Args = std::vector<std::string>;

// Each returns the process exit code: 0 success, 1 failure, 2 usage error (or throws
// UsageError, which main() reports with the usage and exit code 2).
int cmd_catalogue(const Args& args);      // catalogue build | list
int cmd_chart(const Args& args);          // chart of one moment as JSON or a table
int cmd_model(const Args& args);          // model dump | protect | kinds | kind | template | check
int cmd_forecast(const Args& args);       // forecast values and picture
int cmd_backtest(const Args& args);       // score a model against daily prices
int cmd_axis(const Args& args);           // draw a time axis and a curve into a GIF
int cmd_hash_password(const Args& args);  // hash the access password for the configuration
int cmd_api_key(const Args& args);        // a new API key and the hash line for the configuration
int cmd_series(const Args& args);         // planetary time series file: write | list
int cmd_fundamentals(const Args& args);   // fundamentals series: convert a CSV to .fnd

// The usage texts, each ending with a line end.
extern const char kCatalogueUsage[];
extern const char kChartUsage[];
extern const char kModelUsage[];
extern const char kForecastUsage[];
extern const char kBacktestUsage[];
extern const char kAxisUsage[];
extern const char kHashPasswordUsage[];
extern const char kApiKeyUsage[];
extern const char kSeriesUsage[];
extern const char kFundamentalsUsage[];

}  // namespace zora::tool
