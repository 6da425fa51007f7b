/// Feeds arbitrary bytes to one rule of the MySQL table-definition grammar
/// at a time: the first byte picks the rule (table element list, column,
/// index, key part, CHECK constraint, reference, table options), the rest is
/// the text. Every tree that comes out is copied and freed again. Build and
/// run like parse_query_fuzz (see "Fuzzing" in README.md).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/exception.h"
#include "parser/mysql/parser_create_defines.h"
#include "parser/mysql/parser_declare_column.h"
#include "parser/mysql/parser_declare_constraint.h"
#include "parser/mysql/parser_declare_index.h"
#include "parser/mysql/parser_declare_reference.h"
#include "parser/mysql/parser_declare_table_options.h"

namespace
{

using namespace vexo::sql;
using namespace vexo::sql::myparser;

constexpr uint32_t max_parser_depth = 300;

std::unique_ptr<IParser> makeRule(uint8_t choice)
{
    switch (choice % 7)
    {
        case 0:
            return std::make_unique<ParserCreateDefines>();
        case 1:
            return std::make_unique<ParserDeclareColumn>();
        case 2:
            return std::make_unique<ParserDeclareIndex>();
        case 3:
            return std::make_unique<ParserIndexKeyPart>();
        case 4:
            return std::make_unique<ParserDeclareConstraint>();
        case 5:
            return std::make_unique<ParserDeclareReference>();
        default:
            return std::make_unique<ParserDeclareTableOptions>();
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    Tokens tokens(text.data(), text.data() + text.size());
    IParser::Pos pos(tokens, max_parser_depth);
    Expected expected;
    try
    {
        auto rule = makeRule(data[0]);
        ASTPtr node;
        if (rule->parse(pos, node, expected))
            node->clone();
    }
    catch (const Exception &)
    {
        /// Named user errors (a boolean option that is no unsigned number, depth) are fine.
    }
    return 0;
}
