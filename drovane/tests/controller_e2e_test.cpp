// The agent in socket mode against a throwaway MariaDB, driven by a fake
// controller: requests and refusals, the delivery discipline of a known
// workload, the table filter, stopping jobs, and the log file.

#include <gtest/gtest.h>
#include <re2/re2.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string_view>
#include <thread>

#include "dump/encode/frame.h"
#include "fake_controller.h"
#include "testing/mariadb_sandbox.h"

namespace
{

using namespace std::chrono_literals;
using namespace testing_support;
namespace fs = std::filesystem;

std::string readFile(const std::string & path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool waitUntil(const std::function<bool()> & done, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The drovane program in socket mode, started from the build directory
// beside this test and stopped with SIGTERM.
class Agent
{
public:
    explicit Agent(const std::string & dir)
        : socket_(dir + "/agent.sock")
        , logDir_(dir + "/log")
        , out_(dir + "/agent.out")
    {
        std::string program = fs::read_symlink("/proc/self/exe").parent_path() / "drovane";
        pid_ = ::fork();
        if (pid_ == 0)
        {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlive a crashed test
            int fd = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execl(program.c_str(), program.c_str(), "-socket_file", socket_.c_str(), "-log_file_path",
                    logDir_.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ready_
            = waitUntil([&] { return FakeController::Connect(socket_).connected() || !running(); }, 20s) && running();
    }
    ~Agent()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        if (!waitUntil([&] { return !running(); }, 10s))
            ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

    bool ready() const { return ready_; }
    bool running()
    {
        if (exited_)
            return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_)
            exited_ = true;
        return !exited_;
    }
    // Stops the program (SIGSTOP) until the returned hold goes away, as a busy
    // machine may.
    auto Hold()
    {
        ::kill(pid_, SIGSTOP);
        return std::unique_ptr<Agent, void (*)(Agent *)>(this, [](Agent * agent) { ::kill(agent->pid_, SIGCONT); });
    }
    const std::string & socket() const { return socket_; }
    const std::string & logDir() const { return logDir_; }
    std::string output() const { return readFile(out_); }

private:
    std::string socket_, logDir_, out_;
    pid_t pid_ = -1;
    bool ready_ = false;
    bool exited_ = false;
};

// The payload of a state report while the job runs.
constexpr std::string_view kJobRunning("\0\0\0\0", 4);

class ControllerE2E : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        db_ = new MariaDbSandbox();
        char tmpl[] = "/tmp/drovane_e2e_XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        agent_ = new Agent(dir_);
    }
    static void TearDownTestSuite()
    {
        delete agent_;
        delete db_;
        fs::remove_all(dir_);
    }
    void SetUp() override { ASSERT_TRUE(agent_->ready()) << agent_->output(); }

    FakeController Connect()
    {
        FakeController ctl = FakeController::Connect(agent_->socket());
        EXPECT_TRUE(ctl.connected());
        return ctl;
    }

    JobRequest JobFrom(const std::string & gtids, const std::string & tables = "*.*")
    {
        JobRequest req;
        req.host = db_->host();
        req.port = std::to_string(db_->port());
        req.user = db_->user();
        req.password = db_->password();
        req.gtids = gtids;
        req.tables = tables;
        return req;
    }

    static JobAnswer Answer(FakeController & ctl)
    {
        auto frame = ctl.ReadMessage(30s);
        if (!frame)
            return {99, "no answer"};
        return DecodeJobAnswer(*frame).value_or(JobAnswer{99, "bad answer"});
    }

    static JobAnswer Job(FakeController & ctl, const JobRequest & req, bool oneByteAtATime = false)
    {
        ctl.SendRequest(dump::Req_DumpJob, req.Json(), oneByteAtATime);
        return Answer(ctl);
    }

    static void Delete(FakeController & ctl)
    {
        JobRequest del;
        del.jobType = "1";
        ctl.SendRequest(dump::Req_DumpJob, del.Json());
        std::optional<OutFrame> frame;
        do
        {
            frame = ctl.ReadMessage(10s);
        } while (frame && frame->type != dump::Rsp_DumpJob);
        ASSERT_TRUE(frame);
        auto answer = DecodeJobAnswer(*frame);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->code, 0u);
        EXPECT_EQ(answer->text, "ok");
        EXPECT_TRUE(ctl.WaitClosed());
    }

    // Acknowledges a message the way its kind wants.
    static void Ack(FakeController & ctl, const OutFrame & frame)
    {
        switch (frame.type)
        {
            case dump::Req_QueryMsg:
                ctl.SendQueryAnswer("0");
                break;
            case dump::Req_RowMsg:
                ctl.SendAck(dump::Rsp_RowMsg);
                break;
            case dump::Req_XidMsg:
                ctl.SendAck(dump::Rsp_XidMsg);
                break;
            case dump::Req_GtidMsg:
                ctl.SendAck(dump::Rsp_GtidMsg);
                break;
            default:
                ADD_FAILURE() << "not a message: type " << int(frame.type);
        }
    }

    // The agent's log file of the local day of `when`.
    static std::string DatedLogFile(std::time_t when)
    {
        char date[16];
        std::tm local{};
        std::strftime(date, sizeof date, "%Y-%m-%d", localtime_r(&when, &local));
        return agent_->logDir() + "/sys_drovane." + date + ".log";
    }

    // The agent's log so far.
    static std::string AgentLog()
    {
        std::string log;
        std::error_code ec;
        for (const fs::directory_entry & file : fs::directory_iterator(agent_->logDir(), ec))
            log += readFile(file.path());
        return log;
    }

    // The next event message. Fails the test, with the agent's log, when none
    // comes (a loaded machine with every test running at once can take long
    // to start) or when a state report says that the job has ended.
    static OutFrame Next(FakeController & ctl)
    {
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        for (;;)
        {
            auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            auto frame = ctl.Read(std::max(left, 0ms));
            if (frame && frame->type != dump::Rsp_StateMsg)
                return *frame;
            if (!frame || frame->payload != kJobRunning)
            {
                ADD_FAILURE() << (frame ? "the job has ended" : "no message") << "; the agent's log:\n" << AgentLog();
                return OutFrame{255, ""};
            }
        }
    }

    static RowMessage NextRow(FakeController & ctl)
    {
        OutFrame frame = Next(ctl);
        auto row = DecodeRowMessage(frame);
        EXPECT_TRUE(row) << "expected a row message, got type " << int(frame.type);
        Ack(ctl, frame);
        return row.value_or(RowMessage{});
    }

    static void NextXid(FakeController & ctl)
    {
        OutFrame frame = Next(ctl);
        EXPECT_EQ(frame.type, dump::Req_XidMsg);
        EXPECT_EQ(frame.payload, "");
        Ack(ctl, frame);
    }

    static void ExpectOnlyReportsFor(FakeController & ctl, std::chrono::milliseconds window)
    {
        for (const OutFrame & f : ctl.Collect(window))
            EXPECT_EQ(f.type, dump::Rsp_StateMsg);
    }

    static int BinlogDumpThreads()
    {
        auto rows = db_->query("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE COMMAND LIKE 'Binlog Dump%'");
        return std::stoi(*rows[0][0]);
    }

    static void ExpectReplicationGone()
    {
        EXPECT_TRUE(waitUntil([] { return BinlogDumpThreads() == 0; }, 5s)) << BinlogDumpThreads();
    }

    static inline MariaDbSandbox * db_ = nullptr;
    static inline Agent * agent_ = nullptr;
    static inline std::string dir_;
};

const std::vector<std::string> kNoValues;

TEST_F(ControllerE2E, DeliversAKnownWorkloadOneAcknowledgedMessageAtATime)
{
    db_->execute("CREATE DATABASE w; CREATE TABLE w.t (id INT PRIMARY KEY, s VARCHAR(20))");
    FakeController ctl = Connect();
    // The request arrives one byte at a time.
    JobAnswer answer = Job(ctl, JobFrom(db_->gtidBinlogPos()), /*oneByteAtATime=*/true);
    ASSERT_EQ(answer.code, 0u) << answer.text;
    ASSERT_EQ(answer.text, "ok");

    std::vector<std::string> gtids;
    auto run = [&](const std::string & sql) {
        db_->execute(sql);
        gtids.push_back(db_->gtidBinlogPos());
    };
    {
        // The workload runs ahead of the agent, as on a loaded machine.
        auto held = agent_->Hold();
        run("INSERT INTO w.t VALUES (1, 'a'), (2, 'b')");
        run("UPDATE w.t SET s = 'c' WHERE id = 1");
        run("BEGIN; DELETE FROM w.t WHERE id = 2; INSERT INTO w.t VALUES (3, 'd'); COMMIT");
    }

    // 1. The INSERT: one row message with both rows, then its commit.
    OutFrame first = Next(ctl);
    // The agent reads the columns of a table the controller gave no layout for
    // from the server's catalogue when the table is first mapped, so the table
    // may change only now: altered earlier, its catalogue would no longer
    // match the table map of the INSERT and the job would end.
    run("ALTER TABLE w.t ADD COLUMN n INT");
    run("INSERT INTO w.t VALUES (4, 'e', 7)");
    auto row = DecodeRowMessage(first);
    ASSERT_TRUE(row) << int(first.type);
    EXPECT_EQ(row->kind, 13);
    EXPECT_EQ(row->schema, "w");
    EXPECT_EQ(row->table, "t");
    EXPECT_EQ(row->gtid, gtids[0]);
    EXPECT_EQ(row->binlogFile.rfind("binlog.", 0), 0u) << row->binlogFile;
    EXPECT_EQ(row->rowNum, 2u);
    EXPECT_EQ(row->names, (std::vector<std::string>{"id", "s"}));
    EXPECT_EQ(row->values, (std::vector<std::string>{"1", "\"a\"", "2", "\"b\""}));

    // Nothing more until it is acknowledged: not by a negative acknowledgement,
    // nor by a query answer.
    ExpectOnlyReportsFor(ctl, 300ms);
    ctl.SendAck(dump::Rsp_RowMsg, 1);
    ctl.SendQueryAnswer("0");
    ExpectOnlyReportsFor(ctl, 300ms);
    Ack(ctl, first);
    NextXid(ctl);

    // 2. The UPDATE: before and after images.
    row = NextRow(ctl);
    EXPECT_EQ(row->kind, 14);
    EXPECT_EQ(row->gtid, gtids[1]);
    EXPECT_EQ(row->values, (std::vector<std::string>{"1", "\"a\"", "1", "\"c\""}));

    // Withholding the acknowledgement of the commit stops delivery; only the
    // state reports (every 5 seconds, job running) arrive meanwhile.
    OutFrame xid = Next(ctl);
    ASSERT_EQ(xid.type, dump::Req_XidMsg);
    // The next frame is a report (due within 5 seconds; the wait leaves room
    // for a slow machine).
    auto report = ctl.Read(20s);
    ASSERT_TRUE(report) << "no state report while waiting";
    EXPECT_EQ(report->type, dump::Rsp_StateMsg);
    EXPECT_EQ(report->payload, kJobRunning);
    Ack(ctl, xid);

    // 3. The transaction: a delete and an insert, one commit.
    row = NextRow(ctl);
    EXPECT_EQ(row->kind, 15);
    EXPECT_EQ(row->gtid, gtids[2]);
    EXPECT_EQ(row->values, (std::vector<std::string>{"2", "\"b\""}));
    row = NextRow(ctl);
    EXPECT_EQ(row->kind, 13);
    EXPECT_EQ(row->values, (std::vector<std::string>{"3", "\"d\""}));
    NextXid(ctl);

    // 4. The ALTER: a query message, released only by a processed answer; the
    // layout changes of an answer apply even when it does not release.
    OutFrame alter = Next(ctl);
    auto query = DecodeQueryMessage(alter);
    ASSERT_TRUE(query) << int(alter.type);
    EXPECT_EQ(query->query, "ALTER TABLE w.t ADD COLUMN n INT");
    EXPECT_EQ(query->gtid, gtids[3]);
    ctl.SendAck(dump::Rsp_RowMsg);
    ctl.SendQueryAnswer("1",
                        R"([{"table_name":"w.t","mod_type":1,"columns":[)"
                        R"({"col_name":"ID","col_type":0},{"col_name":"S","col_type":0},)"
                        R"({"col_name":"N","col_type":0}]}])");
    ExpectOnlyReportsFor(ctl, 300ms);
    ctl.SendQueryAnswer("0");

    // 5. The INSERT after it uses the controller's layout.
    row = NextRow(ctl);
    EXPECT_EQ(row->gtid, gtids[4]);
    EXPECT_EQ(row->names, (std::vector<std::string>{"ID", "S", "N"}));
    EXPECT_EQ(row->values, (std::vector<std::string>{"4", "\"e\"", "7"}));
    NextXid(ctl);
    ExpectOnlyReportsFor(ctl, 300ms);

    Delete(ctl);
    ExpectReplicationGone();
}

TEST_F(ControllerE2E, TableFilterPassesQueriesAndSendsGtidForSkippedWrites)
{
    db_->execute(
        "CREATE DATABASE f; CREATE TABLE f.keep (id INT PRIMARY KEY); CREATE TABLE f.skip (id INT PRIMARY KEY)");
    FakeController ctl = Connect();
    ASSERT_EQ(Job(ctl, JobFrom(db_->gtidBinlogPos(), "f.keep")).code, 0u);
    db_->execute("INSERT INTO f.skip VALUES (1)");
    std::string skippedInsert = db_->gtidBinlogPos();
    db_->execute("INSERT INTO f.keep VALUES (1)");
    db_->execute("UPDATE f.skip SET id = 2");
    db_->execute("CREATE TABLE f.other (id INT)");

    OutFrame frame = Next(ctl);
    auto gtid = DecodeGtidMessage(frame);
    ASSERT_TRUE(gtid) << int(frame.type);
    EXPECT_EQ(gtid->gtid, skippedInsert);
    Ack(ctl, frame);
    NextXid(ctl);

    RowMessage row = NextRow(ctl);
    EXPECT_EQ(row.table, "keep");
    NextXid(ctl);

    NextXid(ctl); // the skipped UPDATE leaves only its commit

    frame = Next(ctl);
    auto query = DecodeQueryMessage(frame);
    ASSERT_TRUE(query) << int(frame.type);
    EXPECT_EQ(query->query, "CREATE TABLE f.other (id INT)");
    Ack(ctl, frame);
    ExpectOnlyReportsFor(ctl, 300ms);
    Delete(ctl);
}

TEST_F(ControllerE2E, RequestsRefusalsStopsAndTheLogFile)
{
    const std::time_t testStart = std::time(nullptr);
    FakeController ctl = Connect();
    ctl.SendRequest(dump::Req_InitCfg, R"({"local_ip":"127.0.0.1","hostname":"e2e"})");
    auto cfg = ctl.Read();
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->type, dump::Rsp_InitCfg);
    EXPECT_EQ(cfg->payload, std::string("\0\0\0\0\x02\0\0\0ok", 10));

