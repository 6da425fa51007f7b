/*
 * Keeps a thread's spare log arrays in one stack per size class. take pops the newest array of a
 * size's class and prefetches the one now on top; keep pushes an array back unless its class is
 * full. The pool lives in a thread-local owner whose destruction flags the thread, so local()
 * returns null afterwards.
 */
#include "handler/log/log_array_pool.h"

#include <bit>

#include "handler/log/log_queue.h"

namespace asynclog
{

namespace
{

/// Set when the thread's pool is gone: logging during the rest of the
/// thread's exit uses plain heap arrays.
thread_local bool pool_gone = false;

struct PoolOwner
{
    // Runs at thread exit, so logging later in that exit skips the destroyed pool.
    ~PoolOwner() { pool_gone = true; }
    ArrayPool pool;
};

}

size_t ArrayPool::allocationSize(size_t size)
{
    return size <= LARGEST_KEPT ? std::bit_ceil(size) : size;
}

size_t ArrayPool::classOf(size_t size)
{
    if (size < FIRST_HEAP_SIZE || size > LARGEST_KEPT)
        return CLASSES;
    // For example, 1000 bytes rounds to 1024; 1024 / 512 is 2, whose trailing zeros give class 1.
    return static_cast<size_t>(std::countr_zero(std::bit_ceil(size) / FIRST_HEAP_SIZE));
}

ArrayPool::~ArrayPool()
{
    for (size_t size_class = 0; size_class < CLASSES; ++size_class)
        while (m_count[size_class] > 0)
            delete[] m_arrays[size_class][--m_count[size_class]];
}

ArrayPool * ArrayPool::local()
{
    if (pool_gone)
        return nullptr;
    thread_local PoolOwner owner;
    return &owner.pool;
}

std::unique_ptr<char[]> ArrayPool::take(size_t size)
{
    const size_t size_class = classOf(size);
    if (size_class == CLASSES || m_count[size_class] == 0)
        return nullptr;
    std::unique_ptr<char[]> array(m_arrays[size_class][--m_count[size_class]]);
    prefetchTop(size_class);
    return array;
}

void ArrayPool::keep(std::unique_ptr<char[]> array, size_t size)
{
    const size_t size_class = classOf(size);
    // Class 0 holds 256 arrays of 512 bytes and class 3 holds 32 of 4096. When the class is full,
    // `array` frees the array on return.
    if (size_class < CLASSES && m_count[size_class] < capacityOf(size_class))
        m_arrays[size_class][m_count[size_class]++] = array.release();
}

void ArrayPool::prefetchNext() const
{
    for (size_t size_class = 0; size_class < CLASSES; ++size_class)
        prefetchTop(size_class);
}

size_t ArrayPool::kept(size_t size) const
{
    const size_t size_class = classOf(size);
    return size_class < CLASSES ? m_count[size_class] : 0;
}

void ArrayPool::prefetchTop(size_t size_class) const
{
    if (m_count[size_class] == 0)
        return;
    const char * next = m_arrays[size_class][m_count[size_class] - 1];
    // Touches every line of the class's full size, since allocationSize gave each array its whole
    // class.
    for (size_t line = 0; line < (FIRST_HEAP_SIZE << size_class); line += CACHE_LINE)
        prefetchForWrite(next + line);
}

}
