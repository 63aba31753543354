#pragma once
// One weighted choice of an authored table: the thing that may be picked and its weight.

#include "platform/runtime/FieldVisitor.h"

namespace mh {

template <class T>
struct SpawnableObjectRatio {
    const T* dungeonObject = nullptr;
    // Expected ≥ 0; a choice of weight 0 is never picked.
    int ratio = 0;

    void Fields(FieldVisitor& v) {
        v("dungeonObject", dungeonObject);
        v("ratio", ratio);
    }
};

}  // namespace mh