    // Refusals: code 1 with the error.
    JobRequest noLayouts = JobFrom("");
    noLayouts.tableColumnInfos.reset();
    JobAnswer answer = Job(ctl, noLayouts);
    EXPECT_EQ(answer.code, 1u);
    EXPECT_EQ(answer.text, "invalid JSON at offset 0: The document is empty.");

    answer = Job(ctl, JobFrom("x-y"));
    EXPECT_EQ(answer.code, 1u);
    EXPECT_FALSE(answer.text.empty());

    answer = Job(ctl, JobFrom("0-1-999999"));
    EXPECT_EQ(answer.code, 1u);
    EXPECT_NE(answer.text.find("0-1-999999"), std::string::npos) << answer.text;

    JobRequest wrongPassword = JobFrom("");
    wrongPassword.password = "not-the-password";
    answer = Job(ctl, wrongPassword);
    EXPECT_EQ(answer.code, 1u);
    EXPECT_EQ(answer.text.find("not-the-password"), std::string::npos) << answer.text;

    // A valid job; a second add is refused and leaves it running.
    db_->execute("CREATE DATABASE r; CREATE TABLE r.t (id INT PRIMARY KEY)");
    answer = Job(ctl, JobFrom(db_->gtidBinlogPos()));
    ASSERT_EQ(answer.code, 0u) << answer.text;
    EXPECT_EQ(BinlogDumpThreads(), 1);
    // The job registered under a server id of its own: neither 0 nor the
    // source's.
    auto replicas = db_->query("SHOW SLAVE HOSTS");
    ASSERT_EQ(replicas.size(), 1u);
    EXPECT_NE(*replicas[0][0], "0");
    EXPECT_NE(*replicas[0][0], *db_->query("SELECT @@server_id")[0][0]);
    answer = Job(ctl, JobFrom(db_->gtidBinlogPos()));
    EXPECT_EQ(answer.code, 1u);

