// A benchmark controller for drovane's socket mode. It connects to a running
// agent, starts one dump job, answers every message at once (binary
// acknowledgements for row, commit and GTID messages, a "msg_deal" "0" answer
// for query messages) and stops after the query message whose statement holds
// the end marker. Between messages it looks for the next frame without
// sleeping for a moment before it blocks, so that the figures measure the
// agent rather than the controller's own wake-ups. It prints the messages and row images per second and the
// agent's peak resident memory (VmHWM of the agent's process).
//
//   bench_drovane_bench_controller -socket PATH -agent_pid PID -port P
//       [-host 127.0.0.1] [-user U] [-gtid SET] [-marker TEXT] [-timeout SECONDS]
//
// The replication password is read from the environment variable
// DROVANE_BENCH_PASSWORD, so it does not show in process listings. The
// result is one "key=value" line per figure on standard output.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>
#include <map>
#include <string>
#include <string_view>

#include "dump/encode/frame.h"

namespace
{

using Clock = std::chrono::steady_clock;

struct Options
{
    std::string socket;
    long agentPid = 0;
    std::string host = "127.0.0.1";
    std::string port = "3306";
    std::string user = "root";
    std::string gtid;
    std::string marker = "bench_end_marker";
    int timeoutSeconds = 120;
};

[[noreturn]] void fail(const std::string & why)
{
    std::fprintf(stderr, "bench controller: %s\n", why.c_str());
    std::exit(1); // NOLINT(concurrency-mt-unsafe): the controller has one thread
}

// The whole of `value` as a decimal number; anything else ends the run.
template <typename T>
T numberFlag(std::string_view name, const char * value)
{
    T number{};
    const char * end = value + std::strlen(value);
    const auto [stop, ec] = std::from_chars(value, end, number);
    if (ec != std::errc() || stop != end)
        fail("-" + std::string(name) + " takes a number, not \"" + std::string(value) + "\"");
    return number;
}

Options parseOptions(int argc, char ** argv)
{
    Options o;
    const std::map<std::string_view, std::string *> texts{{"socket", &o.socket}, {"host", &o.host},
                                                          {"port", &o.port},     {"user", &o.user},
                                                          {"gtid", &o.gtid},     {"marker", &o.marker}};
    for (int i = 1; i < argc; ++i)
    {
        std::string_view name = argv[i];
        while (!name.empty() && name.front() == '-')
            name.remove_prefix(1);
        if (i + 1 >= argc)
            fail("flag without a value: " + std::string(argv[i]));
        const char * value = argv[++i];
        if (auto it = texts.find(name); it != texts.end())
        {
            *it->second = value;
        }
        else if (name == "agent_pid")
        {
            o.agentPid = numberFlag<long>(name, value);
        }
        else if (name == "timeout")
        {
            o.timeoutSeconds = numberFlag<int>(name, value);
        }
        else
        {
            fail("unknown flag " + std::string(argv[i - 1]));
        }
    }
    if (o.socket.empty() || o.agentPid <= 0)
        fail("-socket and -agent_pid are required");
    return o;
}

// A field of /proc/PID/status in KiB ("VmHWM", "VmRSS"); 0 when unreadable.
long statusKiB(long pid, std::string_view field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.compare(0, field.size(), field) == 0 && line.size() > field.size() && line[field.size()] == ':')
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return 0;
}

// CPU seconds (user + system) of each thread of a process, busiest first.
std::vector<double> threadCpuSeconds(long pid)
{
    std::vector<double> seconds;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto & entry : std::filesystem::directory_iterator(tasks, ec))
    {
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // Fields after the command name, which ends at the last ')'.
        const size_t close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
        {
            if (i == 14)
                utime = std::stoull(field);
            if (i == 15)
                stime = std::stoull(field);
        }
        seconds.push_back(double(utime + stime) / double(::sysconf(_SC_CLK_TCK)));
    }
    std::sort(seconds.begin(), seconds.end(), std::greater<>());
    return seconds;
}

dump::UniqueFd connectTo(const std::string & path)
{
    dump::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (!fd.valid() || path.size() >= sizeof addr.sun_path)
        fail("cannot create the socket");
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        // NOLINTNEXTLINE(concurrency-mt-unsafe): the controller has one thread
        fail("cannot connect to " + path + ": " + std::strerror(errno));
    return fd;
}

