#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace tarvex {

// Rows left where they were made and listed by pointer: a list of a million large rows is filled, closed up or cut
// without one row being moved. Iterating it gives the rows themselves.
template <typename T>
class IndirectList {
public:
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;

        iterator() = default;
        explicit iterator(T* const* at) : at_(at) {}
        T& operator*() const { return **at_; }
        T* operator->() const { return *at_; }
        T& operator[](difference_type n) const { return *at_[n]; }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        iterator operator++(int) { return iterator(at_++); }
        iterator& operator--() {
            --at_;
            return *this;
        }
        iterator operator--(int) { return iterator(at_--); }
        iterator& operator+=(difference_type n) {
            at_ += n;
            return *this;
        }
        iterator& operator-=(difference_type n) {
            at_ -= n;
            return *this;
        }
        friend iterator operator+(iterator i, difference_type n) { return i += n; }
        friend iterator operator+(difference_type n, iterator i) { return i += n; }
        friend iterator operator-(iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(iterator a, iterator b) { return a.at_ - b.at_; }
        friend auto operator<=>(const iterator&, const iterator&) = default;
        friend bool operator==(const iterator&, const iterator&) = default;

    private:
        T* const* at_ = nullptr;
    };

    IndirectList() = default;
    // Lists every row of a table that outlives the list.
    template <typename Table>
    explicit IndirectList(Table& rows) {
        pointers_.reserve(std::size(rows));
        for (T& row : rows) pointers_.push_back(&row);
    }

    void reserve(size_t n) { pointers_.reserve(n); }
    void push_back(T* row) { pointers_.push_back(row); }
    size_t size() const { return pointers_.size(); }
    bool empty() const { return pointers_.empty(); }
    T& operator[](size_t i) const { return *pointers_[i]; }
    iterator begin() const { return iterator(pointers_.data()); }
    iterator end() const { return iterator(pointers_.data() + pointers_.size()); }

    // Drops from the list the rows `drop` picks; the rows themselves stay where they are.
    template <typename Pick>
    void eraseIf(Pick drop) {
        std::erase_if(pointers_, [&](T* row) { return drop(*row); });
    }

private:
    std::vector<T*> pointers_;
};

}  // namespace tarvex
