// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/core/test_support.h"

#include <cctype>
#include <sstream>

#include "cli/batch_command.h"

namespace corvane::testing {

std::string TextOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string TestNameOfLog(const std::string& file)
{
    std::string name;
    for (const char c : file) {
        // The cast to unsigned char keeps std::isalnum defined for bytes above 0x7F. E.g.
        // "csim-2018.kss" gives "csim2018kss".
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        }
    }
    return name;
}

std::string TimestampOf(const TelemetryStore& store, int record)
{
    // `record` indexes Records directly, and Text turns the record's stored timestamp reference
    // into its string.
    return std::string(store.Text(store.Records[static_cast<std::size_t>(record)].Timestamp));
}

std::string SampleTimestampOf(const TelemetryStore& store, int sample)
{
    return std::string(store.Text(store.SampleTimestamp[static_cast<std::size_t>(sample)]));
}

CommandOutput RunCommand(const std::vector<std::string>& arguments)
{
    std::ostringstream out;
    std::ostringstream err;
    CommandOutput result;
    // The command runs in this process, with string streams in place of standard output and
    // standard error.
    result.status = RunBatchCommand(arguments, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

std::vector<nlohmann::ordered_json> JsonLines(const std::string& text)
{
    std::vector<nlohmann::ordered_json> lines;
    std::istringstream stream(text);
    // Each line is parsed on its own; nlohmann parse throws on a line that is not JSON, which
    // fails the test.
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(nlohmann::ordered_json::parse(line));
    }
    return lines;
}

}  // namespace corvane::testing
