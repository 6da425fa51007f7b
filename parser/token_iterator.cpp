/*
 * Builds the packed token array on demand. fetch pulls tokens from the lexer, and append stores
 * each one in an 8-byte record or, when it does not fit, in the wide list. grow doubles the record
 * storage, moving it from the in-object buffer to the heap and then to mapped pages. _complete is
 * set once the lexer yields its final token, and no lexing happens after that.
 */
#include "parser/token_iterator.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

namespace vexo::sql
{

Tokens::Tokens(const char * begin, const char * end, size_t max_query_size, bool skip_insignificant,
               HereDocIndex * here_docs)
    : _text(begin)
    , _records(_first_records)
    , _lexer(begin, end, max_query_size, here_docs)
    , _skip_insignificant(skip_insignificant)
{ }

Tokens::MappedRecords::~MappedRecords()
{
    if (_data)
        ::munmap(_data, _bytes);
}

void Tokens::MappedRecords::resize(size_t count)
{
    const size_t bytes = count * sizeof(Packed);
    // An existing mapping is resized with mremap, which may move it but keeps its contents; the
    // first call maps fresh anonymous pages. Either failure throws std::bad_alloc before _data and
    // _bytes change.
    void * data = _data ? ::mremap(_data, _bytes, bytes, MREMAP_MAYMOVE)
                        : ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
    _data = data;
    _bytes = bytes;
}

void Tokens::grow()
{
    // Capacity doubles each time. Sizes from 512 up to 8192 live on the heap, with a copy at every
    // step, and 16384 is the first mapped size.
    const size_t capacity = _capacity * 2;
    if (capacity <= HEAP_RECORDS)
    {
        auto records = std::make_unique_for_overwrite<Packed[]>(capacity);
        std::copy(_records, _records + _size, records.get());
        _heap_records = std::move(records);
        _records = _heap_records.get();
    }
    else
    {
        const bool first_mapping = _mapped_records.data() == nullptr;
        _mapped_records.resize(capacity);
        // Only the first mapping copies from the heap array, which is then freed. Later resizes
        // keep the records in place.
        if (first_mapping)
        {
            std::copy(_records, _records + _size, _mapped_records.data());
            _heap_records.reset();
        }
        _records = _mapped_records.data();
    }
    _capacity = capacity;
}

void Tokens::append(const Token & token)
{
    if (_size == _capacity)
        grow();
    Packed & packed = _records[_size];
    packed.type = static_cast<uint8_t>(token._type);
    /// An unsigned difference: a token before the text, or beyond 4 GiB
    /// of it, does not fit and is kept whole.
    const auto offset = static_cast<size_t>(token._begin - _text);
    const size_t length = token.size();
    // A length of exactly WIDE also goes to the wide list, since that value marks a wide record.
    if (offset <= UINT32_MAX && length < WIDE) [[likely]]
    {
        packed.offset = static_cast<uint32_t>(offset);
        packed.length = static_cast<uint16_t>(length);
    }
    else
    {
        packed.offset = static_cast<uint32_t>(_wide.size());
        packed.length = WIDE;
        _wide.push_back(token);
    }
    ++_size;
}

bool Tokens::fetch(size_t index)
{
    while (_size <= index && !_complete)
    {
        Token token = _lexer.nextToken();
        if (token.isSignificant())
            append(token);
        else if (!_skip_insignificant && _size > 0 && at(_size - 1).isSignificant())
            append(token);

        // Completion is checked for every token, kept or not, so lexing stops at end of stream or
        // at the size error.
        if (token._type == TokenType::EndOfStream || token._type == TokenType::ErrorMaxQuerySizeExceeded)
            _complete = true;
    }
    return index < _size;
}

size_t Tokens::fetchOrLast(size_t index)
{
    return fetch(index) ? index : _size - 1;
}

size_t Tokens::size()
{
    // Drives the lexer to completion before returning the count.
    while (!_complete)
        fetch(_size);
    return _size;
}

}
