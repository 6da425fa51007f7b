// The controller connection driven against a scripted job: framing, request
// handling, the acknowledgement rendezvous, state reports and shutdown.

#include "dump/deliver/dump_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <sys/socket.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "dump/dump_log.h"
#include "tests/fake_controller.h"
#include "tests/log_capture.h"

namespace dump
{
namespace
{

using namespace std::chrono_literals;
using testing_support::DecodeJobAnswer;
using testing_support::FakeController;
using testing_support::JobRequest;
using testing_support::OutFrame;

// One script step: the message type to send and its payload; for kParsedRow the payload is a table
// name, and for kAwaitBinlog it is unused.
struct Message
{
    MessageType type;
    std::string payload;
};

// A script step that waits for the job's binlog descriptor, as the job does
// before it reads the next event.
constexpr MessageType kAwaitBinlog = static_cast<MessageType>(0xff);
// A script step that parses a row of the table its payload names and sends
// it: the row message holds the columns the job parsed it with, from the
// layout the job holds at that moment, as "db.t a:3,b:8".
constexpr MessageType kParsedRow = static_cast<MessageType>(0xfe);

// What the scripted jobs of one test did.
struct JobLog
{
    // Guards every field below, because the job's calls come on the manager's reader thread while
    // the test reads the log from its own thread.
    std::mutex mu;
    // One entry per Create call, in call order, so a retry shows up as a second config.
    std::vector<BinlogParserConfig> configs;
    // One entry per script step, in order: what the step's send or wait returned, so a step cut
    // short by a stop or a lost controller shows up as false.
    std::vector<bool> sendResults;
    // One entry per ApplyLayoutChanges call, holding exactly what the connection passed in.
    std::vector<std::vector<ColumnStatMsg>> layoutChanges;
    int inits = 0;
    int runsEnded = 0;
    int closes = 0;
    bool stopSeen = false;
};

// A DumpJob that plays a fixed list of steps through the MessageSink and records each call in the
// shared JobLog; its columns_ map gives kParsedRow rows the layout the job holds at that moment.
class ScriptedJob : public DumpJob
{
public:
    ScriptedJob(JobLog & log, std::vector<Message> script, Status init, bool failAfterScript, int binlogFd)
        : log_(log)
        , script_(std::move(script))
        , init_(std::move(init))
        , failAfterScript_(failAfterScript)
        , binlogFd_(binlogFd)
    { }

    // Layouts are applied before the result is returned, so even a job whose Init fails has
    // counted one init.
    Status Init(const std::vector<ColumnStatMsg> & layouts) override
    {
        applyLayouts(layouts);
        std::lock_guard<std::mutex> lock(log_.mu);
        ++log_.inits;
        return init_;
    }

    // The result is always an error: its text says whether the run stopped from outside or failed
    // after its script.
    Status Run(std::stop_token stop, MessageSink * sink) override
    {
        // Steps run strictly in order; a failed step does not end the script, so later steps still
        // run and record their own results.
        for (const Message & m : script_)
        {
            bool sent = runStep(*sink, m);
            std::lock_guard<std::mutex> lock(log_.mu);
            log_.sendResults.push_back(sent);
        }
        // Like a quiet binlog: the connection serves the controller until
        // the job is to stop.
        while (!failAfterScript_ && sink->AwaitReadable(-1, 1h))
        { }
        // With failAfterScript the run ends right after its script, so the connection sees a
        // failed job while the controller is still connected.
        std::lock_guard<std::mutex> lock(log_.mu);
        ++log_.runsEnded;
        // Tests expect true here after a delete or a lost controller, which shows the connection
        // requested the stop before Run returned.
        log_.stopSeen = stop.stop_requested();
        return Status::Error(failAfterScript_ ? "stream lost" : "binlog stream cancelled");
    }

    void ApplyLayoutChanges(const std::vector<ColumnStatMsg> & changes) override
    {
        // The same replacement as Init: a change for "db.t" overwrites that table's whole column
        // list rather than merging into it.
        applyLayouts(changes);
        std::lock_guard<std::mutex> lock(log_.mu);
        log_.layoutChanges.push_back(changes);
    }

    void Close() override
    {
        std::lock_guard<std::mutex> lock(log_.mu);
        ++log_.closes;
    }

private:
    // Start layouts and later changes replace a table's columns; both come on
    // the connection's thread, as the rows are parsed.
    void applyLayouts(const std::vector<ColumnStatMsg> & layouts)
    {
        for (const ColumnStatMsg & layout : layouts)
            columns_[layout.TableName] = layout.ColumnStat;
    }

    // Builds "table col:type,..." from the current layout; for example db.t with columns a:8 and
    // b:15 gives "db.t a:8,b:15", and a table with no layout gives "db.t unknown".
    std::string parsedRow(const std::string & table) const
    {
        std::string row = table;
        auto it = columns_.find(table);
        if (it == columns_.end())
            return row + " unknown";
        // The first column follows a space and every later one a comma.
        const char * sep = " ";
        for (const ColumnParam & column : it->second)
        {
            row += sep + column.Name + ":" + std::to_string(column.Type);
            sep = ",";
        }
        return row;
    }

