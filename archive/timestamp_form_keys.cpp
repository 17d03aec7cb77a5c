// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/timestamp_form_keys.h"

#include <array>
#include <utility>

namespace corvane {
namespace {

// Each form has exactly one key, so FormKey and FormFromKey round-trip.
constexpr std::array<std::pair<TimestampForm, std::string_view>, 4> kFormKeys = {{
    {TimestampForm::None, "none"},
    {TimestampForm::Binary, "binary"},
    {TimestampForm::AfterPid, "after_pid"},
    {TimestampForm::Dated, "dated"},
}};

}  // namespace

std::string_view FormKey(TimestampForm form)
{
    for (const auto& [known, key] : kFormKeys) {
        if (known == form) {
            return key;
        }
    }
    // A form not in the table is written as "none".
    return "none";
}

std::optional<TimestampForm> FormFromKey(std::string_view key)
{
    for (const auto& [form, known] : kFormKeys) {
        if (known == key) {
            return form;
        }
    }
    // An unknown key gives nullopt. "none" itself maps to TimestampForm::None, not to nullopt.
    return std::nullopt;
}

}  // namespace corvane
