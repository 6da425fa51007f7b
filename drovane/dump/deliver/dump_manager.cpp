#include "dump/deliver/dump_manager.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mysql.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <random>
#include <system_error>

#include "dump/dump_log.h"
#include "dump/stream/mysql_client.h"

namespace dump
{

// ---- acknowledgement hand-over --------------------------------------------

void AckRendezvous::BeginWait(AckKind kind)
{
    waiting_ = true;
    kind_ = kind;
    handed_ = false;
}

bool AckRendezvous::Offer(AckKind kind)
{
    if (!waiting_ || kind_ != kind || handed_ || closed_)
        return false;
    handed_ = true;
    return true;
}

bool AckRendezvous::Finish()
{
    const bool released = handed_;
    waiting_ = false;
    handed_ = false;
    return released;
}

void AckRendezvous::AbandonWait()
{
    waiting_ = false;
    handed_ = false;
}

// ---- server ids -------------------------------------------------------------

uint32_t genServerId(const std::vector<uint32_t> & inUse)
{
    std::random_device random;
    for (;;)
    {
        uint32_t id = random();
        if (id != 0 && std::find(inUse.begin(), inUse.end(), id) == inUse.end())
            return id;
    }
}

bool IsServerIdConflict(const Status & status)
{
    // The server's text when a replica with the same id connects (ER_SLAVE_SAME_ID)
    // and its variant in the binlog reading error.
    return !status.ok() && status.message().find("same server_uuid/server_id") != std::string::npos;
}

// ---- connection -------------------------------------------------------------

namespace
{
// A request body buffer larger than this is released after use.
constexpr size_t kKeptBodyCapacity = 1 << 20;
} // namespace

DumpManager::DumpManager(UniqueFd conn, std::shared_ptr<DumpJobFactory> jobs, Options options)
    : jobs_(std::move(jobs))
    , options_(options)
    , conn_(std::move(conn))
    , frames_(conn_.get())
    , stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // Without the stop event a stop is still seen through the connection,
    // which Shutdown and every stop of the connection's own shut down.
    if (!stopFd_.valid())
        DLOG_ERROR("cannot create the stop event: {}", ErrnoText(errno));
    stopSignal_.emplace(jobStop_.get_token(), [fd = stopFd_.get()] {
        uint64_t one = 1;
        if (fd >= 0) [[maybe_unused]]
            ssize_t n = ::write(fd, &one, sizeof one);
    });
}

DumpManager::~DumpManager()
{
    // Run normally has done this; a manager that never ran still must not
    // leave threads behind.
    endConnection();
}

void DumpManager::Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(connMu_);
        if (conn_.valid())
            ::shutdown(conn_.get(), SHUT_RDWR);
    }
    // A job blocked in its stream or in a catalogue query returns at once.
    jobStop_.request_stop();
}

void DumpManager::Run()
{
    std::string body;
    while (!stop_)
    {
        Status read = frames_.Next(body);
        if (!read.ok())
        {
            connectionLost(read);
            break;
        }
        dealCdcMsg(body);
        if (body.capacity() > kKeptBodyCapacity)
            std::string().swap(body);
    }
    endConnection();
}

void DumpManager::connectionLost(const Status & why)
{
    DLOG_ERROR("{}", why.message());
    killDumpConn();
}

// Stops the job and every thread of the connection, releases the job, then
// closes the socket. Idempotent.
void DumpManager::endConnection()
{
    if (ended_)
        return;
    ended_ = true;
    killDumpConn();
    // Unblocks a report task stuck writing to a controller that does not
    // read; the answer to a delete request has been written already.
    Shutdown();
    if (reportTask_.joinable())
        reportTask_.join();
    if (dumpJob_)
    {
        dumpJob_->Bp->Close();
        // The job's catalogue connection and row workers go with it.
        dumpJob_.reset();
    }
    std::lock_guard<std::mutex> lock(connMu_);
    conn_.reset();
}

