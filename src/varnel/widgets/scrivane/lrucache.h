#pragma once

#include "varnel/errors.h"

#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

namespace varnel {

/// A map of at most capacity() entries that forgets the least recently used one
/// when a new key would exceed it. Reading an entry with get() or writing it with
/// put() makes it the most recently used; contains() does not.
template<typename Key, typename Value, typename Hash = std::hash<Key>, typename Equal = std::equal_to<Key>>
class LruCache
{
public:
    /// A capacity below 1 throws ValueError.
    explicit LruCache(std::size_t capacity)
        : _capacity(capacity)
    {
        if (capacity < 1)
            throw ValueError(QStringLiteral("an LRU cache holds at least one entry"));
    }

    LruCache(const LruCache &) = delete;
    LruCache &operator=(const LruCache &) = delete;

    std::size_t capacity() const { return _capacity; }
    std::size_t size() const { return _index.size(); }
    bool isEmpty() const { return _index.empty(); }

    bool contains(const Key &key) const { return _index.find(key) != _index.end(); }

    /// The entry's value, now the most recently used, or null when key is absent.
    /// The pointer stays valid until the entry is evicted, removed or cleared.
    Value *get(const Key &key)
    {
        const auto found = _index.find(key);
        if (found == _index.end())
            return nullptr;
        _items.splice(_items.begin(), _items, found->second);
        return &found->second->second;
    }

    /// Stores value under key as the most recently used entry, evicting the least
    /// recently used one when the cache would grow past its capacity.
    void put(const Key &key, Value value)
    {
        if (const auto found = _index.find(key); found != _index.end()) {
            found->second->second = std::move(value);
            _items.splice(_items.begin(), _items, found->second);
            return;
        }
        _items.emplace_front(key, std::move(value));
        _index.emplace(key, _items.begin());
        if (_index.size() > _capacity) {
            _index.erase(_items.back().first);
            _items.pop_back();
        }
    }

    /// Whether key was present.
    bool remove(const Key &key)
    {
        const auto found = _index.find(key);
        if (found == _index.end())
            return false;
        _items.erase(found->second);
        _index.erase(found);
        return true;
    }

    void clear()
    {
        _index.clear();
        _items.clear();
    }

private:
    using Items = std::list<std::pair<Key, Value>>;

    std::size_t _capacity;
    Items _items; // most recently used first
    std::unordered_map<Key, typename Items::iterator, Hash, Equal> _index;
};

} // namespace varnel
