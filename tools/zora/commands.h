// The zora tool's command families. Each family lives in its own cmd_*.cpp
// and receives the arguments after its name (args[0] is the first of them).
#pragma once

#include <string>
#include <vector>

namespace zora::tool {

using Args = std::vector<std::string>;

// Each returns the process exit code: 0 success, 1 failure, 2 usage error.
int cmd_catalogue(const Args& args);      // catalogue build | list
int cmd_chart(const Args& args);          // chart of one moment as JSON
int cmd_model(const Args& args);          // model dump | protect
int cmd_forecast(const Args& args);       // forecast values and picture
int cmd_backtest(const Args& args);       // score a model against daily prices
int cmd_axis(const Args& args);           // draw a time axis and a curve into a GIF
int cmd_hash_password(const Args& args);  // hash the access password for the configuration
int cmd_api_key(const Args& args);        // a new API key and the hash line for the configuration
int cmd_series(const Args& args);         // planetary time series file: write | list
int cmd_fundamentals(const Args& args);   // fundamentals series: convert a CSV to .fnd

}  // namespace zora::tool