void DumpManager::dealCdcMsg(std::string_view body)
{
    if (body.size() == kAckFrameLen)
    {
        dealRspRowMsg(body);
        return;
    }
    UnixCommMsg msg;
    Status decoded = DecodeUnixCommMsg(body, msg);
    if (!decoded.ok())
    {
        DLOG_ERROR("deserial cdc msg failed {}", decoded.message());
        return;
    }
    DLOG_INFO("recv msg type: {}, data: {}", msg.MsgType, MaskedForLog(msg.MsgData));
    switch (msg.Type())
    {
        case Req_InitCfg:
            dealDumpCfg(msg.MsgData);
            break;
        case Req_DumpJob:
            dealDumpJob(msg.MsgData);
            break;
        case Rsp_QueryMsg:
            dealRspQueryMsg(msg.MsgData);
            break;
        default:
            break;
    }
}

void DumpManager::dealRspRowMsg(std::string_view body)
{
    AckMsg ack = DecodeAck(body);
    if (ack.Typ != Rsp_RowMsg && ack.Typ != Rsp_XidMsg && ack.Typ != Rsp_GtidMsg)
        return;
    if (ack.Res != 0)
    {
        DLOG_ERROR("row msg response failed, so wait");
        return;
    }
    rspCh_.Offer(AckKind::Binary);
}

void DumpManager::dealDumpCfg(const std::string & data)
{
    DumpConfig cfg;
    Status decoded = DecodeDumpConfig(data, cfg);
    if (!decoded.ok())
    {
        DLOG_INFO("deserial dump cfg msg failed {}", decoded.message());
        return;
    }
    localIp_ = std::move(cfg.LocalIp);
    hostName_ = std::move(cfg.HostName);
    sendRspInitCfg();
}

void DumpManager::dealDumpJob(const std::string & data)
{
    DumpJobMsg msg;
    Status decoded = DecodeDumpJobMsg(data, msg);
    if (!decoded.ok())
    {
        DLOG_ERROR("deserialize dump job msg failed {}", decoded.message());
        SendRspDumpJobMsg(decoded);
        return;
    }
    std::vector<ColumnStatMsg> layouts;
    decoded = DecodeColumnStatMsgs(msg.TableColumnInfos, layouts);
    if (!decoded.ok())
    {
        DLOG_ERROR("deserialize table column info failed {}", decoded.message());
        SendRspDumpJobMsg(decoded);
        return;
    }
    if (ParseDecimal(msg.JobType) != 0)
    {
        SendRspDumpJobMsg(delDumpJob());
        return;
    }
    Status added = addDumpJob(msg, layouts);
    if (!added.ok())
        DLOG_ERROR("start maria binlog dump failed: {}", added.message());
    SendRspDumpJobMsg(added);
    // The job's messages follow its answer.
    if (added.ok())
        runDumpJob();
}

void DumpManager::dealRspQueryMsg(const std::string & data)
{
    RspQueryMsg msg;
    Status decoded = DecodeRspQueryMsg(data, msg);
    if (!decoded.ok())
    {
        DLOG_ERROR("deserial rsp query msg failed {}", decoded.message());
        return;
    }
    if (!msg.TableColumnInfos.empty())
    {
        std::vector<ColumnStatMsg> changes;
        decoded = DecodeColumnStatMsgs(msg.TableColumnInfos, changes);
        if (!decoded.ok())
        {
            DLOG_ERROR("deserialize table column info failed {}", decoded.message());
            return;
        }
        if (dumpJob_)
            dumpJob_->Bp->ApplyLayoutChanges(changes);
    }
    if (msg.MsgDeal == "0")
        rspCh_.Offer(AckKind::QueryAnswer);
}

// ---- jobs -------------------------------------------------------------------

