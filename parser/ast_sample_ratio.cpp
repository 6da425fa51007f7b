/*
 * Clones a sample ratio node by copying its numerator and denominator.
 */
#include "parser/ast_sample_ratio.h"

namespace vexo::sql
{

ASTPtr ASTSampleRatio::clone() const
{
    return std::make_shared<ASTSampleRatio>(_ratio);
}

}
