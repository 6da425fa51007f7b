/*
 * Declares the window nodes. ASTWindowDefinition holds a parent window name, PARTITION BY and
 * ORDER BY pointers, and the frame's type, its two boundary kinds and their offsets.
 * ASTWindowListElement pairs a WINDOW clause name with one definition. WindowFrame only scopes the
 * frame and boundary enums.
 */
#pragma once

#include "parser/ast_clone_helpers.h"

namespace vexo::sql
{

struct WindowFrame
{
    enum class FrameType : int
    {
        ROWS = 0,
        GROUPS = 1,
        RANGE = 2,
    };

    enum class BoundaryType : int
    {
        Unbounded = 0,
        Current = 1,
        Offset = 2,
    };
};

// A window: parent name, PARTITION BY, ORDER BY and frame.
class ASTWindowDefinition : public IAST
{
public:
    static constexpr QueryKind KIND = T_WindowDefinition;

    ASTWindowDefinition() : IAST(KIND) { }

    // clone copy-constructs the node first, so every string, bool and enum field comes along. The
    // four AST pointers are then passed to cloneChild. A new pointer field is copied as a bare
    // pointer unless it gets its own call here.
    ASTPtr clone() const override
    {
        auto res = std::make_shared<ASTWindowDefinition>(*this);
        cloneChild(res->_partition_by, _partition_by);
        cloneChild(res->_order_by, _order_by);
        cloneChild(res->_frame_begin_offset, _frame_begin_offset);
        cloneChild(res->_frame_end_offset, _frame_end_offset);
        return res;
    }

    String _parent_window_name;
    ASTPtr _partition_by;
    ASTPtr _order_by;
    // The defaults describe a RANGE frame from unbounded preceding to the current row.
    bool _frame_is_default = true;
    WindowFrame::FrameType _frame_type = WindowFrame::FrameType::RANGE;
    WindowFrame::BoundaryType _frame_begin_type = WindowFrame::BoundaryType::Unbounded;
    ASTPtr _frame_begin_offset;
    bool _frame_begin_preceding = true;
    WindowFrame::BoundaryType _frame_end_type = WindowFrame::BoundaryType::Current;
    ASTPtr _frame_end_offset;
    bool _frame_end_preceding = false;
};

// One `name AS (definition)` of a WINDOW clause.
class ASTWindowListElement : public IAST
{
public:
    static constexpr QueryKind KIND = T_WindowListElement;

    ASTWindowListElement() : IAST(KIND) { }

    ASTPtr clone() const override
    {
        auto res = std::make_shared<ASTWindowListElement>();
        res->_name = _name;
        cloneChild(res->_definition, _definition);
        return res;
    }

    String _name;
    ASTPtr _definition;
};

}
