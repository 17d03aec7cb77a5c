// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/summary_file.h"

#include <string>

#include "model/telemetry_store.h"
#include "output/number_format.h"
#include "output/product_info.h"
#include "output/text_file.h"

namespace corvane {
namespace {

constexpr std::string_view kRule =
    "===============================================================================";
constexpr std::string_view kNoSamplesLine = "no complete data record found";

}  // namespace

// Four lines: the title, the rule, "(average values)" and an empty line.
bool WriteSummaryHeader(const std::string& path)
{
    std::string header =
        std::string(kProductName) + " Ver. " + kVersionText + "     " + kCreditText;
    header += kLineEnd;
    header += kRule;
    header += kLineEnd;
    header += "(average values)";
    header += kLineEnd;
    header += kLineEnd;
    return ReplaceFile(path, header);
}

SummaryAverages WriteSummaryAverages(const TelemetryStore& store, const std::string& path)
{
    std::string text;
    SummaryAverages summary;
    for (int c = 0; c < kChannelCount; ++c) {
        // Samples sit at indices 1 to count of each channel's table.
        const int count = store.SampleCount[c];
        // Each channel without samples adds its line and an empty line. All of these come before
        // the average lines, and that channel's average stays 0 and prints as "0.00".
        if (count < 1) {
            text += kNoSamplesLine;
            text += kLineEnd;
            text += kLineEnd;
            continue;
        }
        double& average = summary.Averages[c];
        for (int n = 1; n <= count; ++n) {
            average += store.SampleTable[c][static_cast<std::size_t>(n)];
        }
        average /= count;
    }
    // The separator is read once, so every line of one summary uses the same one.
    const char separator = LocaleDecimalSeparator();
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelInfo& channel = store.Channels[c];
        text += channel.Name;
        text += ": ";
        AppendFixed2(text, summary.Averages[c], separator);
        text += ' ';
        text += channel.Unit;
        text += kLineEnd;
    }
    // The averages are returned even when the append fails.
    summary.Written = AppendToFile(path, text);
    return summary;
}

}  // namespace corvane