// The JSON text of an object of string members.
std::string jsonObject(std::initializer_list<std::pair<const char *, std::string_view>> members)
{
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    for (const auto & [key, value] : members)
    {
        w.Key(key);
        w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }
    w.EndObject();
    return {out.GetString(), out.GetSize()};
}

// The envelope {"type": type, "data": "<data>"} as an in-frame.
std::string requestFrame(int type, std::string_view data)
{
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("type");
    w.Int(type);
    w.Key("data");
    w.String(data.data(), static_cast<rapidjson::SizeType>(data.size()));
    w.EndObject();
    std::string frame;
    dump::AppendText(frame, {out.GetString(), out.GetSize()});
    return frame;
}

std::string ackFrame(uint8_t typ)
{
    std::string frame;
    dump::AppendU32(frame, dump::kAckFrameLen);
    frame.push_back(static_cast<char>(typ));
    dump::AppendU32(frame, 0);
    return frame;
}

// Reads the agent's out-frames through one buffer: one read call brings in
// as many frames as the socket holds.
class FrameReader
{
public:
    FrameReader(int fd, int timeoutSeconds) : fd_(fd), timeoutMs_(timeoutSeconds * 1000) { }

    // The next frame's type and payload (valid until the next call).
    void Next(uint8_t & type, std::string_view & payload)
    {
        compact();
        while (!complete())
            fill();
        const uint32_t length = dump::LoadU32(buf_.data() + pos_);
        type = static_cast<uint8_t>(buf_[pos_ + 4]);
        payload = std::string_view(buf_.data() + pos_ + 5, length - 1);
        pos_ += 4 + length;
    }

private:
    bool complete() const
    {
        if (end_ - pos_ < 4)
            return false;
        const uint32_t length = dump::LoadU32(buf_.data() + pos_);
        if (length == 0)
            fail("out-frame of length 0");
        return end_ - pos_ >= 4 + size_t(length);
    }
    void compact()
    {
        if (pos_ == 0)
            return;
        std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    void fill()
    {
        if (end_ - pos_ >= 4)
        {
            const size_t need = 4 + size_t(dump::LoadU32(buf_.data() + pos_));
            if (buf_.size() < need)
                buf_.resize(need);
        }
        if (end_ == buf_.size())
            buf_.resize(buf_.size() * 2);
        ssize_t got = spinRead();
        if (got < 0)
        {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs_) <= 0)
                fail("no frame from the agent in time");
            got = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
        }
        if (got <= 0)
            fail("the agent closed the connection");
        end_ += size_t(got);
    }

    // An instant controller: it looks for the next frame without sleeping for
    // a while before it blocks, so its own wake-up is not counted against the
    // agent. -1 when nothing arrived in that time.
    ssize_t spinRead()
    {
        const Clock::time_point until = Clock::now() + std::chrono::microseconds(200);
        for (unsigned i = 1;; ++i)
        {
            ssize_t got = ::recv(fd_, buf_.data() + end_, buf_.size() - end_, MSG_DONTWAIT);
            if (got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                return got;
            if (i % 16 == 0 && Clock::now() >= until)
                return -1;
        }
    }

    int fd_;
    int timeoutMs_;
    std::string buf_ = std::string(1 << 20, '\0');
    size_t pos_ = 0, end_ = 0;
};

void send(int fd, std::string_view frame)
{
    dump::IoResult r = dump::WriteFull(fd, frame.data(), frame.size());
    if (r.err != 0 || r.done != frame.size())
        fail("cannot write to the agent");
}

// Reads text field `index` (0-based) of a payload made of texts.
std::string_view textField(std::string_view payload, int index)
{
    size_t at = 0;
    for (int i = 0;; ++i)
    {
        if (payload.size() - at < 4)
            fail("malformed payload");
        const uint32_t n = dump::LoadU32(payload.data() + at);
        if (payload.size() - at - 4 < n)
            fail("malformed payload");
        if (i == index)
            return payload.substr(at + 4, n);
        at += 4 + n;
    }
}

struct Counts
{
    uint64_t messages = 0, rowMessages = 0, rowImages = 0, queries = 0, commits = 0, gtids = 0, reports = 0;
};

} // namespace

