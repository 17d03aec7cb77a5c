/*
 * Converts texts between Windows-1252 bytes and QString by way of UTF-8, and cuts slices from
 * string views.
 */
#include "ui/cp1252_text.h"

#include "output/cp1252.h"

namespace corvane {

QString FromCp1252(std::string_view bytes) { return QString::fromStdString(Cp1252ToUtf8(bytes)); }

std::string ToCp1252(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

std::string_view Mid(std::string_view text, std::size_t start, std::size_t count)
{
    // Checking start first keeps substr from throwing; a start at or past the end gives an empty
    // view.
    return start < text.size() ? text.substr(start, count) : std::string_view();
}

}  // namespace corvane
