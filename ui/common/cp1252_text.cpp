// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/cp1252_text.h"

#include "model/cp1252.h"

namespace corvane {

// Both directions go through UTF-8, the encoding QString's fromStdString and toStdString use for a
// std::string.
QString FromCp1252(std::string_view bytes) { return QString::fromStdString(Cp1252ToUtf8(bytes)); }

std::string ToCp1252(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

}  // namespace corvane
