// The socket server: the socket file's rules and serving several
// controllers at once.

#include "dump/deliver/unix_server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/fake_controller.h"

namespace dump
{
namespace
{

using namespace std::chrono_literals;
using testing_support::FakeController;

// Connections in these tests never add a job.
class NoJobs : public DumpJobFactory
{
public:
    // An add on such a connection fails at the server-id lookup, so Create is never reached.
    Status ServerIdsInUse(const BinlogParserConfig &, std::vector<uint32_t> &) override
    {
        return Status::Error("no jobs here");
    }
    std::unique_ptr<DumpJob> Create(const BinlogParserConfig &) override { return nullptr; }
};

// Jobs that run until stopped and count how many exist.
class LiveJobs : public DumpJobFactory
{
public:
    // Counts jobs created and not yet destroyed: each Job adds one on construction and removes it
    // in its destructor.
    std::atomic<int> live{0};

    Status ServerIdsInUse(const BinlogParserConfig &, std::vector<uint32_t> &) override { return Status::Ok(); }
    std::unique_ptr<DumpJob> Create(const BinlogParserConfig &) override { return std::make_unique<Job>(live); }

private:
    class Job : public DumpJob
    {
    public:
        explicit Job(std::atomic<int> & live) : live_(live) { ++live_; }
        ~Job() override { --live_; }
        Status Init(const std::vector<ColumnStatMsg> &) override { return Status::Ok(); }
        Status Run(std::stop_token, MessageSink * sink) override
        {
            // Waits on the connection alone until the job is to stop, like a quiet binlog.
            while (sink->AwaitReadable(-1, 1h))
            { }
            return Status::Ok();
        }
        void ApplyLayoutChanges(const std::vector<ColumnStatMsg> &) override { }
        void Close() override { }

    private:
        std::atomic<int> & live_;
    };
};

// Whether `pred` holds within `timeout`.
template <typename Pred>
bool Eventually(Pred pred, std::chrono::milliseconds timeout = 5s)
{
    // Polls every 5 ms until pred holds or the deadline passes, for effects that happen on the
    // server's threads.
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!pred())
    {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Whether the controller gets an answer to a configuration request.
bool Served(FakeController & c)
{
    c.SendRequest(Req_InitCfg, "{}");
    auto frame = c.Read(5s);
    return frame && frame->type == Rsp_InitCfg;
}

class UnixServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters with a unique suffix, so each test gets its own
        // directory for the socket file.
        char tmpl[] = "/tmp/drovane_server_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/agent.sock";
    }
    void TearDown() override
    {
        // The server goes first so it removes its socket file before the directory is deleted.
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    Status Listen(std::shared_ptr<DumpJobFactory> jobs = std::make_shared<NoJobs>())
    {
        // Each call builds a new server, dropping any earlier one before Listen runs.
        server = std::make_unique<UnixServer>(path, std::move(jobs));
        return server->Listen();
    }
    void Serve()
    {
        // Serve blocks until Stop; its status is kept for tests to check afterwards.
        serving = std::thread([this] { served = server->Serve(); });
    }
    void StopServing()
    {
        server->Stop();
        serving.join();
    }

    std::string dir, path;
    std::unique_ptr<UnixServer> server;
    std::thread serving;
    Status served;
};

TEST_F(UnixServerTest, SocketIsForItsOwnerOnlyAndRemovedAtTheEnd)
{
    ASSERT_TRUE(Listen().ok());
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Only the owner may read and write the socket (0600).
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    server.reset();
    // Destroying the server removes its socket file.
    EXPECT_NE(::lstat(path.c_str(), &st), 0);
}

TEST_F(UnixServerTest, StaleSocketIsReplaced)
{
    // A socket file whose process is gone: bound, never listened on, closed.
    {
        UniqueFd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.data(), path.size());
        // Once the fd is closed at the end of this scope, the socket file stays behind with no
        // listener.
        ASSERT_EQ(::bind(stale.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    }
    ASSERT_TRUE(Listen().ok());
    Serve();
    // The stale file was replaced by the server's own socket, so a controller can connect.
    EXPECT_TRUE(FakeController::Connect(path).connected());
    StopServing();
}

TEST_F(UnixServerTest, LiveSocketIsRefusedAndKeepsServing)
{
    ASSERT_TRUE(Listen().ok());
    Serve();
    {
        UnixServer second(path, std::make_shared<NoJobs>());
        Status st = second.Listen();
        EXPECT_FALSE(st.ok());
        // The refusal names the path and the reason in a fixed text.
        EXPECT_EQ(st.message(), "listen unix " + path + ": another process is listening on it");
    } // the refused server leaves the first one's socket in place
    FakeController ctl = FakeController::Connect(path);
    ASSERT_TRUE(ctl.connected());
    ctl.SendRequest(0, R"({"local_ip":"1.2.3.4"})");
    std::optional<testing_support::OutFrame> answer = ctl.Read();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->type, Rsp_InitCfg);
    StopServing();
}

TEST_F(UnixServerTest, PathThatIsNotASocketIsRefusedAndKept)
{
    // A regular file at the socket path is refused and left unchanged.
    std::ofstream(path) << "keep me";
    Status st = Listen();
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.message(), "listen unix " + path + ": the path exists and is not a socket");
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep me");