    // Both marker types are handled here, so send only ever sees real message types.
    bool runStep(MessageSink & sink, const Message & m)
    {
        if (m.type == kAwaitBinlog)
            return awaitEvent(sink);
        // The row text is built before SendRowMsg is called, so it reflects every layout applied
        // before this step started.
        if (m.type == kParsedRow)
            return sink.SendRowMsg(parsedRow(m.payload));
        return send(sink, m);
    }

    // Waits for the binlog and reads its "event", one byte.
    bool awaitEvent(MessageSink & sink)
    {
        char event;
        // The read runs only if the wait reports the binlog readable; a stop or a lost controller
        // makes the wait return false and the step records false.
        return sink.AwaitReadable(binlogFd_, 1h) && ::read(binlogFd_, &event, 1) == 1;
    }

    // Maps each real request type to its sink call; any type other than query, row or xid goes out
    // as a GTID message.
    static bool send(MessageSink & sink, const Message & m)
    {
        switch (m.type)
        {
            case Req_QueryMsg:
                return sink.SendQueryMsg(m.payload);
            case Req_RowMsg:
                return sink.SendRowMsg(m.payload);
            case Req_XidMsg:
                return sink.SendXidMsg(m.payload);
            default:
                return sink.SendGtidMsg(m.payload);
        }
    }

    JobLog & log_;
    std::map<std::string, std::vector<ColumnParam>> columns_;
    std::vector<Message> script_;
    Status init_;
    bool failAfterScript_;
    int binlogFd_;
};

// A factory whose settings the test fills in before Start; every job it creates shares one log and
// a copy of the same script.
class ScriptedJobs : public DumpJobFactory
{
public:
    JobLog log;
    std::vector<Message> script;
    std::vector<Status> inits; // per created job, in order; Ok beyond the list
    // Server ids the replication source reports as taken; the manager must choose an id outside
    // this list.
    std::vector<uint32_t> inUse;
    // Returned from ServerIdsInUse; an error here stands for a source that cannot be reached, and
    // the request is answered with its text.
    Status reachable;
    bool failAfterScript = false;
    int binlogFd = -1; // what kAwaitBinlog waits for

    Status ServerIdsInUse(const BinlogParserConfig &, std::vector<uint32_t> & ids) override
    {
        ids = inUse;
        return reachable;
    }

    std::unique_ptr<DumpJob> Create(const BinlogParserConfig & cfg) override
    {
        std::lock_guard<std::mutex> lock(log.mu);
        // The status is picked by how many jobs were created before this one: with inits {taken,
        // Ok} the first job fails its Init and the retry succeeds.
        Status init = log.configs.size() < inits.size() ? inits[log.configs.size()] : Status::Ok();
        log.configs.push_back(cfg);
        return std::make_unique<ScriptedJob>(log, script, init, failAfterScript, binlogFd);
    }
};

// Keeps every log line as "LEVEL message".
class CapturedLog : public spdlog::sinks::base_sink<std::mutex>
{
public:
    // Copies the lines under the sink's own mutex, which base_sink also holds while it calls
    // sink_it_, so the copy never overlaps a write.
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

protected:
    void sink_it_(const spdlog::details::log_msg & msg) override
    {
        lines_.push_back(std::string(LevelName(msg.level)) + " " + std::string(msg.payload.data(), msg.payload.size()));
    }
    void flush_() override { }

private:
    std::vector<std::string> lines_;
};

// A manager on one end of a socket pair, its reader on a thread, and a fake
// controller on the other end.
class ConnectionTest : public ::testing::Test
{
protected:
    // The report interval defaults to an hour, so state reports only show up in tests that pass a
    // short one.
    void Start(std::chrono::milliseconds reportInterval = 1h)
    {
        int fds[2];
        // The controller gets fds[1] and the manager fds[0]; closing either end is how each side
        // sees the other go away.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        ctl = std::make_unique<FakeController>(UniqueFd(fds[1]));
        manager = std::make_unique<DumpManager>(UniqueFd(fds[0]), jobs, DumpManager::Options{reportInterval});
        // Tests that call Start a second time join this thread first, because assigning to a
        // std::thread that is still joinable terminates the process.
        reader = std::thread([this] {
            manager->Run();
            readerDone = true;
        });
    }

    void SetUp() override { capture = std::make_unique<testing_support::LogCapture>(log); }

    // Closing the controller's end makes Run return, so the join cannot hang; the log capture is
    // dropped only after the reader has stopped logging.
    void TearDown() override
    {
        if (ctl)
            ctl->Close();
        if (reader.joinable())
            reader.join();
        capture.reset();
    }

    // Ends the connection and returns what was logged.
    std::vector<std::string> LogAfterClose()
    {
        // Run returns only after the close, so every line the connection logs has been written by
        // the time Lines is read.
        ctl->Close();
        reader.join();
        return log->Lines();
    }

    // Sends a job request and returns its answer, which must be the next
    // frame apart from state reports (and, with skipEvents, event messages the
    // stopping job still writes).
    testing_support::JobAnswer Job(const JobRequest & req, bool skipEvents = false)
    {
        ctl->SendRequest(Req_DumpJob, req.Json());
        auto frame = ctl->ReadMessage();
        while (skipEvents && frame && frame->type != Rsp_DumpJob)
            frame = ctl->ReadMessage();
        EXPECT_TRUE(frame.has_value());
        // Code 99 is never sent by the manager; it lets the test go on after the failed
        // expectation without matching a real code.
        if (!frame)
            return {99, "no answer"};
        auto answer = DecodeJobAnswer(*frame);
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(testing_support::JobAnswer{99, "bad answer"});
    }