Status DumpManager::addDumpJob(const DumpJobMsg & msg, const std::vector<ColumnStatMsg> & layouts)
{
    if (dumpJob_)
        return Status::Error("a dump job already exists on this connection");

    BinlogParserConfig cfg;
    cfg.Host = msg.DumpHost;
    cfg.Port = static_cast<uint16_t>(ParseDecimal(msg.DumpPort));
    cfg.User = msg.DumpUser;
    cfg.Password = msg.DumpPwd;
    cfg.Binlogfile = msg.DumpBinlogFile;
    cfg.BinlogPos = ParseDecimal(msg.DumpBinlogPos);
    cfg.BinlogGtid = msg.ExcludeGtids;
    cfg.DumpStdout = false;
    cfg.HexBlob = ParseDecimal(msg.HexBlob) > 0;
    cfg.DumpTables = msg.DumpTables;

    std::unique_ptr<DumpJob> job;
    Status started = startDumpJob(std::move(cfg), layouts, job);
    if (!started.ok())
        return started;

    dumpJob_ = std::make_unique<CtxBinlogParser>();
    dumpJob_->Bp = std::move(job);
    dumpJob_->Bc = jobStop_;
    return Status::Ok();
}

// Runs the job just added on this thread, with its state reports, until
// it ends; the connection reads the controller's frames inside the job's
// waits meanwhile.
void DumpManager::runDumpJob()
{
    CtxBinlogParser * handle = dumpJob_.get();
    startReportJob();
    Status ended = handle->Bp->Run(handle->Bc.get_token(), this);
    if (!ended.ok())
    {
        DLOG_ERROR("maria binlog dump failed: {}", ended.message());
        handle->Bs = 1;
    }
    handle->Br = 1;
}

// Picks a server id and starts the job; when the server refuses the id
// because another replica uses it, tries once more with a new one.
Status DumpManager::startDumpJob(BinlogParserConfig cfg, const std::vector<ColumnStatMsg> & layouts,
                                 std::unique_ptr<DumpJob> & job)
{
    std::vector<uint32_t> inUse;
    Status known = jobs_->ServerIdsInUse(cfg, inUse);
    if (!known.ok())
        return known;
    for (int attempt = 0;; ++attempt)
    {
        cfg.Serverid = genServerId(inUse);
        job = jobs_->Create(cfg);
        Status started = job->Init(layouts);
        if (started.ok())
            return started;
        job->Close();
        job.reset();
        if (attempt > 0 || !IsServerIdConflict(started))
            return started;
        DLOG_ERROR("server id {} is in use by another replica, retrying with a new one", cfg.Serverid);
        inUse.push_back(cfg.Serverid);
    }
}

Status DumpManager::delDumpJob()
{
    killDumpConn();
    return Status::Ok();
}

// Stops the job and its reports and releases a waiting send; the reader
// loop ends after the current request.
void DumpManager::killDumpConn()
{
    stop_ = true;
    if (killed_)
        return;
    killed_ = true;
    jobStop_.request_stop();
    stopReportJob();
    rspCh_.Close();
}

void DumpManager::startReportJob()
{
    try
    {
        reportTask_ = std::thread([this] { reportLoop(); });
    }
    catch (const std::system_error & e)
    {
        DLOG_ERROR("cannot start the state report task: {}", e.what());
    }
}

void DumpManager::stopReportJob()
{
    std::lock_guard<std::mutex> lock(tickMu_);
    tickStop_ = true;
    tickCv_.notify_all();
}

void DumpManager::reportLoop()
{
    auto next = std::chrono::steady_clock::now() + options_.reportInterval;
    std::unique_lock<std::mutex> lock(tickMu_);
    while (!tickCv_.wait_until(lock, next, [&] { return tickStop_; }))
    {
        lock.unlock();
        sendStateMsg();
        lock.lock();
        next += options_.reportInterval;
    }
}

// ---- sends ------------------------------------------------------------------

bool DumpManager::SendQueryMsg(std::string_view payload)
{
    if (!awaitOutstanding() || dumpState_ == 1)
        return false;
    return deliver(Req_QueryMsg, AckKind::QueryAnswer, payload) && awaitOutstanding();
}

