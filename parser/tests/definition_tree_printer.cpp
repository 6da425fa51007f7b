#include "parser/tests/definition_tree_printer.h"

#include <functional>
#include <unordered_map>

#include "parser/mysql/parser_declare_option.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql::testing
{

namespace
{

using namespace vexo::sql::myparser;

std::string printOptions(const ASTDeclareOptions & options)
{
    std::string out = "{";
    for (const auto & [key, value] : options._changes)
        out += (out.size() > 1 ? ", " : "") + key + ": " + printTree(value);
    return out + "}";
}

using Printer = std::function<std::string(const IAST &)>;

const std::unordered_map<int, Printer> & printers()
{
    static const std::unordered_map<int, Printer> table = {
        {T_DeclareOptions, [](const IAST & n) { return printOptions(n.Cast<ASTDeclareOptions>()); }},
    };
    return table;
}

}

std::optional<std::string> printDefinitionNode(const IAST & node)
{
    const auto & table = printers();
    auto it = table.find(node._kind);
    if (it == table.end())
        return std::nullopt;
    return it->second(node);
}

}