    void ExpectMessage(MessageType type, const std::string & payload)
    {
        auto frame = ctl->ReadMessage();
        ASSERT_TRUE(frame.has_value()) << "expected message type " << int(type);
        EXPECT_EQ(frame->type, type);
        EXPECT_EQ(frame->payload, payload);
    }

    // Passes when no frame arrives within the window; gtest streams the message only when the
    // expectation fails, so frame->type is read only when a frame exists.
    void ExpectNothingFor(std::chrono::milliseconds window)
    {
        int reports = 0;
        auto frame = ctl->ReadMessage(window, &reports);
        EXPECT_FALSE(frame.has_value()) << "unexpected frame type " << int(frame->type);
    }

    std::shared_ptr<ScriptedJobs> jobs = std::make_shared<ScriptedJobs>();
    std::unique_ptr<DumpManager> manager;
    std::unique_ptr<FakeController> ctl;
    std::thread reader;
    std::atomic<bool> readerDone{false};
    std::shared_ptr<CapturedLog> log = std::make_shared<CapturedLog>();
    std::unique_ptr<testing_support::LogCapture> capture;
};

TEST_F(ConnectionTest, ConfigurationIsAnsweredOk)
{
    Start();
    // The first answer's payload is checked byte for byte against a fixed frame.
    ctl->SendRequest(Req_InitCfg, R"({"local_ip":"10.1.1.1","hostname":"ctl"})");
    auto frame = ctl->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, Rsp_InitCfg);
    EXPECT_EQ(frame->payload, std::string("\0\0\0\0\x02\0\0\0ok", 10));

    // A configuration that does not decode gets no answer, and the connection
    // goes on.
    ctl->SendRequest(Req_InitCfg, R"({"local_ip":1})");
    // Only the answer to this valid request arrives; the silence afterwards shows the undecodable
    // request before it got no answer at all.
    ctl->SendRequest(Req_InitCfg, "{}");
    frame = ctl->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, Rsp_InitCfg);
    ExpectNothingFor(100ms);
}

TEST_F(ConnectionTest, JobSettingsComeFromTheRequest)
{
    // Server ids 1 to 3 are taken, so the manager must choose another one.
    jobs->inUse = {1, 2, 3};
    Start();
    JobRequest req;
    req.host = "db.example";
    // 65537 is 65536 + 1, so keeping only the low 16 bits gives port 1.
    req.port = "65537";
    req.user = "repl";
    req.password = "pw";
    req.binlogFile = "mysql-bin.000007";
    req.binlogPos = "123";
    req.tables = "db1.*";
    req.gtids = "0-1-5";
    req.hexBlob = "2";
    auto answer = Job(req);
    EXPECT_EQ(answer.code, 0u);
    EXPECT_EQ(answer.text, "ok");
    std::lock_guard<std::mutex> lock(jobs->log.mu);
    ASSERT_EQ(jobs->log.configs.size(), 1u);
    const BinlogParserConfig & cfg = jobs->log.configs[0];
    EXPECT_EQ(cfg.Host, "db.example");
    EXPECT_EQ(cfg.Port, 1); // taken as 16 bits
    EXPECT_EQ(cfg.User, "repl");
    EXPECT_EQ(cfg.Password, "pw");
    EXPECT_EQ(cfg.Binlogfile, "mysql-bin.000007");
    EXPECT_EQ(cfg.BinlogPos, 123);
    EXPECT_EQ(cfg.BinlogGtid, "0-1-5");
    EXPECT_TRUE(cfg.HexBlob);
    EXPECT_FALSE(cfg.DumpStdout);
    EXPECT_EQ(cfg.DumpTables, "db1.*");
    // The test only asserts that the id is nonzero and greater than every id in use.
    EXPECT_NE(cfg.Serverid, 0u);
    EXPECT_GT(cfg.Serverid, 3u);
    EXPECT_EQ(jobs->log.inits, 1);
}

