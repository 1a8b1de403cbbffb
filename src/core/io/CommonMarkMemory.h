#pragma once

#include <cmark-gfm.h>

// The memory of cmark's trees. cmark asks for every node, buffer and list cell of a parse on its own and
// gives each back on its own, and the allocator took much of its time: here a thread's trees take their
// memory from blocks of the thread's own, one after another, and all of it is free again at once when
// the thread's last tree is gone. Trees made on one thread are read and dropped on that thread.
namespace CommonMarkMemory {

// The allocator for a tree made on this thread, from `hold()` until the matching `release()`.
cmark_mem* allocator();
// A tree of this thread is about to be made; it holds the thread's memory until `release()`.
void hold();
// A tree of this thread is gone: when it was the last, its thread's memory is free for the next ones.
void release();

}
