// SPDX-License-Identifier: GPL-3.0-or-later
// Texts crossing between the telemetry store (Windows-1252 bytes) and the
// window (QString).
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace corvane {

QString FromCp1252(std::string_view bytes);
std::string ToCp1252(const QString& text);

}  // namespace corvane
