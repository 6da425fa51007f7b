#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/settings_changes.h"
#include "parser/iast.h"

namespace vexo::sql
{

using NameToNameVector = std::vector<std::pair<std::string, std::string>>;

/// A list of assignments: a SET statement or a SETTINGS list inside another statement.
class ASTSetQuery : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_SetQuery;

    bool _is_standalone = true;
    SettingsChanges _changes;
    std::vector<std::string> _default_settings;
    NameToNameVector _query_parameters; /// (name without "param_", value text)

    ASTSetQuery() : IAST(KIND) { }
    ASTPtr clone() const override;
};

}
