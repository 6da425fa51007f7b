#pragma once

#include <cstdint>
#include <memory>

#include "parser/iast.h"

/// Nodes of the stored-program blocks (BEGIN, LOOP, REPEAT, WHILE) and of RETURN.

namespace vexo::sql::myparser
{

/// The kind of a block and its contents; one subclass per kind.
class ExtraCodeBlockInfo
{
public:
    enum CodeBlockType : uint8_t
    {
        C_Begin = 0,
        C_Loop = 1,
        C_Repeat = 2,
        C_While = 3,
    };

    CodeBlockType _block_type;

    explicit ExtraCodeBlockInfo(CodeBlockType type) : _block_type(type) { }
    virtual std::shared_ptr<ExtraCodeBlockInfo> clone() const = 0;

protected:
    ~ExtraCodeBlockInfo() = default;
};

using ExtraCodeBlockInfoPtr = std::shared_ptr<ExtraCodeBlockInfo>;

/// [label:] BEGIN body END [label]
class ExtraBeginBlockInfo final : public ExtraCodeBlockInfo
{
public:
    ASTPtr _body;

    ExtraBeginBlockInfo() : ExtraCodeBlockInfo(C_Begin) { }
    ExtraCodeBlockInfoPtr clone() const override;
};

/// [label:] LOOP body END LOOP [label]
class ExtraLoopBlockInfo final : public ExtraCodeBlockInfo
{
public:
    ASTPtr _body;

    ExtraLoopBlockInfo() : ExtraCodeBlockInfo(C_Loop) { }
    ExtraCodeBlockInfoPtr clone() const override;
};

/// [label:] REPEAT body UNTIL expr END REPEAT [label]
class ExtraRetreatBlockInfo final : public ExtraCodeBlockInfo
{
public:
    ASTPtr _retreat_body;
    ASTPtr _until_expr;

    ExtraRetreatBlockInfo() : ExtraCodeBlockInfo(C_Repeat) { }
    ExtraCodeBlockInfoPtr clone() const override;
};

/// [label:] WHILE expr DO body END WHILE [label]
class ExtraWhileBlockInfo final : public ExtraCodeBlockInfo
{
public:
    ASTPtr _while_expr;
    ASTPtr _while_body;

    ExtraWhileBlockInfo() : ExtraCodeBlockInfo(C_While) { }
    ExtraCodeBlockInfoPtr clone() const override;
};

/// One BEGIN, LOOP, REPEAT or WHILE block with its optional label.
class ASTPLCodeBlock : public IAST
{
public:
    static constexpr QueryKind KIND = T_PLCodeBlock;

    ExtraCodeBlockInfoPtr _block_info;
    String _label; /// empty when the block has no label

    ASTPLCodeBlock() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// RETURN expr
class ASTPLReturnStmt : public IAST
{
public:
    static constexpr QueryKind KIND = T_PLReturnStmt;

    ASTPtr _expr;

    ASTPLReturnStmt() : IAST(KIND) { }
    ASTPtr clone() const override;
};

}