TEST_F(ConnectionTest, RefusedJobRequestsAnswerCodeOne)
{
    Start();
    struct Case
    {
        std::string data;
        std::string text;
    } cases[] = {
        {R"({"job_type":0})", R"(json: cannot decode number into "job_type" (a string))"},
        {R"({"job_type":"0"})", "invalid JSON at offset 0: The document is empty."},
        {R"({"job_type":"0","table_column_infos":"[{"})",
         "invalid JSON at offset 2: Missing a name for object member."},
    };
    for (const Case & c : cases)
    {
        ctl->SendRequest(Req_DumpJob, c.data);
        auto frame = ctl->Read();
        ASSERT_TRUE(frame);
        auto answer = DecodeJobAnswer(*frame);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->code, 1u);
        EXPECT_NE(answer->text.find(c.text), std::string::npos) << answer->text;
    }
    std::lock_guard<std::mutex> lock(jobs->log.mu);
    // No refused request reached the factory.
    EXPECT_TRUE(jobs->log.configs.empty());
}

TEST_F(ConnectionTest, StartFailureIsAnsweredAndNoJobIsKept)
{
    // Only the first created job fails its Init; jobs after it get Ok.
    jobs->inits = {Status::Error("Could not find GTID state requested by slave in any binlog files")};
    Start();
    // A default JobRequest is an add with layouts that decode.
    auto answer = Job(JobRequest{});
    EXPECT_EQ(answer.code, 1u);
    EXPECT_EQ(answer.text, "Could not find GTID state requested by slave in any binlog files");
    // No job was kept: a new add starts one.
    EXPECT_EQ(Job(JobRequest{}).code, 0u);
    std::lock_guard<std::mutex> lock(jobs->log.mu);
    // The failed job was closed before the second add created a new one, which stays open because
    // it is still running.
    EXPECT_EQ(jobs->log.closes, 1);
}

// The server-id conflict text from the source makes the manager retry once with a new id; a second
// conflict is answered as an error.
TEST_F(ConnectionTest, ServerIdTakenByAnotherReplicaIsRetriedOnce)
{
    const Status taken = Status::Error(
        "A slave with the same server_uuid/server_id as this slave has connected to the master (errno 1236)");
    jobs->inits = {taken, Status::Ok()};
    Start();
    EXPECT_EQ(Job(JobRequest{}).code, 0u);
    {
        std::lock_guard<std::mutex> lock(jobs->log.mu);
        ASSERT_EQ(jobs->log.configs.size(), 2u);
        // The retry uses a different server id than the failed attempt.
        EXPECT_NE(jobs->log.configs[0].Serverid, jobs->log.configs[1].Serverid);
    }
    // The reader is joined before Start runs again; the new factory goes only to the second
    // manager.
    ctl->Close();
    reader.join();

    // Only once.
    jobs = std::make_shared<ScriptedJobs>();
    jobs->inits = {taken, taken};
    Start();
    EXPECT_EQ(Job(JobRequest{}).code, 1u);
}

TEST_F(ConnectionTest, UnreachableSourceIsAnsweredWithItsError)
{
    jobs->reachable = Status::Error("connect to 127.0.0.1:1 as u: Can't connect");
    Start();
    auto answer = Job(JobRequest{});
    EXPECT_EQ(answer.code, 1u);
    EXPECT_EQ(answer.text, "connect to 127.0.0.1:1 as u: Can't connect");
}

TEST_F(ConnectionTest, MessagesGoOutOneAtATimeEachAfterItsAcknowledgement)
{
    // Each sent message must be acknowledged before the job's next send goes out; the comments
    // below show which acknowledgements release which kind of message.
    jobs->script = {{Req_QueryMsg, "q1"}, {Req_RowMsg, "r1"}, {Req_XidMsg, ""}, {Req_GtidMsg, "g1"}};
    Start();
    ASSERT_EQ(Job(JobRequest{}).code, 0u);

    ExpectMessage(Req_QueryMsg, "q1");
    ExpectNothingFor(100ms);
    // Only a query answer with "0" releases a query message; the cases below show that binary
    // acknowledgements and other answers leave it waiting.
    ctl->SendAck(Rsp_RowMsg);  // a binary acknowledgement does not release a query
    ctl->SendQueryAnswer("1"); // nor does an answer that was not processed
    ExpectNothingFor(100ms);
    ctl->SendQueryAnswer("0");
    ExpectMessage(Req_RowMsg, "r1");
    ctl->SendQueryAnswer("0");   // a query answer does not release a row
    ctl->SendAck(Rsp_RowMsg, 1); // a negative acknowledgement releases nothing
    ctl->SendAck(Rsp_DumpCfg);   // nor one of another type
    ExpectNothingFor(100ms);
    // Any binary acknowledgement of a row, xid or GTID kind with code 0 releases a pending row,
    // xid or GTID message; only the request kind (here Rsp_DumpCfg) and the code are checked.
    ctl->SendAck(Rsp_GtidMsg); // the kind of binary acknowledgement is not matched
    ExpectMessage(Req_XidMsg, "");
    ctl->SendAck(Rsp_XidMsg);
    ExpectMessage(Req_GtidMsg, "g1");
    ctl->SendAck(Rsp_GtidMsg);
    ctl->SendAck(Rsp_GtidMsg); // nothing waits: dropped
    ExpectNothingFor(100ms);
    std::lock_guard<std::mutex> lock(jobs->log.mu);
    // Every send succeeded because each was released by an acknowledgement.
    EXPECT_EQ(jobs->log.sendResults, (std::vector<bool>{true, true, true, true}));
}

TEST_F(ConnectionTest, EarlyAcknowledgementIsNotKeptForTheNextMessage)
{
    jobs->script = {{Req_RowMsg, "r1"}, {Req_RowMsg, "r2"}};
    Start();
    // With no job there is no pending wait, so this acknowledgement is dropped and cannot release
    // r1.
    ctl->SendAck(Rsp_RowMsg); // before any message: dropped
    ASSERT_EQ(Job(JobRequest{}).code, 0u);
    ExpectMessage(Req_RowMsg, "r1");
    // Had the early acknowledgement been kept, r2 would already have followed r1.
    ExpectNothingFor(100ms);
    ctl->SendAck(Rsp_RowMsg);
    ExpectMessage(Req_RowMsg, "r2");
}

// While the job waits for its binlog, the connection still takes the
// controller's acknowledgements and requests, and the job goes on as soon as
// the binlog has data.
TEST_F(ConnectionTest, ControllerIsServedWhileTheBinlogIsQuiet)
{
    // The pipe stands in for the binlog: a byte written to binlogOut makes the job's kAwaitBinlog
    // step read one event.
    int binlog[2];
    ASSERT_EQ(::pipe(binlog), 0);
    UniqueFd binlogIn(binlog[0]), binlogOut(binlog[1]);
    jobs->binlogFd = binlogIn.get();
    // Steps in order: r1, wait for an event, r2, then a wait that only ends when the job is
    // stopped.
    jobs->script = {{Req_RowMsg, "r1"}, {kAwaitBinlog, ""}, {Req_RowMsg, "r2"}, {kAwaitBinlog, ""}};
    Start();
    ASSERT_EQ(Job(JobRequest{}).code, 0u);
    ExpectMessage(Req_RowMsg, "r1");
    ctl->SendAck(Rsp_RowMsg);
    // The configuration answer arrives while the job is blocked on the quiet pipe, so the
    // connection kept reading the controller.
    ctl->SendRequest(Req_InitCfg, "{}");
    auto frame = ctl->ReadMessage();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, Rsp_InitCfg);
    ExpectNothingFor(100ms);
    ASSERT_EQ(::write(binlogOut.get(), "e", 1), 1);
    ExpectMessage(Req_RowMsg, "r2"); // r1's acknowledgement was taken while waiting

    // A delete is taken while the job waits for a binlog that stays quiet.
    JobRequest del;
    del.jobType = "1";
    ctl->SendRequest(Req_DumpJob, del.Json());
    auto answer = ctl->ReadMessage();
    ASSERT_TRUE(answer && DecodeJobAnswer(*answer));
    EXPECT_EQ(DecodeJobAnswer(*answer)->text, "ok");
    EXPECT_TRUE(ctl->WaitClosed());
    reader.join();
    std::lock_guard<std::mutex> lock(jobs->log.mu);
    // The fourth result is the final kAwaitBinlog step, cut short by the stop.
    EXPECT_EQ(jobs->log.sendResults, (std::vector<bool>{true, true, true, false}));
    EXPECT_TRUE(jobs->log.stopSeen);
}

