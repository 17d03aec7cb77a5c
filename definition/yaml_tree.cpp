// SPDX-License-Identifier: GPL-3.0-or-later
#include "definition/yaml_tree.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <algorithm>
#include <sstream>

#include "definition/utf8_text.h"

namespace corvane {
namespace {

bool IsLayoutCharacter(char32_t codePoint)
{
    return codePoint == '\t' || codePoint == '\n' || codePoint == '\r';
}

// The parser takes a 0x04 byte for the end of its input and guesses other
// encodings from zero bytes, so the text is checked before it sees it.
void CheckCharacters(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const std::optional<char32_t> codePoint = NextCodePoint(text, i);
        if (!codePoint) {
            throw FileProblem{start, "not UTF-8 text: a malformed byte sequence"};
        }
        if (IsControlCharacter(*codePoint) && !IsLayoutCharacter(*codePoint)) {
            throw FileProblem{start,
                              "control character " + UnicodeName(*codePoint) + " in the file"};
        }
    }
}

// Builds the tree from the parser's events and refuses what the tree must
// not hold. Collections being filled wait on a stack; a finished node goes
// into the collection below it, or becomes the document.
class TreeBuilder : public YAML::EventHandler {
public:
    explicit TreeBuilder(std::string_view text) : text_(text) {}

    std::optional<YamlNode>& Document() { return document_; }

    std::size_t OffsetOf(const YAML::Mark& mark) const
    {
        return mark.pos < 0 ? 0 : std::min(static_cast<std::size_t>(mark.pos), text_.size());
    }

    void OnDocumentStart(const YAML::Mark& mark) override
    {
        if (started_) {
            throw FileProblem{OffsetOf(mark),
                              "a second YAML document; a definition file holds one"};
        }
        started_ = true;
    }
    void OnDocumentEnd() override {}

    void OnNull(const YAML::Mark& mark, YAML::anchor_t) override
    {
        RefuseTag(mark, kNoTag);
        Add({YamlNode::Kind::Null, OffsetOf(mark), {}, false, {}});
    }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override
    {
        throw FileProblem{OffsetOf(mark), kNoAliases};
    }
    void OnAnchor(const YAML::Mark& mark, const std::string&) override
    {
        throw FileProblem{OffsetOf(mark), "anchors (&name) are not allowed in a definition file"};
    }
    void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t,
                  const std::string& value) override
    {
        RefuseTag(mark, tag);
        Add({YamlNode::Kind::Scalar, OffsetOf(mark), value, tag == kNoTag, {}});
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t,
                         YAML::EmitterStyle::value) override
    {
        Open(YamlNode::Kind::List, mark, tag);
    }
    void OnSequenceEnd() override { Close(); }
    void OnMapStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t,
                    YAML::EmitterStyle::value) override
    {
        Open(YamlNode::Kind::Map, mark, tag);
    }
    void OnMapEnd() override { Close(); }

    static constexpr const char* kNoAliases =
        "aliases (*name) are not allowed in a definition file";

private:
    // The parser's tags for an untagged plain node and an untagged quoted
    // scalar; an explicit "!" looks like the second, but starts the node.
    static constexpr const char* kNoTag = "?";
    static constexpr const char* kQuotedScalarTag = "!";

    void RefuseTag(const YAML::Mark& mark, const std::string& tag) const
    {
        const std::size_t offset = OffsetOf(mark);
        const bool startsWithTag = offset < text_.size() && text_[offset] == '!';
        if (startsWithTag || (tag != kNoTag && tag != kQuotedScalarTag)) {
            throw FileProblem{offset, "tags (!tag) are not allowed in a definition file"};
        }
    }

    void Open(YamlNode::Kind kind, const YAML::Mark& mark, const std::string& tag)
    {
        RefuseTag(mark, tag);
        if (open_.size() >= static_cast<std::size_t>(kDeepestNesting)) {
            throw FileProblem{OffsetOf(mark),
                              "nested deeper than " + std::to_string(kDeepestNesting) + " levels"};
        }
        open_.push_back({kind, OffsetOf(mark), {}, false, {}});
    }

    void Close()
    {
        YamlNode finished = std::move(open_.back());
        open_.pop_back();
        Add(std::move(finished));
    }

    void Add(YamlNode node)
    {
        if (open_.empty()) {
            document_ = std::move(node);
            return;
        }
        std::vector<YamlNode>& items = open_.back().Items;
        // The parser marks an empty value where the next token starts,
        // often on the next line; its key is where the reader looks.
        const bool isMapValue = open_.back().Type == YamlNode::Kind::Map && items.size() % 2 == 1;
        if (isMapValue && node.Type == YamlNode::Kind::Null) {
            node.Offset = items.back().Offset;
        }
        items.push_back(std::move(node));
    }

    std::string_view text_;
    bool started_ = false;
    std::vector<YamlNode> open_;
    std::optional<YamlNode> document_;
};

// The parser's own words, except for an alias of an anchor never given:
// anchors are refused, so every alias ends up there.
std::string ParserMessage(const YAML::Exception& error)
{
    if (error.msg == YAML::ErrorMsg::UNKNOWN_ANCHOR) {
        return TreeBuilder::kNoAliases;
    }
    return "not valid YAML: " + error.msg;
}

}  // namespace

std::optional<YamlNode> ReadYamlDocument(std::string_view text)
{
    CheckCharacters(text);
    std::istringstream in{std::string(text)};
    YAML::Parser parser(in);
    TreeBuilder builder(text);
    try {
        while (parser.HandleNextDocument(builder)) {
        }
    } catch (const YAML::Exception& error) {
        throw FileProblem{builder.OffsetOf(error.mark), ParserMessage(error)};
    }
    return std::move(builder.Document());
}

}  // namespace corvane
