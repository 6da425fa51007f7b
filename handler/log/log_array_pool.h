#pragma once

#include <cstddef>
#include <memory>

/// Long records keep their bytes in heap arrays, which the writer thread
/// reads and hands back. A logging thread that writes into an array the
/// writer has just read waits for the writer's processor to give up its
/// copy of every line. The pool keeps arrays of the common sizes for reuse
/// instead, and asks for the lines of the next ones ahead of time, so that
/// the wait overlaps the thread's own work.

namespace asynclog
{

/// Size of a record's first heap array whenever its bytes fit in it.
inline constexpr size_t FIRST_HEAP_SIZE = 512;

/// One logging thread's spare heap arrays, by size class: each power of
/// two from FIRST_HEAP_SIZE to LARGEST_KEPT.
class ArrayPool
{
public:
    static constexpr size_t LARGEST_KEPT = 4096;

    /// Bytes to allocate for a heap array of `size` usable bytes: a size up
    /// to LARGEST_KEPT takes its whole class, so that any array of the
    /// class can serve it later.
    static size_t allocationSize(size_t size);

    ArrayPool() = default;
    ~ArrayPool();
    ArrayPool(const ArrayPool &) = delete;
    ArrayPool & operator=(const ArrayPool &) = delete;

    /// The calling thread's pool; null once the thread has destroyed it on exit.
    static ArrayPool * local();

    /// A kept array for `size` usable bytes, or null when none is kept.
    std::unique_ptr<char[]> take(size_t size);
    /// Keeps `array`, allocated for `size` usable bytes; frees it when its
    /// size is not kept or its class is full.
    void keep(std::unique_ptr<char[]> array, size_t size);
    /// Asks for the lines of the array that `take` returns next in each class.
    void prefetchNext() const;

    /// Arrays kept for `size` usable bytes.
    size_t kept(size_t size) const;

private:
    static constexpr size_t CLASSES = 4;
    /// Bytes kept per class at most.
    static constexpr size_t CLASS_BYTES = 128 * 1024;
    static constexpr size_t MOST_ARRAYS = CLASS_BYTES / FIRST_HEAP_SIZE;

    /// The class of an array for `size` usable bytes, or CLASSES when none.
    static size_t classOf(size_t size);
    static size_t capacityOf(size_t size_class) { return MOST_ARRAYS >> size_class; }
    void prefetchTop(size_t size_class) const;

    char * m_arrays[CLASSES][MOST_ARRAYS];
    size_t m_count[CLASSES] = {};
};

}
