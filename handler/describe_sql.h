#pragma once

#include "parser/iast.h"

/// Column facts the JSON statement description reads from a data type.
/// Both throw the cast error when `data_type` is not an ASTDataType.

/// For a SET type: appends each member followed by "," to `defs`; true.
/// Any other type: false, `defs` unchanged.
bool getSetTypeDefs(const vexo::sql::ASTPtr & data_type, vexo::sql::String & defs);
/// True for a CHAR or VARCHAR type with the binary flag.
bool IsBinaryType(const vexo::sql::ASTPtr & data_type);

/// The "event_type" of a described statement.
enum ParserEventType : uint16_t
{
    T_Unknown = 0,
    T_CreateDB = 1,
    T_DropDB = 2,
    T_CreateTable = 3,
    T_DropTable = 4,
    T_CreateIndex = 5,
    T_AlterTable = 6,
    T_DropIndex = 7,
    T_RenameTable = 8,
    T_TruncateTable = 9,
    T_CreateSequence = 10,
    T_AlterSequence = 11,
    T_DropSequence = 12,
};
