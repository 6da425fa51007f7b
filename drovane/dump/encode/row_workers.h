#pragma once
// Rows events to value texts, on worker threads when a statement is large.
//
// A statement that touches many rows arrives as many rows events of one
// table. Decoding their images and writing the values' texts is nearly all
// of the job's work on such a statement, and each event can be done on its
// own: the job hands the events to a few workers and takes the texts back in
// the order it handed the events over, so the row message is the same as if
// it had done them one after the other.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dump/decode/column_layout.h"
#include "dump/decode/row_decoder.h"
#include "dump/status.h"

namespace dump
{

// Appends the values of every image of one rows event to `out`, each as a
// text field (u32 length, then the text), and counts the images. `scratch`
// keeps decoded images between calls so that their storage is reused.
Status AppendRowsText(const TableColumns & columns, const RowsEventData & data, const std::vector<ColumnParam> & layout,
                      bool hexBlob, std::vector<RowImage> & scratch, std::string & out, uint32_t & images);

// The texts of one rows event, or the error that stopped its decoding.
struct RowsText
{
    Status status;
    std::string text;
    uint32_t images = 0;
};

class RowTextWorkers
{
public:
    // Starts `threads` workers (at least one).
    explicit RowTextWorkers(size_t threads);
    // Stops the workers; results not taken are dropped.
    ~RowTextWorkers();
    RowTextWorkers(const RowTextWorkers &) = delete;
    RowTextWorkers & operator=(const RowTextWorkers &) = delete;

    // Hands over one rows event. Its bytes are copied, so the event may be
    // released once this returns; `columns` and `layout` are kept.
    void Submit(std::shared_ptr<const TableColumns> columns, LayoutPtr layout, bool hexBlob,
                const RowsEventData & data);
    // Events handed over and not taken back, and the bytes they hold.
    size_t InFlight() const { return inFlight_; }
    size_t InFlightBytes() const { return inFlightBytes_; }
    // Waits for the oldest event handed over and returns its texts.
    RowsText TakeOldest();

private:
    struct Task
    {
        std::shared_ptr<const TableColumns> columns;
        LayoutPtr layout;
        bool hexBlob = false;
        std::string bytes; // the bitmaps and images, which `data` points into
        RowsEventData data;
        RowsText result;
        bool done = false;
    };

    void work();

    std::mutex mu_;
    std::condition_variable queued_, finished_;
    std::deque<std::unique_ptr<Task>> order_; // every task not taken, oldest first
    std::deque<Task *> waiting_;              // tasks no worker has started
    bool stop_ = false;
    std::vector<std::thread> threads_;
    // Read and written by the submitting thread only.
    size_t inFlight_ = 0, inFlightBytes_ = 0;
};

} // namespace dump