    // Bad controllers beside it neither crash nor hang the agent.
    FakeController huge = Connect();
    huge.SendRaw(std::string("\xff\xff\xff\xff", 4));
    EXPECT_TRUE(huge.WaitClosed());
    FakeController garbage = Connect();
    garbage.SendFrame("{\"type\":1,\"data\":\"{\\\"dump_pwd\\\":\"");
    garbage.SendFrame(std::string(1 << 16, '['));
    garbage.SendRequest(77, "{}");
    garbage.SendRequest(dump::Req_DumpJob, R"({"dump_pwd":"not-the-password")");
    EXPECT_EQ(Answer(garbage).code, 1u);
    garbage.SendRequest(dump::Req_InitCfg, "{}");
    auto garbageAnswer = garbage.Read();
    ASSERT_TRUE(garbageAnswer);
    EXPECT_EQ(garbageAnswer->type, dump::Rsp_InitCfg);

    db_->execute("INSERT INTO r.t VALUES (1)");
    RowMessage row = NextRow(ctl);
    EXPECT_EQ(row.table, "t");
    NextXid(ctl);

    // A delete answers ok and closes; the replication thread goes away.
    Delete(ctl);
    ExpectReplicationGone();

    // A new connection can start a job again; a controller that goes away in
    // the middle of the stream stops it the same way.
    FakeController again = Connect();
    answer = Job(again, JobFrom(db_->gtidBinlogPos()));
    ASSERT_EQ(answer.code, 0u) << answer.text;
    db_->execute("INSERT INTO r.t VALUES (2); INSERT INTO r.t VALUES (3)");
    OutFrame pending = Next(again);
    EXPECT_EQ(pending.type, dump::Req_RowMsg);
    EXPECT_EQ(BinlogDumpThreads(), 1);
    again.Close();
    ExpectReplicationGone();

