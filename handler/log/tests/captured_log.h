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

    /// Stops the logger; each line's text (control characters escaped as the log writes them).
    std::vector<std::string> lines()
    {
        asynclog::shutdown();
        std::ifstream in(dir_.file("sys_t." + asynclog::utc_date_today() + ".log.0"));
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
    TempDir dir_;
};

}
