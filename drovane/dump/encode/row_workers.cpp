/*
 * Turns rows events into value texts, each an u32 length followed by the text, either at once
 * through AppendRowsText or on a pool of worker threads. Submit copies an event's bitmaps and row
 * bytes into a task it owns. Under mu_, it puts the task both on order_ for the caller and on
 * waiting_ for the workers, then wakes one worker. A worker takes a task from waiting_, decodes it
 * outside the lock, then marks it done under the lock. TakeOldest always waits on the front of
 * order_, so results come back in the order they were handed over, even when a later task finishes
 * first. The in-flight counters change only on the submitting thread, rising in Submit and falling
 * in TakeOldest.
 */
#include "dump/encode/row_workers.h"

#include "dump/decode/value_text.h"
#include "dump/encode/frame.h"

namespace dump
{

Status AppendRowsText(const TableColumns & columns, const RowsEventData & data, const std::vector<ColumnParam> & layout,
                      bool hexBlob, std::vector<RowImage> & scratch, std::string & out, uint32_t & images)
{
    size_t count = 0;
    // DecodeRows fills `scratch` and sets `count`. The vector may hold more entries left from an
    // earlier event, so only the first `count` are read.
    Status s = DecodeRows(columns, data, scratch, count);
    if (!s.ok())
        return s;
    for (size_t i = 0; i < count; ++i)
    {
        const RowImage & image = scratch[i];
        // The shorter of the image and the layout bounds the fields, so a layout with fewer
        // columns than the image drops the extra values.
        for (size_t j = 0; j < image.size() && j < layout.size(); ++j)
        {
            // The text goes straight into place; its length word is filled after.
            const size_t at = out.size();
            // Only the offset is kept, because appending the text may reallocate `out` and move
            // its bytes.
            out.append(4, '\0');
            // Only the bits under ColumnTypeMask are passed on as the type; the bits above it are
            // not.
            AppendValueText(image[j], layout[j].Type & ColumnTypeMask, hexBlob, out);
            // The text's length is what was appended after the four reserved bytes: a value
            // written as "42" stores 2.
            StoreU32(out.data() + at, static_cast<uint32_t>(out.size() - at - 4));
        }
    }
    // This counts images, not values: an update event with two before/after pairs gives 4.
    images = static_cast<uint32_t>(count);
    return Status::Ok();
}

RowTextWorkers::RowTextWorkers(size_t threads)
{
    // A request for zero threads still starts one worker.
    if (threads == 0)
        threads = 1;
    try
    {
        // If starting a later thread throws, the workers already running are kept and the pool
        // runs with fewer threads.
        for (size_t i = 0; i < threads; ++i)
            threads_.emplace_back([this] { work(); });
    }
    catch (...)
    {
        // Without a single worker nothing handed over would ever be done.
        if (threads_.empty())
            throw;
    }
}

RowTextWorkers::~RowTextWorkers()
{
    {
        std::lock_guard<std::mutex> lock(mu_);
        // Setting the flag under mu_ means no worker can check the predicate and then miss the
        // wake-up. A worker busy on a task finishes it, sees the flag and returns, so join waits
        // at most for that task.
        stop_ = true;
    }
    queued_.notify_all();
    for (std::thread & t : threads_)
        t.join();
}

void RowTextWorkers::Submit(std::shared_ptr<const TableColumns> columns, LayoutPtr layout, bool hexBlob,
                            const RowsEventData & data)
{
    auto task = std::make_unique<Task>();
    task->columns = std::move(columns);
    task->layout = std::move(layout);
    task->hexBlob = hexBlob;
    // One buffer for the bitmaps and the images; the spans are rebuilt over it.
    std::string & bytes = task->bytes;
    // One reservation for all three pieces lets the appends below fit without growing the buffer
    // again.
    bytes.reserve(data.presentBitmap.size() + data.afterBitmap.size() + data.rows.size());
    auto keep = [&bytes](std::span<const uint8_t> from) {
        const size_t at = bytes.size();
        bytes.append(reinterpret_cast<const char *>(from.data()), from.size());
        return at;
    };
    // Only offsets are kept while appending. Pointers into `bytes` are taken once, after the last
    // append.
    const size_t present = keep(data.presentBitmap), after = keep(data.afterBitmap), rows = keep(data.rows);
    const auto * base = reinterpret_cast<const uint8_t *>(bytes.data());
    // The copy brings over the event's other fields; its three spans still point at the caller's
    // memory until the lines below replace them.
    task->data = data;
    task->data.presentBitmap = {base + present, data.presentBitmap.size()};
    task->data.afterBitmap = {base + after, data.afterBitmap.size()};
    task->data.rows = {base + rows, data.rows.size()};

    // These counters are not under mu_; only the submitting thread reads or writes them.
    ++inFlight_;
    inFlightBytes_ += bytes.size();
    {
        std::lock_guard<std::mutex> lock(mu_);
        // order_ owns the task, and waiting_ holds a plain pointer to the same object until a
        // worker takes it.
        waiting_.push_back(task.get());
        order_.push_back(std::move(task));
    }
    queued_.notify_one();
}

RowsText RowTextWorkers::TakeOldest()
{
    std::unique_ptr<Task> task;
    {
        std::unique_lock<std::mutex> lock(mu_);
        // Without this check, a call with nothing handed over would wait forever on an empty
        // deque.
        if (order_.empty())
            return RowsText{Status::Error("no rows event handed over"), {}, 0};
        // The wait is on the oldest task only, so a finished later task stays in order_ until
        // everything before it is taken.
        finished_.wait(lock, [&] { return order_.front()->done; });
        task = std::move(order_.front());
        order_.pop_front();
    }
    --inFlight_;
    inFlightBytes_ -= task->bytes.size();
    return std::move(task->result);
}

void RowTextWorkers::work()
{
    // Each worker keeps its own decoded images, reusing their storage from one task to the next.
    std::vector<RowImage> scratch;
    std::unique_lock<std::mutex> lock(mu_);
    for (;;)
    {
        queued_.wait(lock, [&] { return stop_ || !waiting_.empty(); });
        // Stop is checked before the queue, so tasks still waiting are dropped when the pool is
        // destroyed.
        if (stop_)
            return;
        Task * task = waiting_.front();
        waiting_.pop_front();
        // Decoding runs without the lock, so other workers and Submit are not held up by it.
        lock.unlock();
        RowsText & r = task->result;
        // The result is written outside the lock; TakeOldest reads it only after it has seen
        // `done` under mu_.
        r.status = AppendRowsText(*task->columns, task->data, *task->layout, task->hexBlob, scratch, r.text, r.images);
        lock.lock();
        task->done = true;
        // notify_all, because TakeOldest waits for one particular task and any worker may be the
        // one to finish it.
        finished_.notify_all();
    }
}

} // namespace dump