bool DumpManager::SendRowMsg(std::string_view head, std::string_view values)
{
    if (!awaitOutstanding() || dumpState_ == 1)
        return false;
    return deliver(Req_RowMsg, AckKind::Binary, head, values);
}

// Commit and GTID messages are written even once delivery has stopped.
bool DumpManager::SendXidMsg(std::string_view payload)
{
    awaitOutstanding();
    return deliver(Req_XidMsg, AckKind::Binary, payload) && dumpState_ == 0;
}

bool DumpManager::SendGtidMsg(std::string_view payload)
{
    awaitOutstanding();
    return deliver(Req_GtidMsg, AckKind::Binary, payload) && dumpState_ == 0;
}

// The message before has been released (or delivery has stopped): writes
// this one. Its acknowledgement is awaited by the next send, so the job
// reads and encodes the next event while the controller answers.
bool DumpManager::deliver(MessageType type, AckKind kind, std::string_view head, std::string_view tail)
{
    rspCh_.BeginWait(kind);
    if (!sendWrapMsg(type, head, tail))
    {
        rspCh_.AbandonWait();
        dumpState_ = 1;
        return false;
    }
    outstanding_ = true;
    return true;
}

bool DumpManager::awaitOutstanding()
{
    if (!outstanding_)
        return true;
    outstanding_ = false;
    if (!rspCh_.Over())
        waitForAnswer();
    if (rspCh_.Finish())
        return true;
    dumpState_ = 1;
    return false;
}

void DumpManager::waitForAnswer()
{
    const std::chrono::nanoseconds spin = spin_.Next();
    bool open = true;
    bool answeredInSpin = false;
    if (spin.count() > 0)
    {
        answeredInSpin = SpinFor(spin, [&] { return !(open = serveArrived(true)) || rspCh_.Over(); }) && open;
    }
    if (open && !rspCh_.Over())
        serveUntil(-1, std::chrono::steady_clock::time_point::max(), /*untilReleased=*/true);
    // The connection ended while waiting: nothing will release the message.
    if (!rspCh_.Over())
        killDumpConn();
    spin_.Record(answeredInSpin);
}

bool DumpManager::AwaitReadable(int fd, std::chrono::milliseconds limit)
{
    return serveUntil(fd, std::chrono::steady_clock::now() + limit, /*untilReleased=*/false);
}

bool DumpManager::serveArrived(bool untilReleased)
{
    for (;;)
    {
        if (stop_)
            return false;
        if (untilReleased && rspCh_.Over())
            return true;
        Status failure;
        switch (frames_.TryNext(jobBody_, failure))
        {
            case InFrameReader::Outcome::Frame:
                dealCdcMsg(jobBody_);
                break;
            case InFrameReader::Outcome::Pending:
                return !stop_;
            case InFrameReader::Outcome::Failed:
                connectionLost(failure);
                return false;
        }
    }
}

bool DumpManager::serveUntil(int fd, std::chrono::steady_clock::time_point deadline, bool untilReleased)
{
    using Clock = std::chrono::steady_clock;
    for (;;)
    {
        if (!serveArrived(untilReleased))
            return false;
        if (untilReleased && rspCh_.Over())
            return true;
        pollfd fds[3] = {{conn_.get(), POLLIN, 0}, {stopFd_.get(), POLLIN, 0}, {fd, POLLIN, 0}};
        int timeout = -1;
        if (deadline != Clock::time_point::max())
        {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            timeout = static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT32_MAX));
        }
        int ready = ::poll(fds, fd >= 0 ? 3 : 2, timeout);
        if (ready < 0 && errno != EINTR)
        {
            connectionLost(Status::Errno("poll", errno));
            return false;
        }
        if (fds[1].revents != 0)
        {
            killDumpConn();
            return false;
        }
        if (fds[0].revents != 0)
            continue; // served at the top
        if (ready == 0 || (fd >= 0 && fds[2].revents != 0))
            return true;
    }
}

void DumpManager::sendRspInitCfg()
{
    sendWrapMsg(Rsp_InitCfg, RspInitCfgPayload());
}

