#pragma once

#include "parser/iast.h"

/// Nodes of CREATE, ALTER and DROP SERVER. The options are an ASTExpressionList
/// of option groups: each an ASTDeclareOptions of the server option table, or
/// empty where an element of OPTIONS (...) held no option.

namespace vexo::sql::myparser
{

/// CREATE SERVER name FOREIGN DATA WRAPPER wrapper OPTIONS (...)
class ASTCreateServer : public IAST
{
public:
    static constexpr QueryKind KIND = T_CreateServer;

    String _server_name;
    String _wrapper_name;
    ASTPtr _options;

    ASTCreateServer() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// ALTER SERVER name OPTIONS (...)
class ASTAlterServer : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterServer;

    String _server_name;
    ASTPtr _options;

    ASTAlterServer() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// DROP SERVER [IF EXISTS] name
class ASTDropServer : public IAST
{
public:
    static constexpr QueryKind KIND = T_DropServer;

    String _server_name;
    bool _if_exists = false;

    ASTDropServer() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTDropServer>(*this); }
};

}
