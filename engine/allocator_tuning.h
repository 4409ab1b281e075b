#pragma once
// Pictures are large buffers that live and die in bursts (decoding, uploading, letting go once the
// renderer holds its copy). Left to its defaults, the C library's allocator raises its threshold
// for mapped blocks after the first freed picture and then keeps every freed picture in the heap,
// so the process's memory never comes down. The front-ends call this once at start.
namespace engine {
void tune_allocator_for_pictures();

// Small pictures live inside the allocator's heaps; freed below blocks still in use, their pages
// stay with the process for good. This hands the pages of every freed block back to the system,
// on a thread of low priority behind the frame loop (walking the heaps takes a few milliseconds).
// Called when a batch of pictures has gone (a scene change).
void give_back_freed_memory_soon();
// Waits until every request made so far has been carried out (tests).
void wait_for_freed_memory_given_back();
}  // namespace engine
