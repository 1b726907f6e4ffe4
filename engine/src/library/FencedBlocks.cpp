#include "corvel/library/FencedBlocks.h"

#include "DocText.h"

namespace corvel::library
{
namespace
{
constexpr std::string_view kFence = "```";

FencedBlock readKeyLines(std::string kind, std::string_view body)
{
    FencedBlock block{ std::move(kind), {} };
    for (const auto& [key, value] : doctext::keyLines(body))
        block.entries.emplace_back(key, value);
    return block;
}

const std::string* firstValue(const FencedBlock& block, std::string_view key)
{
    for (const auto& [entryKey, value] : block.entries)
        if (entryKey == key)
            return &value;
    return nullptr;
}
} // namespace

std::optional<int> FencedBlock::intValue(std::string_view key) const
{
    const std::string* value = firstValue(*this, key);
    if (value == nullptr || value->empty())
        return std::nullopt;
    return doctext::readLeadingInt(*value);
}

std::vector<FencedBlock> parseFencedBlocks(std::string_view text)
{
    std::vector<FencedBlock> blocks;
    size_t pos = 0;
    for (;;)
    {
        const size_t open = text.find(kFence, pos);
        if (open == std::string_view::npos)
            return blocks;
        const size_t infoStart = open + kFence.size();
        const size_t newline = text.find('\n', infoStart);
        if (newline == std::string_view::npos)
            return blocks;
        const std::string_view info = doctext::trim(text.substr(infoStart, newline - infoStart));
        const size_t bodyStart = newline + 1;
        const size_t close = text.find(kFence, bodyStart);
        if (close == std::string_view::npos)
            return blocks; // an unclosed block is dropped with everything after it
        if (info == "sheet" || info == "pattern")
            blocks.push_back(readKeyLines(std::string(info), text.substr(bodyStart, close - bodyStart)));
        pos = close + kFence.size();
    }
}

SheetBlock parseSheetBlock(std::string_view sheet)
{
    SheetBlock result;
    for (const FencedBlock& block : parseFencedBlocks(sheet))
    {
        if (block.kind != "sheet")
            continue;
        if (const std::string* genre = firstValue(block, "genre"))
            result.genre = *genre;
        if (const std::string* appGenre = firstValue(block, "app_genre"))
            result.appGenre = appGenre->substr(0, appGenre->find(' '));
        if (const std::string* scale = firstValue(block, "scale"))
            result.scale = *scale;
        result.tempo = block.intValue("tempo").value_or(result.tempo);
        result.swing = block.intValue("swing").value_or(result.swing);
        break;
    }
    return result;
}

std::vector<SheetPattern> parseSheetPatterns(std::string_view sheet)
{
    std::vector<SheetPattern> patterns;
    for (const FencedBlock& block : parseFencedBlocks(sheet))
    {
        if (block.kind != "pattern")
            continue;
        SheetPattern pattern;
        for (const auto& [key, value] : block.entries)
        {
            if (key == "name")
                pattern.name = value;
            else if (key == "instrument")
                pattern.instrument = value;
            else if (key != "bars" && key != "swing" && key != "tempo")
                pattern.lanes.emplace_back(key, value);
        }
        pattern.bars = block.intValue("bars").value_or(1);
        pattern.swing = block.intValue("swing");
        pattern.tempo = block.intValue("tempo");
        patterns.push_back(std::move(pattern));
    }
    return patterns;
}
} // namespace corvel::library