    ASSERT_EQ(::unlink(path.c_str()), 0);
    // A directory at the path is refused as well.
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    EXPECT_FALSE(Listen().ok());
}

TEST_F(UnixServerTest, PathTooLongForASocketAddressIsRefused)
{
    // A socket address holds 1 to 107 bytes of path; this one is longer, and the empty path set
    // later is too short.
    path = dir + "/" + std::string(120, 's');
    Status st = Listen();
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.message().find("the path must have 1 to 107 bytes"), std::string::npos) << st.message();
    path = "";
    EXPECT_FALSE(Listen().ok());
}

TEST_F(UnixServerTest, MissingDirectoryIsAnError)
{
    path = dir + "/missing/agent.sock";
    Status st = Listen();
    EXPECT_FALSE(st.ok());
    // The error text includes the system's message for the failed bind.
    EXPECT_NE(st.message().find("No such file or directory"), std::string::npos) << st.message();
}

TEST_F(UnixServerTest, BadControllersDoNotDisturbOthers)
{
    ASSERT_TRUE(Listen().ok());
    Serve();
    FakeController good = FakeController::Connect(path);
    ASSERT_TRUE(good.connected());

    FakeController huge = FakeController::Connect(path);
    // The oversized length word ends only this connection.
    huge.SendRaw(std::string("\xff\xff\xff\xff", 4));
    FakeController garbage = FakeController::Connect(path);
    garbage.SendFrame("\x01\x02garbage");
    garbage.SendRequest(42, "{}");
    FakeController cut = FakeController::Connect(path);
    // A frame cut off before its length is reached, then the controller leaves.
    cut.SendRaw(std::string("\x10\0\0\0{\"ty", 8));
    cut.Close();

    EXPECT_TRUE(huge.WaitClosed(5s));
    good.SendRequest(Req_InitCfg, "{}", /*oneByteAtATime=*/true);
    auto frame = good.Read(5s);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, Rsp_InitCfg);
    // The garbage controller's connection survived its bad frames and unknown type.
    garbage.SendRequest(Req_InitCfg, "{}");
    frame = garbage.Read(5s);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, Rsp_InitCfg);

    // Many connections come and go; ended ones are reaped.
    for (int i = 0; i < 50; ++i)
    {
        FakeController c = FakeController::Connect(path);
        ASSERT_TRUE(c.connected());
    }
    StopServing();
    EXPECT_TRUE(served.ok());
}

// Connections beyond the limit are closed at once instead of each costing a
// thread; once one ends, a new one is served again.
TEST_F(UnixServerTest, ConnectionsBeyondTheLimitAreRefused)
{
    ASSERT_TRUE(Listen().ok());
    Serve();
    std::vector<FakeController> open;
    // Every slot up to the limit is filled and confirmed served before the next connection is
    // tried.
    for (size_t i = 0; i < UnixServer::kMaxConnections; ++i)
    {
        open.push_back(FakeController::Connect(path));
        ASSERT_TRUE(Served(open.back())) << i;
    }
    FakeController refused = FakeController::Connect(path);
    ASSERT_TRUE(refused.connected());
    EXPECT_TRUE(refused.WaitClosed(5s));

    // Freeing one slot happens on the server's side after the close, so a new connection is
    // retried until one is served.
    open.front().Close();
    EXPECT_TRUE(Eventually([&] {
        FakeController again = FakeController::Connect(path);
        return again.connected() && Served(again);
    }));
    StopServing();
}

// A controller that goes away releases its job (with the job's catalogue
// connection and row workers) when its connection ends, not when the next
// controller connects.
TEST_F(UnixServerTest, ControllerThatGoesAwayReleasesItsJobAtOnce)
{
    auto jobs = std::make_shared<LiveJobs>();
    ASSERT_TRUE(Listen(jobs).ok());
    Serve();
    FakeController c = FakeController::Connect(path);
    c.SendRequest(Req_DumpJob, testing_support::JobRequest{}.Json());
    auto answer = c.ReadMessage(5s);
    ASSERT_TRUE(answer && testing_support::DecodeJobAnswer(*answer));
    EXPECT_EQ(testing_support::DecodeJobAnswer(*answer)->code, 0u);
    // The add left exactly one job alive on the server.
    EXPECT_EQ(jobs->live.load(), 1);
    c.Close();
    // The job is destroyed soon after the close, with no other controller connecting.
    EXPECT_TRUE(Eventually([&] { return jobs->live.load() == 0; }));
    StopServing();
}

TEST_F(UnixServerTest, StopEndsOpenConnections)
{
    ASSERT_TRUE(Listen().ok());
    Serve();
    FakeController c = FakeController::Connect(path);
    c.SendRequest(Req_InitCfg, "{}");
    ASSERT_TRUE(c.Read(5s));
    StopServing();
    // After Stop and destruction of the server, the open controller sees its connection closed.
    server.reset();
    EXPECT_TRUE(c.WaitClosed(5s));
}

} // namespace
} // namespace dump
