// SPDX-License-Identifier: GPL-3.0-or-later
// A definition file read as YAML into a small tree that keeps where each
// node starts. Reading is strict: the file must be UTF-8 without control
// characters (tabs and line ends aside) and hold one document, nested at
// most kDeepestNesting levels, without anchors, aliases or tags, so that
// what the file says is what it reads as. What is wrong is thrown as a
// FileProblem at its byte offset.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

inline constexpr int kDeepestNesting = 32;

// The first thing wrong with a file, at a byte offset into its text.
struct FileProblem {
    std::size_t Offset = 0;
    std::string What;
};

struct YamlNode {
    enum class Kind { Null, Scalar, List, Map };

    Kind Type = Kind::Null;
    std::size_t Offset = 0;
    // A scalar's text; only plain (unquoted) scalars can be numbers.
    std::string Text;
    bool Plain = false;
    // A list's items; a map's keys and values in turn.
    std::vector<YamlNode> Items;
};

// The document of `text`, or nothing for a file without one (empty, or only
// comments). Throws FileProblem.
std::optional<YamlNode> ReadYamlDocument(std::string_view text);

}  // namespace corvane
