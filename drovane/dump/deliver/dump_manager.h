#pragma once
// One controller connection (`DumpManager`).
//
// Tasks of a connection, each a thread:
// - the connection's own thread (Run): reads frames and answers
//   configuration and job requests; once a job is added it runs the job's
//   event loop itself, and while the job streams it reads the controller's
//   frames inline: while it waits for an acknowledgement, and while it waits
//   for the next binlog event (on the binlog socket, the controller socket and
//   a stop event together), so that every answer, acknowledgement and delete
//   request is taken without a hand-over between threads;
// - the report task: a state report every 5 seconds while a job exists.
// Out-frames are written under one lock, so frames never interleave. One
// message is outstanding at a time: a message is written once the one before
// it is acknowledged, and an acknowledgement that arrives while nothing waits
// is dropped. The job reads and encodes the events after a message while its
// acknowledgement travels, so the next frame goes out as soon as the
// acknowledgement is in.
//
// The connection ends after a delete request (answered first) or when the
// controller goes away; either way the job is stopped and released, and every
// thread of the connection is joined before its socket is closed.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dump/decode/column_layout.h"
#include "dump/decode/request_json.h"
#include "dump/deliver/adaptive_spin.h"
#include "dump/encode/frame.h"
#include "dump/encode/message_sink.h"
#include "dump/job/binlog_parser.h"
#include "dump/status.h"

namespace dump
{

// A dump job as the connection drives it. The agent's jobs are binlog
// parsers (BinlogParserJobs); tests substitute their own.
class DumpJob
{
public:
    virtual ~DumpJob() = default;
    // Applies the job's layouts and starts the stream. Fails when the stream
    // cannot start, including a refusal the server gives on its first answer.
    virtual Status Init(const std::vector<ColumnStatMsg> & layouts) = 0;
    // The event loop, on the connection's thread; returns when the stream
    // fails or stop is requested. Whenever it would block for long it waits
    // through the sink's AwaitReadable, which serves the controller meanwhile.
    virtual Status Run(std::stop_token stop, MessageSink * sink) = 0;
    // Applies layout changes from an answer to a query message.
    virtual void ApplyLayoutChanges(const std::vector<ColumnStatMsg> & changes) = 0;
    // Releases the replication client once Run has returned or never ran.
    virtual void Close() = 0;
};

class DumpJobFactory
{
public:
    virtual ~DumpJobFactory() = default;
    // Server ids the source uses: its own and those of its registered
    // replicas, as far as it tells. Fails only when the source cannot be
    // reached at all.
    virtual Status ServerIdsInUse(const BinlogParserConfig & cfg, std::vector<uint32_t> & ids) = 0;
    virtual std::unique_ptr<DumpJob> Create(const BinlogParserConfig & cfg) = 0;
};

// Jobs that are binlog parsers against the job's MariaDB server.
std::shared_ptr<DumpJobFactory> BinlogParserJobs();

// A random replica server id from std::random_device: never 0 and never one
// of `inUse`.
uint32_t genServerId(const std::vector<uint32_t> & inUse);

// Whether a start failure means that another replica took the server id.
bool IsServerIdConflict(const Status & status);

// The acknowledgement hand-over (`rspCh`) between the frames the connection
// reads and the message that waits, all on the connection's thread. A query
// message is released only by a query answer (which may carry layout changes
// the following rows need), the other messages only by a binary
// acknowledgement.
enum class AckKind
{
    Binary,
    QueryAnswer
};

class AckRendezvous
{
public:
    // A message that wants `kind` is about to be written; from now on it
    // waits.
    void BeginWait(AckKind kind);
    // Hands a success of `kind` to the waiting message; false when nothing
    // waits for that kind (the acknowledgement is dropped).
    bool Offer(AckKind kind);
    // Whether the wait is over: released, or the hand-over closed.
    bool Over() const { return handed_ || closed_; }
    // Ends the wait: true when it was released, false when the hand-over was
    // closed (later waits end at once).
    bool Finish();
    // The message could not be written: nothing waits.
    void AbandonWait();
    void Close() { closed_ = true; }

private:
    bool waiting_ = false;
    bool handed_ = false;
    bool closed_ = false;
    AckKind kind_ = AckKind::Binary;
};

// The job handle of a connection.
struct CtxBinlogParser
{
    std::unique_ptr<DumpJob> Bp;
    std::stop_source Bc;         // cancelling it (Bf) stops the job
    std::atomic<uint32_t> Bs{0}; // 1 once the event loop ended with an error
    std::atomic<uint32_t> Br{0}; // state word of the reports: 0 running, 1 ended
};

class DumpManager : public MessageSink
{
public:
    struct Options
    {
        std::chrono::milliseconds reportInterval{5000};
    };

