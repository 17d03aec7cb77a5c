// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/tlm_file.h"

#include <algorithm>

#include "model/telemetry_store.h"
#include "model/timestamp_text.h"
#include "output/number_format.h"
#include "output/text_file.h"

namespace corvane {
namespace {

constexpr char kCsvDecimalSeparator = '.';  // a decimal comma would split every value
constexpr std::size_t kTlmColumnLength = 23;

#ifdef _WIN32
constexpr std::string_view kPathSeparators = "/\\";
#else
constexpr std::string_view kPathSeparators = "/";
#endif

// The search for "." starts one past the start of the name, so "/logs/.hidden.log" gives
// "/logs/.hidden" and "/logs/pass.2024.log" gives "/logs/pass". A path ending in a separator keeps
// the whole path.
std::string OutputBase(const std::string& logPath)
{
    const auto separator = logPath.find_last_of(kPathSeparators);
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const auto dot = logPath.find('.', nameStart + 1);
    return dot == std::string::npos ? logPath : logPath.substr(0, dot);
}

std::string HeaderLine(const TelemetryStore& store)
{
    // Two fixed columns come first, then one for each channel in store order, each name escaped
    // for CSV.
    std::string line = "Timestamp,Call";
    for (const auto& channel : store.Channels) {
        line += ',';
        line += CsvField(channel.Name);
    }
    line += kLineEnd;
    return line;
}

}  // namespace

std::string_view TlmTimestampColumn(std::string_view text)
{
    // Cuts the 23 characters after the prefix; a shorter text gives fewer, and one no longer than
    // the prefix gives an empty column.
    return TextSlice(text, kTimestampPrefix.size(), kTlmColumnLength);
}

std::string CsvField(std::string_view text)
{
    // A field without a comma, quote, CR or LF is returned as it is. Otherwise `a"b,c` becomes
    // `"a""b,c"`.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

OutputPaths OutputPathsFor(const std::string& logPath, int part)
{
    std::string base = OutputBase(logPath);
    // Part 1 or below adds no suffix; part 3 of "pass.log" gives "pass-3.csv" and "pass-3.info".
    if (part > 1) {
        base += '-' + std::to_string(part);
    }
    return {base + ".csv", base + ".info"};
}

int TlmRowCount(const TelemetryStore& store)
{
    // The channel with the fewest samples sets the row count, capped at the table capacity.
    return std::min<int>(kTableCapacity,
                         *std::min_element(store.SampleCount.begin(), store.SampleCount.end()));
}

TlmTable WriteTlmFile(const TelemetryStore& store, const std::string& path,
                      const std::string& callSign)
{
    TlmTable table;
    table.Rows = TlmRowCount(store);
    // The call sign is escaped once and reused in every row.
    const std::string call = CsvField(callSign);
    std::string content = HeaderLine(store);
    content.reserve(content.size() + static_cast<std::size_t>(table.Rows) * 80);
    // Rows use sample indices 1 to Rows, and row i pairs the i-th sample of every channel with
    // that sample's timestamp text.
    for (int i = 1; i <= table.Rows; ++i) {
        const std::string_view timestamp =
            store.Text(store.SampleTimestamp[static_cast<std::size_t>(i)]);
        content += CsvField(TlmTimestampColumn(timestamp));
        content += ',';
        content += call;
        for (const auto& samples : store.SampleTable) {
            content += ',';
            // Values always use '.', whatever the locale.
            AppendFixed2(content, samples[static_cast<std::size_t>(i)], kCsvDecimalSeparator);
        }
        content += kLineEnd;
    }
    // If this fails, any older table at `path` stays as it was.
    table.Written = ReplaceFile(path, content);
    return table;
}

}  // namespace corvane
