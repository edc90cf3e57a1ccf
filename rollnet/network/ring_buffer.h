#pragma once
// Fixed-capacity containers of the rollback library: nothing here allocates.

#include "rollnet/network/log.h"

#define RING_CHECK(condition) ROLLNET_CHECK_IN("", "rollnet\\ring_buffer", condition)

// A circular queue of N slots that holds at most N - 1 elements; pushing onto a full ring is
// a broken invariant (callers that can be filled from outside check full() first).
template <class T, int N> class RingBuffer {
  public:
    int size() const { return _size; }
    bool empty() const { return _size == 0; }
    bool full() const { return _size == N - 1; }
    int capacity() const { return N - 1; }

    T& front() {
        RING_CHECK(_size != 0);
        return _elements[_tail];
    }

    // The element i places after the oldest one.
    T& item(int i) {
        RING_CHECK(i >= 0 && i < _size);
        return _elements[(_tail + i) % N];
    }

    void pop() {
        RING_CHECK(_size != 0);
        _tail = (_tail + 1) % N;
        _size--;
    }

    void push(const T& t) {
        RING_CHECK(_size != N - 1);
        _elements[_head] = t;
        _head = (_head + 1) % N;
        _size++;
    }

  private:
    T _elements[N] = {};
    int _head = 0;
    int _tail = 0;
    int _size = 0;
};

// An append-only array of N slots that holds at most N - 1 elements.
template <class T, int N> class StaticBuffer {
  public:
    int size() const { return _size; }

    T& operator[](int i) {
        RING_CHECK(i >= 0 && i < _size);
        return _elements[i];
    }
    const T& operator[](int i) const {
        RING_CHECK(i >= 0 && i < _size);
        return _elements[i];
    }

    void push_back(const T& t) {
        RING_CHECK(_size != N - 1);
        _elements[_size++] = t;
    }

  private:
    T _elements[N] = {};
    int _size = 0;
};

#undef RING_CHECK
