/*
 * Both overloads ignore their argument and return an empty String.
 */
#include "parser/query_to_string.h"

namespace vexo::sql
{

String queryToString(const ASTPtr & /*query*/)
{
    return {};
}

String queryToString(const IAST & /*query*/)
{
    return {};
}

}
