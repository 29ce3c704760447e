// Hints for buffers of many megabytes that are filled once and then kept. Neither changes what
// the program sees of the bytes it still uses, and nothing happens where the system offers no
// such service.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

// The system may back the buffer with large pages, which turns thousands of first-touch page
// faults into a few. Call on memory that has been allocated but not yet written.
void adviseLargeBuffer(void* data, std::size_t bytes);

// The whole pages inside [data, data + bytes), a part of a buffer that is no longer used, go
// back to the system; reading them afterwards gives zeros. For the spare room at the end of a
// buffer whose content shrank in place.
void releaseUnusedPages(void* data, std::size_t bytes);

// An array of count zeros of a plain type, for a large table that is then written at random. It
// comes from calloc, which takes a large block straight from the system, where it is zero
// already: no pass of zeros runs over it first, and each of its pages is first touched (and so
// cleared by the system) by whichever thread first writes there. Its pages may be large ones
// (adviseLargeBuffer).
template <typename T> class ZeroedArray {
    static_assert(std::is_trivial_v<T>);

public:
    ZeroedArray() = default;
    explicit ZeroedArray(std::size_t count) : m_size(count) {
        if (count == 0)
            return;
        m_data = static_cast<T*>(std::calloc(count, sizeof(T)));
        if (m_data == nullptr)
            throw std::bad_alloc();
        adviseLargeBuffer(m_data, count * sizeof(T));
    }
    ZeroedArray(ZeroedArray&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}
    ZeroedArray& operator=(ZeroedArray&& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        return *this;
    }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;
    ~ZeroedArray() { std::free(m_data); }

    T* data() { return m_data; }
    std::size_t size() const { return m_size; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }

private:
    T* m_data = nullptr;
    std::size_t m_size = 0;
};