TEST_F(ConnectionTest, QueryAnswerAppliesLayoutChangesEvenWhenNotReleasing)
{
    // The query's answer can carry layout changes for the job; they are handed to the job even
    // when the answer does not release the query.
    jobs->script = {{Req_QueryMsg, "alter"}, {Req_RowMsg, "r"}};
    Start();
    ASSERT_EQ(Job(JobRequest{}).code, 0u);
    ExpectMessage(Req_QueryMsg, "alter");
    const std::string layouts = R"([{"table_name":"db.t","mod_type":1,"columns":[{"col_name":"a","col_type":3}]}])";
    // An answer of "1" with layouts: applied (first layoutChanges entry) but the query stays
    // pending.
    ctl->SendQueryAnswer("1", layouts);
    ctl->SendQueryAnswer("0", "[{"); // layouts that do not decode: dropped whole
    ExpectNothingFor(100ms);
    // This answer both applies the layouts (second entry) and releases the query, so the row
    // follows.
    ctl->SendQueryAnswer("0", layouts);
    ExpectMessage(Req_RowMsg, "r");
    std::lock_guard<std::mutex> lock(jobs->log.mu);
    // Two applied changes: from the "1" answer and from the "0" answer; the undecodable one added
    // nothing.
    ASSERT_EQ(jobs->log.layoutChanges.size(), 2u);
    ASSERT_EQ(jobs->log.layoutChanges[0].size(), 1u);
    EXPECT_EQ(jobs->log.layoutChanges[0][0].TableName, "db.t");
    ASSERT_EQ(jobs->log.layoutChanges[0][0].ColumnStat.size(), 1u);
    EXPECT_EQ(jobs->log.layoutChanges[0][0].ColumnStat[0].Type, 3u);
}

// The answer to a query message (an ALTER TABLE) carries the table's new
// layout, and the job reads the row after it only once the answer is in: a
// slow controller does not get a row parsed with the old layout.
TEST_F(ConnectionTest, RowAfterAQueryIsParsedWithTheLayoutOfItsAnswer)
{
    // The job starts with db.t as a:3; the answer gives a:8 and b:15.
    jobs->script = {{Req_QueryMsg, "ALTER TABLE db.t MODIFY a BIGINT, ADD b VARCHAR(8)"}, {kParsedRow, "db.t"}};
    Start();
    JobRequest req;
    req.tableColumnInfos = R"([{"table_name":"db.t","mod_type":1,"columns":[{"col_name":"a","col_type":3}]}])";
    ASSERT_EQ(Job(req).code, 0u);
    ExpectMessage(Req_QueryMsg, "ALTER TABLE db.t MODIFY a BIGINT, ADD b VARCHAR(8)");
    ExpectNothingFor(100ms); // the controller takes its time
    ctl->SendQueryAnswer("0",
                         R"([{"table_name":"db.t","mod_type":1,"columns":[)"
                         R"({"col_name":"a","col_type":8},{"col_name":"b","col_type":15}]}])");
    // The row text is built only after the query step returns; "a:8,b:15" rather than "a:3" shows
    // the answer's layouts were applied before that.
    ExpectMessage(Req_RowMsg, "db.t a:8,b:15");
}

