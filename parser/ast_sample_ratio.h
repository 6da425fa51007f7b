#pragma once

#include "parser/iast.h"

namespace vexo::sql
{

/// The exact rational number of a SAMPLE or OFFSET clause, kept as read
/// (not reduced; a zero denominator is stored unchanged).
class ASTSampleRatio : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_SampleRatio;

    using BigNum = unsigned __int128;

    struct Rational
    {
        BigNum numerator = 0;
        BigNum denominator = 1;
    };

    Rational _ratio;

    ASTSampleRatio() : IAST(KIND) { }
    explicit ASTSampleRatio(const Rational & ratio) : IAST(KIND), _ratio(ratio) { }
    ASTPtr clone() const override;
};

}