void DumpManager::SendRspDumpJobMsg(const Status & result)
{
    sendWrapMsg(Rsp_DumpJob, result.ok() ? RspDumpJobPayload(0, "ok") : RspDumpJobPayload(1, result.message()));
}

void DumpManager::sendStateMsg()
{
    sendWrapMsg(Rsp_StateMsg, RspStateMsgPayload(dumpJob_ ? dumpJob_->Br.load() : 0));
}

bool DumpManager::sendWrapMsg(MessageType type, std::string_view head, std::string_view tail)
{
    std::lock_guard<std::mutex> lock(writeMu_);
    if (broken_)
        return false;
    if (!BuildOutFrame(dataBuf_, type, head, tail.size()))
    {
        DLOG_ERROR("send msg failed payload of {} bytes is too long for a frame", head.size() + tail.size());
        return false;
    }
    IoResult written = WriteFull2(conn_.get(), dataBuf_, tail);
    if (written.err != 0)
    {
        DLOG_ERROR("send msg failed {}", ErrnoText(written.err));
        failConnection();
        return false;
    }
    if (written.done != dataBuf_.size() + tail.size())
    {
        DLOG_ERROR("send msg len: {} is not equal to {}", written.done, dataBuf_.size() + tail.size());
        failConnection();
        return false;
    }
    return true;
}

// A write failed: the connection cannot carry frames any more. Shutting the
// socket down ends the reader, which stops the job. Called under writeMu_.
void DumpManager::failConnection()
{
    broken_ = true;
    Shutdown();
}

// ---- the agent's jobs -------------------------------------------------------

namespace
{

// Appends the numbers in column `col` of the statement's rows; errors are
// ignored (the statement may need privileges the user lacks).
void readServerIds(MYSQL * mysql, const char * sql, std::vector<uint32_t> & ids)
{
    if (mysql_query(mysql, sql) != 0)
        return;
    MYSQL_RES * result = mysql_store_result(mysql);
    if (result == nullptr)
        return;
    while (MYSQL_ROW row = mysql_fetch_row(result))
    {
        unsigned long * lengths = mysql_fetch_lengths(result);
        uint32_t id = 0;
        if (row[0] != nullptr && std::from_chars(row[0], row[0] + lengths[0], id).ec == std::errc())
        {
            ids.push_back(id);
        }
    }
    mysql_free_result(result);
}

class BinlogParserJob : public DumpJob
{
public:
    explicit BinlogParserJob(const BinlogParserConfig & cfg) : parser_(NewBinlogParser(cfg)) { }
    Status Init(const std::vector<ColumnStatMsg> & layouts) override { return parser_->Init(layouts); }
    Status Run(std::stop_token stop, MessageSink * sink) override { return parser_->Run(stop, sink); }
    void ApplyLayoutChanges(const std::vector<ColumnStatMsg> & changes) override
    {
        parser_->ApplyLayoutChanges(changes);
    }
    void Close() override { parser_->Close(); }

private:
    std::unique_ptr<BinlogParser> parser_;
};

class BinlogParserJobFactory : public DumpJobFactory
{
public:
    Status ServerIdsInUse(const BinlogParserConfig & cfg, std::vector<uint32_t> & ids) override
    {
        MysqlConnection conn;
        Status opened = conn.Open(ServerAddress{cfg.Host, cfg.Port, cfg.User, cfg.Password}, "");
        if (!opened.ok())
            return opened;
        readServerIds(conn.handle(), "SELECT @@server_id", ids);
        readServerIds(conn.handle(), "SHOW SLAVE HOSTS", ids);
        return Status::Ok();
    }

    std::unique_ptr<DumpJob> Create(const BinlogParserConfig & cfg) override
    {
        return std::make_unique<BinlogParserJob>(cfg);
    }
};

} // namespace

std::shared_ptr<DumpJobFactory> BinlogParserJobs()
{
    return std::make_shared<BinlogParserJobFactory>();
}

} // namespace dump
