#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "common/field_val.h"
#include "parser/iast.h"
#include "parser/token_iterator.h"
#include "parser/tree_budget.h"

namespace vexo::sql
{

/// A string that costs one pointer while it is empty. A literal's alias
/// nearly always is, and a long VALUES list holds hundreds of thousands of
/// literals. Reads give a `String`; an empty value holds no memory.
class SparseString
{
public:
    SparseString() = default;
    SparseString(const SparseString & other) : _text(other._text ? std::make_unique<String>(*other._text) : nullptr) { }
    SparseString(SparseString &&) noexcept = default;
    ~SparseString() = default;

    SparseString & operator=(const SparseString & other)
    {
        if (this != &other)
            *this = std::string_view(other.str());
        return *this;
    }
    SparseString & operator=(SparseString &&) noexcept = default;
    SparseString & operator=(std::string_view text);

    const String & str() const;
    operator const String &() const { return str(); } /// NOLINT: reads like the String it stands for
    bool empty() const { return !_text; }

    friend bool operator==(const SparseString & lhs, std::string_view rhs)
    {
        return std::string_view(lhs.str()) == rhs;
    }

private:
    std::unique_ptr<String> _text;
};

/// A literal value. `_origin_str` keeps the source text where the literal
/// parser keeps it; `_begin`/`_end` are the literal's first token and the
/// token after it, valid only while the parse's token array lives.
class ASTLiteral : public IAST
{
public:
    static constexpr QueryKind KIND = T_Literal;

    FieldVal _value;
    std::optional<String> _origin_str;
    std::optional<TokenIterator> _begin;
    std::optional<TokenIterator> _end;
    /// Alias given to the literal where the grammar attaches one; empty otherwise.
    SparseString _alias;
    /// The charge for the values of a collection, where the grammar read them.
    HeldTreeCharge _elements_charge;

    explicit ASTLiteral(FieldVal value) : IAST(KIND), _value(std::move(value)) { }

    ASTPtr clone() const override;
};

}
