#pragma once

#include <optional>
#include <vector>

#include "parser/iast.h"
#include "parser/tree_budget.h"

namespace vexo::sql
{

/// A name: one part, or several dotted parts (db.t). Identifiers made from
/// query-parameter parts keep an empty full name and hold the parameters.
class ASTIdentifier : public IAST
{
public:
    static constexpr QueryKind KIND = T_Identifier;

    String _full_name;
    std::vector<String> _name_parts;
    ASTPtrs _name_params;
    /// Alias given to the identifier where the grammar attaches one; empty otherwise.
    String _alias;
    /// The charge for the parts beyond the first, where the grammar read them.
    HeldTreeCharge _parts_charge;
    /// The quote that enclosed the first part where it was written: '`' or
    /// '"'; 0 for a bare word and for names the grammar makes itself. MySQL
    /// reads "text" in an expression as a string, a bare word as a name or
    /// keyword and `text` always as a name: readers of expressions need it.
    char _quote = 0;

    /// A one-part name; the parameter, when given, is kept in `_name_params`.
    explicit ASTIdentifier(const String & short_name, ASTPtr && name_param = {});
    /// A name of parts; with parameters the full name stays empty. `special` is not kept.
    explicit ASTIdentifier(std::vector<String> && name_parts, bool special = false, ASTPtrs && name_params = {});

    const String & name() const { return _full_name; }

    /// Copy of the first parameter; the identifier must have one.
    ASTPtr getParam() const;

    /// `_full_name` = the parts joined with '.'.
    void resetFullName();

    ASTPtr clone() const override;
};

/// The name of an identifier node. Null throws "AST node is nullptr"; another kind throws the cast error.
String getIdentifierName(const IAST * ast);
inline String getIdentifierName(const ASTPtr & ast)
{
    return getIdentifierName(ast.get());
}

/// Empty for null; the name of an identifier; another kind throws the cast error.
std::optional<String> tryGetIdentifierName(const IAST * ast);
inline std::optional<String> tryGetIdentifierName(const ASTPtr & ast)
{
    return tryGetIdentifierName(ast.get());
}

/// False for null (`name` untouched); true with the name for an identifier; another kind throws the cast error.
bool tryGetIdentifierNameInto(const IAST * ast, String & name);
inline bool tryGetIdentifierNameInto(const ASTPtr & ast, String & name)
{
    return tryGetIdentifierNameInto(ast.get(), name);
}

}