TEST_F(ConnectionTest, RequestTypeIsTakenInItsLowEightBits)
{
    Start();
    // 257 is 256 + 1; its low eight bits give the job request type, so it is answered as a job
    // request.
    ctl->SendRequest(257, JobRequest{}.Json());
    auto frame = ctl->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, Rsp_DumpJob);
    // The low eight bits give Rsp_DumpCfg, a type the manager has no handler for; 99 is no known
    // type; neither gets an answer.
    ctl->SendRequest(256 + Rsp_DumpCfg, "{}"); // declared, not handled
    ctl->SendRequest(99, "{}");
    ExpectNothingFor(100ms);
}

TEST_F(ConnectionTest, SecondAddIsRefusedAndLeavesTheJobRunning)
{
    jobs->script = {{Req_RowMsg, "r1"}, {Req_RowMsg, "r2"}};
    Start();
    ASSERT_EQ(Job(JobRequest{}).code, 0u);
    ExpectMessage(Req_RowMsg, "r1");
    JobRequest again;
    // Any job_type that is not a number counts as an add, and an add is refused while a job
    // exists.
    again.jobType = "abc"; // not a number: an add
    auto answer = Job(again);
    EXPECT_EQ(answer.code, 1u);
    EXPECT_EQ(answer.text, "a dump job already exists on this connection");
    // The running job was untouched by the refusal: acknowledging r1 still releases r2.
    ctl->SendAck(Rsp_RowMsg);
    ExpectMessage(Req_RowMsg, "r2");
    std::lock_guard<std::mutex> lock(jobs->log.mu);
    EXPECT_EQ(jobs->log.configs.size(), 1u);
}

TEST_F(ConnectionTest, DeleteStopsTheJobAnswersOkAndCloses)
{
    // Both "1" and "-1" count as a delete.
    for (const char * jobType : {"1", "-1"})
    {
        SCOPED_TRACE(jobType);
        // Each pass needs a fresh log and a new connection; the previous reader was joined at the
        // end of the last pass.
        jobs = std::make_shared<ScriptedJobs>();
        jobs->script = {{Req_RowMsg, "r1"}, {Req_RowMsg, "r2"}, {Req_XidMsg, ""}};
        Start();
        ASSERT_EQ(Job(JobRequest{}).code, 0u);
        ExpectMessage(Req_RowMsg, "r1"); // r2 waits for r1's acknowledgement
        JobRequest del;
        del.jobType = jobType;
        // skipEvents lets the xid the stopping job may still write come before the answer.
        auto answer = Job(del, /*skipEvents=*/true);
        EXPECT_EQ(answer.code, 0u);
        EXPECT_EQ(answer.text, "ok");
        // r1 was written; the waiting r2 is released with failure and skipped,
        // and the commit may still be written before the connection closes but
        // reports that delivery has stopped.
        EXPECT_TRUE(ctl->WaitClosed());
        reader.join();
        std::lock_guard<std::mutex> lock(jobs->log.mu);
        // r1 succeeded; r2 and the xid failed because delivery had stopped.
        EXPECT_EQ(jobs->log.sendResults, (std::vector<bool>{true, false, false}));
        EXPECT_TRUE(jobs->log.stopSeen);
        EXPECT_EQ(jobs->log.runsEnded, 1);
        EXPECT_EQ(jobs->log.closes, 1);
    }
}

TEST_F(ConnectionTest, DeleteWithoutJobIsAnsweredAndCloses)
{
    Start();
    JobRequest del;
    del.jobType = "1";
    EXPECT_EQ(Job(del).code, 0u);
    // A delete closes the connection even when there was no job to stop.
    EXPECT_TRUE(ctl->WaitClosed());
}

TEST_F(ConnectionTest, DeleteStillNeedsDecodableLayouts)
{
    Start();
    JobRequest del;
    del.jobType = "1";
    // With the layouts field missing the delete is refused with code 1, and the connection stays
    // open.
    del.tableColumnInfos.reset();
    EXPECT_EQ(Job(del).code, 1u);
    EXPECT_FALSE(ctl->WaitClosed(100ms));
}

TEST_F(ConnectionTest, QueryAnswerWithoutJobIsHarmless)
{
    Start();
    // With no job, a stray query answer and acknowledgement are ignored and the connection still
    // serves requests.
    ctl->SendQueryAnswer("0", R"([{"table_name":"a.b","mod_type":0}])");
    ctl->SendAck(Rsp_RowMsg);
    ctl->SendRequest(Req_InitCfg, "{}");
    auto frame = ctl->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, Rsp_InitCfg);
}

