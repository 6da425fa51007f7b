#include "handler/rewrite/rewrite_partition.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/string_util.h"
#include "handler/node_access.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_function.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/mysql/parser_declare_partition.h"
#include "parser/mysql/parser_declare_partition_options.h"
#include "parser/mysql/parser_declare_subpartition.h"

namespace corvane
{

using namespace vexo::sql;
using myparser::ASTDeclarePartition;
using myparser::ASTDeclarePartitionOptions;
using myparser::ASTDeclareSubPartition;

namespace
{

/// The functions MySQL allows in a partitioning expression.
constexpr std::array<std::string_view, 23> PARTITION_FUNCTIONS = {
    "ABS",        "CEILING",        "DATEDIFF", "DAY",    "DAYOFMONTH",  "DAYOFWEEK",
    "DAYOFYEAR",  "EXTRACT",        "FLOOR",    "HOUR",   "MICROSECOND", "MINUTE",
    "MOD",        "MONTH",          "QUARTER",  "SECOND", "TIME_TO_SEC", "TO_DAYS",
    "TO_SECONDS", "UNIX_TIMESTAMP", "WEEKDAY",  "YEAR",   "YEARWEEK",
};

/// One column name of a partitioning expression, in backquotes. A dotted
/// name is not one column's name.
String columnName(const ASTPtr & node)
{
    const auto & name = nodeAs<ASTIdentifier>(node);
    if (name._name_parts.size() != 1 || !name._name_params.empty())
        throw NotConvertible("partition column that is not a plain column name");
    return quoteIdentifier(name._name_parts[0]);
}

/// The column names of `nodes`, in backquotes, joined by ",".
String columnNames(const ASTPtrs & nodes)
{
    String res;
    for (const auto & node : nodes)
        res += (res.empty() ? "" : ",") + columnName(node);
    return res;
}

/// NAME(columns) of a partitioning function.
String functionText(const ASTFunction & function)
{
    const auto & info = function._func_info->Cast<GeneralFunctionInfo>();
    const String upper = ToUpper(info._func_name);
    if (std::find(PARTITION_FUNCTIONS.begin(), PARTITION_FUNCTIONS.end(), upper) == PARTITION_FUNCTIONS.end())
        throw NotConvertible("partitioning expression with an operator or an unknown function");
    if (!info._arguments)
        return info._func_name;
    return info._func_name + "(" + columnNames(listChildren(info._arguments)) + ")";
}

/// The partitioning expression: a column, a column list, or a function of columns.
String expressionText(const ASTPtr & node)
{
    if (!node)
        throw NotConvertible("partitioning without an expression");
    String res;
    if (node->_kind == T_Identifier)
        res = columnName(node);
    else if (node->_kind == T_ExpressionList)
        res = columnNames(listChildren(node));
    else if (node->_kind == T_Function)
    {
        const auto & function = node->Cast<ASTFunction>();
        if (!function._func_info)
            IAST::throwCastError();
        if (function.GetFunctionType() == F_Tuple)
            res = columnNames(listChildren(function._func_info->_arguments));
        else if (function.GetFunctionType() == F_General)
            res = functionText(function);
    }
    if (res.empty())
        throw NotConvertible("partitioning expression that cannot be written");
    return res;
}

/// The expression of SUBPARTITION BY HASH: a column, a name in a string, or a function of columns.
String subpartitionExpressionText(const ASTPtr & node)
{
    if (node && node->_kind == T_Literal)
    {
        const auto & value = node->Cast<ASTLiteral>()._value;
        if (value.getType() != FieldVal::Types::String || value.get<String>().empty())
            throw NotConvertible("subpartitioning expression that cannot be written");
        return quoteIdentifier(value.get<String>());
    }
    return expressionText(node);
}

/// One value of VALUES IN; `nested` allows a tuple of plain values (LIST COLUMNS).
String listValue(const FieldVal & value, bool nested)
{
    switch (value.getType())
    {
        case FieldVal::Types::String:
            return quoteString(value.get<String>());
        case FieldVal::Types::UInt64:
            return std::to_string(value.get<UInt64>());
        case FieldVal::Types::Null:
            if (!value.get<Null>().isNull())
                break;
            return "NULL";
        case FieldVal::Types::Tuple:
        {
            if (!nested)
                break;
            const auto & elements = value.get<Tuple>();
            if (elements.empty())
                break;
            String res = "(";
            for (size_t i = 0; i < elements.size(); ++i)
                res += (i ? "," : "") + listValue(elements[i], false);
            return res + ")";
        }
        default:
            break;
    }
    throw NotConvertible("partition value that cannot be written");
}

/// The values of VALUES IN, joined by ",": one value, a tuple of values, or
/// a list of literals (a single tuple of LIST COLUMNS comes as such a list).
String listValues(const ASTPtr & node)
{
    FieldValVector elements;
    if (node && node->_kind == T_Function && tryGetFunctionType(node) == F_Tuple)
    {
        for (const auto & argument : listChildren(node->Cast<ASTFunction>()._func_info->_arguments))
            elements.push_back(nodeAs<ASTLiteral>(argument)._value);
    }
    else
    {
        const auto & value = nodeAs<ASTLiteral>(node)._value;
        if (value.getType() != FieldVal::Types::Tuple)
            return listValue(value, false);
        elements = value.get<Tuple>();
    }
    if (elements.empty())
        throw NotConvertible("empty partition value list");
    String res;
    for (size_t i = 0; i < elements.size(); ++i)
        res += (i ? "," : "") + listValue(elements[i], true);
    return res;
}

/// Appends FOR VALUES FROM (lower) TO (upper) for the upper bound `upper`
/// (an append piece), which becomes the next lower bound.
template <typename Upper>
void appendRange(String & out, const Upper & upper, PartitionBounds & bounds)
{
    append(out, "FOR VALUES FROM (", bounds.lower, ") TO (", upper, ")");
    /// The upper bound is written once, then taken from the text.
    const size_t size = detail::pieceSize(detail::piece(upper));
    bounds.lower.assign(out, out.size() - 1 - size, size);
}

/// Appends FOR VALUES FROM (lower) TO (upper) of VALUES LESS THAN; advances `bounds`.
void appendRangeValues(String & out, const ASTPtr & node, PartitionBounds & bounds)
{
    if (node && node->_kind == T_Identifier)
    {
        if (!equalsUpper(node->Cast<ASTIdentifier>().name(), "MAXVALUE"))
            throw NotConvertible("partition bound that cannot be written");
        append(out, "FOR VALUES FROM (", bounds.lower, ") TO (MAXVALUE)");
        return;
    }
    const auto & value = nodeAs<ASTLiteral>(node)._value;
    const auto type = value.getType();
    if (type != FieldVal::Types::UInt64 && type != FieldVal::Types::String)
        throw NotConvertible("partition bound that cannot be written");
    if (type == FieldVal::Types::UInt64)
        appendRange(out, Decimal(value.get<UInt64>()), bounds);
    else
        appendRange(out, stringLiteral(value.get<String>()), bounds);
}

std::vector<String> subpartitionNames(const ASTDeclarePartition & partition)
{
    std::vector<String> res;
    for (const auto & node : listChildren(partition._subpartitions))
        res.push_back(nodeAs<ASTDeclareSubPartition>(node)._logical_name);
    return res;
}

/// What child tables are called in log lines.
constexpr std::string_view PARTITION_TABLE = "partition table";

/// Logs at CRIT and throws NotConvertible when the bare name of the child
/// of `parent` named with `suffix` is longer than corvane keeps a name.
void checkChildName(const TableNames & parent, std::string_view suffix)
{
    checkGeneratedName(PARTITION_TABLE, parent.table, suffix);
}

/// Records in `generated` the bare name of the child of `parent` named with
/// `suffix`, and returns it: a table, and a row type of that name. Throws
/// NotConvertible when it is too long or meets another name of the statement.
std::string_view recordChild(GeneratedNames & generated, const TableNames & parent, std::string_view suffix)
{
    return generated.add(PARTITION_TABLE, TABLE_NAME, parent.table, suffix);
}

/// The bare name of the child of `parent` named with `suffix`, checked by checkChildName.
String childTableName(const TableNames & parent, std::string_view suffix)
{
    checkChildName(parent, suffix);
    return concat(parent.table, suffix);
}

/// The qualified name of the child of `parent` named with `suffix`.
String childQualifiedName(const TableNames & parent, std::string_view suffix)
{
    String qualified;
    qualified.reserve(parent.qualified.size() + suffix.size() + 1);
    appendChildName(qualified, parent.qualified, suffix);
    return qualified;
}

/// What one partition declaration names: its child table (the parent's
/// name followed by the suffix "_" and the partition name, its bare name
/// recorded by recordChild) and its subpartitions.
struct DeclaredChild
{
    String suffix;
    std::string_view table;
    std::vector<String> subpartitions;
};

DeclaredChild declaredChild(GeneratedNames & generated, const TableNames & parent, const ASTDeclarePartition & declared)
{
    DeclaredChild child;
    child.suffix = concat("_", declared._partition_name);
    child.table = recordChild(generated, parent, child.suffix);
    child.subpartitions = subpartitionNames(declared);
    return child;
}

/// "CREATE TABLE child PARTITION OF parent ": the child is `parent`'s name followed by `suffix`.
void appendPartitionOf(String & out, const TableNames & parent, std::string_view suffix)
{
    out += "CREATE TABLE ";
    appendChildName(out, parent.qualified, suffix);
    append(out, " PARTITION OF ", parent.qualified, " ");
}

/// Appends "CREATE TABLE child PARTITION OF parent FOR VALUES ..." for one
/// partition declaration, without a terminator, and advances `bounds`.
void appendPartitionStatement(String & out, const TableNames & parent, const DeclaredChild & child,
                              const ASTDeclarePartition & declared, PartitionBounds & bounds)
{
    if (declared._in_expression && declared._less_than)
        throw NotConvertible("partition with two kinds of values");
    if (!declared._in_expression && !declared._less_than)
        throw NotConvertible("partition without values");
    appendPartitionOf(out, parent, child.suffix);
    if (declared._in_expression)
        append(out, "FOR VALUES IN (", listValues(declared._in_expression), ")");
    else
        appendRangeValues(out, declared._less_than, bounds);
}

/// Throws when `count` child tables are more than MySQL allows for one table.
void checkCount(UInt64 count)
{
    if (count > MAX_PARTITIONS)
        throw NotConvertible("more partitions than MySQL allows");
}

/// CREATE TABLE child PARTITION OF parent FOR VALUES WITH (MODULUS n, REMAINDER i);
/// for the child of `parent` named with `suffix`, recorded in `generated`.
void appendHashChild(String & out, GeneratedNames & generated, const TableNames & parent, std::string_view suffix,
                     size_t modulus, size_t remainder, std::string_view open = "(")
{
    recordChild(generated, parent, suffix);
    appendPartitionOf(out, parent, suffix);
    append(out, "FOR VALUES WITH ", open, "MODULUS ", Decimal(modulus), ", REMAINDER ", Decimal(remainder), ");\n");
}

/// HASH and LINEAR HASH: the declared partitions, or PARTITIONS n numbered
/// ones (one when no count is given, as in MySQL).
void dealPartitionHash(const TableNames & parent, GeneratedNames & generated,
                       const ASTDeclarePartitionOptions & options, String & out)
{
    const ASTPtrs & partitions = listChildren(options._declare_partitions);
    if (!partitions.empty())
    {
        checkCount(partitions.size());
        for (size_t i = 0; i < partitions.size(); ++i)
        {
            const auto & partition = nodeAs<ASTDeclarePartition>(partitions[i]);
            appendHashChild(out, generated, parent, concat("_", partition._partition_name), partitions.size(), i);
        }
        return;
    }
    const UInt64 count = options._partition_num ? options._partition_num : 1;
    checkCount(count);
    for (UInt64 i = 0; i < count; ++i)
        appendHashChild(out, generated, parent, "_p" + std::to_string(i), count, i);
}

bool isHash(ASTDeclarePartitionOptions::PartitionType type)
{
    return type == ASTDeclarePartitionOptions::P_Hash || type == ASTDeclarePartitionOptions::P_LinearHash;
}

/// The HASH subpartitions of one partition table, whose statement they end:
/// SUBPARTITIONS n numbered ones, else the declared ones, else one (as in MySQL).
void dealSubpartitions(GeneratedNames & generated, const ASTDeclarePartitionOptions & options,
                       const PartitionTable & partition, String & out)
{
    append(out, " PARTITION BY HASH (", subpartitionExpressionText(options._subpartition_expression), ");\n");
    const TableNames & parent = partition.names;
    const auto & names = partition.subpartitions;
    if (options._subpartition_num || names.empty())
    {
        const UInt64 count = options._subpartition_num ? options._subpartition_num : 1;
        for (UInt64 i = 0; i < count; ++i)
            appendHashChild(out, generated, parent, "sp" + std::to_string(i), count, i, "( ");
        return;
    }
    for (size_t i = 0; i < names.size(); ++i)
        appendHashChild(out, generated, parent, names[i], names.size(), i);
}

/// How many partitions MySQL counts for the RANGE or LIST partitions: the
/// subpartitions when there are any.
UInt64 partitionCount(const ASTDeclarePartitionOptions & options, const ASTPtrs & partitions)
{
    checkCount(partitions.size());
    if (options._subpartition_type == ASTDeclarePartitionOptions::P_Unknown)
        return partitions.size();
    UInt64 per_partition = std::max<UInt64>(options._subpartition_num, 1);
    for (const auto & node : partitions)
        per_partition
            = std::max<UInt64>(per_partition, listChildren(nodeAs<ASTDeclarePartition>(node)._subpartitions).size());
    checkCount(per_partition);
    return partitions.size() * per_partition;
}

/// RANGE and LIST: one child per declared partition, each with its HASH subpartitions.
void dealPartitionRangeList(const TableNames & parent, GeneratedNames & generated,
                            const ASTDeclarePartitionOptions & options, String & out)
{
    const ASTPtrs & partitions = listChildren(options._declare_partitions);
    const auto sub_type = options._subpartition_type;
    if (sub_type != ASTDeclarePartitionOptions::P_Unknown && !isHash(sub_type))
        throw NotConvertible("KEY subpartitioning");
    checkCount(partitionCount(options, partitions));
    const bool range = options._partition_type == ASTDeclarePartitionOptions::P_Range;
    PartitionBounds bounds;
    for (const auto & node : partitions)
    {
        const auto & declared = nodeAs<ASTDeclarePartition>(node);
        if (range ? !declared._less_than : !declared._in_expression)
            throw NotConvertible("partition whose values do not fit the partitioning method");
        DeclaredChild child = declaredChild(generated, parent, declared);
        appendPartitionStatement(out, parent, child, declared, bounds);
        if (sub_type == ASTDeclarePartitionOptions::P_Unknown)
        {
            out += ";\n";
            continue;
        }
        const PartitionTable partition{{String(child.table), childQualifiedName(parent, child.suffix)},
                                       std::move(child.subpartitions)};
        dealSubpartitions(generated, options, partition, out);
    }
}

/// How many child tables the partitioning most likely writes (bounded: the
/// counts are checked as the children are written).
size_t expectedChildren(const ASTDeclarePartitionOptions & options)
{
    if (options._partition_type == ASTDeclarePartitionOptions::P_Key
        || options._partition_type == ASTDeclarePartitionOptions::P_LinearKey)
        return 0;
    const size_t declared = listChildren(options._declare_partitions).size();
    return std::min<UInt64>(declared ? declared : options._partition_num, MAX_PARTITIONS);
}

/// Most room the child statements are given up front.
constexpr size_t MAX_CHILD_RESERVE = size_t{1} << 22;

/// Room for `expected` child statements (each names the parent twice), so
/// that the text does not grow and move as they are written.
void reserveChildStatements(String & out, const TableNames & parent, size_t expected)
{
    const size_t wanted = expected * (2 * parent.qualified.size() + 96);
    if (wanted <= MAX_CHILD_RESERVE)
        out.reserve(out.size() + wanted);
}

}

TableNames partitionTableName(const TableNames & parent, std::string_view suffix)
{
    TableNames child;
    child.table = childTableName(parent, suffix);
    child.qualified = childQualifiedName(parent, suffix);
    return child;
}

PartitionTable dealPartitionIndexImpl(const TableNames & parent, const ASTPtr & node, GeneratedNames & generated,
                                      String & out, PartitionBounds & bounds)
{
    const auto & declared = nodeAs<ASTDeclarePartition>(node);
    DeclaredChild child = declaredChild(generated, parent, declared);
    appendPartitionStatement(out, parent, child, declared, bounds);
    return {{String(child.table), childQualifiedName(parent, child.suffix)}, std::move(child.subpartitions)};
}

void toCorvaneDialectPartitionDesc(const TableNames & parent, const ASTPtr & partition_options,
                                   GeneratedNames & generated, String & out)
{
    const auto & options = nodeAs<ASTDeclarePartitionOptions>(partition_options);
    const size_t expected = expectedChildren(options);
    reserveChildStatements(out, parent, expected);
    generated.expect(expected);
    switch (options._partition_type)
    {
        case ASTDeclarePartitionOptions::P_List:
        case ASTDeclarePartitionOptions::P_Range:
        {
            const bool range = options._partition_type == ASTDeclarePartitionOptions::P_Range;
            append(out, " PARTITION BY ", range ? "RANGE" : "LIST", "(", expressionText(options._partition_expression),
                   ");\n");
            dealPartitionRangeList(parent, generated, options, out);
            break;
        }
        case ASTDeclarePartitionOptions::P_Hash:
        case ASTDeclarePartitionOptions::P_LinearHash:
            append(out, " PARTITION BY HASH(", expressionText(options._partition_expression), ");\n");
            dealPartitionHash(parent, generated, options, out);
            break;
        default:
            /// KEY and LINEAR KEY partitioning have no corvane form here.
            throw NotConvertible("KEY partitioning");
    }
}

}