    // The log file: its name, its line format, and no password anywhere. The
    // agent names it by the local date of its lines, and this test may have
    // crossed midnight: the day's file of its start or of its end holds lines.
    const std::string startFile = DatedLogFile(testStart);
    const std::string endFile = DatedLogFile(std::time(nullptr));
    EXPECT_TRUE(fs::exists(startFile) || fs::exists(endFile)) << startFile << " " << endFile;
    std::string log = AgentLog();
    const RE2 line(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[(INFO|ERRO|PANI)\] .*  \[caller - [^/ ]+\.cpp:\d+ \S+ -\])");
    std::istringstream lines(log);
    int count = 0;
    for (std::string l; std::getline(lines, l); ++count)
        EXPECT_TRUE(RE2::FullMatch(l, line)) << l;
    EXPECT_GT(count, 10);
    EXPECT_NE(log.find("recv msg type: 1, data: "), std::string::npos);
    EXPECT_NE(log.find("\"dump_pwd\":\"******\""), std::string::npos);
    EXPECT_NE(log.find("deserial cdc msg failed"), std::string::npos);
    EXPECT_EQ(log.find(db_->password()), std::string::npos);
    EXPECT_EQ(log.find("not-the-password"), std::string::npos);
    EXPECT_EQ(agent_->output().find(db_->password()), std::string::npos);
}

} // namespace
