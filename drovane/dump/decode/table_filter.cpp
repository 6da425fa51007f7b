/*
 * Turns the comma-separated table filter into per-entry flags and answers whether any entry lets a
 * schema and table through. The constructor splits the text into entries and each entry at '.',
 * compiles each part other than "*" once, tests the pattern against the part's own text and keeps
 * only that result. Passes therefore compares names with stored text and runs no regular
 * expression.
 */
#include "dump/decode/table_filter.h"

#include <re2/re2.h>

#include "dump/dump_log.h"

namespace dump
{

namespace
{

// Keeps empty pieces and trims nothing: "a,,b" gives three parts and "" gives one empty part.
std::vector<std::string> splitAll(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        size_t at = text.find(separator, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

} // namespace

TableFilter::TableFilter(std::string_view dumpTables) : dumpTableVec_(splitAll(dumpTables, ','))
{
    RE2::Options options;
    options.set_log_errors(false);
    for (const auto & entryText : dumpTableVec_)
    {
        // Every piece gets an entry, so one with other than two parts keeps twoParts false and
        // Passes skips it.
        Entry & entry = compiled_.emplace_back();
        std::vector<std::string> parts = splitAll(entryText, '.');
        if (parts.size() != 2)
            continue;
        entry.twoParts = true;
        if (parts[0] == "*")
        { // passes every table: the table part is never used
            entry.schema.any = true;
            continue;
        }
        for (auto [part, text] : {std::pair{&entry.schema, &parts[0]}, std::pair{&entry.table, &parts[1]}})
        {
            part->text = *text;
            part->any = *text == "*";
            if (part->any)
                continue;
            RE2 pattern(*text, options);
            if (!pattern.ok())
            {
                DLOG_ERROR("dump table {} regex compile failed {}", entryText, pattern.error());
                entry.compiled = false;
                continue;
            }
            // Passes also requires the name to equal this text, so this one test against the text
            // decides every later match.
            part->matchesItself = RE2::PartialMatch(*text, pattern);
        }
    }
}

TableFilter::~TableFilter() = default;
TableFilter::TableFilter(TableFilter &&) noexcept = default;
TableFilter & TableFilter::operator=(TableFilter &&) noexcept = default;

bool TableFilter::Passes(std::string_view schema, std::string_view table) const
{
    for (const auto & entry : compiled_)
    {
        if (!entry.twoParts)
            continue;
        if (entry.schema.any)
            return true; // whatever the table part
        if (entry.compiled && entry.schema.matches(schema) && entry.table.matches(table))
            return true;
    }
    return false;
}

} // namespace dump
