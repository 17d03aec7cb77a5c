// SPDX-License-Identifier: GPL-3.0-or-later
// Rows of a query written as they come, for a spreadsheet or for a program:
// CSV (RFC 4180: a header line of the keys, a field quoted when it holds a
// comma, a quote, CR or LF, its quotes doubled; LF line ends) or one JSON
// object a line. An array is one JSON value but one CSV column per element,
// so that a spreadsheet can add its numbers up.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>

namespace corvane {

enum class RowFormat { Csv, JsonLines };

class RowWriter {
public:
    // `shape` is a row whose keys, and the sizes of its arrays, head the
    // CSV table; the header is written here, so an empty query has one.
    RowWriter(std::ostream& out, RowFormat format, const nlohmann::ordered_json& shape);

    void Write(const nlohmann::ordered_json& row);

private:
    std::ostream& out_;
    RowFormat format_;
};

}  // namespace corvane