    DumpManager(UniqueFd conn, std::shared_ptr<DumpJobFactory> jobs, Options options);
    DumpManager(UniqueFd conn, std::shared_ptr<DumpJobFactory> jobs)
        : DumpManager(std::move(conn), std::move(jobs), Options{})
    { }
    ~DumpManager() override;
    DumpManager(const DumpManager &) = delete;
    DumpManager & operator=(const DumpManager &) = delete;

    // The reader loop; returns once the connection has ended, its job is
    // stopped and released, its threads are joined and its socket is closed.
    void Run();
    // Any thread: ends the connection as if the controller had gone away.
    void Shutdown();

    // How long a wait for an acknowledgement looks for it before it sleeps,
    // while answers come that fast (AdaptiveSpin). An instant controller
    // answers well within it, and a wake-up through the scheduler costs more
    // than the whole round trip.
    static constexpr std::chrono::microseconds kSpin{50};

    // MessageSink, used by the job on the connection's thread. Row and query
    // messages are skipped once delivery has stopped; commit and GTID
    // messages are always written.
    bool SendQueryMsg(std::string_view payload) override;
    bool SendRowMsg(std::string_view head, std::string_view values) override;
    bool SendXidMsg(std::string_view payload) override;
    bool SendGtidMsg(std::string_view payload) override;
    bool AwaitReadable(int fd, std::chrono::milliseconds limit) override;

private:
    void dealCdcMsg(std::string_view body);
    void dealRspRowMsg(std::string_view body);
    void dealDumpCfg(const std::string & data);
    void dealDumpJob(const std::string & data);
    void dealRspQueryMsg(const std::string & data);
    Status addDumpJob(const DumpJobMsg & msg, const std::vector<ColumnStatMsg> & layouts);
    Status startDumpJob(BinlogParserConfig cfg, const std::vector<ColumnStatMsg> & layouts,
                        std::unique_ptr<DumpJob> & job);
    void runDumpJob();
    Status delDumpJob();
    void killDumpConn();
    void endConnection();

    void startReportJob();
    void stopReportJob();
    void reportLoop();

    // Handles the frames the controller has sent so far, without waiting
    // (with `untilReleased` only until the waiting message is released).
    // False once the connection has ended.
    bool serveArrived(bool untilReleased = false);
    // Serves the controller until `fd` (if not negative) is readable, until
    // `deadline`, or with `untilReleased` until the waiting message's wait is
    // over (true); false when the connection or the job is to end.
    bool serveUntil(int fd, std::chrono::steady_clock::time_point deadline, bool untilReleased);
    // The controller's connection failed or ended: logs why and stops.
    void connectionLost(const Status & why);

    // Writes a message once the one before it is acknowledged; a query
    // message also waits for its own answer.
    bool deliver(MessageType type, AckKind kind, std::string_view head, std::string_view tail = {});
    // Waits for the acknowledgement of the message written last, if any.
    bool awaitOutstanding();
    // Serves the controller until the waiting message's wait is over:
    // spinning first while answers come quickly, then sleeping.
    void waitForAnswer();
    void sendRspInitCfg();
    void SendRspDumpJobMsg(const Status & result);
    void sendStateMsg();
    bool sendWrapMsg(MessageType type, std::string_view head, std::string_view tail = {});
    void failConnection();

    std::shared_ptr<DumpJobFactory> jobs_;
    Options options_;

    std::mutex connMu_; // guards closing conn_ against Shutdown
    UniqueFd conn_;
    InFrameReader frames_; // read on the connection's thread only
    std::string jobBody_;  // a frame read while the job runs
    // Signalled when the job is to stop, from any thread (the stop event).
    UniqueFd stopFd_;
    std::stop_source jobStop_;
    std::optional<std::stop_callback<std::function<void()>>> stopSignal_;
    std::unique_ptr<CtxBinlogParser> dumpJob_;
    std::string localIp_, hostName_;
    bool stop_ = false;
    bool killed_ = false;
    bool ended_ = false;

    // The report task and its stop signal (`tickCh`).
    std::thread reportTask_;
    std::mutex tickMu_;
    std::condition_variable tickCv_;
    bool tickStop_ = false;

    AckRendezvous rspCh_;
    AdaptiveSpin spin_{kSpin};
    bool outstanding_ = false; // a written message awaits its acknowledgement
    uint32_t dumpState_ = 0;   // 0 delivering, 1 stopped

    std::mutex writeMu_; // serialises building and writing out-frames
    std::string dataBuf_;
    bool broken_ = false; // a write failed; nothing more is written
};

} // namespace dump
