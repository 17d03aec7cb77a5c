// Texts crossing between the telemetry store (Windows-1252 bytes) and the
// window (QString).
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace corvane {

QString FromCp1252(std::string_view bytes);
std::string ToCp1252(const QString& text);

// Up to `count` characters of `text` from the 0-based `start`; empty when the
// text is shorter than `start`.
std::string_view Mid(std::string_view text, std::size_t start, std::size_t count);

}  // namespace corvane
