#pragma once

#include <cstdint>

#include "base/types.h"
#include "parser/iast.h"
#include "parser/iparser_base.h"

/// REFERENCES clauses of foreign keys and of column declarations.

namespace vexo::sql::myparser
{

/// REFERENCES table (columns) [MATCH ...] [ON DELETE action] [ON UPDATE action].
class ASTDeclareReference : public IAST
{
public:
    static constexpr QueryKind KIND = T_DeclareReference;

    enum MatchKind : uint8_t
    {
        MATCH_FULL = 0,
        MATCH_PARTIAL = 1,
        MATCH_SIMPLE = 2,
    };

    enum ReferenceOption : uint8_t
    {
        RESTRICT = 0,
        CASCADE = 1,
        SET_NULL = 2,
        NO_ACTION = 3,
        SET_DEFAULT = 4,
    };

    /// The MATCH kind. It hides the node kind of the base class: reach that
    /// through an IAST reference (or IAST::_kind).
    MatchKind _kind = MATCH_FULL;
    String _reference_table_name;
    /// The bracketed column list, read as one expression.
    ASTPtr _reference_expression;
    ReferenceOption _on_delete_option = RESTRICT;
    ReferenceOption _on_update_option = RESTRICT;

    ASTDeclareReference() : IAST(KIND) { }
    /// Shares the column list with `other`.
    ASTDeclareReference(const ASTDeclareReference & other) = default;
    ~ASTDeclareReference() override { releaseSubtree(std::move(_reference_expression)); }

    ASTPtr clone() const override;
};

/// REFERENCES table (columns) [MATCH FULL | SIMPLE | PARTIAL] {ON DELETE action | ON UPDATE action}
class ParserDeclareReference : public IParserBase
{
public:
    const char * getName() const override { return "reference declaration"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
