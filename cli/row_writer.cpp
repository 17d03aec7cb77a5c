// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/row_writer.h"

#include <array>
#include <charconv>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace corvane {
namespace {

using Json = nlohmann::ordered_json;

// The characters that make a CSV field quoted.
constexpr std::string_view kCsvSpecial = ",\"\r\n";

void AppendCsvField(std::string& line, std::string_view text)
{
    if (text.find_first_of(kCsvSpecial) == std::string_view::npos) {
        line += text;
        return;
    }
    line += '"';
    for (const char c : text) {
        if (c == '"') {
            line += '"';
        }
        line += c;
    }
    line += '"';
}

// Room for the longest shortest text of a double, "-2.2250738585072014e-308".
constexpr std::size_t kDoubleTextCapacity = 32;

// The shortest text that reads back as `number`: 25 rather than 25.0, which
// a spreadsheet takes either way.
void AppendShortest(std::string& line, double number)
{
    std::array<char, kDoubleTextCapacity> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    line.append(digits.data(), end);
}

// A value that is no array: an empty field for null.
void AppendCsvValue(std::string& line, const Json& value)
{
    if (value.is_string()) {
        AppendCsvField(line, value.get_ref<const std::string&>());
    } else if (value.is_number_float()) {
        AppendShortest(line, value.get<double>());
    } else if (!value.is_null()) {
        // Integers, whose JSON text is their shortest one.
        line += value.dump();
    }
}

// Calls `field` for each column of `row`: an array's elements one by one.
template <typename Field>
void ForEachColumn(const Json& row, Field field)
{
    for (const auto& item : row.items()) {
        if (!item.value().is_array()) {
            field(item.key(), item.value(), std::nullopt);
            continue;
        }
        for (std::size_t i = 0; i < item.value().size(); ++i) {
            field(item.key(), item.value()[i], std::optional(i));
        }
    }
}

// The comma before every field but the first.
void Separate(std::string& line, bool& first)
{
    if (!first) {
        line += ',';
    }
    first = false;
}

// An array's columns are named by its key and the element's number.
std::string CsvHeader(const Json& shape)
{
    std::string line;
    bool first = true;
    ForEachColumn(shape,
                  [&](const std::string& key, const Json&, std::optional<std::size_t> element) {
                      Separate(line, first);
                      AppendCsvField(line, element ? key + '_' + std::to_string(*element) : key);
                  });
    return line + '\n';
}

std::string CsvLine(const Json& row)
{
    std::string line;
    bool first = true;
    ForEachColumn(row, [&](const std::string&, const Json& value, std::optional<std::size_t>) {
        Separate(line, first);
        AppendCsvValue(line, value);
    });
    return line + '\n';
}

std::string JsonLine(const Json& row)
{
    // Texts from the file system need not be UTF-8; JSON readers need it.
    return row.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
}

void WriteText(std::ostream& out, const std::string& text)
{
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

RowWriter::RowWriter(std::ostream& out, RowFormat format, const Json& shape)
    : out_(out), format_(format)
{
    if (format_ == RowFormat::Csv) {
        WriteText(out_, CsvHeader(shape));
    }
}

void RowWriter::Write(const Json& row)
{
    WriteText(out_, format_ == RowFormat::Csv ? CsvLine(row) : JsonLine(row));
}

}  // namespace corvane
