// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/statistics_text.h"

#include <ostream>

#include "model/cp1252.h"
#include "runs/run_texts.h"

namespace corvane {

// The report's pieces are joined into one Windows-1252 text and converted to UTF-8 in a single
// call.
void PrintStatistics(std::ostream& out, const TelemetryStore& store, const std::string& logPath,
                     const FramingCounts& framing, const LiveCounts* live)
{
    out << logPath << '\n';
    std::string text;
    for (const auto& piece : StatisticsReport(store, framing, live)) {
        text += piece.Text;
    }
    for (const char c : Cp1252ToUtf8(text)) {
        // Every carriage return is dropped, so CR LF line ends come out as plain LF.
        if (c != '\r') {
            out << c;
        }
    }
    out << "\n\n";
}

}  // namespace corvane
