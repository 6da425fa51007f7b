#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "handler/log/async_log.h"
#include "handler/log/log_file_writer.h"
#include "handler/tests/temp_dir.h"

/// The process's logger writing into a throwaway directory while it lives;
/// `lines` stops it and returns the text of each line, after its site.

namespace quistor_testing
{

class CapturedLog
{
public:
    CapturedLog() { asynclog::initialize(asynclog::GuaranteedLogger(), dir_.path(), "sys_t", 500); }
    ~CapturedLog() { asynclog::shutdown(); }
    CapturedLog(const CapturedLog &) = delete;
    CapturedLog & operator=(const CapturedLog &) = delete;

    /// What the logger has written so far, while it runs.
    std::string written() const
    {
        std::ifstream in(file());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    /// Stops the logger; each line's text (control characters escaped as the log writes them).
    std::vector<std::string> lines()
    {
        asynclog::shutdown();
        std::ifstream in(file());
        std::vector<std::string> res;
        std::string line;
        while (std::getline(in, line))
        {
            /// "[time][LEVEL][thread][file:function:line] text"
            size_t at = 0;
            for (int i = 0; i < 4 && at != std::string::npos; ++i)
                at = line.find(']', at + (i ? 1 : 0));
            res.push_back(at == std::string::npos ? line : line.substr(at + 2));
        }
        return res;
    }

private:
    std::string file() const { return dir_.file("sys_t." + asynclog::utc_date_today() + ".log.0"); }

    TempDir dir_;
};

}