int main(int argc, char ** argv)
{
    const Options o = parseOptions(argc, argv);
    // NOLINTNEXTLINE(concurrency-mt-unsafe): read once at start, before any thread
    const char * password = std::getenv("DROVANE_BENCH_PASSWORD");
    dump::UniqueFd conn = connectTo(o.socket);
    FrameReader reader(conn.get(), o.timeoutSeconds);
    uint8_t type = 0;
    std::string_view payload;

    send(conn.get(), requestFrame(dump::Req_InitCfg, jsonObject({{"local_ip", "127.0.0.1"}, {"hostname", "bench"}})));
    reader.Next(type, payload);
    if (type != dump::Rsp_InitCfg)
        fail("unexpected answer to the configuration request");

    const std::string job = jsonObject({{"job_type", "0"},
                                        {"dump_host", o.host},
                                        {"dump_port", o.port},
                                        {"dump_user", o.user},
                                        {"dump_pwd", password ? password : ""},
                                        {"dump_binlog_file", ""},
                                        {"dump_binlog_pos", "4"},
                                        {"dump_tables", "*.*"},
                                        {"exclude_gtids", o.gtid},
                                        {"hex_blob", "0"},
                                        {"table_column_infos", "[]"}});
    const Clock::time_point start = Clock::now();
    send(conn.get(), requestFrame(dump::Req_DumpJob, job));
    do
        reader.Next(type, payload);
    while (type == dump::Rsp_StateMsg);
    if (type != dump::Rsp_DumpJob || payload.size() < 4 || dump::LoadU32(payload.data()) != 0)
        fail("the job was refused: " + std::string(payload.size() > 8 ? payload.substr(8) : ""));

    const std::string rowAck = ackFrame(dump::Rsp_RowMsg);
    const std::string xidAck = ackFrame(dump::Rsp_XidMsg);
    const std::string gtidAck = ackFrame(dump::Rsp_GtidMsg);
    const std::string queryAnswer = requestFrame(dump::Rsp_QueryMsg, jsonObject({{"msg_deal", "0"}}));
    Counts c;
    long maxSampledKiB = 0;
    for (bool done = false; !done;)
    {
        reader.Next(type, payload);
        switch (type)
        {
            case dump::Req_RowMsg:
                if (payload.size() < 4)
                    fail("short row message");
                ++c.rowMessages;
                c.rowImages += dump::LoadU32(payload.data());
                send(conn.get(), rowAck);
                break;
            case dump::Req_XidMsg:
                ++c.commits;
                send(conn.get(), xidAck);
                break;
            case dump::Req_GtidMsg:
                ++c.gtids;
                send(conn.get(), gtidAck);
                break;
            case dump::Req_QueryMsg:
                ++c.queries;
                done = textField(payload, 1).find(o.marker) != std::string_view::npos;
                send(conn.get(), queryAnswer);
                break;
            case dump::Rsp_StateMsg:
                ++c.reports;
                continue;
            default:
                fail("unexpected message type " + std::to_string(type));
        }
        if (++c.messages % 100000 == 0)
        {
            const long rss = statusKiB(o.agentPid, "VmRSS");
            maxSampledKiB = std::max(maxSampledKiB, rss);
            std::fprintf(stderr, "bench controller: %llu messages, agent RSS %ld KiB, %.3f s\n",
                         static_cast<unsigned long long>(c.messages), rss,
                         std::chrono::duration<double>(Clock::now() - start).count());
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long peakKiB = statusKiB(o.agentPid, "VmHWM");
    // The agent's threads' CPU over its life, which is this stream: the busiest
    // is the job, the next the connection's reader.
    const std::vector<double> cpu = threadCpuSeconds(o.agentPid);
    std::string cpuText;
    for (size_t i = 0; i < cpu.size() && i < 3; ++i)
        cpuText += (i ? "," : "") + std::to_string(cpu[i]);

    std::printf("messages=%llu\nrow_messages=%llu\nrow_images=%llu\nquery_messages=%llu\ncommit_messages=%llu\n"
                "gtid_messages=%llu\nseconds=%.3f\nmessages_per_second=%.0f\nrow_images_per_second=%.0f\n"
                "agent_peak_rss_kib=%ld\nagent_max_sampled_rss_kib=%ld\nagent_thread_cpu_seconds=%s\n",
                static_cast<unsigned long long>(c.messages), static_cast<unsigned long long>(c.rowMessages),
                static_cast<unsigned long long>(c.rowImages), static_cast<unsigned long long>(c.queries),
                static_cast<unsigned long long>(c.commits), static_cast<unsigned long long>(c.gtids), seconds,
                c.messages / seconds, c.rowImages / seconds, peakKiB, maxSampledKiB, cpuText.c_str());
    return 0;
}
