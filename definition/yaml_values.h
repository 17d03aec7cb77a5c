// SPDX-License-Identifier: GPL-3.0-or-later
// The values of a definition file's YAML tree as the reader wants them:
// maps with only known keys, each given once; lists; texts; numbers as
// YAML 1.2 writes them, finite and unquoted. A value that does not fit is
// thrown as a FileProblem at its node, named by `what` in the message.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "definition/yaml_tree.h"

namespace corvane {

// The entries of a map node. Throws unless the node is a map whose keys
// are all among `known`, each once.
class MapFields {
public:
    MapFields(const YamlNode& node, std::string_view what,
              std::initializer_list<std::string_view> known);

    // Nothing when the key is not given.
    const YamlNode* Find(std::string_view key) const;
    // Throws when the key is not given.
    const YamlNode& Require(std::string_view key) const;

private:
    const YamlNode& map_;
    std::string what_;
    std::vector<std::pair<std::string_view, const YamlNode*>> fields_;
};

const std::vector<YamlNode>& ListOf(const YamlNode& node, std::string_view what);

// Any scalar, as written; `expected` names what a list, a map or nothing
// should have been.
const std::string& TextOf(const YamlNode& node, std::string_view what,
                          std::string_view expected = "text");

double NumberOf(const YamlNode& node, std::string_view what);
long long WholeNumberOf(const YamlNode& node, std::string_view what, long long least,
                        long long most);

// A text from the file shown in a message: quoted, cut short when long,
// controls as '?'.
std::string Quoted(std::string_view text);

}  // namespace corvane
