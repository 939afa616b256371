#pragma once

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace tarvex {

// A list of many rows kept in blocks: a row stays where it is while more are added (callers hold pointers to rows),
// and a block made elsewhere, say on another thread, joins the list whole, without its rows being moved one by one.
template <typename T>
class BlockList {
public:
    static constexpr size_t kBlock = 4096;  // rows of a block the list makes for rows added one at a time

    template <bool Const>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const T*, T*>;
        using reference = std::conditional_t<Const, const T&, T&>;
        using Blocks = std::conditional_t<Const, const std::vector<std::vector<T>>, std::vector<std::vector<T>>>;

        Iterator() = default;
        Iterator(Blocks* blocks, size_t block, size_t row) : blocks_(blocks), block_(block), row_(row) { skipEmpty(); }

        reference operator*() const { return (*blocks_)[block_][row_]; }
        pointer operator->() const { return &**this; }
        Iterator& operator++() {
            ++row_;
            skipEmpty();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return block_ == other.block_ && row_ == other.row_; }

    private:
        void skipEmpty() {
            while (blocks_ && block_ < blocks_->size() && row_ == (*blocks_)[block_].size()) {
                ++block_;
                row_ = 0;
            }
        }
        Blocks* blocks_ = nullptr;
        size_t block_ = 0, row_ = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    void push_back(T row) {
        // Only within a block's room: a block never grows past it, so no row moves.
        if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
            blocks_.emplace_back();
            blocks_.back().reserve(kBlock);
        }
        blocks_.back().push_back(std::move(row));
        ++size_;
    }
    // The block's rows, after those already listed.
    void appendBlock(std::vector<T>&& block) {
        if (block.empty()) return;
        size_ += block.size();
        blocks_.push_back(std::move(block));
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& back() { return blocks_.back().back(); }

    iterator begin() { return {&blocks_, 0, 0}; }
    iterator end() { return {&blocks_, blocks_.size(), 0}; }
    const_iterator begin() const { return {&blocks_, 0, 0}; }
    const_iterator end() const { return {&blocks_, blocks_.size(), 0}; }

private:
    std::vector<std::vector<T>> blocks_;
    size_t size_ = 0;
};

}  // namespace tarvex
