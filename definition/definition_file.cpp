// SPDX-License-Identifier: GPL-3.0-or-later
#include "definition/definition_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "definition/definition_reader.h"
#include "definition/utf8_text.h"
#include "definition/yaml_tree.h"

namespace corvane {
namespace {

DefinitionLoad Failed(const std::string& file, TextPosition position, std::string what)
{
    // The load holds no definition, only an error at the position's line and column.
    return {std::nullopt, DefinitionError{file, position.Line, position.Column, std::move(what)}};
}

DefinitionLoad WholeFileFailed(const std::string& file, std::string what)
{
    // A fault of the whole file passes a default TextPosition instead of a place in the text.
    return Failed(file, TextPosition{}, std::move(what));
}

std::string_view WithoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Only a byte order mark at the very start is removed; a text shorter than the mark compares
    // unequal and comes back unchanged.
    return text.substr(0, kByteOrderMark.size()) == kByteOrderMark
               ? text.substr(kByteOrderMark.size())
               : text;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string ErrorText(const DefinitionError& error)
{
    return error.File + ":" + std::to_string(error.Line) + ":" + std::to_string(error.Column) +
           ": " + error.What;
}

DefinitionLoad ParseDefinition(std::string_view text, const std::string& fileName)
{
    // The limit applies to the whole text, byte order mark included.
    if (text.size() > kMostDefinitionFileBytes) {
        return WholeFileFailed(fileName,
                               "the file is larger than 1 MiB, the most a definition file may be");
    }
    // A byte order mark is not part of the first line as editors count it.
    const std::string_view body = WithoutByteOrderMark(text);
    // Reading faults arrive as a FileProblem with a byte offset into body, and PositionOf turns
    // that offset into a line and column. The offset must therefore count from after the byte
    // order mark.
    try {
        const std::optional<YamlNode> document = ReadYamlDocument(body);
        if (!document) {
            return WholeFileFailed(
                fileName, "the file holds no YAML document; a definition needs at least a name");
        }
        return {ReadDefinition(*document), std::nullopt};
    } catch (const FileProblem& problem) {
        return Failed(fileName, PositionOf(body, problem.Offset), problem.What);
    }
}

DefinitionLoad LoadDefinitionFile(const std::string& path)
{
    // FileCloser closes the file on every return path, including the error returns.
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return WholeFileFailed(path, std::string("cannot be read: ") + std::strerror(errno));
    }
    // One byte more than allowed tells a file at the limit from a larger one.
    std::string text(kMostDefinitionFileBytes + 1, '\0');
    // fread can return fewer bytes than asked for. Resizing keeps only what was read, so a larger
    // file arrives with the limit plus one bytes, and ParseDefinition refuses it.
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    // ferror tells a failed read apart from reaching the end of the file.
    if (std::ferror(file.get())) {
        return WholeFileFailed(path, std::string("cannot be read: ") + std::strerror(errno));
    }
    return ParseDefinition(text, path);
}

}  // namespace corvane
