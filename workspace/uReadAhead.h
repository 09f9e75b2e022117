#pragma once
// Reading ahead on worker threads: the items of a list (pages of files) are read a few at a
// time on worker threads, in list order, while the GUI thread works on the ones before them,
// and the GUI thread takes them back in the same order. The import reads the files of one page
// ahead this way, the assembly the source pages of the result pages.
//
// The reader runs on the worker threads: it is given copies of all it needs and never touches
// what the GUI thread owns (the head data module, the page tables, the dictionary, widgets).
// At most `limit` items are read or wait at a time, so memory stays bounded by a few pages.

#include <deque>
#include <functional>
#include <future>
#include <system_error>
#include <utility>
#include <vector>

template <class T>
class TReadAhead {
 public:
  // read(i) makes item i; wanted: the items to read ahead, in ascending order. The first
  // `limit` of them are started at once.
  TReadAhead(std::vector<int> wanted, std::function<T(int)> read, int limit)
      : FRead(std::move(read)), FLimit(limit < 1 ? 1 : limit), FQueue(std::move(wanted)) {
    TopUp();
  }
  // Waits for the threads still at work; what they read is dropped.
  ~TReadAhead() = default;
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

  // Item i, read ahead, or read here when it was not (not wanted, or no thread could be had).
  // The wanted items before i are dropped; the next ones are started.
  T Take(int i) {
    while (!FRunning.empty() && FRunning.front().first < i) FRunning.pop_front();
    while (FNext < FQueue.size() && FQueue[FNext] < i) ++FNext;
    TopUp();
    if (FRunning.empty() || FRunning.front().first != i) {
      if (FNext < FQueue.size() && FQueue[FNext] == i) ++FNext;
      return FRead(i);
    }
    std::future<T> next = std::move(FRunning.front().second);
    FRunning.pop_front();
    TopUp();
    return next.get();
  }

 private:
  void TopUp() {
    while (int(FRunning.size()) < FLimit && FNext < FQueue.size()) {
      const int i = FQueue[FNext];
      try {
        FRunning.emplace_back(i, std::async(std::launch::async, FRead, i));
      } catch (const std::system_error&) {
        return;  // no thread to be had: the item is read when it is taken
      }
      ++FNext;
    }
  }

  const std::function<T(int)> FRead;
  const int FLimit;
  const std::vector<int> FQueue;
  size_t FNext = 0;
  std::deque<std::pair<int, std::future<T>>> FRunning;
};