TEST_F(ConnectionTest, ControllerThatGoesAwayStopsTheJob)
{
    // The first row is written; the second waits for the first's
    // acknowledgement, which never comes.
    jobs->script = {{Req_RowMsg, "r1"}, {Req_RowMsg, "r2"}};
    Start();
    ASSERT_EQ(Job(JobRequest{}).code, 0u);
    ExpectMessage(Req_RowMsg, "r1");
    ctl->Close();
    reader.join();
    std::lock_guard<std::mutex> lock(jobs->log.mu);
    // r2 was waiting for r1's acknowledgement when the controller left, so its send returned
    // false.
    EXPECT_EQ(jobs->log.sendResults, (std::vector<bool>{true, false}));
    EXPECT_TRUE(jobs->log.stopSeen);
    EXPECT_EQ(jobs->log.closes, 1);
}

TEST_F(ConnectionTest, ControllerThatStopsReadingEndsTheConnection)
{
    // An 8 MiB row (8 << 20 bytes), large enough that the write cannot finish once the controller
    // stops reading.
    jobs->script = {{Req_RowMsg, std::string(8 << 20, 'x')}};
    Start();
    ASSERT_EQ(Job(JobRequest{}).code, 0u);
    ::shutdown(ctl->fd(), SHUT_RD); // the big row cannot be written
    // The reader ends without the controller closing its end: the failed write alone ends the
    // connection.
    reader.join();
    std::lock_guard<std::mutex> lock(jobs->log.mu);
    EXPECT_EQ(jobs->log.sendResults, (std::vector<bool>{false}));
    EXPECT_EQ(jobs->log.closes, 1);
}

TEST_F(ConnectionTest, StateReportsCarryTheJobStateAndStopAfterDelete)
{
    // A 50 ms report interval, so several reports arrive within the test.
    Start(50ms);
    // Reports are only sent while a job exists.
    ExpectNothingFor(200ms); // no job, no reports
    jobs->script = {{Req_RowMsg, "r1"}};
    ASSERT_EQ(Job(JobRequest{}).code, 0u);
    ExpectMessage(Req_RowMsg, "r1");
    // Reports go on while the row waits for its acknowledgement.
    for (int i = 0; i < 2; ++i)
    {
        std::optional<OutFrame> f = ctl->Read();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->type, Rsp_StateMsg);
        // Reports from a running job carry this payload; a failed job's reports carry a different
        // one.
        EXPECT_EQ(f->payload, std::string(4, '\0'));
    }
    JobRequest del;
    del.jobType = "1";
    ctl->SendRequest(Req_DumpJob, del.Json());
    // After the delete, the connection closes and no further reports arrive.
    EXPECT_TRUE(ctl->WaitClosed());
}

TEST_F(ConnectionTest, StateReportShowsAFailedJob)
{
    // The job's Run fails right after its (empty) script, so the job is reported as failed.
    jobs->failAfterScript = true;
    Start(50ms);
    ASSERT_EQ(Job(JobRequest{}).code, 0u);
    std::optional<OutFrame> frame;
    // Reports sent before the failure was noticed still show the earlier state, so up to 100
    // reports (about five seconds at 50 ms) are read until the failed one arrives.
    for (int i = 0; i < 100; ++i)
    {
        frame = ctl->Read();
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->type, Rsp_StateMsg);
        if (frame->payload == std::string("\x01\0\0\0", 4))
            break;
    }
    EXPECT_EQ(frame->payload, std::string("\x01\0\0\0", 4));
}

TEST_F(ConnectionTest, BadFramesDoNotEndTheConnection)
{
    Start();
    // Frames that are not JSON, are empty, are not an object or are nested 100000 levels deep are
    // each dropped; the request sent byte by byte afterwards is still put together and answered.
    ctl->SendFrame("{not json");
    ctl->SendFrame("");
    ctl->SendFrame("[1,2]");
    ctl->SendFrame(std::string(100000, '['));
    ctl->SendRequest(Req_InitCfg, "{}", /*oneByteAtATime=*/true);
    auto frame = ctl->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, Rsp_InitCfg);
}

TEST_F(ConnectionTest, HugeLengthEndsTheConnection)
{
    Start();
    // A length word far beyond any frame the manager accepts: the manager closes the connection
    // instead of waiting for the rest.
    ctl->SendRaw(std::string("\xff\xff\xff\x7f", 4));
    EXPECT_TRUE(ctl->WaitClosed());
    reader.join();
}

