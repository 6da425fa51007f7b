#include "dump/job/binlog_parser.h"

#include <cstdio>

#include <mysql.h>
#include <mariadb_rpl.h>

namespace dump
{
namespace
{

// Failure lines go to standard output, whole and at once.
void printLine(const std::string & line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

} // namespace

std::unique_ptr<BinlogParser> NewBinlogParser(const BinlogParserConfig & cfg)
{
    return std::make_unique<BinlogParser>(cfg);
}

namespace
{

MessageSettings messageSettings(const BinlogParserConfig & cfg)
{
    MessageSettings settings;
    settings.server = ServerAddress{cfg.Host, cfg.Port, cfg.User, cfg.Password};
    settings.hexBlob = cfg.HexBlob;
    settings.dumpTables = cfg.DumpTables;
    return settings;
}

} // namespace

BinlogParser::BinlogParser(BinlogParserConfig cfg)
    : cfg_(std::move(cfg))
    , messages_(messageSettings(cfg_), tbColumnParamMap_)
    , printer_(ServerAddress{cfg_.Host, cfg_.Port, cfg_.User, cfg_.Password})
{ }

BinlogParser::~BinlogParser()
{
    stream_.Close();
}

Status BinlogParser::Init(const std::vector<ColumnStatMsg> & layouts)
{
    tbColumnParamMap_.dealRspQuery(layouts);
    curBinlogFile_ = cfg_.Binlogfile;

    GtidSet gtids;
    Status parsed = GtidSet::Parse(cfg_.BinlogGtid, gtids);
    if (!parsed.ok())
    {
        printLine("Failed to parse gtid " + cfg_.BinlogGtid + " with mariadb, error: " + parsed.message() + "\n");
        return parsed;
    }

    StreamSettings settings;
    settings.server = ServerAddress{cfg_.Host, cfg_.Port, cfg_.User, cfg_.Password};
    settings.serverId = cfg_.Serverid;
    Status started = stream_.Connect(settings);
    if (started.ok())
        started = stream_.Start(gtids);
    // Serving a controller, the answer to the job request must report a start
    // that the server refuses in its first answer (an unknown or purged GTID).
    if (started.ok() && !cfg_.DumpStdout)
        started = stream_.AwaitFirstEvent();
    if (!started.ok())
    {
        printLine("Start sync by GTID error: " + started.message() + "\n");
        stream_.Close();
        return started;
    }
    return Status::Ok();
}

Status BinlogParser::Run(std::stop_token stop, MessageSink * sink)
{
    {
        std::lock_guard<std::mutex> lock(lifecycleMutex_);
        if (closeRequested_)
            return Status::Error("binlog parser closed");
        running_ = true;
    }
    std::stop_callback cancelOnStop(stop, [this] { stream_.Cancel(); });

    // A controller connection serves its answers while the job waits for
    // the server.
    BinlogStream::BeforeWait beforeWait;
    if (sink != nullptr)
        beforeWait = [sink](int fd, std::chrono::milliseconds limit) { return sink->AwaitReadable(fd, limit); };

    Status result;
    while (true)
    {
        EventPtr event;
        Status fetched = stream_.Fetch(event, beforeWait);
        if (!fetched.ok())
        {
            // The client hands events over one at a time, so none are queued here.
            printLine("Get event error: " + fetched.message() + "\n");
            result = fetched;
            break;
        }
        Status handled = handleEvent(std::move(event), sink);
        if (!handled.ok())
        {
            result = handled;
            break;
        }
    }

    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    running_ = false;
    if (closeRequested_)
        stream_.Close();
    return result;
}

void BinlogParser::ApplyLayoutChanges(const std::vector<ColumnStatMsg> & changes)
{
    tbColumnParamMap_.dealRspQuery(changes);
}

void BinlogParser::Close()
{
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    closeRequested_ = true;
    if (running_)
    {
        stream_.Cancel();
    }
    else
    {
        stream_.Close();
    }
}

Status BinlogParser::handleEvent(EventPtr event, MessageSink * sink)
{
    const st_mariadb_rpl_event & ev = *event;
    switch (ev.event_type)
    {
        case GTID_EVENT: // dealGtidEvent
            curGtid_ = MariadbGtid{ev.event.gtid.domain_id, ev.server_id, ev.event.gtid.sequence_nr};
            break;
        case ROTATE_EVENT: // dealRotateEvent
        {
            // The client's own rotate fields are wrong for every rotate event
            // after the first format description, so read the event's bytes.
            RotateTarget target;
            Status read = RotateFromEvent(ev, target);
            if (!read.ok())
                return read;
            curBinlogFile_ = std::move(target.file);
            break;
        }
        default:
            break;
    }
    if (cfg_.DumpStdout)
    {
        if (!printer_.Print(std::move(event), stdout))
            return Status::Error("cannot write to standard output");
        return Status::Ok();
    }
    return dumpToSql(ev, sink);
}

// Message side: query, XID, table-map and rows events become the
// controller's messages.
Status BinlogParser::dumpToSql(const st_mariadb_rpl_event & event, MessageSink * sink)
{
    if (sink == nullptr)
        return Status::Error("no controller connection to send messages to");
    return messages_.dumpToSql(event, curGtid_.String(), curBinlogFile_, *sink);
}

} // namespace dump
