// SPDX-License-Identifier: GPL-3.0-or-later
#include "definition/yaml_values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "definition/utf8_text.h"

namespace corvane {
namespace {

// Joins the keys in the order given, separated by ", ", for messages: {"name", "poly"} gives
// "name, poly", and an empty list gives an empty string.
std::string KeyList(std::initializer_list<std::string_view> known)
{
    std::string list;
    for (const std::string_view key : known) {
        list += (list.empty() ? "" : ", ") + std::string(key);
    }
    return list;
}

// YAML's words for infinity and not-a-number, with or without a sign.
bool IsYamlSpecialFloat(std::string_view text)
{
    // Only one leading sign is dropped, so "-.inf" and "+.NaN" match while "--.inf" does not.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    for (const std::string_view word : {".inf", ".Inf", ".INF", ".nan", ".NaN", ".NAN"}) {
        if (text == word) {
            return true;
        }
    }
    return false;
}

// The value of a decimal number, whole or with a fraction and exponent;
// nothing for other text and for numbers beyond a double. from_chars takes
// no leading '+', and "inf" or "nan", which YAML reads as text, must not
// reach it.
std::optional<double> DecimalValue(std::string_view text)
{
    // from_chars refuses a leading '+', so it is cut off here. The minus check runs only when
    // there was no plus, so in "+-1" the '-' counts as the first digit and the text is refused.
    const bool plusSign = !text.empty() && text.front() == '+';
    if (plusSign) {
        text.remove_prefix(1);
    }
    const bool minusSign = !plusSign && !text.empty() && text.front() == '-';
    const std::string_view digits = minusSign ? text.substr(1) : text;
    // Requiring a digit or '.' after the sign keeps "inf", "nan" and "infinity" away from
    // from_chars, which would accept them as numbers.
    if (digits.empty() ||
        !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // All of the text must be used, so "1.5x" gives nothing. A value beyond a double, such as
    // "1e999", gives result_out_of_range and also gives nothing.
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

MapFields::MapFields(const YamlNode& node, std::string_view what,
                     std::initializer_list<std::string_view> known)
    : map_(node), what_(what)
{
    if (node.Type != YamlNode::Kind::Map) {
        throw FileProblem{node.Offset, what_ + " must be a map with the keys " + KeyList(known)};
    }
    // Keys and values alternate in Items, so the loop steps by two. Keys are checked in file
    // order, so the message names the first bad key.
    for (std::size_t i = 0; i + 1 < node.Items.size(); i += 2) {
        const YamlNode& key = node.Items[i];
        if (key.Type != YamlNode::Kind::Scalar) {
            throw FileProblem{key.Offset, "a key in " + what_ + " must be a word"};
        }
        if (std::find(known.begin(), known.end(), key.Text) == known.end()) {
            throw FileProblem{key.Offset, "unknown key " + Quoted(key.Text) + " in " + what_ +
                                              "; the keys are " + KeyList(known)};
        }
        // Find only searches the keys stored so far, so the second copy of a key is the one
        // reported.
        if (Find(key.Text)) {
            throw FileProblem{key.Offset, key.Text + " is given twice in " + what_};
        }
        // The key view and the value pointer both point into `node`, so the tree must outlive this
        // MapFields.
        fields_.emplace_back(key.Text, &node.Items[i + 1]);
    }
}

const YamlNode* MapFields::Find(std::string_view key) const
{
    const auto found = std::find_if(fields_.begin(), fields_.end(),
                                    [key](const auto& field) { return field.first == key; });
    return found == fields_.end() ? nullptr : found->second;
}

const YamlNode& MapFields::Require(std::string_view key) const
{
    const YamlNode* value = Find(key);
    if (!value) {
        // A missing key has no node of its own, so the message points at the map.
        throw FileProblem{map_.Offset, what_ + " needs " + std::string(key)};
    }
    return *value;
}

const std::vector<YamlNode>& ListOf(const YamlNode& node, std::string_view what)
{
    if (node.Type != YamlNode::Kind::List) {
        throw FileProblem{node.Offset, std::string(what) + " must be a list"};
    }
    return node.Items;
}

const std::string& TextOf(const YamlNode& node, std::string_view what, std::string_view expected)
{
    // The tree builder moves an empty map value to its key's offset, so this message points at the
    // key.
    if (node.Type == YamlNode::Kind::Null) {
        throw FileProblem{node.Offset,
                          std::string(what) + " has no value; it must be " + std::string(expected)};
    }
    if (node.Type != YamlNode::Kind::Scalar) {
        throw FileProblem{node.Offset, std::string(what) + " must be " + std::string(expected)};
    }
    return node.Text;
}

double NumberOf(const YamlNode& node, std::string_view what)
{
    const std::string& text = TextOf(node, what, "a number");
    const std::string name(what);
    // Quoting makes digits text, so '12' is refused even though 12 would be read.
    if (!node.Plain) {
        throw FileProblem{node.Offset,
                          name + " must be a number, not the quoted text " + Quoted(text)};
    }
    // The special words are tested first, so ".inf" gets the message about a finite number rather
    // than the plain "not a number" one.
    if (IsYamlSpecialFloat(text)) {
        throw FileProblem{node.Offset, name + " must be a finite number, not " + text};
    }
    const std::optional<double> value = DecimalValue(text);
    if (!value) {
        throw FileProblem{node.Offset, name + " must be a number, not " + Quoted(text)};
    }
    return *value;
}

long long WholeNumberOf(const YamlNode& node, std::string_view what, long long least,
                        long long most)
{
    const double value = NumberOf(node, what);
    // With least 1 and most 6, "3.0" gives 3, while "2.5" and "7" are refused. The message shows
    // the text as written.
    if (std::floor(value) != value || value < static_cast<double>(least) ||
        value > static_cast<double>(most)) {
        throw FileProblem{node.Offset, std::string(what) + " must be a whole number from " +
                                           std::to_string(least) + " to " + std::to_string(most) +
                                           ", not " + node.Text};
    }
    return static_cast<long long>(value);
}

std::string Quoted(std::string_view text)
{
    constexpr std::size_t kMostCharactersShown = 40;
    std::string shown;
    std::size_t characters = 0;
    // The cut-off test comes after the loop condition, so text of exactly 40 characters ends
    // without "...".
    for (std::size_t i = 0; i < text.size(); ++characters) {
        if (characters == kMostCharactersShown) {
            shown += "...";
            break;
        }
        const std::size_t start = i;
        const std::optional<char32_t> codePoint = NextCodePoint(text, i);
        if (!codePoint || IsControlCharacter(*codePoint)) {
            // A malformed byte is shown as '?' and skipped one byte at a time. A valid control
            // character is shown as one '?' for its whole sequence.
            i = codePoint ? i : start + 1;
            shown += '?';
        } else {
            shown += text.substr(start, i - start);
        }
    }
    return "'" + shown + "'";
}

}  // namespace corvane