TEST_F(ConnectionTest, LogsRequestsAndFailuresWithTheirFixedTexts)
{
    jobs->script = {{Req_RowMsg, "r1"}};
    jobs->failAfterScript = true;
    Start();
    ctl->SendFrame("{x");
    ctl->SendRequest(Req_InitCfg, R"({"local_ip":1})");
    // Both passwords here must appear only masked; the key is matched in any case, as DUMP_PWD and
    // Dump_Pwd show.
    ctl->SendRequest(Req_DumpJob, R"({"dump_pwd":"secret","job_type":7})");
    ctl->SendRequest(Req_DumpJob, R"({"job_type":"0","DUMP_PWD":"secret","table_column_infos":"{"})");
    // A query answer whose msg_deal is a number: logged as a decoding error and not answered.
    ctl->SendRequest(Rsp_QueryMsg, R"({"msg_deal":0})");
    // Type 257 runs as a job request; its layouts "null" are accepted, so this add is answered ok
    // and starts the job.
    ctl->SendRequest(257, R"({"job_type":"0","Dump_Pwd":"se\"cret","table_column_infos":"null"})");
    // The first two job requests are refused: one for its numeric job_type, one for layouts that
    // do not decode.
    for (int refusal = 0; refusal < 2; ++refusal)
    {
        auto refused = ctl->ReadMessage();
        ASSERT_TRUE(refused && DecodeJobAnswer(*refused));
        EXPECT_EQ(DecodeJobAnswer(*refused)->code, 1u);
    }
    auto answer = ctl->ReadMessage();
    ASSERT_TRUE(answer && DecodeJobAnswer(*answer));
    EXPECT_EQ(DecodeJobAnswer(*answer)->text, "ok");
    ExpectMessage(Req_RowMsg, "r1");
    // A row acknowledgement with code 2 is logged as a failure and does not release the row; the
    // plain one after it does.
    ctl->SendAck(Rsp_RowMsg, 2);
    ctl->SendAck(Rsp_RowMsg);
    // A frame whose length word asks for more bytes than follow before the close; the last
    // expected log line reports that shortfall.
    ctl->SendRaw(std::string("\x0a\0\0\0abc", 7));

    std::vector<std::string> lines = LogAfterClose();
    using ::testing::Contains;
    EXPECT_THAT(lines,
                Contains("ERRO deserial cdc msg failed invalid JSON at offset 1: Missing a name for object member."));
    // Requests are logged with their type and raw data before they are decoded.
    EXPECT_THAT(lines, Contains("INFO recv msg type: 0, data: {\"local_ip\":1}"));
    EXPECT_THAT(lines,
                Contains(R"(INFO deserial dump cfg msg failed json: cannot decode number into "local_ip" (a string))"));
    EXPECT_THAT(lines, Contains(R"(INFO recv msg type: 1, data: {"dump_pwd":"******","job_type":7})"));
    EXPECT_THAT(
        lines,
        Contains(R"(ERRO deserialize dump job msg failed json: cannot decode number into "job_type" (a string))"));
    EXPECT_THAT(
        lines,
        Contains(
            "ERRO deserialize table column info failed invalid JSON at offset 1: Missing a name for object member."));
    EXPECT_THAT(
        lines, Contains(R"(ERRO deserial rsp query msg failed json: cannot decode number into "msg_deal" (a string))"));
    EXPECT_THAT(
        lines,
        Contains(R"(INFO recv msg type: 257, data: {"job_type":"0","Dump_Pwd":"******","table_column_infos":"null"})"));
    EXPECT_THAT(lines, Contains("ERRO row msg response failed, so wait"));
    EXPECT_THAT(lines, Contains("ERRO maria binlog dump failed: stream lost"));
    EXPECT_THAT(lines, Contains("ERRO read msg len 3 isn't equal to 10"));
    // No line may contain any part of the password, including the one with an escaped quote inside
    // its value.
    for (const std::string & line : lines)
        EXPECT_EQ(line.find("cret"), std::string::npos) << line;
}

// Offer succeeds only while a wait of the same kind is pending; Over turns true once that wait is
// released or the rendezvous is closed; Finish tells a release (true) from a close (false).
TEST(AckRendezvous, ReleasesByKindOneAtATimeUntilClosed)
{
    AckRendezvous ch;
    EXPECT_FALSE(ch.Offer(AckKind::Binary)); // nothing waits: dropped
    ch.BeginWait(AckKind::Binary);
    EXPECT_FALSE(ch.Offer(AckKind::QueryAnswer));
    EXPECT_FALSE(ch.Over());
    EXPECT_TRUE(ch.Offer(AckKind::Binary));
    EXPECT_FALSE(ch.Offer(AckKind::Binary)); // one at a time
    // Over turns true once the pending wait has been released.
    EXPECT_TRUE(ch.Over());
    EXPECT_TRUE(ch.Finish());
    EXPECT_FALSE(ch.Offer(AckKind::Binary)); // released: nothing waits
    ch.BeginWait(AckKind::QueryAnswer);
    // Closing ends the pending query wait without a release, so Finish returns false.
    ch.Close();
    EXPECT_TRUE(ch.Over());
    EXPECT_FALSE(ch.Finish());
    ch.BeginWait(AckKind::Binary);
    EXPECT_FALSE(ch.Offer(AckKind::Binary));
    EXPECT_FALSE(ch.Finish()); // later waits end at once
}

// Each of 1000 draws avoids 0 and the one id in use.
TEST(ServerId, NeverZeroNorInUse)
{
    std::vector<uint32_t> inUse = {1};
    for (int i = 0; i < 1000; ++i)
    {
        uint32_t id = genServerId(inUse);
        EXPECT_NE(id, 0u);
        EXPECT_NE(id, 1u);
    }
    // A differently worded server_uuid/server_id message is also treated as a conflict, while an
    // unrelated source error is not.
    EXPECT_TRUE(IsServerIdConflict(
        Status::Error("A slave with the same server_uuid/server_id is already connected; the first event ...")));
    EXPECT_FALSE(IsServerIdConflict(Status::Error("Could not find GTID state")));
}

} // namespace
} // namespace dump
