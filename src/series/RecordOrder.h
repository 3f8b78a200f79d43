#pragma once
// The order the tree keeps its series (by number) and images (by instance number) in: after
// each append the records are put in order by pairwise swaps, for each position i and each
// later position j swapping the two when the key at i is greater than the key at j. Records
// with equal keys therefore end in an order that depends on the history of appends, and that
// order is part of what callers see.
//
// When the records before the new last one are already in order (as every append through here
// leaves them), that double loop only ever swaps with the last position: a record at i is never
// greater than the records between it and the end. One pass against the last position gives
// the same result in linear time, which matters for series of thousands of images.
#include <cstddef>
#include <utility>
#include <vector>

template <typename Record, typename Key>
void PlaceLastInOrder(std::vector<Record>& records, Key key)
{
    if (records.size() < 2)
        return;
    const size_t last = records.size() - 1;
    for (size_t i = 0; i < last; ++i)
        if (key(records[i]) > key(records[last]))
            std::swap(records[i], records[last]);
}
