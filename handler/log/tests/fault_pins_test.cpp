#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handler/log/standard_input_log.h"
#include "handler/log/tests/captured_log.h"
#include "handler/log/tests/stdin_front_end.h"

/// Slips the other log tests let through, each pinned by a script whose log
/// shows its marker when the slip is made.

namespace
{

/// The lines logged for `script` fed to the log of standard input whole.
std::vector<std::string> stdinLines(const std::string & script)
{
    quistor_testing::CapturedLog log;
    {
        StandardInputLog input(size_t{1} << 20);
        quistor_testing::feedAsFrontEnd(input, script, {});
    }
    return log.lines();
}

/// The client drops each backslash command inside a statement and joins the
/// bytes around it: with seventeen `\W` before `IDENTI\WFIED`, the mariadb
/// 10.11 client sends ALTER USER app IDENTIFIED BY 'pwF66' and the server
/// stores the password. Past the bytes the log keeps apart, the statement is
/// masked as after a secret word.
TEST(FaultPins, ManyCommandsInsideAStatementMaskIt)
{
    for (const int commands : {16, 17, 40})
    {
        std::string script = "ALTER USER app";
        for (int i = 0; i < commands; ++i)
            script += " \\W";
        script += " IDENTI\\WFIED BY 'pwF66';\nSELECT 1;\n";
        for (const std::string & line : stdinLines(script))
            EXPECT_EQ(line.find("pwF66"), std::string::npos) << commands << ": " << line;
    }
}

}
