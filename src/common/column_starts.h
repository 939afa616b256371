#pragma once

#include <vector>

namespace tarvex {

// Where each column of a text layout starts, from the columns' widths: one blank between two columns.
template <class Column>
std::vector<int> columnStarts(const std::vector<Column>& columns) {
    std::vector<int> at;
    at.reserve(columns.size());
    int next = 0;
    for (const Column& c : columns) {
        at.push_back(next);
        next += c.width + 1;
    }
    return at;
}

}  // namespace tarvex
